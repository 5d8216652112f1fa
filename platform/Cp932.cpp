#include "platform/Cp932.h"

#include "platform/lean/Utf.h"

#include <QStringDecoder>

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <stdexcept>

namespace tova {
namespace {

// iconv descriptors are not thread-safe: each thread has its own pair, so that the recovery copy's
// writer never waits for the window's thread (or the reverse) to encode or decode.
struct Converters {
    iconv_t toCp932 = reinterpret_cast<iconv_t>(-1);
    iconv_t fromCp932 = reinterpret_cast<iconv_t>(-1);
    Converters() {
        toCp932 = iconv_open("CP932", "UTF-16LE");
        fromCp932 = iconv_open("UTF-16LE", "CP932");
        if (toCp932 == reinterpret_cast<iconv_t>(-1) || fromCp932 == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert CP932");
    }
    ~Converters() {
        iconv_close(toCp932);
        iconv_close(fromCp932);
    }
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
};

Converters& converters() {
    thread_local Converters c;
    return c;
}

// Converts one UTF-16 code point (one or two units) to CP932; false when the code page lacks it.
bool encodeOne(iconv_t cd, const char16_t* units, int count, QByteArray& out) {
    char buf[8];
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units));
    size_t inLeft = size_t(count) * 2;
    char* o = buf;
    size_t outLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    if (r == size_t(-1) || inLeft != 0) return false;
    // glibc may report a lossy (non-reversible) conversion in r > 0; treat it as unmappable.
    if (r > 0) return false;
    out.append(buf, o - buf);
    return true;
}

// The CP932 bytes of one character of the basic plane, as encodeOne gives them, with two exceptions:
// U+00A5 (yen sign) and U+203E (overline) have no faithful CP932 byte (glibc would map them to 5C/7E,
// which read back as backslash and tilde), so they are gaps like any other. Each code unit is asked of
// iconv once and then kept in a table shared by all threads, so that a song's text is encoded in one
// pass over its characters rather than one iconv call per character.
// A table entry: 0 = not yet known; Known set: the character is known, Gap set: the code page lacks
// it, otherwise TwoBytes tells one or two bytes in the low 16 bits (the lead byte in bits 8-15).
constexpr quint32 Known = 1u << 31;
constexpr quint32 Gap = 1u << 30;
constexpr quint32 TwoBytes = 1u << 16;
std::atomic<quint32> codeTable[0x10000];

quint32 lookUp(char16_t ch) {
    quint32 entry = codeTable[ch].load(std::memory_order_relaxed);
    if (entry) return entry;
    QByteArray bytes;
    if (ch == 0x00A5 || ch == 0x203E || !encodeOne(converters().toCp932, &ch, 1, bytes) || bytes.isEmpty() ||
        bytes.size() > 2) {
        entry = Known | Gap;
    } else if (bytes.size() == 1) {
        entry = Known | quint8(bytes[0]);
    } else {
        entry = Known | TwoBytes | (quint32(quint8(bytes[0])) << 8) | quint8(bytes[1]);
    }
    codeTable[ch].store(entry, std::memory_order_relaxed);
    return entry;
}

// Lead bytes of double-byte characters: 81-9F and E0-FC.
bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
int leadIndex(unsigned char b) { return b <= 0x9F ? b - 0x81 : b - 0xE0 + 31; }

// The characters that stand for bytes code page 932 does not decode: U+EF00 plus the byte.
constexpr char16_t KeptByteBase = 0xEF00;
bool isKeptByte(char16_t ch) { return ch >= KeptByteBase + 0x80 && ch <= KeptByteBase + 0xFF; }

// Encodes `text`; a character the code page lacks becomes "?" and, when `lossless` is given, clears it.
// With `keptAt` a kept byte is written as the byte, and where it went is added to it.
QByteArray encodeText(const QString& text, bool* lossless, QList<qsizetype>* keptAt = nullptr) {
    const char16_t* u = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    // At most two bytes per code unit: the buffer is sized once and cut to what was written.
    QByteArray out(n * 2, Qt::Uninitialized);
    char* o = out.data();
    for (qsizetype i = 0; i < n;) {
        const char16_t ch = u[i];
        if (ch < 0x80) {
            *o++ = char(ch);
            ++i;
            continue;
        }
        if (QChar::isHighSurrogate(ch) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            // Outside the basic plane: one character of two units, one "?" when the code page lacks it.
            QByteArray pair;
            if (encodeOne(converters().toCp932, u + i, 2, pair) && pair.size() <= 4) {
                for (char b : pair) *o++ = b;
            } else {
                *o++ = '?';
                if (lossless) *lossless = false;
            }
            i += 2;
            continue;
        }
        if (keptAt && isKeptByte(ch)) {
            *keptAt << (o - out.constData());
            *o++ = char(uchar(ch - KeptByteBase));
            ++i;
            continue;
        }
        const quint32 entry = lookUp(ch);
        if (entry & Gap) {
            *o++ = '?';
            if (lossless) *lossless = false;
        } else if (entry & TwoBytes) {
            *o++ = char(quint8(entry >> 8));
            *o++ = char(quint8(entry));
        } else {
            *o++ = char(quint8(entry));
        }
        ++i;
    }
    out.truncate(o - out.constData());
    return out;
}

}  // namespace

QByteArray Cp932::encode(const QString& text) { return encodeText(text, nullptr); }

QByteArray Cp932::encode(const QString& text, bool* exact) {
    if (exact) *exact = true;
    return encodeText(text, exact);
}

bool Cp932::isMarked(const char* data, qsizetype size) {
    return size >= 3 && QByteArrayView(data, 3) == utf8Mark();
}

QString Cp932::decodeMarked(const char* data, qsizetype size, bool* clean) {
    return decodeMarked(QByteArray::fromRawData(data, size), clean);
}

qsizetype Cp932::firstLacking(QStringView text) {
    const char16_t* u = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = u[i];
        if (ch < 0x80) continue;
        if (QChar::isHighSurrogate(ch) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            QByteArray pair;
            if (!encodeOne(converters().toCp932, u + i, 2, pair) || pair.size() > 4) return i;
            ++i;
            continue;
        }
        if (lookUp(ch) & Gap) return i;
    }
    return -1;
}

bool Cp932::canEncode(const QString& text) {
    bool lossless = true;
    encodeText(text, &lossless);
    return lossless;
}

Cp932::TextEncoding Cp932::encodingOf(const QByteArray& bytes) {
    return lean::textEncodingOf(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

QByteArray Cp932::encodeMarked(const QString& text) {
    bool lossless = true;
    QByteArray bytes = encodeText(text, &lossless);
    // Half-width katakana and some kanji pair into bytes that are also UTF-8 ("ﾃｧ" is C3 A7, "ç"):
    // such a text is written with the mark, so the reader takes it as written.
    if (lossless && encodingOf(bytes) == TextEncoding::Cp932) return bytes;
    return utf8Mark() + text.toUtf8();
}

QByteArray Cp932::encodeAs(const QString& text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::MarkedUtf8:
        return utf8Mark() + text.toUtf8();
    case TextEncoding::Cp932:
        break;
    }
    return encodeMarked(text);
}

namespace {

QString decodeBytes(const char* data, qsizetype size, bool* clean, bool keep);

QString decodeFile(const QByteArray& bytes, bool* clean, Cp932::TextEncoding* encoding, bool keep) {
    const Cp932::TextEncoding found = Cp932::encodingOf(bytes);
    if (encoding) *encoding = found;
    if (found == Cp932::TextEncoding::Cp932) return decodeBytes(bytes.constData(), bytes.size(), clean, keep);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text =
        utf8(found == Cp932::TextEncoding::MarkedUtf8 ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes));
    if (clean) *clean = !utf8.hasError();
    return text;
}

}  // namespace

QString Cp932::decodeMarked(const QByteArray& bytes, bool* clean, TextEncoding* encoding) {
    return decodeFile(bytes, clean, encoding, false);
}

QString Cp932::decodeKeepingBytes(const QByteArray& bytes, bool* clean, TextEncoding* encoding) {
    return decodeFile(bytes, clean, encoding, true);
}

QString Cp932::replacingKeptBytes(const QString& text) {
    const auto kept = [](QChar c) { return isKeptByte(c.unicode()); };
    if (std::none_of(text.cbegin(), text.cend(), kept)) return text;
    QString out = text;
    std::replace_if(out.begin(), out.end(), kept, QChar(0xFFFD));
    return out;
}

namespace {

// The lead byte of a UTF-8 character beyond U+07FF (kana, kanji): in code page 932 text that is valid
// UTF-8 too, such a byte is a second-level kanji run into half-width kana.
bool holdsBeyond07FF(const QByteArray& bytes) {
    return std::any_of(bytes.cbegin(), bytes.cend(), [](char b) { return uchar(b) >= 0xE0; });
}

// A letter beyond ASCII beside an ASCII letter, as in a Latin word ("zoë"): the lead byte of a two-byte
// UTF-8 character next to an ASCII letter (in code page 932, half-width kana inside a Latin word).
bool holdsLatinWord(const QByteArray& bytes) {
    const auto asciiLetter = [&bytes](qsizetype i) {
        if (i < 0 || i >= bytes.size()) return false;
        const char c = bytes[i];
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        if (b >= 0xC2 && b <= 0xDF && (asciiLetter(i - 1) || asciiLetter(i + 2))) return true;
    }
    return false;
}

bool validUtf8(const QByteArray& bytes) {
    return lean::isValidUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

}  // namespace

Cp932::TextEncoding Cp932::encodingOfSet(const QList<QByteArray>& texts) {
    bool shown = false;
    for (const QByteArray& t : texts) {
        if (!validUtf8(t)) return TextEncoding::Cp932;
        if (!shown) {
            bool cp932 = true;
            (void)decode(t, &cp932);
            shown = !cp932 || holdsBeyond07FF(t) || holdsLatinWord(t);
        }
    }
    return shown ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

QString Cp932::decodeInSet(const QByteArray& bytes, TextEncoding set, bool* clean) {
    bool utf8 = false;
    QString text;
    if (set == TextEncoding::Cp932) {
        bool cp932 = true;
        text = decode(bytes, &cp932);
        // Only a text that cannot be code page 932 as written leaves the set's encoding.
        utf8 = (!cp932 || holdsBeyond07FF(bytes)) && validUtf8(bytes);
        if (!utf8 && clean) *clean = cp932;
    } else {
        utf8 = validUtf8(bytes);
        if (!utf8) text = decode(bytes, clean);
    }
    if (!utf8) return text;
    if (clean) *clean = true;
    return QString::fromUtf8(bytes);
}

QString Cp932::decode(const QByteArray& bytes, bool* clean) {
    return decode(bytes.constData(), bytes.size(), clean);
}

namespace {

// What each byte sequence above 7F decodes to, asked of iconv once for all of them (a call a character
// made reading a large file take seconds): the single bytes 80-FF and every lead byte (81-9F, E0-FC)
// with every trail byte. `count` 0 marks a sequence iconv refuses.
struct Decoded {
    char16_t units[2] = {0, 0};
    quint8 count = 0;
};

struct DecodeTable {
    Decoded single[128];
    Decoded pairs[60][256];  // lead 81-9F as 0-30, E0-FC as 31-59
};

Decoded decodeOne(iconv_t cd, const unsigned char* bytes, int length) {
    Decoded d;
    char16_t buf[4];
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    size_t inLeft = size_t(length);
    char* o = reinterpret_cast<char*>(buf);
    size_t outLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    const qsizetype units = reinterpret_cast<char16_t*>(o) - buf;
    if (r == size_t(-1) || inLeft != 0 || units < 1 || units > 2) return d;
    d.count = quint8(units);
    d.units[0] = buf[0];
    if (units == 2) d.units[1] = buf[1];
    return d;
}

const DecodeTable& decodeTable() {
    static const std::unique_ptr<DecodeTable> table = [] {
        auto t = std::make_unique<DecodeTable>();
        // Built once, on the first thread that decodes, with that thread's own converter.
        auto& c = converters();
        for (int b = 0x80; b <= 0xFF; ++b) {
            const unsigned char one = static_cast<unsigned char>(b);
            if (!isLead(one)) {
                // One unit a byte at most, so the text never outgrows the bytes (single bytes of
                // the code page are katakana and control codes: one unit each).
                const Decoded d = decodeOne(c.fromCp932, &one, 1);
                if (d.count == 1) t->single[b - 0x80] = d;
            } else {
                for (int trail = 0; trail < 256; ++trail) {
                    const unsigned char two[2] = {one, static_cast<unsigned char>(trail)};
                    t->pairs[leadIndex(one)][trail] = decodeOne(c.fromCp932, two, 2);
                }
            }
        }
        return t;
    }();
    return *table;
}

// Where the mark EF BB BF begins a character of code page 932 bytes, stepping over the bytes as decode
// does (a lead byte whose pair the code page lacks is one byte); `size` when it does not.
qsizetype markAt(const unsigned char* p, qsizetype size) {
    const DecodeTable& table = decodeTable();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char b = p[i];
        if (b == 0xEF && i + 2 < size && p[i + 1] == 0xBB && p[i + 2] == 0xBF) return i;
        i += isLead(b) && i + 1 < size && table.pairs[leadIndex(b)][p[i + 1]].count != 0 ? 2 : 1;
    }
    return size;
}

// Decodes code page 932; a byte that does not decode becomes U+FFFD, or with `keep` its kept character.
QString decodeBytes(const char* data, qsizetype size, bool* clean, bool keep) {
    const DecodeTable& table = decodeTable();
    QString out(size, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const start = o;
    bool ok = true;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            *o++ = char16_t(b);
            ++i;
            continue;
        }
        // Lead bytes of double-byte characters: 81-9F and E0-FC. Single-byte katakana: A1-DF.
        const bool lead = isLead(b);
        const char16_t undecoded = keep ? char16_t(KeptByteBase + b) : char16_t(0xFFFD);
        if (lead && i + 1 >= size) {
            *o++ = undecoded;
            ok = false;
            break;
        }
        const Decoded& d = lead ? table.pairs[leadIndex(b)][p[i + 1]] : table.single[b - 0x80];
        if (d.count == 0) {
            *o++ = undecoded;
            ok = false;
            ++i;  // resynchronise on the next byte
            continue;
        }
        for (int k = 0; k < d.count; ++k) *o++ = d.units[k];
        i += lead ? 2 : 1;
    }
    out.truncate(o - start);
    if (clean) *clean = ok;
    return out;
}

}  // namespace

QString Cp932::decode(const char* data, qsizetype size, bool* clean) { return decodeBytes(data, size, clean, false); }

QString Cp932::decodeMarkedLines(const QByteArray& bytes, bool* clean) {
    const QByteArray mark = utf8Mark();
    qsizetype found = bytes.indexOf(mark);
    if (found < 0 || encodingOf(bytes) != TextEncoding::Cp932) return decodeMarked(bytes, clean);
    // The lines without a mark are decoded together, as decode reads them; only a line holding the mark's
    // bytes is looked at character by character.
    QString text;
    text.reserve(bytes.size());
    bool ok = true;
    const auto add = [&](qsizetype from, qsizetype to) {
        bool part = true;
        text += decode(bytes.constData() + from, to - from, &part);
        ok = ok && part;
    };
    qsizetype done = 0;  // the bytes before it are in the text
    while (found >= 0) {
        const qsizetype start = bytes.lastIndexOf('\n', found) + 1;
        qsizetype end = bytes.indexOf('\n', found);
        if (end < 0) end = bytes.size();
        const qsizetype at = markAt(reinterpret_cast<const unsigned char*>(bytes.constData() + start), end - start);
        if (at < end - start) {
            add(done, start + at);
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text += utf8(QByteArrayView(bytes).sliced(start + at + mark.size(), end - start - at - mark.size()));
            ok = ok && !utf8.hasError();
            done = end;
        }
        found = bytes.indexOf(mark, end);
    }
    add(done, bytes.size());
    if (clean) *clean = ok;
    return text;
}

QByteArray Cp932::encodeAsKeepingBytes(const QString& text, TextEncoding encoding) {
    if (encoding != TextEncoding::Cp932) return encodeAs(text, encoding);
    bool lossless = true;
    QList<qsizetype> keptAt;
    const QByteArray bytes = encodeText(text, &lossless, &keptAt);
    // A kept byte reads back as itself only where it does not decode: a single byte that is no
    // character (not one of the half-width katakana A1-DF, whose kept characters no reading makes), a
    // lead byte that the byte after it does not pair with.
    const DecodeTable& table = decodeTable();
    const bool standsAlone = std::all_of(keptAt.cbegin(), keptAt.cend(), [&](qsizetype at) {
        const uchar b = uchar(bytes[at]);
        if (!isLead(b)) return table.single[b - 0x80].count == 0;
        return at + 1 >= bytes.size() || table.pairs[leadIndex(b)][uchar(bytes[at + 1])].count == 0;
    });
    if (lossless && standsAlone && encodingOf(bytes) == TextEncoding::Cp932) return bytes;
    return utf8Mark() + text.toUtf8();
}

}  // namespace tova
