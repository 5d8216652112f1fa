/*
 * Converts a song's internal-tick lengths into file ticks and splits entries too long for a
 * project file. `FileLengths::next` must be called once per entry in song order, because its lead
 * and tempo carry from one entry to the next. The splitting rebuilds the arrays in one pass after
 * sizing them exactly.
 */
#include "song/FileLengths.h"

#include "core/MessageTable.h"
#include "platform/Cp932.h"
#include "platform/Vb.h"
#include "song/NoteArrays.h"
#include "song/NoteExtension.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tova {

qint64 FileLengths::next(qint32 length, const QString& ext, bool mayVanish) {
    if (ext.contains(u"tempo=")) {
        const double t = Vb::Val(GetNoteOption(ext, QStringLiteral("tempo")));
        if (t > 0 && float(t) != tempo_) {
            // The lead is time. At the new tempo the same time spans proportionally more ticks, so
            // it is rescaled before use.
            lead_ *= double(float(t)) / double(tempo_);
            tempo_ = float(t);
        }
    }
    // Truncates toward zero, leaving the lead untouched.
    if (length < 1) return length / 4;
    const qint64 whole = length / 4;
    // Rounds the song's end, less the lead, to the nearest file tick. Example at lead 0: length 6
    // gives 2 and lead 2; a second 6 gives floor(1.5) = 1 and lead 0, so 12 internal ticks become
    // 3 file ticks.
    qint64 ticks = qint64(std::floor((double(length) - lead_) / 4 + 0.5));
    ticks = std::clamp<qint64>(ticks, mayVanish ? 0 : 1, std::max<qint64>(longest_, whole));
    lead_ += double(ticks * 4 - length);
    return ticks;
}

// A negative `from` starts at 0. QList::value gives 0 past the array's end, so a shorter Lengths
// array finds nothing there.
qint32 FirstUnsavableLength(const NoteArrays& notes, qint32 from) {
    for (qint32 i = std::max(from, 0); i < notes.noteCount(); ++i)
        if (notes.Lengths.value(i) > MaxSavedLength) return i;
    return -1;
}

namespace {

// Names the note by its number and lyric as the roll shows it (kept undecoded bytes as U+FFFD).
QString unsavableLengthText(const NoteArrays& notes, qint32 index) {
    return GetMessage(QStringLiteral("{1}番目の音符（歌詞「{2}」）の長さ{3}は、プロジェクトファイルに書ける長さ"
                                     "（{4}まで）を超えています。音符を短くするか分けてから保存してください。"),
                      QString::number(qint64(index) + 1),
                      MessageArg::userText(Cp932::replacingKeptBytes(notes.Lyrics.value(index))),
                      QString::number(notes.Lengths.value(index) / 4), QString::number(MaxFileLength));
}

}  // namespace

ProjectLengthError::ProjectLengthError(const NoteArrays& notes, qint32 index)
    : TovaError(6, unsavableLengthText(notes, index)), index_(index) {}

qint32 SplitUnsavableLengths(NoteArrays& notes, qint32 from, QStringList* problems, qint32 entriesBefore) {
    qint32 first = FirstUnsavableLength(notes, from);
    if (first < 0) return 0;
    // Rare (a rest of an hour or more): the song is laid out anew once, from its first such entry on.
    constexpr qint32 Part = MaxFileLength * 4;  // whole file ticks, so the parts save as they stand
    NoteArrays out;
    const qint32 count = notes.noteCount();
    qint64 total = count;
    for (qint32 i = first; i < count; ++i) {
        const qint32 length = notes.Lengths.value(i);
        // One extra entry per whole Part beyond the first. Example: length 30000000 gives 29999999
        // / 13823996 = 2 added, for parts 13823996, 13823996 and 2352008.
        if (length > MaxSavedLength) total += (qint64(length) - 1) / Part;
    }
    // Checked before resizing, since the count must fit the arrays' qint32 indices.
    if (total > std::numeric_limits<qint32>::max()) throw OverflowError();
    out.resizeNotes(qint32(total));
    qint32 k = 0;
    const auto put = [&](qint32 length, const QString& lyric, qint32 noteNum, const QString& ext) {
        out.Lengths[k] = length;
        out.Lyrics[k] = lyric;
        out.NoteNums[k] = noteNum;
        out.NoteExt[k] = ext;
        ++k;
    };
    for (qint32 i = 0; i < count; ++i) {
        qint32 length = notes.Lengths.value(i);
        const qint32 noteNum = notes.NoteNums.value(i);
        if (i < first || length <= MaxSavedLength) {
            put(length, notes.Lyrics.at(i), noteNum, notes.NoteExt.value(i));
            continue;
        }
        // Said of each sung note cut, up to the lines a message shows.
        if (problems && problems->size() < 20 && !IsRestLyric(notes.Lyrics.at(i)))
            *problems << GetMessage(QStringLiteral("{1}番目の音符（歌詞「{2}」）は長さ{3}がプロジェクトファイルに書ける長さ"
                                                   "（{4}まで）を超えるため、その長さで区切り、残りを休符にしました。"),
                                    QString::number(qint64(entriesBefore) + k + 1),
                                    MessageArg::userText(Cp932::replacingKeptBytes(notes.Lyrics.at(i))),
                                    QString::number(length / 4),
                                    QString::number(MaxFileLength));
        put(Part, notes.Lyrics.at(i), noteNum, notes.NoteExt.value(i));
        // The loop stops once the remainder reaches 0, so no zero-length rest is written.
        for (length -= Part; length > 0; length -= Part)
            put(std::min(length, Part), QStringLiteral("R"), noteNum, QString());
    }
    const qint32 added = qint32(total) - count;
    notes = std::move(out);
    return added;
}

}  // namespace tova
