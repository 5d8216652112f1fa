// An imported MIDI song saved as a project and opened again plays as it did. The import keeps a file's
// time to the internal tick (1/1920 beat), so at a division that is no divisor of 1920 its lengths are
// seldom whole file ticks of the project (1/480 beat); the save must not lose what each length holds
// beyond its last whole tick, or the song ends the earlier the more entries it has.
#include "core/Settings.h"
#include "exchange/midi/SmfReader.h"
#include "platform/FakePorts.h"
#include "song/NoteExtension.h"
#include "song/ProjectFile.h"
#include "SmfFixtures.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test::smf;

namespace {

// Where the song plays each entry: start and tempo, and the song's end (the last element).
struct Played {
    double second;
    double tempo;
};

QList<Played> played(const NoteArrays& n, qint32 count, double songTempo) {
    QList<Played> out;
    double second = 0, tempo = songTempo;
    for (qint32 i = 0; i < count; ++i) {
        const double own = GetNoteOption(n.NoteExt.value(i), QStringLiteral("tempo")).toDouble();
        if (own > 0) tempo = own;
        out.append({second, tempo});
        second += n.Lengths[i] / 1920.0 * 60.0 / tempo;
    }
    out.append({second, tempo});
    return out;
}

// A song of 40 notes at `division` ticks a quarter: lengths and rests of any tick, tempo changes on
// notes, at the start of rests, inside rests and while a note sounds.
QByteArray song(int division) {
    quint32 r = quint32(division) * 7919u;
    const auto next = [&r](quint32 below) {
        r = r * 1664525u + 1013904223u;
        return (r >> 8) % below;
    };
    QList<QPair<quint32, quint32>> tempos{{0, 500000}};
    const quint32 us[] = {400000, 750000, 600000, 1000000, 250000};
    Track voice;
    voice.name("Voice");
    quint32 at = 0, last = 0;
    for (int i = 0; i < 40; ++i) {
        const quint32 length = 1 + next(quint32(2 * division));
        if (i % 6 == 1) tempos.append({at, us[next(5)]});                        // on the note
        if (i % 9 == 4 && length > 2) tempos.append({at + length / 2, us[next(5)]});  // while it sounds
        voice.lyric(Sa, at - last).on(0, 60).off(length, 60);
        at += length;
        last = at;
        if (i % 3 == 0) {
            const quint32 gap = 40 + next(quint32(division));
            if (i % 4 == 0) tempos.append({at, us[next(5)]});                    // at the rest's start
            else if (i % 5 == 0) tempos.append({at + gap / 2, us[next(5)]});      // inside the rest
            at += gap;
        }
    }
    voice.end(at - last + quint32(division) / 3);
    return file(1, division, {tempoTrack(tempos), voice});
}

}  // namespace

TEST(ImportedSongSave, EveryEntryPlaysWithinOneFileTickAfterSavingAndOpening) {
    DefaultSettings restore;
    ScopedFakePorts ports;
    for (const int division : {192, 97}) {
        SCOPED_TRACE(testing::Message() << "division " << division);
        Bytes in(song(division));
        NoteArrays imported;
        qint32 count = 0;
        float tempo = 120.0f;
        ASSERT_GT(ImportSmfTrack(in, 2, count, tempo, imported), 40);
        // The import left lengths that are not whole file ticks: else the save has nothing to keep.
        ASSERT_TRUE(std::any_of(imported.Lengths.cbegin(), imported.Lengths.cbegin() + count,
                                [](qint32 l) { return l % 4 != 0; }));

        ProjectSettings settings;
        settings.Tempo = tempo;
        ProjectSettings reread;
        NoteArrays opened;
        qint32 index = 0;
        ReadProjectText(ProjectFileText(settings, imported), reread, index, opened);
        ASSERT_EQ(index, count);

        const QList<Played> before = played(imported, count, tempo), after = played(opened, index, reread.Tempo);
        for (qint32 i = 0; i <= count; ++i) {
            SCOPED_TRACE(testing::Message() << (i == count ? "the song's end" : "entry ") << i);
            // One file tick at the slower of the tempos on either side of the entry's start.
            const double tempoThere = std::min(before[i].tempo, before[std::max(i - 1, 0)].tempo);
            EXPECT_NEAR(after[i].second, before[i].second, 60.0 / 480 / tempoThere);
            EXPECT_DOUBLE_EQ(after[i].tempo, before[i].tempo);
            if (i == count) break;
            EXPECT_EQ(opened.Lyrics[i], imported.Lyrics[i]);
            EXPECT_EQ(opened.NoteNums[i], imported.NoteNums[i]);
            EXPECT_GE(opened.Lengths[i], 4);
        }
    }
}
