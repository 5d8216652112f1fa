#include "core/MessageTable.h"

#include "platform/EventGuard.h"

#include "core/FileHelpers.h"
#include "core/Utf16Text.h"
#include "platform/FileSystem.h"
#include "platform/MessageText.h"
#include "platform/PathText.h"
#include "platform/SystemPaths.h"

#include <QFile>
#include <QList>

#include <algorithm>

namespace tova {

namespace {

// Where a user's text (MessageArg::userText) stands in a filled message.
struct UserSpan {
    qsizetype start;
    qsizetype size;
};

// Fills "{1}".."{4}" in one left-to-right pass over the template, so inserted texts are never
// scanned again; notes where each user's text went.
QString fillPlaceholders(const QString& s, const MessageArg* const args[4], QList<UserSpan>& spans) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'{' && i + 2 < s.size() && s[i + 2] == u'}') {
            const char16_t d = s[i + 1].unicode();
            if (d >= u'1' && d <= u'4' && args[d - u'1']->given()) {
                const MessageArg& arg = *args[d - u'1'];
                if (arg.shortens() && !arg.text().isEmpty()) spans.append({out.size(), arg.text().size()});
                out += arg.text();
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

bool isLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// What a user's text keeps at least where it is shortened.
constexpr qsizetype kUserTextKept = 10;

// Shortens the user's texts of a message whose lines are longer than a message box shows
// (kMessageLineChars), so that the rest of each such line shows whole. A shortened text keeps its start
// and ends with "…". A text holding a line break that takes part in such a line keeps only its first
// line; then the texts of each such line are shortened to one common length, the greatest that lets the
// line fit (at least kUserTextKept characters), the shorter ones staying whole. A message whose lines
// all fit is not changed. `spans` are in the order of the message and do not overlap.
void fitUserTexts(QString& s, QList<UserSpan>& spans) {
    const auto lineStart = [&s](qsizetype at) {
        while (at > 0 && !isLineBreak(s[at - 1])) --at;
        return at;
    };
    const auto lineEnd = [&s](qsizetype at) {
        while (at < s.size() && !isLineBreak(s[at])) ++at;
        return at;
    };
    // Text k keeps its first `keep` characters (no character cut in two) and "…".
    const auto shorten = [&](qsizetype k, qsizetype keep) {
        UserSpan& span = spans[k];
        if (keep > 0 && s[span.start + keep - 1].isHighSurrogate()) --keep;
        s.replace(span.start + keep, span.size - keep, QChar(u'…'));
        const qsizetype change = keep + 1 - span.size;
        span.size = keep + 1;
        for (qsizetype j = k + 1; j < spans.size(); ++j) spans[j].start += change;
    };
    for (qsizetype k = 0; k < spans.size(); ++k) {
        const UserSpan span = spans[k];
        qsizetype firstBreak = span.start;
        while (firstBreak < span.start + span.size && !isLineBreak(s[firstBreak])) ++firstBreak;
        if (firstBreak == span.start + span.size) continue;
        const qsizetype end = lineEnd(span.start + span.size);
        for (qsizetype from = lineStart(span.start); from <= end;) {
            const qsizetype to = lineEnd(from);
            if (to - from > kMessageLineChars) {
                shorten(k, firstBreak - span.start);
                break;
            }
            from = to + 1;
        }
    }
    for (qsizetype k = 0; k < spans.size();) {
        const qsizetype from = lineStart(spans[k].start), to = lineEnd(spans[k].start);
        qsizetype next = k;  // the texts that stand wholly in this line: k .. next - 1
        qsizetype fixed = to - from, longest = 0;
        while (next < spans.size() && spans[next].start + spans[next].size <= to) {
            fixed -= spans[next].size;
            longest = std::max(longest, spans[next].size);
            ++next;
        }
        if (next == k) {  // a text that runs on to the next line, whose lines fit
            ++k;
            continue;
        }
        const auto width = [&](qsizetype kept) {
            qsizetype w = fixed;
            for (qsizetype j = k; j < next; ++j) w += spans[j].size <= kept ? spans[j].size : kept + 1;
            return w;
        };
        if (to - from > kMessageLineChars) {
            // The greatest common length that lets the line fit.
            qsizetype low = kUserTextKept, high = longest;
            while (low < high) {
                const qsizetype mid = high - (high - low) / 2;
                if (width(mid) <= kMessageLineChars) low = mid;
                else high = mid - 1;
            }
            for (qsizetype j = k; j < next; ++j)
                if (spans[j].size > low) shorten(j, low);
        }
        k = next;
    }
}

// Without leading and trailing spaces (U+0020 only: TABs and full-width spaces stay).
QString trimSpaces(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    return s.mid(b, e - b);
}

}  // namespace

clsMap& MessageTable() {
    static clsMap table;
    return table;
}

namespace {
// The event guard's titles pass through the message table like every text.
QString lookUp(const QString& key) { return GetMessage(key); }
const bool kGuardLookupBound = [] {
    EventGuard::bindMessageLookup(&lookUp);
    return true;
}();
}  // namespace

void LoadMessageTable() {
    clsMap& table = MessageTable();
    table.Clear();
    const QString res = PathText::join(SystemPaths::programFolder(), QStringLiteral("res"));
    if (SafeDir(PathText::join(res, QStringLiteral("message.txt"))).isEmpty()) return;
    QFile f(FileSystem::resolve(PathText::join(res, QStringLiteral("message.txt"))));
    if (!f.open(QIODevice::ReadOnly)) return;
    const QStringList lines = ReadUtf16Lines(f.readAll());
    f.close();
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        qsizetype first = 0;
        while (first < line.size() && line[first] == u' ') ++first;
        if (first < line.size() && line[first] == u'#') continue;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) continue;
        table.add(StripQuotes(trimSpaces(line.left(tab))), StripQuotes(trimSpaces(line.mid(tab + 1))));
    }
}

QString GetMessage(const QString& key, const MessageArg& arg1, const MessageArg& arg2, const MessageArg& arg3,
                   const MessageArg& arg4) {
    QString s = MessageTable().ContainsKey(key) ? MessageTable().Value(key) : key;
    s.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    const MessageArg* const args[4] = {&arg1, &arg2, &arg3, &arg4};
    QList<UserSpan> spans;
    QString out = fillPlaceholders(s, args, spans);
    if (!spans.isEmpty()) fitUserTexts(out, spans);
    return out;
}

QString StripQuotes(const QString& text) {
    if (text.size() > 2 && text.front() == u'"' && text.back() == u'"') return text.mid(1, text.size() - 2);
    return text;
}

}  // namespace tova
