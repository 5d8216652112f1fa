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

// The same song as the program's own export writes it (positions, not lengths, rounded to file ticks).
// With `modulation` given, every note has it (and so a text of its own, numbered with its index).
QByteArray programExport(const QList<LaidOutEntry>& song, const QString& modulation = QString()) {
    NoteArrays notes;
    notes.resizeNotes(qint32(song.size()));
    for (qsizetype i = 0; i < song.size(); ++i) {
        notes.Lengths[i] = song[i].length;
        notes.Lyrics[i] = song[i].lyric.isEmpty() ? QStringLiteral("R") : Cp932::decode(song[i].lyric);
        notes.NoteNums[i] = 36;
        const QString mod = song[i].lyric.isEmpty() ? QString() : modulation;
        notes.NoteExt[i] = song[i].tempo.isEmpty() ? QStringLiteral("\t100\t%1\t\t\t").arg(mod)
                                                   : QStringLiteral("\t100\t%1\t\t\ttempo=").arg(mod) + QString::fromLatin1(song[i].tempo);
    }
    return SmfFileBytes(120.0f, {QStringLiteral("@set tempo=120")}, notes, QString(), {});
}

// The internal length of every entry as the file holds it: the export's layout cuts each length to
// file ticks; the program's own export rounds positions.
QList<qint32> lengthsAsWritten(const QList<LaidOutEntry>& song, bool programsOwn) {
    QList<qint32> out;
    qint64 position = 0;
    for (const LaidOutEntry& e : song) {
        if (programsOwn) {
            out.append(qint32(4 * (SmfFileTick(position + e.length) - SmfFileTick(position))));
            position += e.length;
        } else {
            out.append(e.length / 4 * 4);
        }
    }
    return out;
}

// Reads `song` as both writers lay it out (the export's layout and the program's own export), on every
// road: no message, and every entry with the length the file gives it and the tempo option
// `expectedTempo` names ("" for none). `what` names the song in a failure.
void expectEveryEntryAsWritten(const QList<LaidOutEntry>& song, const QStringList& expectedTempo, const std::string& what) {
    for (const bool programsOwn : {false, true}) {
        const QByteArray bytes = programsOwn ? programExport(song) : exportLayout(song, 500000, {"@set tempo=120"});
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

// A note's own settings read back as the export writes them: its modulation, flags and envelope
// (its intensity is the default's, as for every imported note). The export leaves out of a note's text
// what is empty, and a modulation of 100 (which an empty one plays as): a note with a text of its own
// gets those as the text leaves them, not the defaults. Every note without such a text, as every note of
// a file from elsewhere, takes the defaults.
TEST(ExportLayoutReadBack, ANotesOwnSettingsAreKept) {
    Settings defaults;
    defaults.DefaultEnv = QStringLiteral("0 10 35 0 100 100 0");
    defaults.DefaultVolume = 80;
    defaults.DefaultModulation = 20;
    defaults.DefaultFlags = QStringLiteral("B40");
    NoteArrays song;
    song.resizeNotes(6);
    song.Lengths = {1920, 960, 1920, 480, 960, 960};
    song.Lyrics = QStringList({QStringLiteral("さ"), QStringLiteral("く"), QStringLiteral("ら"), QStringLiteral("あ"),
                               QStringLiteral("さ"), QStringLiteral("く")});
    song.NoteNums = {36, 38, 40, 41, 43, 45};
    song.NoteExt = QStringList({QStringLiteral("\t120\t40\t\tg-5B50\ttempo=130.00\\nenv=0 5 30 0 90 100 0\\nstp=10"),
                                QStringLiteral("\t100\t0\t\t\t"), QStringLiteral("\t100\t\t\tH20\t"),
                                QStringLiteral("\t100\t\t\t\t"), QStringLiteral("\t100\t100\t\t\tstp=5"),
                                QStringLiteral("-10\t100\t\t\t\t")});
    const QByteArray exported = SmfFileBytes(120.0f, {QStringLiteral("@set tempo=130")}, song, QString(), {});
    const QStringList expected = {QStringLiteral("\t80\t40\t\tg-5B50\ttempo=130.00\\nenv=0 5 30 0 90 100 0\\nstp=10"),
                                  QStringLiteral("\t80\t0\t\t\t"), QStringLiteral("\t80\t\t\tH20\t"),
                                  QStringLiteral("\t80\t20\t\tB40\tenv=0 10 35 0 100 100 0"),
                                  QStringLiteral("\t80\t\t\t\tstp=5"), QStringLiteral("-10\t80\t\t\t\t")};
    // The same notes from elsewhere: the notes and lyrics alone.
    Track voice;
    voice.name("Voice").lyric(Sa).on(0, 60, 120).off(480, 60).lyric(Ku).on(0, 62).off(240, 62);
    voice.lyric(Ra).on(0, 64).off(480, 64).lyric("\x82\xa0").on(0, 65).off(120, 65).end();
    const QByteArray elsewhere = file(1, 480, {conductor(461538), voice});
    for (const Road road : {Road::Import, Road::OpenWsq, Road::AppendWsq}) {
        SCOPED_TRACE(roadName(road));
        const NoteArrays own = readOn(road, exported, nullptr, &defaults);
        ASSERT_EQ(own.noteCount(), 6);
        for (qint32 i = 0; i < 6; ++i) EXPECT_EQ(own.NoteExt[i].toStdString(), expected[i].toStdString()) << "note " << i;
        const NoteArrays other = readOn(road, elsewhere, nullptr, &defaults);
        ASSERT_EQ(other.noteCount(), 4);
        for (qint32 i = 0; i < 4; ++i) {
            const QStringList f = SplitNoteExt(other.NoteExt[i]);
            EXPECT_EQ(f[ExtIntensity], "80");
            EXPECT_EQ(f[ExtModulation], "20");
            EXPECT_EQ(f[ExtFlags], "B40");
            EXPECT_EQ(GetNoteOption(other.NoteExt[i], QStringLiteral("env")), defaults.DefaultEnv);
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
    double since = 0;
    qint64 lastTempo = 0, position = 0;
    for (const LaidOutEntry& e : song) {
        if (!e.tempo.isEmpty()) {
            const double t = std::floor(QString::fromLatin1(e.tempo).toDouble() * 100) / 100;
            const qint64 tick = programsOwn ? SmfFileTick(position) : lastTempo + qint64(std::nearbyint(since));
            tempos.append({tick, std::floor(60000000.0 / t)});
            lastTempo = tick;
            since = 0;
        }
        since += double(e.length) / 4;
        position += e.length;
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
    position = 0;
    for (const LaidOutEntry& e : song) {
        if (!e.lyric.isEmpty()) out.append(ms(programsOwn ? SmfFileTick(position) : tick));
        tick += e.length / 4;
        position += e.length;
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
    const struct {
        const char* what;
        QList<LaidOutEntry> song;
        bool numbered;  // every note has a text of its own
        bool asWritten;  // else: the file's time
    } cases[] = {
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
