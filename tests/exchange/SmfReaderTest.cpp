// The file layer of MIDI import: header and chunk walking, the track list, importing one track, reading
// back a file of the plain export, running status, texts in the system code page and pitch curves from
// bend points.
#include "exchange/midi/SmfFile.h"
#include "exchange/midi/SmfFormatError.h"
#include "exchange/midi/SmfReader.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/FakePorts.h"
#include "platform/Vb.h"
#include "song/NoteArrays.h"
#include "song/NoteExtension.h"
#include "SmfFixtures.h"
#include "support/TestSupport.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test::smf;

namespace {

// A format 0 file: notes on channels 1 and 3 (channel 3 in running status), a tempo of 100 bpm.
QByteArray formatZero() {
    Track t;
    t.tempo(600000).lyric(Sa).on(0, 60, 100, 0).off(480, 60, 0);
    t.lyric(Ku).on(0, 62, 90, 2).raw(480, bytes({64, 80})).raw(480, bytes({62, 0})).raw(0, bytes({64, 0}));
    t.end();
    return file(0, 480, {t});
}

struct Import {
    qint32 result = 0;
    qint32 count = 0;
    float tempo = 0;
    NoteArrays notes;
};

Import importTrack(const QByteArray& data, qint16 track, float tempo = 120.0f) {
    Bytes in(data);
    Import r;
    r.tempo = tempo;
    r.result = ImportSmfTrack(in, track, r.count, r.tempo, r.notes);
    return r;
}

}  // namespace

TEST(SmfReader, TrackListsOfEachKindOfFile) {
    ScopedFakePorts ports;
    Track named;
    named.name("Voice A").on(0, 60).off(480, 60).end();
    Track unnamed;
    unnamed.on(0, 60).off(480, 60).end();
    Track cp932;
    cp932.name(Hyou + Sa).end();
    struct Case {
        const char* what;
        QByteArray data;
        QStringList expected;
    };
    const Case cases[] = {
        {"format 1", file(1, 480, {conductor(500000), named, unnamed, cp932}),
         {"1: Control", "2: Voice A", "3: ", QStringLiteral("4: 表さ")}},
        {"format 0 lists channels", formatZero(),
         {"Channel1:1 notes", "Channel2:0 notes", "Channel3:2 notes", "Channel4:0 notes", "Channel5:0 notes",
          "Channel6:0 notes", "Channel7:0 notes", "Channel8:0 notes", "Channel9:0 notes", "Channel10:0 notes",
          "Channel11:0 notes", "Channel12:0 notes", "Channel13:0 notes", "Channel14:0 notes", "Channel15:0 notes",
          "Channel16:0 notes"}},
        {"more tracks declared than present", header(1, 3, 480) + conductor(500000).chunk() + named.chunk(),
         {"1: Control", "2: Voice A"}},
        {"header longer than six bytes", header(1, 1, 480, 10) + named.chunk(), {"1: Voice A"}},
        {"format 2", header(2, 1, 480) + named.chunk(), {}},
        {"not a MIDI file", QByteArray("RIFF") + be32(4) + "WAVE", {}},
        {"empty file", QByteArray(), {}},
        {"a second chunk that is not a track", header(1, 2, 480) + named.chunk() + "XTrk" + be32(0), {"1: Voice A"}},
    };
    for (const Case& c : cases) {
        Bytes in(c.data);
        EXPECT_EQ(ListSmfTracks(in), c.expected) << c.what;
    }
    // The note count of every entry, which the chooser opens on.
    QList<qint32> counts;
    Bytes tracks(file(1, 480, {conductor(500000), named, unnamed, cp932}));
    ListSmfTracks(tracks, &counts);
    EXPECT_EQ(counts, (QList<qint32>{0, 1, 1, 0}));
    Bytes channelsOfZero(formatZero());
    ListSmfTracks(channelsOfZero, &counts);
    ASSERT_EQ(counts.size(), 16);
    EXPECT_EQ(counts.mid(0, 4), (QList<qint32>{1, 0, 2, 0}));
    // A format 0 file lists its 16 channels whatever it holds.
    Bytes silent(file(0, 96, {Track().end()}));
    const QStringList channels = ListSmfTracks(silent);
    ASSERT_EQ(channels.size(), 16);
    EXPECT_EQ(channels.first(), "Channel1:0 notes");
    EXPECT_EQ(channels.last(), "Channel16:0 notes");
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

// Track names in CP932, else in UTF-8, else read as Latin-1: never shown as kanji made of a Latin-1
// letter and the letter after it.
TEST(SmfReader, TrackNamesInOtherEncodings) {
    const struct {
        const char* what;
        QByteArray name;
        QString shown;
    } cases[] = {
        {"CP932", QByteArray("\x95\x5C\x82\xB3"), QStringLiteral("表さ")},
        {"CP932 half-width kana", QByteArray("\xB6\xB7"), QStringLiteral("ｶｷ")},
        {"CP932 with a second-level kanji", QByteArray("\x88\xA2\xE5\x9F"), Cp932::decode(QByteArray("\x88\xA2\xE5\x9F"))},
        {"UTF-8", QByteArray("Voice \xE3\x81\x82"), QStringLiteral("Voice あ")},
        {"UTF-8 Latin", QByteArray("Sp\xC3\xA5r"), QStringLiteral("Spår")},
        {"Latin-1", QByteArray("Sp\xE5r"), QStringLiteral("Spår")},
        {"Latin-1 accents", QByteArray("Caf\xE9 \xE0 l'\xE9t\xE9"), QStringLiteral("Café à l'été")},
        {"ASCII", QByteArray("Lead"), QStringLiteral("Lead")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Track t;
        t.name(c.name).end();
        Bytes in(file(1, 480, {t}));
        EXPECT_EQ(ListSmfTracks(in), QStringList{QStringLiteral("1: ") + c.shown});
    }
}

TEST(SmfReader, ListingAFileThatCannotBeOpenedIsAnError) {
    EXPECT_THROW(ListSmfTracks(QStringLiteral("/nonexistent/folder/a.mid")), FileError);
    QTemporaryDir dir;
    const QString path = dir.filePath("song.mid");
    test::writeFile(path, file(1, 480, {conductor(500000), Track().name("Voice A").end()}));
    EXPECT_EQ(ListSmfTracks(path), QStringList({"1: Control", "2: Voice A"}));
}

TEST(SmfReader, FormatZeroImportTakesTheChosenChannelOnly) {
    const Import ch3 = importTrack(formatZero(), 3);
    ASSERT_EQ(ch3.result, 3);
    EXPECT_EQ(ch3.count, 3);
    // Channel 3 starts after channel 1's note: a rest first, which starts with the file's tempo. Its
    // second note-on (running status) cuts the first note, whose own note-off then is ignored.
    EXPECT_EQ(ch3.notes.Lyrics, QStringList({"R", QStringLiteral("く"), QStringLiteral("く")}));
    EXPECT_EQ(ch3.notes.NoteNums, QList<qint32>({36, 38, 40}));
    EXPECT_EQ(ch3.notes.Lengths, QList<qint32>({1920, 1920, 1920}));
    EXPECT_EQ(ch3.notes.NoteExt, QStringList({"\t\t\t\t\ttempo=100.00", "\t100\t0\t\t\t", "\t100\t0\t\t\t"}));
    EXPECT_FLOAT_EQ(ch3.tempo, 100.0f) << "the file's first tempo";

    const Import ch1 = importTrack(formatZero(), 1);
    ASSERT_EQ(ch1.result, 1);
    EXPECT_EQ(ch1.notes.Lyrics, QStringList({QStringLiteral("さ")}));
    EXPECT_EQ(ch1.notes.NoteNums, QList<qint32>({36}));
    EXPECT_EQ(ch1.notes.Lengths, QList<qint32>({1920}));

    const Import none = importTrack(formatZero(), 16);
    EXPECT_EQ(none.result, 0);
    EXPECT_EQ(none.notes.noteCount(), 0);
}

TEST(SmfReader, FormatOneTracksAreTimedByTheConductor) {
    Track voice;
    voice.name("Voice A").lyric(Sa).on(0, 60).off(480, 60).lyric(Ra, 480).on(0, 67).off(960, 67).end();
    Track second;
    second.on(0, 48).off(240, 48).end();
    const QByteArray data = file(1, 480, {conductor(400000), voice, second});

    const Import v = importTrack(data, 2, 90.0f);
    ASSERT_EQ(v.result, 3);
    EXPECT_FLOAT_EQ(v.tempo, 150.0f) << "60000000 / 400000";
    EXPECT_EQ(v.notes.Lyrics, QStringList({QStringLiteral("さ"), "R", QStringLiteral("ら")}));
    EXPECT_EQ(v.notes.Lengths, QList<qint32>({1920, 1920, 3840}));
    EXPECT_EQ(v.notes.NoteNums, QList<qint32>({36, 36, 43}));
    EXPECT_EQ(v.notes.NoteExt[0], "\t100\t0\t\t\ttempo=150.00") << "the start tempo rides on the first entry";

    const Import third = importTrack(data, 3);
    ASSERT_EQ(third.result, 1) << "track 2 is skipped by its length";
    EXPECT_EQ(third.notes.NoteNums, QList<qint32>({24}));
    EXPECT_EQ(third.notes.Lengths, QList<qint32>({960}));

    // Choosing the conductor itself parses track 1; the list was started from the caller's tempo,
    // which therefore stays.
    const Import first = importTrack(data, 1, 90.0f);
    EXPECT_EQ(first.result, 0);
    EXPECT_FLOAT_EQ(first.tempo, 90.0f);

    // Beyond the last track there is no chunk to convert.
    EXPECT_EQ(importTrack(data, 4).result, -1);
}

// Where a file plays its notes and where the imported song plays them, in milliseconds from the start.
struct Timed {
    double on = 0;
    double off = 0;
};

// The file's time of a tick by its tempo map (tick, microseconds per quarter note; 120 bpm before the
// first entry), summed piece by piece.
double fileMs(quint32 tick, const QList<QPair<quint32, quint32>>& tempoMap, int division) {
    double ms = 0;
    quint32 at = 0, us = 500000;
    for (const auto& [t, u] : tempoMap) {
        if (t > tick) break;
        ms += double(t - at) * us / division / 1000;
        at = t;
        us = u;
    }
    return ms + double(tick - at) * us / division / 1000;
}

// The song's times of its sung notes: a note starts after the lengths before it, each lasting
// length x 60000 / 1920 / tempo milliseconds at the tempo in force at its note (the project tempo,
// replaced by every tempo option up to that note).
QList<Timed> songTimes(const NoteArrays& notes, float projectTempo) {
    QList<Timed> out;
    double ms = 0;
    float tempo = projectTempo;
    for (qint32 i = 0; i < notes.noteCount(); ++i) {
        const double t = Vb::Val(GetNoteOption(notes.NoteExt[i], QStringLiteral("tempo")));
        if (t > 0) tempo = float(t);
        const double length = notes.Lengths[i] * 60000.0 / 1920.0 / tempo;
        if (!IsRestLyric(notes.Lyrics[i])) out.append({ms, ms + length});
        ms += length;
    }
    return out;
}

// A voice track of the notes (note-on, note-off ticks) on note 60, with a text event before the note of
// each index `texts` names.
Track voiceOf(const QList<QPair<quint32, quint32>>& notes, const QHash<int, QByteArray>& texts, Track voice = Track()) {
    quint32 at = 0;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const auto [on, off] = notes[i];
        if (texts.contains(int(i))) {
            voice.text(texts.value(int(i)), on - at);
            at = on;
        }
        voice.on(on - at, 60).off(off - on, 60);
        at = off;
    }
    return voice.end();
}

// A tempo change while a note sounds: the song can change its tempo only where an entry starts, yet
// every note still starts and ends where the file plays it, and so does every later note.
TEST(SmfReader, TempoChangesInsideNotesKeepEveryNoteWhereTheFilePlaysIt) {
    struct Case {
        const char* what;
        int division;
        QList<QPair<quint32, quint32>> tempos;  // tick, microseconds per quarter note
        QList<QPair<quint32, quint32>> notes;   // note-on tick, note-off tick
        QHash<int, QByteArray> texts = {};        // a text event before the note of that index
    };
    QList<Case> cases = {
        {"half speed from the middle of the second note", 480, {{0, 500000}, {720, 1000000}},
         {{0, 480}, {480, 960}, {960, 1440}, {1440, 1920}}},
        {"faster, slower and back inside one note, then inside a note after a rest", 96,
         {{0, 600000}, {100, 400000}, {130, 750000}, {170, 600000}, {360, 461538}},
         {{0, 96}, {96, 192}, {192, 240}, {288, 384}, {384, 480}}},
        {"a change at a note's end and one inside the rest after it", 480, {{0, 500000}, {480, 300000}, {700, 800000}},
         {{0, 480}, {960, 1440}}},
    };
    // A long song with a change inside every seventh note: no note may drift however far into the song
    // it lies.
    Case longSong{"a long song, a change inside every seventh note", 480, {{0, 480000}}, {}};
    const quint32 odd[] = {625000, 400000, 800000, 937500, 320000, 750000, 480000};
    quint32 tick = 0;
    for (int i = 0; i < 700; ++i) {
        const quint32 length = 240 + quint32(i % 5) * 120;
        const quint32 gap = i % 4 == 3 ? 120 : 0;
        longSong.notes.append({tick, tick + length});
        if (i % 7 == 3) longSong.tempos.append({tick + length / 3, odd[(i / 7) % 7]});
        tick += length + gap;
    }
    cases.append(longSong);
    // A change a few ticks into a note, where the plain export places it after notes whose lengths are
    // not whole file ticks (50 of 480.5, 1,000 of 480.75: into the note after), in a file whose notes
    // carry no tempo text of their own, or one that states another tempo: the file's time, as ever.
    Case contiguous{"", 480, {}, {}};
    for (quint32 i = 0; i < 1004; ++i) contiguous.notes.append({i * 480, i * 480 + 480});
    Case fewTicks = contiguous;
    fewTicks.what = "a change 25 ticks into the note after 50 notes, without a text of the note's own";
    fewTicks.tempos = {{0, 500000}, {24025, 1000000}};
    fewTicks.notes = contiguous.notes.mid(0, 54);
    cases.append(fewTicks);
    Case noteAfter = contiguous;
    noteAfter.what = "a change into the note after the next, 1,000 notes on, without a text of the note's own";
    noteAfter.tempos = {{0, 500000}, {480750, 1000000}};
    cases.append(noteAfter);
    Case otherText = fewTicks;
    otherText.what = "a change 25 ticks into a note whose own text states another tempo";
    otherText.texts = {{50, "0050: tempo=90.00"}};
    cases.append(otherText);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Import r = importTrack(file(1, c.division, {tempoTrack(c.tempos), voiceOf(c.notes, c.texts)}), 2);
        ASSERT_GT(r.result, 0);
        const QList<Timed> song = songTimes(r.notes, r.tempo);
        ASSERT_EQ(song.size(), c.notes.size());
        double worst = 0;
        for (qsizetype i = 0; i < song.size(); ++i) {
            const double on = fileMs(c.notes[i].first, c.tempos, c.division);
            const double off = fileMs(c.notes[i].second, c.tempos, c.division);
            EXPECT_NEAR(song[i].on, on, 2.0) << "note " << i;
            EXPECT_NEAR(song[i].off, off, 2.0) << "note " << i;
            worst = std::max({worst, std::fabs(song[i].on - on), std::fabs(song[i].off - off)});
        }
        // Within half an internal tick (a 3840th of a beat: under 0.25 ms at the slowest tempo here,
        // 64 bpm), however many notes before hold a change.
        EXPECT_LT(worst, 0.25);
    }
}

// Changes between a very slow and a very fast tempo (a ratio of 90 to 150) inside short notes: the
// remainder of a rounding at the slow tempo is many ticks at the fast one, more than a short entry
// after it holds. Every entry keeps a length, no sung note is lost, and every note stays within a few
// milliseconds of where the file plays it (half an internal tick at 4 bpm is 3.9 ms).
TEST(SmfReader, ExtremeTempoChangesInsideShortNotesLeaveEveryEntryALength) {
    struct Case {
        const char* what;
        int division;
        quint32 slow, fast;  // microseconds per quarter note
        // In turn for each note: its length and the gap before it (file ticks), and whether the tempo
        // changes inside it (halfway) and inside the gap before it.
        QList<quint32> lengths, gaps;
        QList<bool> changes, gapChanges;
    };
    const Case cases[] = {
        {"4 and 600 bpm, a short note after each change", 480, 15000000, 100000, {40, 10, 38, 5, 44, 15}, {0}, {true, false},
         {false}},
        {"4 and 600 bpm, a short rest after each change", 480, 15000000, 100000, {40, 30, 42, 9}, {0, 12, 0, 10, 0, 17},
         {true, false}, {false}},
        {"600 and 4 bpm, short notes and rests, changes in gaps", 480, 100000, 15000000, {6, 12, 8, 30}, {0, 11, 0, 3, 60},
         {true, false, false}, {false, true}},
        {"6 and 540 bpm at division 96", 96, 10000000, 111111, {2, 1, 3, 2}, {0, 3, 0, 1, 12}, {true, false}, {false}},
        {"5 and 500 bpm at division 960", 960, 12000000, 120000, {20, 9, 33, 11, 19}, {0, 0, 25, 100}, {true, false, false},
         {false, false, true}},
        {"3.75 and 600 bpm at division 1920", 1920, 16000000, 100000, {40, 37, 80, 41}, {0, 3, 0, 150}, {true, false},
         {false}},
        {"a change in every note", 480, 15000000, 100000, {10, 10, 30, 10, 7}, {0, 0, 12}, {true}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QPair<quint32, quint32>> tempos = {{0, c.slow}};
        const auto flip = [&] { return tempos.last().second == c.slow ? c.fast : c.slow; };
        QList<QPair<quint32, quint32>> notes;
        quint32 tick = 0;
        for (int i = 0; i < 400; ++i) {
            const quint32 gap = c.gaps[i % c.gaps.size()];
            const quint32 length = c.lengths[i % c.lengths.size()];
            if (c.gapChanges[i % c.gapChanges.size()] && gap > 1) tempos.append({tick + gap / 2, flip()});
            tick += gap;
            notes.append({tick, tick + length});
            if (c.changes[i % c.changes.size()]) tempos.append({tick + length / 2, flip()});
            tick += length;
        }
        Track conductorTrack;
        quint32 at = 0;
        for (const auto& [t, us] : tempos) {
            conductorTrack.tempo(us, t - at);
            at = t;
        }
        conductorTrack.end();
        Track voice;
        at = 0;
        for (const auto& [on, off] : notes) {
            voice.on(on - at, 60).off(off - on, 60);
            at = off;
        }
        voice.end();
        const Import r = importTrack(file(1, c.division, {conductorTrack, voice}), 2);
        ASSERT_GT(r.result, 0);
        int nonPositive = 0;
        for (qint32 i = 0; i < r.notes.noteCount(); ++i)
            if (r.notes.Lengths[i] <= 0 && ++nonPositive <= 3)
                ADD_FAILURE() << "entry " << i << " (" << r.notes.Lyrics[i].toStdString() << ") of length " << r.notes.Lengths[i];
        const QList<Timed> song = songTimes(r.notes, r.tempo);
        EXPECT_EQ(song.size(), notes.size()) << "sung notes lost";
        if (song.size() != notes.size()) continue;
        double worst = 0;
        for (qsizetype i = 0; i < song.size(); ++i) {
            const double on = fileMs(notes[i].first, tempos, c.division);
            double off = std::fabs(song[i].off - fileMs(notes[i].second, tempos, c.division));
            // A gap too short for a rest (under 40 internal ticks) may go to the note before it.
            if (i + 1 < notes.size() && double(notes[i + 1].first - notes[i].second) * 1920 / c.division < 40)
                off = std::min(off, std::fabs(song[i].off - fileMs(notes[i + 1].first, tempos, c.division)));
            worst = std::max({worst, std::fabs(song[i].on - on), off});
        }
        EXPECT_LT(worst, 5.0);
    }
}

namespace {

// Where every note of `notes` (note-on, note-off ticks) starts and ends in the file and in the song
// read from it: the worst difference in milliseconds, or a failure when the song lost a note.
double worstNoteTime(const Import& r, const QList<QPair<quint32, quint32>>& notes,
                     const QList<QPair<quint32, quint32>>& tempos, int division) {
    const QList<Timed> song = songTimes(r.notes, r.tempo);
    EXPECT_EQ(song.size(), notes.size());
    if (song.size() != notes.size()) return 1e9;
    double worst = 0;
    for (qsizetype i = 0; i < song.size(); ++i)
        worst = std::max({worst, std::fabs(song[i].on - fileMs(notes[i].first, tempos, division)),
                          std::fabs(song[i].off - fileMs(notes[i].second, tempos, division))});
    return worst;
}

}  // namespace

// The rules by which the plain export's own files read back as written stay inside them. A tempo text
// in a file from elsewhere (a comment "Allegro tempo=120" before the first note) takes no tempo event
// of the file to its note, nor does a note's tempo text in a file laid out as the export's but without
// its notice; and in a file with the notice, a note's tempo event that stands farther past the note's
// start than the export's rounding can place it (three quarters of a tick an entry since the change
// before, and half a tick an event) is no part of the note. Every note stays where the file plays it.
TEST(SmfReader, TheExportsTempoRulesStayInsideItsFiles) {
    struct Case {
        const char* what;
        QList<QPair<quint32, quint32>> tempos;  // tick, microseconds per quarter note
        QList<QPair<quint32, quint32>> notes;   // note-on, note-off tick
        QHash<int, QByteArray> texts;           // a text before the note of that index
        bool notice;                            // the voice track carries the export's notice
    };
    QList<QPair<quint32, quint32>> contiguous;
    for (quint32 i = 0; i < 60; ++i) contiguous.append({i * 480, i * 480 + 480});
    QList<QPair<quint32, quint32>> withRest = contiguous.mid(0, 1);
    for (quint32 i = 2; i < 12; ++i) withRest.append({i * 480, i * 480 + 480});
    const Case cases[] = {
        {"a comment with a tempo before the first note, the change to it at beat 40", {{0, 1000000}, {19200, 500000}},
         contiguous, {{0, "Allegro tempo=120"}}, false},
        {"the export's layout without its notice, a note's change 25 ticks into it", {{0, 500000}, {24025, 1000000}},
         contiguous, {{50, "0050: tempo=60.00"}}, false},
        {"a note's change 30 ticks into it, one entry after the change before", {{0, 500000}, {510, 1000000}},
         contiguous, {{0, "0000: mod=0"}, {1, "0001: tempo=60.00 mod=0"}, {2, "0002: mod=0"}}, true},
        {"a rest's change 40 ticks into the note after it", {{0, 500000}, {1000, 1000000}}, withRest,
         {{0, "0000: mod=0"}, {1, "0002: mod=0"}, {2, "0003: mod=0"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Track voice;
        voice.name("Voice A");
        if (c.notice) voice.text(ExportNotice);
        const Import r = importTrack(file(1, 480, {tempoTrack(c.tempos), voiceOf(c.notes, c.texts, voice)}), 2);
        ASSERT_GT(r.result, 0);
        EXPECT_LT(worstNoteTime(r, c.notes, c.tempos, 480), 2.0);
    }
}

// A format 1 file may keep its tempo events in a track other than the first (a tempo track after an
// empty first track, as several programs write it) or spread them over several tracks, before or after
// the track chosen: they are taken from every track, merged by tick, and every note plays where the file
// plays it, as players play it. A damaged track beside them is passed over without a word.
TEST(SmfReader, TempoEventsInAnyTrackTimeTheNotes) {
    const QList<QPair<quint32, quint32>> tempos = {{0, 400000}, {1200, 1000000}, {2000, 600000}, {3100, 300000}};
    QList<QPair<quint32, quint32>> notes;
    Track voice;
    voice.name("Voice");
    for (quint32 i = 0; i < 12; ++i) {
        notes.append({i * 400, i * 400 + 300});
        voice.on(i == 0 ? 0 : 100, 60).off(300, 60);
    }
    voice.end();
    const Track empty = Track().name("Song").end();
    const Track damaged = Track().name("broken").raw(0, bytes({60, 100})).end();  // a data byte with no status
    // The tempo map in two pieces: its first two events and its last two.
    const Track firstHalf = tempoTrack(tempos.mid(0, 2));
    const Track secondHalf = tempoTrack(tempos.mid(2));
    const struct {
        const char* what;
        QList<Track> tracks;
        qint16 chosen;
    } cases[] = {
        {"a tempo track after an empty first track", {empty, tempoTrack(tempos), voice}, 3},
        {"a tempo track after the voice", {empty, voice, tempoTrack(tempos)}, 2},
        {"the tempo map split between the first track and a later one", {firstHalf, voice, secondHalf}, 2},
        {"the tempo map split, a damaged track after it", {empty, firstHalf, voice, secondHalf, damaged}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedFakePorts ports;
        const Import r = importTrack(file(1, 480, c.tracks), c.chosen);
        ASSERT_GT(r.result, 0);
        EXPECT_FLOAT_EQ(r.tempo, 150.0f) << "the file's first tempo";
        EXPECT_LT(worstNoteTime(r, notes, tempos, 480), 2.0);
        EXPECT_TRUE(ports.messageBox.shown.isEmpty());
    }
}

// A tempo event states 3.58 to 60,000,000 beats a minute: a tempo a project carries (4..600) is taken
// as the file states it, to the two decimals a note's tempo is written with (a piece may end at 8);
// one beyond is held to 4..600, so a save carries it and a render gives notes of a length.
TEST(SmfReader, TemposBeyondWhatAProjectCarriesAreHeldToIt) {
    const struct {
        quint32 microseconds;
        float tempo;
        const char* option;
    } cases[] = {{1, 600.0f, "tempo=600.00"},        {16777215, 3.5762789f, "tempo=3.58"},
                 {400000, 150.0f, "tempo=150.00"},   {100000, 600.0f, "tempo=600.00"},
                 {90000, 600.0f, "tempo=600.00"},    {7500000, 8.0f, "tempo=8.00"},
                 {109091, float(60000000.0 / 109091), "tempo=550.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.microseconds);
        Track voice;
        voice.lyric(Sa).on(0, 60).off(480, 60).end();
        const Import v = importTrack(file(1, 480, {conductor(c.microseconds), voice}), 2, 90.0f);
        ASSERT_EQ(v.result, 1);
        EXPECT_FLOAT_EQ(v.tempo, c.tempo);
        EXPECT_TRUE(v.notes.NoteExt[0].endsWith(QLatin1StringView(c.option))) << v.notes.NoteExt[0].toStdString();
    }
}

TEST(SmfReader, WithoutTempoEventsTheCallersTempoStays) {
    Track voice;
    voice.on(0, 60).off(480, 60).end();
    for (int format : {0, 1}) {
        const QByteArray data = format == 0 ? file(0, 480, {voice}) : file(1, 480, {Track().name("c").end(), voice});
        const Import r = importTrack(data, format == 0 ? 1 : 2, 97.5f);
        ASSERT_EQ(r.result, 1) << format;
        EXPECT_FLOAT_EQ(r.tempo, 97.5f) << format;
    }
    // Format 1 starts the list from the caller's tempo, so the notes carry it as their tempo option.
    const Import r = importTrack(file(1, 480, {Track().end(), voice}), 2, 97.5f);
    EXPECT_EQ(r.notes.NoteExt[0], "\t100\t0\t\t\ttempo=97.50");
}

TEST(SmfReader, ImportAppendsAfterTheCallersNotesAndLeavesThemOnFailure) {
    Track voice;
    voice.lyric(Ku).on(0, 60).off(480, 60).end();
    Bytes good(file(1, 480, {conductor(500000), voice}));
    NoteArrays notes;
    notes.resizeNotes(2);
    notes.Lyrics = QStringList({"a", "b"});
    notes.Lengths = {480, 480};
    qint32 count = 2;
    float tempo = 120;
    ASSERT_EQ(ImportSmfTrack(good, 2, count, tempo, notes), 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(notes.Lyrics, QStringList({"a", "b", QStringLiteral("く")}));

    // The same voice cut inside its last event: nothing of it reaches the song.
    Bytes bad(header(1, 2, 480) + conductor(500000).chunk() + voice.chunk().chopped(1));
    const NoteArrays before = notes;
    tempo = 77;
    EXPECT_EQ(ImportSmfTrack(bad, 2, count, tempo, notes), -1);
    EXPECT_EQ(count, 3);
    EXPECT_FLOAT_EQ(tempo, 77.0f);
    EXPECT_EQ(notes.Lyrics, before.Lyrics);
    EXPECT_EQ(notes.Lengths, before.Lengths);
}

// A last track that ends without its end-of-track event, its length counting the bytes that are not
// there (or never filled in), is read to the end of the file, as players read it; a track cut inside
// an event is still no readable file.
TEST(SmfReader, ALastTrackCutShortIsReadToTheEndOfTheFile) {
    ScopedFakePorts ports;
    Track voice;
    voice.name("Voice A").lyric(Sa).on(0, 60).off(480, 60).lyric(Ku).on(0, 62).off(480, 62);
    // Its length counts its end-of-track event, which is not written.
    const auto withoutEnd = [](const Track& t) { return t.chunk(t.body.size() + 4); };
    Track ended = voice;
    ended.end();
    Track zero = voice;
    zero.tempo(600000);
    const struct {
        const char* what;
        QByteArray data;
        qint16 track;
    } cases[] = {
        {"format 1, the end-of-track event missing", header(1, 2, 480) + conductor(500000).chunk() + withoutEnd(voice), 2},
        {"format 1, a length never filled in", header(1, 2, 480) + conductor(500000).chunk() + ended.chunk(0x7FFFFFF0), 2},
        {"format 0, the end-of-track event missing", header(0, 1, 480) + withoutEnd(zero), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes listIn(c.data);
        const QStringList list = ListSmfTracks(listIn);
        EXPECT_EQ(list.size(), c.track == 2 ? 2 : 16);
        const Import r = importTrack(c.data, c.track);
        EXPECT_EQ(r.result, 2);
        if (r.result != 2) continue;
        EXPECT_EQ(r.notes.Lyrics, QStringList({QStringLiteral("さ"), QStringLiteral("く")}));
        EXPECT_EQ(r.notes.Lengths, QList<qint32>({1920, 1920}));
        if (c.track == 2) {
            // The older project form reads it as well.
            Bytes in(c.data);
            float tempo = 120;
            QStringList texts;
            NoteArrays notes;
            EXPECT_EQ(ReadSmfFile(tempo, texts, notes, in), 2);
        }
    }
    // Cut inside its last event: refused as before.
    const QByteArray inside = header(1, 2, 480) + conductor(500000).chunk() + withoutEnd(voice).chopped(1);
    Bytes listIn(inside);
    EXPECT_TRUE(ListSmfTracks(listIn).isEmpty());
    EXPECT_EQ(importTrack(inside, 2).result, -1);
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

// A track before the last whose length counts past the end of the file cannot be as long as it says:
// it ends at its end-of-track event, and the tracks after it are read as ever, on every road. Read to
// the end of the file, it would take them in as its own events and they would be gone without a word
// (an older project would open empty).
TEST(SmfReader, ATrackWhoseLengthRunsPastTheFileEndsAtItsEndOfTrack) {
    ScopedFakePorts ports;
    Track two;
    two.name("Two").lyric(Sa).on(0, 60).off(480, 60).end();
    Track three;
    three.name("Three").lyric(Ku).on(0, 62).off(480, 62).lyric(Ra).on(0, 64).off(240, 64).end();
    const QByteArray third = header(1, 3, 480) + conductor(500000).chunk() + two.chunk(0x7FFFFFF0) + three.chunk();
    {
        Bytes in(third);
        EXPECT_EQ(ListSmfTracks(in), QStringList({"1: Control", "2: Two", "3: Three"}));
    }
    const Import second = importTrack(third, 2);
    EXPECT_EQ(second.result, 1);
    EXPECT_EQ(second.notes.Lyrics, QStringList({QStringLiteral("さ")}));
    const Import last = importTrack(third, 3);
    EXPECT_EQ(last.result, 2);
    EXPECT_EQ(last.notes.Lyrics, QStringList({QStringLiteral("く"), QStringLiteral("ら")}));
    EXPECT_EQ(last.notes.Lengths, QList<qint32>({1920, 960}));

    // The older project form: its conductor, with the project's lines, counts past the end of the file.
    Track conductorTrack = conductor(600000, {"@set tempo=100"});
    conductorTrack.end();
    const QByteArray older = header(1, 2, 480) + conductorTrack.chunk(1000000) + three.chunk();
    {
        Bytes in(older);
        float tempo = 120;
        QStringList texts;
        NoteArrays notes;
        EXPECT_EQ(ReadSmfFile(tempo, texts, notes, in), 2);
        EXPECT_EQ(texts, QStringList({"Settings", "@set tempo=100"}));
        EXPECT_EQ(notes.Lyrics, QStringList({QStringLiteral("く"), QStringLiteral("ら")}));
        EXPECT_FLOAT_EQ(tempo, 100.0f);
    }
    EXPECT_EQ(importTrack(older, 2).notes.Lengths, QList<qint32>({1920, 960}));
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
}

TEST(SmfReader, RunningStatusAndItsLimits) {
    ScopedFakePorts ports;
    // Running status carries note-ons and note-offs within a track.
    Track running;
    running.on(0, 60).raw(480, bytes({60, 0})).raw(0, bytes({62, 100})).raw(480, bytes({62, 0})).end();
    const Import ok = importTrack(file(1, 480, {Track().end(), running}), 2);
    EXPECT_EQ(ok.result, 2);
    EXPECT_EQ(ok.notes.NoteNums, QList<qint32>({36, 38}));
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());

    // A meta or system-exclusive event between channel events leaves the channel's running status in
    // force: the data bytes after it run on the status before it, as other players read them.
    const struct {
        const char* what;
        QByteArray between;  // the event bytes after the delta time, between the two notes
    } betweens[] = {
        {"a lyric", bytes({0xFF, 0x05, 0x02}) + Ku},
        {"a tempo", bytes({0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})},
        {"a system exclusive message", bytes({0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})},
        {"a system exclusive continuation", bytes({0xF7, 0x02, 0x01, 0x02})},
    };
    for (const auto& b : betweens) {
        SCOPED_TRACE(b.what);
        Track afterMeta;
        afterMeta.name("Guitar").lyric(Sa).on(0, 60).raw(480, bytes({60, 0})).raw(0, b.between);
        afterMeta.raw(0, bytes({62, 100})).raw(480, bytes({62, 0})).end();
        const QByteArray metaFile = file(1, 480, {conductor(500000), afterMeta});
        Bytes listIn(metaFile);
        QList<qint32> counts;
        EXPECT_EQ(ListSmfTracks(listIn, &counts), QStringList({"1: Control", "2: Guitar"}));
        EXPECT_EQ(counts, QList<qint32>({0, 2}));
        const Import read = importTrack(metaFile, 2);
        EXPECT_EQ(read.result, 2);
        EXPECT_EQ(read.notes.NoteNums, QList<qint32>({36, 38}));
        EXPECT_EQ(read.notes.Lengths, QList<qint32>({1920, 1920}));
        EXPECT_TRUE(ports.messageBox.shown.isEmpty());
    }

    // A data byte with no channel status before it in its track (only meta events) is still an error.
    Track noStatus;
    noStatus.name("Voice").lyric(Sa).raw(0, bytes({62, 100})).raw(480, bytes({62, 0})).end();
    const QByteArray metaFile = file(1, 480, {Track().end(), Track().on(0, 60).off(480, 60).end(), noStatus});
    Bytes listIn(metaFile);
    EXPECT_EQ(ListSmfTracks(listIn), QStringList({"1: ", "2: "})) << "listing stops at the bad track";
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.lastText(), "Invalid status.");
    const Import cut = importTrack(metaFile, 3);
    EXPECT_EQ(cut.result, 0) << "nothing of the track comes before the bad byte";
    EXPECT_EQ(ports.messageBox.shown.size(), 2);

    // Running status does not reach into the next track: track 2 starts with a data byte.
    Track noteTrack;
    noteTrack.on(0, 60).off(480, 60);  // ends in running status 80, no end-of-track event
    Track startsWithData;
    startsWithData.raw(0, bytes({64, 100})).raw(480, bytes({64, 0})).end();
    const QByteArray twoTracks = file(1, 480, {noteTrack, startsWithData});
    Bytes twoIn(twoTracks);
    EXPECT_EQ(ListSmfTracks(twoIn), QStringList({"1: "}));
    EXPECT_EQ(ports.messageBox.shown.size(), 3);
    const Import fresh = importTrack(twoTracks, 2);
    EXPECT_EQ(fresh.result, 0);
    EXPECT_EQ(ports.messageBox.shown.size(), 4);
}

TEST(SmfReader, EventPayloadsAreTheirOwn) {
    // A zero-length lyric event is no lyric (the note keeps the one before), not the bytes of the event
    // before it.
    Track t;
    t.lyric(Sa).on(0, 60).off(480, 60).text("flag=g-5").lyric(QByteArray()).on(0, 62).off(480, 62).end();
    const Import r = importTrack(file(1, 480, {Track().end(), t}), 2);
    ASSERT_EQ(r.result, 2);
    EXPECT_EQ(r.notes.Lyrics, QStringList({QStringLiteral("さ"), QStringLiteral("さ")}));

    // Neither is a lyric of blanks alone (with or without a line end): taken as a lyric it would make
    // the note a rest.
    for (const QByteArray& blank : {QByteArray(" "), QByteArray("  "), QByteArray(" \r\n")}) {
        Track b;
        b.lyric(Sa).on(0, 60).off(480, 60).lyric(blank).on(0, 62).off(480, 62).end();
        const Import blanks = importTrack(file(1, 480, {Track().end(), b}), 2);
        ASSERT_EQ(blanks.result, 2);
        EXPECT_EQ(blanks.notes.Lyrics, QStringList({QStringLiteral("さ"), QStringLiteral("さ")})) << blank.toHex().toStdString();
    }

    // System exclusive and system common events are read past, whatever they hold.
    Track system;
    system.raw(0, bytes({0xF0, 0x03, 0x7E, 0x7F, 0xF7})).raw(0, bytes({0xF7, 0x00})).raw(0, bytes({0xF2, 1, 2}));
    system.raw(0, bytes({0xF3, 5})).raw(0, bytes({0xF6})).on(0, 60).off(480, 60).end();
    EXPECT_EQ(importTrack(file(1, 480, {Track().end(), system}), 2).result, 1);
}

TEST(SmfReader, ChunkReaderCollectsTemposTextsNamesAndCounts) {
    Track t;
    t.name("first").text(Hyou).tempo(500000).on(0, 60, 1, 9).on(0, 61, 0, 9).raw(0, bytes({62, 5}));
    t.name("second", 960).tempo(250000, 480).text("x", 0).end();
    t.text("after the end");  // inside the chunk but after its end-of-track event
    Bytes in(t.chunk() + Track().name("next").end().chunk());
    SmfFile file;
    file.open(in);
    QStringList tempos = {"keep"}, texts;
    SmfNoteCounts counts{};
    ASSERT_EQ(SmfReadChunk(file, tempos, texts, counts), 0);
    EXPECT_EQ(tempos, QStringList({"keep", "0 500000", "1440 250000"}));
    EXPECT_EQ(texts, QStringList({QStringLiteral("表"), "x"}));
    EXPECT_EQ(file.LastTrackName, "second");
    SmfNoteCounts expected{};
    expected[9] = 2;
    EXPECT_EQ(counts, expected);
    // The next chunk is found by the length of the first, not by where its end-of-track event stood.
    ASSERT_EQ(SmfReadChunk(file, tempos, texts, counts), 0);
    EXPECT_EQ(file.LastTrackName, "next");
    EXPECT_EQ(SmfReadChunk(file, tempos, texts, counts), -1);
    EXPECT_FALSE(file.isOpen());
}

TEST(SmfReader, ReadsBackThePlainExportLayout) {
    const QList<QByteArray> header = {"@rem project=" + Sa + Ku + Ra, "@set tempo=150", "@set oto=C:\\voice\\" + Hyou};
    Track voice;
    voice.name("Voice A").text("warning").bendRange(10);
    voice.text("0000: offset=30 mod=50").lyric(Sa).on(0, 60).off(480, 60);
    voice.lyric(Ku, 240).on(0, 64).off(480, 64).end();
    const QByteArray data = file(1, 480, {conductor(400000, header), voice});

    Bytes in(data);
    float tempo = 120;
    QStringList texts = {"earlier"};
    NoteArrays notes;
    ASSERT_EQ(ReadSmfFile(tempo, texts, notes, in), 3);
    EXPECT_FLOAT_EQ(tempo, 150.0f);
    EXPECT_EQ(texts, QStringList({"earlier", "Settings", QStringLiteral("@rem project=さくら"), "@set tempo=150",
                                  QStringLiteral("@set oto=C:\\voice\\表")}));
    EXPECT_EQ(notes.Lyrics, QStringList({QStringLiteral("さ"), "R", QStringLiteral("く")}));
    EXPECT_EQ(notes.Lengths, QList<qint32>({1920, 960, 1920}));
    EXPECT_EQ(notes.NoteExt[0], "30\t100\t0\t\t\ttempo=150.00") << "no notice: the default modulation";

    // With more than two tracks the second adds its texts and the third is converted; a channel can
    // be chosen.
    Track extra;
    extra.text("from track 2").end();
    Track twoChannels;
    twoChannels.on(0, 60, 100, 0).off(480, 60, 0).on(0, 72, 100, 1).off(480, 72, 1).end();
    Bytes three(file(1, 480, {conductor(500000), extra, twoChannels}));
    texts.clear();
    ASSERT_EQ(ReadSmfFile(tempo, texts, notes, three, 2), 2);
    EXPECT_EQ(texts.last(), "from track 2");
    EXPECT_EQ(notes.NoteNums, QList<qint32>({36, 48}));
    EXPECT_EQ(notes.Lyrics, QStringList({"R", QStringLiteral("あ")}));

    // A file that ends after the first track holds no notes; the notes passed in stay.
    Bytes only(file(1, 480, {conductor(500000)}));
    EXPECT_EQ(ReadSmfFile(tempo, texts, notes, only), 0);
    EXPECT_EQ(notes.noteCount(), 2);
    Bytes notMidi(QByteArray("MThx"));
    EXPECT_EQ(ReadSmfFile(tempo, texts, notes, notMidi), -1);
}

TEST(SmfReader, TextKeyValues) {
    struct Case {
        const char* text;
        const char* key;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {"0001: offset=30 mod=50 flag=g-5", "offset", true, "30"},
        {"0001: offset=30 mod=50 flag=g-5", "flag", true, "g-5"},
        {"0001: offset=30 mod=50 flag=g-5", "mod", true, "50"},
        {"0001: env=0,5,35,0,100,100,0 stp=10", "env", true, "0,5,35,0,100,100,0"},
        {"tempo=", "tempo", true, ""},
        {"xoffset=7", "offset", true, "7"},
        {"offset = 30", "offset", false, "unchanged"},
        {"", "mod", false, "unchanged"},
        {"mod=1 mod=2", "mod", true, "1"},
    };
    for (const Case& c : cases) {
        QString value = "unchanged";
        EXPECT_EQ(GetTextKeyValue(c.text, c.key, value), c.found) << c.text << " " << c.key;
        EXPECT_EQ(value, c.value) << c.text << " " << c.key;
    }
}

TEST(SmfReader, PitchCurvesFromBendPoints) {
    struct Case {
        const char* what;
        QString points;
        qint16 division;
        qint16 range;
        qint64 noteEnd;
        QString expected;
    };
    const Case cases[] = {
        {"no point", "", 480, 2, 480, ""},
        {"a single point", "0 4096", 480, 2, 480, ""},
        {"a step after 48 ticks (1/10 quarter)", "0 0,48 4096", 480, 2, 480,
         "0Q120.00 0 0 0 0 0 0 0 0 0 100 100 100"},
        {"both at the start; rounded down to hundredths", "0 -1,0 1", 480, 2, 480, "0.02Q120.00 0.02 0.02"},
        {"negative values round down", "0 1,0 -1", 480, 2, 480, "-0.03Q120.00 -0.03 -0.03"},
        {"the range scales the cents", "0 0,5 8191", 480, 12, 480, "0Q120.00 1199.85 1199.85 1199.85"},
        {"division 96: one sample per tick", "0 0,2 -8192,3 4096", 96, 2, 96, "0Q120.00 0 -200 100 100 100"},
        {"a point beyond the note's end is dropped", "0 0,5 8191,99999999 -8192", 480, 2, 480,
         "0Q120.00 199.97 199.97 199.97"},
        {"only one point left inside the note", "0 100,960 200", 480, 2, 480, ""},
        {"a later point waits for the one listed before it", "10 100,0 200", 480, 2, 480,
         "0Q120.00 0 4.88 4.88 4.88"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildPitchPointText(c.points, c.division, c.range, 120.0f, c.noteEnd), c.expected) << c.what;

    EXPECT_EQ(BuildPitchPointText("0 0,4 4096", 480, 2, 95.555f, 480), "0Q95.56 100 100 100");
    // A long note with a late point is sampled up to the budget of values, not without end.
    const QString capped = BuildPitchPointText("0 0,1000000000 4096", 1, 2, 120.0f, 1000000000, 50);
    EXPECT_EQ(capped.count(u' ') + 1, 50);
    EXPECT_TRUE(capped.endsWith(" 0 0"));
    EXPECT_EQ(BuildPitchPointText("0 0,4 4096", 480, 2, 120.0f, 480, 2), "");
    EXPECT_THROW(BuildPitchPointText("0 0,4 4096", 0, 2, 120.0f, 480), SmfFormatError);
}
