// Files laid out as the plain export writes them read back as written, on every road that reads them:
// the MIDI import, the older project form (".wsq") opened and appended. The export cuts each note's
// length to whole file ticks but places a tempo event at the rounded sum of the exact lengths before
// its note, so that event can fall a few ticks after the note's start, or into a later note; the note
// that carries the tempo as its own text still starts the change, and no note is stretched for it.
#include "exchange/midi/SmfWriter.h"
#include "platform/Cp932.h"
#include "platform/Vb.h"
#include "song/NoteExtension.h"
#include "ImportRig.h"
#include "ProgramExport.h"
#include "SmfFixtures.h"

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test;
using namespace tova::test::smf;

namespace {

using Rig = ImportRig;

enum class Road { Import, OpenWsq, AppendWsq };

// The song's entries after reading `bytes` on `road` (for an append, those after a note of the song).
NoteArrays readOn(Road road, const QByteArray& bytes, QString* said = nullptr, const Settings* with = nullptr) {
    Rig r;
    if (with) settings() = *with;
    qint32 first = 0;
    switch (road) {
    case Road::Import:
        r.import.ImportMidiOrVsq(r.file(QStringLiteral("song.mid"), bytes));
        break;
    case Road::OpenWsq:
        r.open(QStringLiteral("old.wsq"), bytes);
        break;
    case Road::AppendWsq:
        r.window.theSong.resizeNotes(1);
        r.window.theSong.Lyrics[0] = QStringLiteral("あ");
        r.window.theSong.Lengths[0] = 480;
        r.window.theSong.NoteNums[0] = 36;
        first = 1;
        r.append(QStringLiteral("more.wsq"), bytes);
        break;
    }
    if (said) *said += r.said();
    NoteArrays out;
    const qint32 count = r.window.theSong.noteCount() - first;
    if (count <= 0) return out;
    out.resizeNotes(count);
    for (qint32 i = 0; i < count; ++i) {
        out.Lengths[i] = r.window.theSong.Lengths[first + i];
        out.Lyrics[i] = r.window.theSong.Lyrics[first + i];
        out.NoteNums[i] = r.window.theSong.NoteNums[first + i];
        out.NoteExt[i] = r.window.theSong.NoteExt[first + i];
    }
    return out;
}

const char* roadName(Road road) {
    switch (road) {
    case Road::Import: return "import";
    case Road::OpenWsq: return ".wsq opened";
    case Road::AppendWsq: return ".wsq appended";
    }
    return "";
}

// A song of `before` notes at 120 and a change to 60 on the next note, then three notes more; each
// note `length` long, with an optional rest before the note of the change.
QList<LaidOutEntry> changeSong(qint32 length, int before, bool restBefore) {
    QList<LaidOutEntry> song;
    for (int i = 0; i < before; ++i) song.append({length, Sa, i == 0 ? "120.00" : ""});
    if (restBefore) song.append({length, QByteArray(), ""});
    song.append({length, Ku, "60.00"});
    for (int i = 0; i < 3; ++i) song.append({length, Ra, ""});
    return song;
}

// The internal length of every entry as the file holds it: the export's layout cuts each length to
// file ticks; the program's own export starts each entry where the song plays it.
QList<qint32> lengthsAsWritten(const QList<LaidOutEntry>& song, bool programsOwn) {
    QList<qint32> out;
    const QList<qint64> ticks = programTicks(song);
    for (qsizetype i = 0; i < song.size(); ++i)
        out.append(programsOwn ? qint32(4 * (ticks[i + 1] - ticks[i])) : song[i].length / 4 * 4);
    return out;
}

// Reads `song` as both writers lay it out (the export's layout and the program's own export), on every
// road: no message, and every entry with the length the file gives it and the tempo option
// `expectedTempo` names ("" for none). `what` names the song in a failure. With `numbered`, every note
// has a text of its own (a modulation of 0), numbered with its index.
void expectEveryEntryAsWritten(const QList<LaidOutEntry>& song, const QStringList& expectedTempo, const std::string& what,
                               bool numbered = false) {
    for (const bool programsOwn : {false, true}) {
        const QByteArray bytes = programsOwn ? programExport(song, numbered ? QStringLiteral("0") : QString())
                                             : exportLayout(song, 500000, {"@set tempo=120"}, true,
                                                            numbered ? QByteArray(" mod=0") : QByteArray());
        const QList<qint32> expected = lengthsAsWritten(song, programsOwn);
        for (const Road road : {Road::Import, Road::OpenWsq, Road::AppendWsq}) {
            SCOPED_TRACE(testing::Message() << roadName(road) << (programsOwn ? ", the program's export" : ", the export's layout")
                                            << ", " << what);
            QString said;
            const NoteArrays notes = readOn(road, bytes, &said);
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
            ASSERT_EQ(notes.noteCount(), song.size());
            int wrong = 0;
            for (qsizetype i = 0; i < song.size() && wrong < 3; ++i) {
                const QString tempo = GetNoteOption(notes.NoteExt[i], QStringLiteral("tempo"));
                if (notes.Lengths[i] != expected[i] || tempo != expectedTempo[i]) {
                    ++wrong;
                    ADD_FAILURE() << "entry " << i << ": length " << notes.Lengths[i] << " (written " << expected[i]
                                  << "), tempo \"" << tempo.toStdString() << "\" (written \""
                                  << expectedTempo[i].toStdString() << "\")";
                }
            }
        }
    }
}

}  // namespace

// A song read back from the plain export, as an import or as the older project form, has every note as
// the export wrote it: its intensity is the velocity; its offset, modulation, flags and every option of
// its text (the envelope, a label, "@" and "$" variables, vibrato and portamento points) are the note's;
// what its text leaves out is empty (the export leaves out what is empty, and a modulation of 100,
// which an empty one plays as). The import's own portamento and vibrato (mode 2) go only to notes whose
// text gives none. The same file without the export's notice, as a file from elsewhere, gives every
// note the default intensity, modulation, flags and envelope, whatever its texts say.
TEST(ExportLayoutReadBack, EveryNoteComesBackAsTheExportWroteIt) {
    Settings defaults;
    defaults.DefaultEnv = QStringLiteral("0 10 35 0 100 100 0");
    defaults.DefaultVolume = 80;
    defaults.DefaultModulation = 20;
    defaults.DefaultFlags = QStringLiteral("B40");
    const struct {
        const char* written;
        const char* read;
    } notes[] = {
        {"\t120\t40\t\tg-5B50\ttempo=130.00\\nenv=0 5 30 0 90 100 0\\nstp=10",
         "\t120\t40\t\tg-5B50\ttempo=130.00\\nenv=0 5 30 0 90 100 0\\nstp=10"},
        {"\t70\t50\t\t\tlabel=サビ 1\\n@my=1\\n$region=A", "\t70\t50\t\t\tlabel=サビ 1\\n@my=1\\n$region=A"},
        {"\t100\t100\t\t\t", "\t100\t\t\t\t"},
        {"\t\t\t\t\t", "\t100\t\t\t\t"},
        {"\t90\t\t\t\tVBR=65 180 35 20 20 0 0\\nPBS=-40;5\\nPBW=80 40", "\t90\t\t\t\tVBR=65 180 35 20 20 0 0\\nPBS=-40;5\\nPBW=80 40"},
        {"-10\t64\t0\t\tH20\t", "-10::\t64\t0\t\tH20\t"},
        // Variables whose names end in "pitch" or "mod" are options, not the pitch line or modulation.
        {"\t80\t50\t\t\t@pitch=5\\n@xmod=3\\nlabel=A", "\t80\t50\t\t\t@pitch=5\\n@xmod=3\\nlabel=A"},
    };
    NoteArrays song;
    const qint32 count = qint32(std::size(notes));
    song.resizeNotes(count);
    for (qint32 i = 0; i < count; ++i) {
        song.Lengths[i] = 960 + 480 * (i % 3);
        song.Lyrics[i] = QStringLiteral("さ");
        song.NoteNums[i] = 36 + i;
        song.NoteExt[i] = QString::fromUtf8(notes[i].written);
    }
    const QByteArray exported = SmfFileBytes(120.0f, {QStringLiteral("@set tempo=130")}, song, QString(), {});
    Settings mode2 = defaults;
    mode2.Mode2 = true;
    mode2.Mode2PBS = QStringLiteral("-40");
    mode2.Mode2PBW = QStringLiteral("80");
    mode2.Mode2VBR = QStringLiteral("65");
    mode2.Mode2VBRExclude = 0;
    for (const Road road : {Road::Import, Road::OpenWsq, Road::AppendWsq}) {
        SCOPED_TRACE(roadName(road));
        QString said;
        const NoteArrays own = readOn(road, exported, &said, &defaults);
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        ASSERT_EQ(own.noteCount(), count);
        for (qint32 i = 0; i < count; ++i) EXPECT_EQ(own.NoteExt[i].toStdString(), notes[i].read) << "note " << i;

        // With the import's portamento and vibrato: the note that carries its own keeps them, the others
        // get the import's.
        const NoteArrays withPoints = readOn(road, exported, nullptr, &mode2);
        ASSERT_EQ(withPoints.noteCount(), count);
        EXPECT_EQ(withPoints.NoteExt[4].toStdString(), notes[4].read);
        EXPECT_FALSE(GetNoteOption(withPoints.NoteExt[3], QStringLiteral("PBS")).isEmpty());
        EXPECT_EQ(GetNoteOption(withPoints.NoteExt[3], QStringLiteral("VBR")), "65");

        const NoteArrays other = readOn(road, withoutNotice(exported), nullptr, &defaults);
        ASSERT_EQ(other.noteCount(), count);
        for (qint32 i = 0; i < count; ++i) {
            const QStringList f = SplitNoteExt(other.NoteExt[i]);
            EXPECT_EQ(f[ExtIntensity], "80") << "note " << i;
            EXPECT_EQ(f[ExtModulation], "20") << "note " << i;
            EXPECT_EQ(f[ExtFlags], "B40") << "note " << i;
            EXPECT_EQ(GetNoteOption(other.NoteExt[i], QStringLiteral("env")), defaults.DefaultEnv) << "note " << i;
        }
    }
}

// In the export's own track, the values a note's text gives are checked as a project file's reading
// checks them, and what it does is said in its words: a value it cannot read is left out, one beyond its
// range or too long is held to it, a key it does not know is left out. A file from elsewhere takes none
// of them: its notes have the defaults, and nothing is said.
TEST(ExportLayoutReadBack, ANotesTextIsCheckedAsAProjectFilesNoteIs) {
    const struct {
        QString written;
        QString read;
        const char* said;
    } notes[] = {
        {QStringLiteral("\t100\t\t\t\t"), QStringLiteral("\t100\t\t\t\ttempo=120.00"), ""},  // with the start tempo
        {QStringLiteral("\t100\tabc\t\t\t"), QStringLiteral("\t100\t\t\t\t"), "Modurationの値が読めないか範囲外のため、読み込みませんでした。"},
        {QStringLiteral("\t100\t99999\t\t\t"), QStringLiteral("\t100\t200\t\t\t"), "Modurationの値が長すぎるか範囲外のため、変えて読み込みました。"},
        {QStringLiteral("\t100\t\t\t") + QString(3000, u'g') + u'\t', QStringLiteral("\t100\t\t\t") + QString(1024, u'g') + u'\t',
         "Flagsの値が長すぎるか範囲外のため、変えて読み込みました。"},
        {QStringLiteral("\t100\t\t\t\tenv=1 2\\nlabel=A"), QStringLiteral("\t100\t\t\t\tlabel=A"),
         "Envelopeの値が読めないか範囲外のため、読み込みませんでした。"},
        {QStringLiteral("\t100\t\t\t\tstp=99999999"), QStringLiteral("\t100\t\t\t\t"), "StartPointの値が読めないか範囲外のため、読み込みませんでした。"},
        {QStringLiteral("\t100\t\t\t\tfoo=1\\n@x=2"), QStringLiteral("\t100\t\t\t\t@x=2"), "「foo」は読み込めない項目のため、読み込みませんでした。"},
    };
    NoteArrays song;
    const qint32 count = qint32(std::size(notes));
    song.resizeNotes(count);
    for (qint32 i = 0; i < count; ++i) {
        song.Lengths[i] = 960;
        song.Lyrics[i] = QStringLiteral("さ");
        song.NoteNums[i] = 36;
        song.NoteExt[i] = notes[i].written;
    }
    const QByteArray exported = SmfFileBytes(120.0f, {QStringLiteral("@set tempo=120")}, song, QString(), {});
    for (const Road road : {Road::Import, Road::OpenWsq, Road::AppendWsq}) {
        SCOPED_TRACE(roadName(road));
        QString said;
        const NoteArrays own = readOn(road, exported, &said);
        ASSERT_EQ(own.noteCount(), count);
        for (qint32 i = 0; i < count; ++i) {
            EXPECT_EQ(own.NoteExt[i].toStdString(), notes[i].read.toStdString()) << "note " << i;
            EXPECT_TRUE(said.contains(QString::fromUtf8(notes[i].said))) << "note " << i << ": " << said.toStdString();
        }
        QString saidElsewhere;
        const NoteArrays other = readOn(road, withoutNotice(exported), &saidElsewhere);
        ASSERT_EQ(other.noteCount(), count);
        EXPECT_TRUE(saidElsewhere.isEmpty()) << saidElsewhere.toStdString();
        const Settings defaults;
        for (qint32 i = 0; i < count; ++i) {
            const QStringList f = SplitNoteExt(other.NoteExt[i]);
            EXPECT_EQ(f[ExtModulation], QString::number(defaults.DefaultModulation)) << "note " << i;
            EXPECT_EQ(f[ExtFlags], defaults.DefaultFlags) << "note " << i;
        }
    }
}

// Every note reads back with the length the file gives it, the change on its own note and no entry
// added, whatever the rounding of the tempo event: lengths of whole file ticks (1920), and of a half
// (1922) or three quarters (1923) more, up to 1,000 notes before the change (where the event falls
// into the note after the one of the change).
TEST(ExportLayoutReadBack, EveryNoteAsWrittenAndTheChangeOnItsNote) {
    const struct {
        qint32 length;
        int before;
        bool restBefore;
    } songs[] = {
        {1920, 1, false}, {1920, 50, false}, {1920, 1000, false}, {1922, 1, false},  {1922, 50, false},
        {1922, 50, true}, {1922, 1000, false}, {1923, 1, false},  {1923, 50, false}, {1923, 400, false},
        {1923, 400, true}, {1923, 1000, false},
    };
    for (const auto& s : songs) {
        const QList<LaidOutEntry> song = changeSong(s.length, s.before, s.restBefore);
        const qsizetype change = s.before + (s.restBefore ? 1 : 0);
        QStringList expectedTempo;
        for (qsizetype i = 0; i < song.size(); ++i)
            expectedTempo << (i == 0 ? QStringLiteral("120.00") : i == change ? QStringLiteral("60.00") : QString());
        expectEveryEntryAsWritten(song, expectedTempo,
                                  std::to_string(s.before) + " notes of " + std::to_string(s.length) +
                                      (s.restBefore ? " and a rest" : "") + " before the change");
    }
}


// A note's tempo that its tempo event cannot state exactly, or one that states the tempo already in
// force, is still the note's own: every note keeps the length the file gives it and every tempo stays on
// its note. The event's microseconds are whole and the tempo in them cut to hundredths, so a tempo of
// 549.36 and above (599.00 is read back from them as 599.01), a tempo with more decimals (123.456 is
// written as 123.45) and one whose hundredths the export's arithmetic loses (157.89 as 157.88) come back
// a little off; a note stating the tempo in force has an event too, which, after many notes whose
// lengths are not whole file ticks, falls into a later note and stands before the next change's.
TEST(ExportLayoutReadBack, ATempoItsEventStatesInexactlyOrAgainStaysOnItsNote) {
    const struct {
        const char* what;
        qint32 length;
        int before;
        QList<QByteArray> tempos;  // of the notes that follow, in turn; "" for none
        int after;                 // notes without a tempo after them
    } songs[] = {
        {"the tempo in force stated again, then a change", 1922, 1000, {"120.00", "60.00"}, 3},
        {"the tempo in force stated again, then a change", 1923, 1000, {"120.00", "60.00"}, 3},
        {"the tempo in force stated again between changes", 1923, 400, {"120.00", "60.00", "60.00", "90.00"}, 3},
        {"the tempo in force stated again, without a change after it", 1923, 1000, {"120.00", "", "120.00"}, 3},
        {"599.00", 1920, 50, {"599.00"}, 300},
        {"550.05", 1922, 50, {"550.05"}, 300},
        {"598.97 after 90", 1923, 10, {"90.00", "598.97"}, 300},
        {"123.456", 1923, 10, {"123.456"}, 300},
        {"157.89", 1920, 1, {"157.89"}, 300},
    };
    for (const auto& s : songs) {
        QList<LaidOutEntry> song;
        for (int i = 0; i < s.before; ++i) song.append({s.length, Sa, i == 0 ? "120.00" : ""});
        for (const QByteArray& t : s.tempos) song.append({s.length, Ku, t});
        for (int i = 0; i < s.after; ++i) song.append({s.length, Ra, ""});
        // The tempo option of each entry as the reader states a tempo: to two decimals.
        QStringList expectedTempo;
        for (const LaidOutEntry& e : song)
            expectedTempo << (e.tempo.isEmpty() ? QString() : Vb::Format(double(float(Vb::Val(QString::fromLatin1(e.tempo)))), QStringLiteral("0.00")));
        expectEveryEntryAsWritten(song, expectedTempo,
                                  std::string(s.what) + " after " + std::to_string(s.before) + " notes of " +
                                      std::to_string(s.length));
    }
}

namespace {

// Where the file plays each sung note (milliseconds from the start) of `song` laid out as the export
// writes it (`programsOwn`: as the program's own export does), by the file's tempo events.
QList<double> fileNoteTimes(const QList<LaidOutEntry>& song, bool programsOwn) {
    QList<QPair<qint64, double>> tempos = {{0, 500000}};  // tick, microseconds
    const QList<qint64> programs = programTicks(song);
    double since = 0;
    qint64 lastTempo = 0;
    for (qsizetype i = 0; i < song.size(); ++i) {
        const LaidOutEntry& e = song[i];
        if (!e.tempo.isEmpty()) {
            const double t = std::floor(QString::fromLatin1(e.tempo).toDouble() * 100) / 100;
            const qint64 tick = programsOwn ? programs[i] : lastTempo + qint64(std::nearbyint(since));
            tempos.append({tick, std::floor(60000000.0 / t)});
            lastTempo = tick;
            since = 0;
        }
        since += double(e.length) / 4;
    }
    const auto ms = [&](qint64 tick) {
        double out = 0, us = 500000;
        qint64 at = 0;
        for (const auto& [t, u] : tempos) {
            if (t > tick) break;
            out += double(t - at) * us / 480 / 1000;
            at = t;
            us = u;
        }
        return out + double(tick - at) * us / 480 / 1000;
    };
    QList<double> out;
    qint64 tick = 0;
    for (qsizetype i = 0; i < song.size(); ++i) {
        if (!song[i].lyric.isEmpty()) out.append(ms(programsOwn ? programs[i] : tick));
        tick += song[i].length / 4;
    }
    return out;
}

// Where the song plays each sung note: every entry lasts its length at the tempo in force.
QList<double> songNoteTimes(const NoteArrays& notes) {
    QList<double> out;
    double ms = 0, tempo = 120;
    for (qint32 i = 0; i < notes.noteCount(); ++i) {
        const double t = Vb::Val(GetNoteOption(notes.NoteExt[i], QStringLiteral("tempo")));
        if (t > 0) tempo = t;
        if (!IsRestLyric(notes.Lyrics[i])) out.append(ms);
        ms += notes.Lengths[i] * 60000.0 / 1920.0 / tempo;
    }
    return out;
}

}  // namespace

// A rest's tempo has no text of its own: the export writes its tempo event alone, at the rounded sum of
// the exact lengths before it, which after lengths that are not whole file ticks falls a few ticks into
// the rest. Between two notes whose texts number them two entries apart, that gap holds one rest, and
// the change is that rest's: it comes back on the rest, whole, as written. Where the gap may hold more
// than one rest (a number two or more apart, a note without a number), or the file has not the export's
// notice, nothing tells where in the gap the change belongs, and the change stays where the file has
// it: the notes keep the file's time.
TEST(ExportLayoutReadBack, ATempoChangeOnARestBetweenNumberedNotesStaysOnTheRest) {
    const auto song = [](qint32 length, int before, const QList<QList<QByteArray>>& entries) {
        // Each entry after the notes before: a lyric (empty for a rest) and its tempo.
        QList<LaidOutEntry> out;
        for (int i = 0; i < before; ++i) out.append({length, Sa, i == 0 ? "120.00" : ""});
        for (const QList<QByteArray>& e : entries) out.append({length, e[0], e[1]});
        for (int i = 0; i < 3; ++i) out.append({length, Ra, ""});
        return out;
    };
    const QByteArray R;  // a rest
    // 40 notes of 1922, then the entries as given (with their lengths), then three notes more: the
    // export's layout places the tempo event of the first entry given 20 ticks past its start.
    const auto shortEntries = [](const QList<LaidOutEntry>& entries) {
        QList<LaidOutEntry> out;
        for (int i = 0; i < 40; ++i) out.append({1922, Sa, i == 0 ? "120.00" : ""});
        out += entries;
        for (int i = 0; i < 3; ++i) out.append({1922, Ra, ""});
        return out;
    };
    // The same after 40 notes of 1920: the event of the first entry given stands where it starts.
    const auto wholeEntries = [](const QList<LaidOutEntry>& entries) {
        QList<LaidOutEntry> out;
        for (int i = 0; i < 40; ++i) out.append({1920, Sa, i == 0 ? "120.00" : ""});
        out += entries;
        for (int i = 0; i < 3; ++i) out.append({1920, Ra, ""});
        return out;
    };
    const struct {
        const char* what;
        QList<LaidOutEntry> song;
        bool numbered;  // every note has a text of its own
        bool asWritten;  // else: the file's time
    } cases[] = {
        {"a rest of 60 whose event stands where the short note after it ends",
         shortEntries({{40, R, "60.00"}, {40, Ku, ""}}), true, true},
        {"a rest, a short note, then a note of 90 on the tick where the short note ends",
         shortEntries({{40, R, ""}, {40, Ku, ""}, {1922, Ku, "90.00"}}), true, true},
        // The rest's event on the tick where the short note ends, and the note after it stating a tempo:
        // the note's own event follows, 20 ticks on, whether it states the rest's tempo or another.
        {"a rest of 60, a short note, then a note of 60", shortEntries({{40, R, "60.00"}, {40, Ku, ""}, {1922, Ku, "60.00"}}),
         true, true},
        {"a rest of 60, a short note, then a note of 90", shortEntries({{40, R, "60.00"}, {40, Ku, ""}, {1922, Ku, "90.00"}}),
         true, true},
        {"a rest of 60, a short note, then short notes of 60 and 60",
         shortEntries({{40, R, "60.00"}, {40, Ku, ""}, {40, Ku, "60.00"}, {40, Ku, "60.00"}}), true, true},
        // The note's own event on its tick, where the short note ends, and a later note stating the same
        // tempo: the change is the note's, the next event the later note's.
        {"a rest, a short note, a note of 60 on its event, then a short note of 60",
         wholeEntries({{40, R, ""}, {40, Ku, ""}, {40, Ku, "60.00"}, {40, Ku, "60.00"}}), true, true},
        {"a rest, a short note, then a note of 60 on its event", wholeEntries({{40, R, ""}, {40, Ku, ""}, {1920, Ku, "60.00"}}),
         true, true},
        {"a rest of 60 after 50 notes of 1922", song(1922, 50, {{R, "60.00"}}), true, true},
        {"a rest of 60 after 10 notes of 1923", song(1923, 10, {{R, "60.00"}}), true, true},
        {"rests of 60 and 90 around a note after 400 notes of 1923",
         song(1923, 400, {{R, "60.00"}, {Ku, ""}, {R, "90.00"}}), true, true},
        {"a rest of 60, then a note of 90, after 50 notes of 1923", song(1923, 50, {{R, "60.00"}, {Ku, "90.00"}}), true, true},
        {"two rests, the second of 60", song(1922, 50, {{R, ""}, {R, "60.00"}}), true, false},
        {"two rests of 60 and 90", song(1923, 50, {{R, "60.00"}, {R, "90.00"}}), true, false},
        {"a rest of 60 between notes without numbers", song(1922, 50, {{R, "60.00"}}), false, false},
    };
    for (const auto& c : cases) {
        for (const bool programsOwn : {false, true}) {
            const QByteArray bytes = programsOwn ? programExport(c.song, c.numbered ? QStringLiteral("0") : QString())
                                                 : exportLayout(c.song, 500000, {"@set tempo=120"}, true,
                                                                c.numbered ? QByteArray(" mod=0") : QByteArray());
            const QList<qint32> expected = lengthsAsWritten(c.song, programsOwn);
            for (const Road road : {Road::Import, Road::OpenWsq, Road::AppendWsq}) {
                SCOPED_TRACE(testing::Message() << roadName(road) << (programsOwn ? ", the program's export, " : ", the export's layout, ")
                                                << c.what);
                QString said;
                const NoteArrays notes = readOn(road, bytes, &said);
                EXPECT_TRUE(said.isEmpty()) << said.toStdString();
                // The program's own export places every tempo event where its entry starts.
                if (c.asWritten || programsOwn) {
                    EXPECT_EQ(notes.noteCount(), c.song.size());
                    if (notes.noteCount() != c.song.size()) continue;
                    int wrong = 0;
                    for (qsizetype i = 0; i < c.song.size() && wrong < 3; ++i) {
                        const QString tempo = GetNoteOption(notes.NoteExt[i], QStringLiteral("tempo"));
                        if (notes.Lengths[i] != expected[i] || tempo != QString::fromLatin1(c.song[i].tempo)) {
                            ++wrong;
                            ADD_FAILURE() << "entry " << i << ": length " << notes.Lengths[i] << " (written " << expected[i]
                                          << "), tempo \"" << tempo.toStdString() << "\" (written \""
                                          << c.song[i].tempo.toStdString() << "\")";
                        }
                    }
                } else {
                    const QList<double> file = fileNoteTimes(c.song, programsOwn);
                    const QList<double> sung = songNoteTimes(notes);
                    EXPECT_EQ(sung.size(), file.size());
                    if (sung.size() != file.size()) continue;
                    double worst = 0;
                    for (qsizetype i = 0; i < sung.size(); ++i) worst = std::max(worst, std::fabs(sung[i] - file[i]));
                    EXPECT_LT(worst, 2.0);
                }
            }
        }
    }
}

// In a long song laid out as the export writes it, a rest's tempo event (placed at the rounded sum of the
// exact lengths since the change before) can stand past the rest, inside the note after it or a later
// one. Between notes whose texts number them two entries apart, the change is the rest's as far as the
// export's rounding can place it: every entry comes back with the length the file gives it and every
// tempo on its entry, the note's own and the rest's alike.
TEST(ExportLayoutReadBack, ARestsChangeThatTheRoundingPlacedPastTheRestStaysOnIt) {
    for (quint32 seed = 0; seed < 100; ++seed) {
        const QList<LaidOutEntry> song = longSongWithRestTempos(seed);
        QStringList expectedTempo;
        for (const LaidOutEntry& e : song) expectedTempo << QString::fromLatin1(e.tempo);
        expectEveryEntryAsWritten(song, expectedTempo, "a long song made from " + std::to_string(seed), true);
    }
}
