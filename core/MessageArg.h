#pragma once

#include <QString>

#include <cstdint>

namespace tova {

// One optional argument of GetMessage: any text or number, kept as the text that fills its "{n}"
// placeholder. A default-constructed argument is "not given", so its placeholder stays as written.
class MessageArg {
public:
    MessageArg() = default;
    MessageArg(const QString& text) : text_(text), given_(true) {}
    MessageArg(const char* utf8) : text_(QString::fromUtf8(utf8)), given_(true) {}
    MessageArg(const char16_t* text) : text_(QString::fromUtf16(text)), given_(true) {}
    MessageArg(QStringView text) : text_(text.toString()), given_(true) {}
    MessageArg(QChar c) : text_(c), given_(true) {}
    MessageArg(bool v);
    MessageArg(int v) : MessageArg(qint64(v)) {}
    MessageArg(long v) : MessageArg(qint64(v)) {}
    MessageArg(long long v);
    MessageArg(unsigned v) : MessageArg(qint64(v)) {}
    MessageArg(unsigned long v) : MessageArg(qint64(v)) {}
    MessageArg(short v) : MessageArg(qint64(v)) {}
    MessageArg(float v);   // a Single's text: at most 7 significant digits
    MessageArg(double v);  // a Double's text: at most 15 significant digits

    // A text of the user's that a message quotes and whose length has no bound (a lyric, a name the user
    // typed or a file gave): where the line of the message that holds it is longer than a message box
    // shows (kMessageLineChars), GetMessage shortens this text, keeping its start and ending it with "…",
    // so that the numbers and the words around it stay whole. A message that fits is not changed.
    static MessageArg userText(const QString& text);

    bool given() const { return given_; }
    bool shortens() const { return shortens_; }
    const QString& text() const { return text_; }

private:
    QString text_;
    bool given_ = false;
    bool shortens_ = false;
};

}  // namespace tova
