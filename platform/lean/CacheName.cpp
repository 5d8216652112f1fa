#include "platform/lean/CacheName.h"

#include <cstdint>

namespace tova::lean {
namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool allDigits(std::u16string_view s) {
    if (s.empty()) return false;
    for (char16_t c : s)
        if (!isDigit(c)) return false;
    return true;
}

// Decimal digits without a leading zero ("0" itself is one).
bool isPlainCount(std::u16string_view s) { return allDigits(s) && (s.size() == 1 || s[0] != u'0'); }

// Eight lower-case hexadecimal digits.
bool isDigest(std::u16string_view s) {
    if (s.size() != 8) return false;
    for (char16_t c : s)
        if (!isDigit(c) && !(c >= u'a' && c <= u'f')) return false;
    return true;
}

// The text of a single-precision number: "0", digits with an optional fraction, one digit with an
// optional fraction and an exponent ("E+08", "E-05"), or "1.#INF"; a "-" before any of them.
bool isSingleText(std::u16string_view s) {
    if (!s.empty() && s[0] == u'-') s.remove_prefix(1);
    if (s == u"1.#INF") return true;
    const std::size_t e = s.find(u'E');
    std::u16string_view mantissa = s.substr(0, e);
    const std::size_t dot = mantissa.find(u'.');
    const std::u16string_view whole = mantissa.substr(0, dot);
    if (!allDigits(whole)) return false;
    if (dot != std::u16string_view::npos && !allDigits(mantissa.substr(dot + 1))) return false;
    if (e == std::u16string_view::npos) return true;
    const std::u16string_view exponent = s.substr(e + 1);
    return whole.size() == 1 && exponent.size() >= 3 && (exponent[0] == u'+' || exponent[0] == u'-') &&
           allDigits(exponent.substr(1));
}

// A note name as the note-name tables write it, or the empty text of a note too low to be named.
bool isNoteName(std::u16string_view s) {
    if (s.empty()) return true;
    static constexpr std::u16string_view classes[] = {
        u"C#", u"D#", u"F#", u"G#", u"A#", u"Db", u"Eb", u"Gb", u"Ab", u"Bb", u"C♯", u"D♯", u"F♯", u"G♯",
        u"A♯", u"D♭", u"E♭", u"G♭", u"A♭", u"B♭", u"C",  u"D",  u"E",  u"F",  u"G",  u"A",  u"B"};
    for (std::u16string_view c : classes)
        if (s.substr(0, c.size()) == c) return isPlainCount(s.substr(c.size()));
    return false;
}

}  // namespace

std::int32_t renderCacheNoteIndex(std::u16string_view name) {
    constexpr std::u16string_view extension = u".wav";
    if (name.size() < extension.size() || name.substr(name.size() - extension.size()) != extension) return -1;
    std::u16string_view rest = name.substr(0, name.size() - extension.size());
    // The fields after the sample hold no "_": they are taken from the end.
    const auto takeLast = [&rest](std::u16string_view& field) {
        const std::size_t bar = rest.rfind(u'_');
        if (bar == std::u16string_view::npos) return false;
        field = rest.substr(bar + 1);
        rest = rest.substr(0, bar);
        return true;
    };
    std::u16string_view digest, length, note;
    if (!takeLast(digest) || !isDigest(digest)) return -1;
    if (!takeLast(length) || !isSingleText(length)) return -1;
    if (!takeLast(note) || !isNoteName(note)) return -1;
    // What is left is the index, "_" and the sample.
    const std::size_t bar = rest.find(u'_');
    if (bar == std::u16string_view::npos) return -1;
    const std::u16string_view index = rest.substr(0, bar);
    if (!isPlainCount(index) || index.size() > 10) return -1;
    std::int64_t value = 0;
    for (char16_t c : index) value = value * 10 + (c - u'0');
    return value <= INT32_MAX ? std::int32_t(value) : -1;
}

}  // namespace tova::lean
