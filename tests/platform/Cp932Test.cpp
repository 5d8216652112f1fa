#include "platform/Cp932.h"
#include "platform/lean/Cp932Text.h"

#include <gtest/gtest.h>

#include <iconv.h>

using tova::Cp932;
using namespace Qt::StringLiterals;

namespace {

// The encoding as it is defined, one character at a time through iconv: a character of two units
// outside the basic plane is one character; the yen sign, the overline, a lone surrogate and every
// character iconv refuses or converts lossily become one "?".
QByteArray encodeEachCharacter(const QString& text, bool& lossless) {
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    QByteArray out;
    lossless = true;
    const char16_t* u = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < text.size();) {
        const int len = QChar::isHighSurrogate(u[i]) && i + 1 < text.size() && QChar::isLowSurrogate(u[i + 1]) ? 2 : 1;
        char buf[8];
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(u + i));
        size_t inLeft = size_t(len) * 2, outLeft = sizeof buf;
        char* o = buf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        if (u[i] < 0x80) {
            out += char(u[i]);
        } else if (len == 1 && (u[i] == 0x00A5 || u[i] == 0x203E)) {
            out += '?';
            lossless = false;
        } else if (r != 0 || inLeft != 0) {
            out += '?';
            lossless = false;
        } else {
            out.append(buf, o - buf);
        }
        i += len;
    }
    iconv_close(cd);
    return out;
}

// The whole-text encoder gives byte for byte what the character-at-a-time definition gives, on texts
// of every kind and on every character of the basic plane at once; a text with a character the code
// page lacks is written whole as UTF-8 after the mark.
TEST(Cp932, WholeTextEncodingEqualsEncodingEachCharacter) {
    QString everyBasic;
    for (char32_t c = 1; c <= 0xFFFF; ++c) everyBasic += QChar(char16_t(c));
    const struct { const char* name; QString text; } cases[] = {
        {"empty", QString()},
        {"ascii with backslash and tilde", QStringLiteral("[#0001]\r\nLyric=a\\b~c")},
        {"project text", QStringLiteral("[#SETTING]\r\nProjectName=新しい歌\r\n[#0000]\r\nLyric=きゃ\r\nLabel=区間①Ⅳ\r\n")},
        {"half-width katakana and symbols", QStringLiteral("ｱｶﾞ￢∵≒〜～－")},
        {"yen and overline", QStringLiteral("a\u00A5b\u203Ec")},
        {"latin outside the code page", QStringLiteral("/home/zoë/ré")},
        {"pair outside the basic plane", QString::fromUcs4(U"x\U0001F600y\U00020B9F")},
        {"lone surrogates", QString(QChar(0xD800)) + u'a' + QChar(0xDC00) + QChar(0xD83D)},
        {"every character of the basic plane", everyBasic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool lossless = true;
        const QByteArray expected = encodeEachCharacter(c.text, lossless);
        EXPECT_EQ(Cp932::encode(c.text), expected);
        bool exact = !lossless;
        EXPECT_EQ(Cp932::encode(c.text, &exact), expected);
        EXPECT_EQ(exact, lossless);
        EXPECT_EQ(Cp932::canEncode(c.text), lossless);
        EXPECT_EQ(Cp932::encodeMarked(c.text), lossless ? expected : Cp932::utf8Mark() + c.text.toUtf8());
    }
}

struct CodecCase {
    const char* name;
    QString text;
    QByteArray bytes;
};

TEST(Cp932, RoundTripsTheCharactersFilesDependOn) {
    const CodecCase cases[] = {
        {"backslash", QStringLiteral("a\\b"), QByteArray("a\x5C" "b")},
        {"wave dash", QString(QChar(0xFF5E)), QByteArray("\x81\x60")},
        {"minus", QString(QChar(0xFF0D)), QByteArray("\x81\x7C")},
        {"circled one", QString(QChar(0x2460)), QByteArray("\x87\x40")},
        {"hiragana a", QStringLiteral("あ"), QByteArray("\x82\xA0")},
        {"katakana and ascii", QStringLiteral("カR1"), QByteArray("\x83\x4A" "R1")},
        {"half-width katakana", QString(QChar(0xFF71)), QByteArray("\xB1")},
        {"empty", QString(), QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp932::encode(c.text), c.bytes);
        bool clean = false;
        EXPECT_EQ(Cp932::decode(c.bytes, &clean), c.text);
        EXPECT_TRUE(clean);
    }
}

TEST(Cp932, UnencodableCharactersBecomeOneQuestionMarkEach) {
    EXPECT_EQ(Cp932::encode(QStringLiteral("é€x")), QByteArray("??x"));
    // The yen sign must not become 5C, which would read back as a backslash.
    EXPECT_EQ(Cp932::encode(QString(QChar(0x00A5))), QByteArray("?"));
    // A character outside the basic plane is one character, so one "?".
    EXPECT_EQ(Cp932::encode(QString::fromUcs4(U"\U0001F600")), QByteArray("?"));
}

TEST(Cp932, InvalidOrCutOffBytesDecodeToReplacementAndReportIt) {
    struct Bad {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const Bad cases[] = {
        {"cut-off lead byte", QByteArray("a\x82"), QStringLiteral("a") + QChar(0xFFFD)},
        {"invalid trail byte", QByteArray("\x82\x20" "b"), QString(QChar(0xFFFD)) + QStringLiteral(" b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool clean = true;
        EXPECT_EQ(Cp932::decode(c.bytes, &clean), c.text);
        EXPECT_FALSE(clean);
    }
}

// A file read to be written back keeps the bytes code page 932 does not decode, each as the character
// U+EF00 plus the byte, and writes them back as they were; an edit that puts a byte after a kept lead
// byte that would pair with it writes the whole text in UTF-8 after the mark, as a character the code
// page lacks does. UTF-8 text keeps nothing: it holds no byte of code page 932. Every other reader and
// writer takes a kept byte for a character the code page lacks.
TEST(Cp932, BytesThatDoNotDecodeAreKeptForWritingBack) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } kept[] = {
        {"a pair of an undefined row", "\x85\x40", u"\uEF85@"_s},
        {"an undefined pair before half-width katakana", "\x82\xf2,\x85\xb1", u"\uEF82\uEFF2,\uEF85\uFF71"_s},
        {"a lead byte before CR LF", "\x83\x5c\x81\r\n", u"ソ\uEF81\r\n"_s},
        {"a cut-off lead byte", "a\xfc", u"a\uEFFC"_s},
        {"single bytes", "\x80\xa0\xfd\xfe\xff", u"\uEF80\uEFA0\uEFFD\uEFFE\uEFFF"_s},
    };
    for (const auto& c : kept) {
        SCOPED_TRACE(c.name);
        bool clean = true;
        Cp932::TextEncoding encoding = Cp932::TextEncoding::Utf8;
        EXPECT_EQ(Cp932::decodeKeepingBytes(c.bytes, &clean, &encoding), c.text);
        EXPECT_FALSE(clean);
        EXPECT_EQ(encoding, Cp932::TextEncoding::Cp932);
        EXPECT_EQ(Cp932::encodeAsKeepingBytes(c.text, encoding), c.bytes);
        EXPECT_EQ(Cp932::encodeMarked(c.text), Cp932::utf8Mark() + c.text.toUtf8());
    }
    bool clean = false;
    EXPECT_EQ(Cp932::decodeKeepingBytes(Cp932::encode(u"あ表"_s), &clean), u"あ表"_s);
    EXPECT_TRUE(clean);
    EXPECT_EQ(Cp932::decodeKeepingBytes(Cp932::utf8Mark() + "a\x85", &clean), u"a\uFFFD"_s);
    EXPECT_FALSE(clean);

    const struct {
        const char* name;
        QString text;
        Cp932::TextEncoding encoding;
        QByteArray bytes;
    } written[] = {
        {"a byte after a lead it does not pair with", u"\uEF85a"_s, Cp932::TextEncoding::Cp932, "\x85" "a"},
        {"a byte after a single byte", u"\uEFFD@\uEFFF\uEF80@"_s, Cp932::TextEncoding::Cp932, "\xfd@\xff\x80@"},
        {"a byte after a lead it pairs with", u"\uEF82a"_s, Cp932::TextEncoding::Cp932,
         "\xef\xbb\xbf\xee\xbe\x82" "a"},
        {"a character the code page lacks", u"ゔ\uEF85"_s, Cp932::TextEncoding::Cp932,
         "\xef\xbb\xbf\xe3\x82\x94\xee\xbe\x85"},
        {"bytes that read as UTF-8", u"\uEFEB\uEF80\uEF80"_s, Cp932::TextEncoding::Cp932,
         "\xef\xbb\xbf\xee\xbf\xab\xee\xbe\x80\xee\xbe\x80"},
        {"UTF-8 text", u"\uEF85"_s, Cp932::TextEncoding::Utf8, "\xee\xbe\x85"},
    };
    for (const auto& c : written) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = Cp932::encodeAsKeepingBytes(c.text, c.encoding);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(Cp932::decodeKeepingBytes(bytes), c.text);
    }
}

// Our files and tool arguments: CP932 when the code page holds everything, else UTF-8 after EF BB BF.
TEST(Cp932, MarkedTextKeepsCp932AndSwitchesWholeTextToUtf8) {
    const struct { const char* name; QString text; QByteArray bytes; } cases[] = {
        {"ascii", QStringLiteral("Tempo=125.50"), QByteArray("Tempo=125.50")},
        {"kana", QStringLiteral("\u3042/a"), QByteArray("\x82\xA0/a")},
        {"latin", QStringLiteral("/home/zo\u00EB-\u00DF/\u3042"),
         QByteArray("\xEF\xBB\xBF/home/zo\xC3\xAB-\xC3\x9F/\xE3\x81\x82")},
        {"yen", QStringLiteral("\u00A5"), QByteArray("\xEF\xBB\xBF\xC2\xA5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp932::encodeMarked(c.text), c.bytes);
        EXPECT_EQ(Cp932::canEncode(c.text), !c.bytes.startsWith(Cp932::utf8Mark()));
        bool clean = false;
        EXPECT_EQ(Cp932::decodeMarked(c.bytes, &clean), c.text);
        EXPECT_TRUE(clean);
    }
}

// The one rule for text files, the program's and the tools' alike: after the mark EF BB BF the text is
// UTF-8; text that is valid UTF-8 and holds a byte above 7F is UTF-8; any other is code page 932.
// Japanese text in code page 932 is not valid UTF-8 and reads as written: kana, kanji of both levels,
// half-width katakana, characters whose second byte is 5C, and bytes that begin like UTF-8 ("縺あ" is
// E3 81 82 A0, the UTF-8 "あ" and a stray byte; "ﾃｧ" among other text is C3 A7, the UTF-8 "ç").
// Only such bytes alone are UTF-8 too: they read as UTF-8, and the program's own writer gives that
// text the mark, so it comes back as written.
TEST(Cp932, OneRuleTellsUtf8FromJapaneseInCodePage932) {
    const auto cp932 = [](const char16_t* text) { return Cp932::encode(QString::fromUtf16(text)); };
    const auto utf8 = [](const char16_t* text) { return QString::fromUtf16(text).toUtf8(); };
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;
        bool clean = true;
    } cases[] = {
        {"ASCII", "Tempo=120.00\r\n", u"Tempo=120.00\r\n"_s},
        {"hiragana", cp932(u"あいうえお、がぎぐ"), u"あいうえお、がぎぐ"_s},
        {"katakana and kanji with a 5C second byte", cp932(u"ソース表示"), u"ソース表示"_s},
        {"kanji of both levels", cp932(u"息強漢字鶯"), u"息強漢字鶯"_s},
        {"half-width katakana", cp932(u"ｱｲｳｴｵ ｶﾞｷﾞ ﾃｽﾄ"), u"ｱｲｳｴｵ ｶﾞｷﾞ ﾃｽﾄ"_s},
        {"bytes that begin UTF-8 hiragana", cp932(u"縺あ陟あ"), u"縺あ陟あ"_s},
        {"a UTF-8 pair among other text", cp932(u"ﾃｧ,ﾄｱ,か"), u"ﾃｧ,ﾄｱ,か"_s},
        {"an oto.ini", cp932(u"あ.wav=あ,10,60,-100,50,20\r\nｶ.wav=ｶ,1,2,3,4,5\r\n"),
         u"あ.wav=あ,10,60,-100,50,20\r\nｶ.wav=ｶ,1,2,3,4,5\r\n"_s},
        {"a UTF-8 pair alone", cp932(u"ﾃｧ"), u"ç"_s},
        {"UTF-8 kanji without the mark", utf8(u"a.wav=息,1\r\nb.wav=強,2\r\n"), u"a.wav=息,1\r\nb.wav=強,2\r\n"_s},
        {"UTF-8 kana without the mark", utf8(u"あ"), u"あ"_s},
        {"UTF-8 Latin without the mark", "zo\xC3\xAB-\xC3\x9F", u"zoë-ß"_s},
        {"UTF-8 after the mark", Cp932::utf8Mark() + utf8(u"表"), u"表"_s},
        {"the mark alone", Cp932::utf8Mark(), u""_s},
        {"neither", "a\x81", u"a\uFFFD"_s, false},
        {"broken UTF-8 after the mark", Cp932::utf8Mark() + "a\xFF", u"a\uFFFD"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool clean = !c.clean;
        EXPECT_EQ(Cp932::decodeMarked(c.bytes, &clean).toStdString(), c.text.toStdString());
        EXPECT_EQ(clean, c.clean);
        // The tools take the same rule.
        EXPECT_EQ(tova::lean::decodeMarkedCp932(std::string_view(c.bytes.constData(), std::size_t(c.bytes.size()))),
                  c.text.toStdString());
        // What the program writes of the text reads back as the text.
        EXPECT_EQ(Cp932::decodeMarked(Cp932::encodeMarked(c.text)).toStdString(), c.text.toStdString());
    }
    EXPECT_EQ(Cp932::decodeMarked(Cp932::encodeMarked(u"ﾃｧ"_s)).toStdString(), "ﾃｧ");
}

}  // namespace
