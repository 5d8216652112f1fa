#pragma once

// A song whose lengths are not whole file ticks (an imported MIDI file keeps its time to the internal
// tick, four to a file tick), with tempo changes on notes and on rests, and the check every writer of
// whole file ticks must pass: each entry it writes starts and ends within half a file tick of where the
// song plays it, counted from the first entry it writes.

#include "platform/Vb.h"
#include "song/NoteArrays.h"
#include "song/NoteExtension.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tova::test {

struct SubTickEntry {
    const char16_t* lyric;
    qint32 length;  // internal ticks
    const char16_t* ext;
};

// The song's own tempo is kSubTickSongTempo; entries 1, 4 (a rest), 6 and 8 change it.
inline constexpr float kSubTickSongTempo = 120.0f;
inline const SubTickEntry kSubTickSong[] = {
    {u"あ", 1530, u""},
    {u"か", 961, u"\t\t\t\t\ttempo=150"},
    {u"R", 1531, u""},
    {u"い", 1923, u""},
    {u"R", 769, u"\t\t\t\t\ttempo=90"},
    {u"あ", 1529, u""},
    {u"か", 962, u"\t\t\t\t\ttempo=200"},
    {u"R", 483, u""},
    {u"い", 1922, u"\t\t\t\t\ttempo=75"},
    {u"あ", 1925, u""},
};

// The song's notes (note number 33 for every entry) written into `notes`.
inline void MakeSubTickSong(NoteArrays& notes) {
    const qint32 n = qint32(std::size(kSubTickSong));
    notes.resizeNotes(n);
    for (qint32 i = 0; i < n; ++i) {
        notes.Lyrics[i] = QString::fromUtf16(kSubTickSong[i].lyric);
        notes.Lengths[i] = kSubTickSong[i].length;
        notes.NoteNums[i] = 33;
        notes.NoteExt[i] = QString::fromUtf16(kSubTickSong[i].ext);
    }
}

// The tempo of each entry as the song plays it: the song's tempo, replaced by the entries' own.
inline QList<double> EntryTempos(const NoteArrays& notes, float songTempo) {
    QList<double> out;
    double tempo = songTempo;
    for (qint32 i = 0; i < notes.noteCount(); ++i) {
        const double own = Vb::Val(GetNoteOption(notes.NoteExt.value(i), QStringLiteral("tempo")));
        if (own > 0) tempo = double(float(own));
        out << tempo;
    }
    return out;
}

// The file ticks of the length texts of a render: "N@tempo+correction" gives N (the old time form, in
// ms, has none and fails the check).
inline QList<qint64> TicksOfLengthTexts(const QStringList& texts) {
    QList<qint64> out;
    static const QRegularExpression tick(QStringLiteral("^(\\d+)@"));
    for (const QString& t : texts) {
        const QRegularExpressionMatch m = tick.match(t);
        out << (m.hasMatch() ? m.captured(1).toLongLong() : -1);
    }
    return out;
}

// Every entry of a writer's file (`fileTicks`, one per entry from entry `from` on) starts and ends
// within half a file tick of where the song plays it, counted from entry `from`: after entry i both are
// at most half a file tick apart at entry i's tempo (where the file's lead over the song was last made).
inline void ExpectWithinHalfATick(const NoteArrays& notes, float songTempo, qint32 from, const QList<qint64>& fileTicks,
                                  const std::string& writer) {
    SCOPED_TRACE(writer);
    const QList<double> tempos = EntryTempos(notes, songTempo);
    ASSERT_LE(from + fileTicks.size(), notes.noteCount());
    double song = 0, file = 0;  // ms from entry `from`
    for (qsizetype k = 0; k < fileTicks.size(); ++k) {
        const qint32 i = from + qint32(k);
        const double msPerInternalTick = 60000.0 / 1920.0 / tempos[i];
        song += notes.Lengths[i] * msPerInternalTick;
        file += double(fileTicks[k]) * 4 * msPerInternalTick;
        EXPECT_LE(std::abs(file - song), 2 * msPerInternalTick + 1e-9)
            << "the end of entry " << i << ": the file has it at " << file << " ms, the song at " << song << " ms";
    }
}

// Where the song's entries from..to play together, in ms.
inline double SongMs(const NoteArrays& notes, float songTempo, qint32 from, qint32 to) {
    const QList<double> tempos = EntryTempos(notes, songTempo);
    double ms = 0;
    for (qint32 i = from; i <= to; ++i) ms += notes.Lengths[i] * 60000.0 / 1920.0 / tempos[i];
    return ms;
}

}  // namespace tova::test
