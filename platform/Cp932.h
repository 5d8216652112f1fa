#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/lean/Cp932Text.h"

namespace tova {

// The system's ANSI code page: Japanese code page 932 (Shift_JIS with the Windows extensions).
// Byte 5C is the backslash here (never the yen sign), so Windows paths survive a round trip.
class Cp932 {
public:
    // Encodes text; every character the code page cannot hold becomes "?" (63), one per character.
    static QByteArray encode(const QString& text);
    // The same; `exact` (when given) is set to false when a character became "?".
    static QByteArray encode(const QString& text, bool* exact);
    // Decodes bytes; an invalid or cut-off sequence becomes U+FFFD. `clean` (when given) is set to
    // false when that happened.
    static QString decode(const QByteArray& bytes, bool* clean = nullptr);
    static QString decode(const char* data, qsizetype size, bool* clean = nullptr);

    // Whether every character of `text` has a CP932 byte sequence.
    static bool canEncode(const QString& text);
    // The index of the first character of `text` that has none (encode writes "?" for it), or -1.
    static qsizetype firstLacking(QStringView text);

    // How the bytes of a text file are read: the one rule of lean::textEncodingOf (after EF BB BF
    // UTF-8; valid UTF-8 holding a byte above 7F is UTF-8; any other text CP932).
    using TextEncoding = lean::TextEncoding;
    static TextEncoding encodingOf(const QByteArray& bytes);

    // Text of our own new files and tool arguments: CP932 (byte for byte what `encode` gives) when the
    // code page holds every character and its bytes read back as CP932; otherwise the whole text in
    // UTF-8 after the byte-order mark EF BB BF (no CP932 text starts with those bytes), so no character
    // is ever lost as "?" or read back as another.
    static QByteArray encodeMarked(const QString& text);
    // Text for a file that was read in `encoding`, so that it is written back as it was: UTF-8 for a
    // UTF-8 file (after the mark when it had one), encodeMarked for a CP932 file or a new one.
    static QByteArray encodeAs(const QString& text, TextEncoding encoding);
    // Reads text as encodingOf says. `clean` (when given) is false when the chosen decoding met invalid
    // bytes; `encoding` (when given) receives what was chosen, for writing the file back.
    static QString decodeMarked(const QByteArray& bytes, bool* clean = nullptr, TextEncoding* encoding = nullptr);
    static QString decodeMarked(const char* data, qsizetype size, bool* clean = nullptr);
    // The same, for a text of code page 932 lines that may each carry a text the code page lacks: from
    // the mark EF BB BF, where a character starts, to the end of its line (LF) the line is UTF-8. The mark
    // is never a code page 932 character (EF begins no character the code page defines), so a text
    // without it reads exactly as decodeMarked reads it. The VSQ export writes a lyric the code page
    // lacks so, and its reader reads it back.
    static QString decodeMarkedLines(const QByteArray& bytes, bool* clean = nullptr);
    // A file that is read to be written back (a project): as decodeMarked, except that in code page 932
    // text each byte the code page does not decode is kept as the character U+EF00 plus the byte
    // (U+EF80..U+EFFF, private use, which no code page 932 sequence decodes to) in place of U+FFFD, so
    // that encodeAsKeepingBytes writes it back as it was. `clean` is false when a byte was kept.
    static QString decodeKeepingBytes(const QByteArray& bytes, bool* clean = nullptr, TextEncoding* encoding = nullptr);
    // As encodeAs, except that code page 932 text writes each kept byte (a character U+EF80..U+EFFF) as
    // the byte itself where the bytes then read back as the same text: an edit that puts after a kept
    // lead byte a byte that would pair with it, like a character the code page lacks, writes the whole
    // text in UTF-8 after the mark, each character as it stands.
    static QByteArray encodeAsKeepingBytes(const QString& text, TextEncoding encoding);
    // The text as decodeMarked reads the same bytes: each kept byte U+FFFD.
    static QString replacingKeptBytes(const QString& text);
    // Texts of one making that carry no mark of their encoding (the names an archive leaves unflagged,
    // the lyric and text events of one MIDI track) are read in one encoding, decided from all of them
    // together: one short text tells too little. Many two-character half-width syllables in code page
    // 932 are valid UTF-8 ("ﾆｬ" is C6 AC, "Ƭ"), and many UTF-8 kana and kanji clean code page 932 ("強"
    // reads "蠑ｷ"). UTF-8 (Utf8) when every text is valid UTF-8 and one at least shows it: it is no code
    // page 932 text, or holds a character beyond U+07FF (kana, kanji; as code page 932 a kanji run into
    // half-width kana), or a letter beyond ASCII beside an ASCII letter ("zoë"; half-width kana inside a
    // Latin word). Else code page 932 (Cp932).
    static TextEncoding encodingOfSet(const QList<QByteArray>& texts);
    // One text of such a set, read in the set's encoding `set`. A text of a code page 932 set that cannot
    // be code page 932 as written (it is none, or UTF-8 of a character beyond U+07FF) and is valid UTF-8
    // reads as UTF-8; a text of a UTF-8 set that is not valid UTF-8 as code page 932. `clean` as for
    // decode.
    static QString decodeInSet(const QByteArray& bytes, TextEncoding set, bool* clean = nullptr);
    // Whether the bytes start with the mark EF BB BF.
    static bool isMarked(const char* data, qsizetype size);
    // The byte-order mark that announces UTF-8 text.
    static QByteArray utf8Mark() { return QByteArrayLiteral("\xEF\xBB\xBF"); }
};

}  // namespace tova
