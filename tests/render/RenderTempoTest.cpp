// Songs whose tempo changes on their notes, rendered on the three roads, whole and as a played selection:
// the render measures every note's neighbours at the tempo the song plays them (a first note's own tempo,
// a tempo of the note after the next), so every sung note starts where the song plays it and the wave is
// as long as the song; and a played selection renders its notes as the whole song renders them.
#include "RenderRoadFixture.h"

#include "core/Mci.h"
#include "core/MciSystem.h"
#include "platform/Cp932.h"
#include "platform/audio/FakeAudioDevices.h"
#include "render/PlayState.h"
#include "render/PlaybackCommands.h"
#include "render/RenderReuse.h"
#include "render/SystemMci.h"
#include "support/SubTickSong.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace tova::test {
namespace {

// The fixture bank's "あ": pre-utterance 60 ms, overlap 15 ms.
constexpr double kPreMs = 60;

struct Entry {
    const char* lyric;
    qint32 fileTicks;
    const char* tempo;  // the entry's own `tempo` option, or ""
};

// `pairs` of a sung note and a rest, the first note with its own tempo `firstTempo` (or none).
std::vector<Entry> pairs(int count, qint32 noteTicks, qint32 restTicks, const char* firstTempo) {
    std::vector<Entry> out;
    for (int k = 0; k < count; ++k) {
        out.push_back({"あ", noteTicks, k == 0 ? firstTempo : ""});
        out.push_back({"R", restTicks, ""});
    }
    return out;
}

// What tool 1 is given, read out of a render batch, and where it lays its pieces: each piece starts where
// the output ends less its overlap (the envelope's eighth value; none for a rest) and a sung note falls
// where its piece starts plus its pre-utterance. Exact milliseconds: where the tool puts a piece to the
// sample is its own affair.
struct BatchLayout {
    QStringList toolLines;    // the rest line or per-note call of each note, in order
    QStringList lengthTexts;  // "rest <length>" or "note <length>", as the in-process roads count them
    QList<double> sung;       // ms
};

// Texts one a line, for a readable failure.
std::string lines(const QStringList& texts) { return texts.join(u'\n').toStdString(); }

// A length text "ticks@tempo+correction" in ms.
double lengthMs(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d+)@([0-9.]+)([+-][0-9.]*)$"));
    const QRegularExpressionMatch m = form.match(text);
    EXPECT_TRUE(m.hasMatch()) << text.toStdString();
    return m.captured(1).toDouble() * 125.0 / m.captured(2).toDouble() + m.captured(3).toDouble();
}

BatchLayout layOutBatch(const QString& batchPath) {
    BatchLayout out;
    double end = 0, overlap = 0;
    const auto place = [&](const QString& length, double ovl) {
        const double start = std::max(0.0, end - ovl);
        end = std::max(end, start + std::max(0.0, lengthMs(length)));
        return start;
    };
    for (const QString& line : Cp932::decodeMarked(readFile(batchPath)).split(QStringLiteral("\r\n"))) {
        const QStringList w = BatchLineWords(line);
        if (line.startsWith(QStringLiteral("@set env="))) {
            overlap = line.mid(9).split(u' ').value(7).toDouble();
        } else if (line.startsWith(QStringLiteral("\"%tool%\""))) {  // tool, output, R.wav, 0, length, 0, 0
            out.toolLines << line;
            out.lengthTexts << QStringLiteral("rest ") + w.value(4);
            place(w.value(4), 0);
        } else if (line.startsWith(QStringLiteral("call %helper%"))) {  // call, helper, sample, note, length, pre, ...
            out.toolLines << line;
            out.lengthTexts << QStringLiteral("note ") + w.value(4);
            out.sung << place(w.value(4), overlap) + w.value(5).toDouble();
        }
    }
    return out;
}

class RenderTempoTest : public RenderRoadFixture {
protected:
    void makeSong(float projectTempo, const std::vector<Entry>& entries) {
        song.resizeNotes(0);
        for (const Entry& e : entries)
            addNote(e.lyric, e.fileTicks * 4, 33,
                    *e.tempo ? (QStringLiteral("\t\t\t\t\ttempo=") + QString::fromLatin1(e.tempo)).toUtf8().constData() : "");
        song.Tempo = projectTempo;
        song.SelStart = song.SelEnd = song.noteCount();
    }
    // Where the song plays its sung notes from `first` to `last`, ms from the start of note `first`.
    QList<double> songSung(qint32 first, qint32 last) const {
        QList<double> out;
        for (qint32 i = first; i <= last; ++i)
            if (song.Lyrics[i] != QStringLiteral("R")) out << SongMs(song, song.Tempo, first, i - 1);
        return out;
    }
    // Every sung note of a render within 1.5 ms of where the song plays it, counted from the first.
    static void expectWhereTheSongPlays(const QList<double>& rendered, const QList<double>& played) {
        ASSERT_EQ(rendered.size(), played.size());
        for (qsizetype k = 0; k < rendered.size(); ++k)
            EXPECT_NEAR(rendered[k] - rendered[0], played[k] - played[0], 1.5)
                << "sung note " << k << " of the render, " << played[k] - played[0] << " ms after the first in the song";
    }
    QString batchPath() const { return TempFolder + QStringLiteral("/temp.bat"); }
};

// Each song on every road: every sung note where the song plays it, the wave as long as the song (and the
// first note's pre-utterance), the same wave on every road; a song whose first note carries the tempo
// renders the wave of the song that has it as its project's tempo.
TEST_F(RenderTempoTest, EveryNoteRendersWhereTheSongPlaysIt) {
    // A tempo change on a one-tick rest whose next note is fitted to it: the rest before it measures it at
    // its own tempo, as the note does.
    std::vector<Entry> oneTickRests;
    for (int k = 0; k < 4; ++k) {
        oneTickRests.push_back({"あ", 240, k == 0 ? "" : "20"});
        oneTickRests.push_back({"R", 24, ""});
        oneTickRests.push_back({"R", 1, "120"});
    }
    oneTickRests.push_back({"あ", 240, "20"});
    const struct {
        const char* name;
        float projectTempo;
        std::vector<Entry> entries;
        int sameWaveAs;  // the row whose wave this row's must be, or -1
    } rows[] = {
        // Rests of 59.4 ms at the note's tempo, 19.8 ms at the project's: less than the next note's
        // pre-utterance less its overlap (45 ms).
        {"the first note's own tempo, rests short at the project's", 120, pairs(6, 101, 19, "40"), -1},
        {"the same tempo as the project's", 40, pairs(6, 101, 19, ""), 0},
        // Rests of 41.7 ms at the note's tempo, 125 ms at the project's.
        {"the first note's own tempo, rests long at the project's", 40, pairs(6, 101, 40, "120"), -1},
        {"the same tempo as the project's, rests short", 120, pairs(6, 101, 40, ""), 2},
        {"a tempo change on a one-tick rest before a note", 20, oneTickRests, -1},
    };
    QList<QByteArray> waves;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        makeSong(row.projectTempo, row.entries);
        const double songMs = SongMs(song, song.Tempo, 0, song.lastNote());
        BatchLayout batch;
        QByteArray first;
        for (Road road : {Road::Batch, Road::Program, Road::Library}) {
            SCOPED_TRACE(roadName(road));
            clearCache();
            useRoad(road);
            direct.lengths.clear();
            const QString output = dir.filePath(QStringLiteral("out.wav"));
            ASSERT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
            const QByteArray wave = readFile(output);
            EXPECT_NEAR(WaveDurationMs(wave), songMs + kPreMs, 1.5);
            if (road == Road::Batch) {
                batch = layOutBatch(batchPath());
                expectWhereTheSongPlays(batch.sung, songSung(0, song.lastNote()));
                first = wave;
            } else {
                // What tool 1 is given, and so the wave, is the batch road's.
                EXPECT_EQ(lines(direct.lengths), lines(batch.lengthTexts));
                EXPECT_TRUE(wave == first) << "the wave differs from the batch road's";
            }
        }
        if (row.sameWaveAs >= 0) EXPECT_TRUE(first == waves.value(row.sameWaveAs)) << "the wave differs from row " << row.sameWaveAs;
        waves << first;
    }
}

// A played selection, starting at the song's first note, at its second and in its middle, on every road:
// its notes get the lines (tool 2's arguments and so the cache names, tool 1's lengths) the whole song's
// render gives them, so none is rendered again after the whole song; each sung note falls where the song
// plays it, and the wave is as long as the song plays the selection (with the first sung note's
// pre-utterance before it, where the notes before it leave too little room).
TEST_F(RenderTempoTest, APlayedSelectionRendersItsNotesAsTheWholeSong) {
    makeSong(120, pairs(6, 101, 19, "40"));
    MciSystem::instance().closeAll();
    FakeAudioDevices devices;
    PlayState play;
    SystemMci mci;
    // The main window's selection player over this fixture's render commands (whose in-process renderer
    // counts what the tools are given).
    PlaybackCommands playback(song, window, play, mci, commands);
    const QString temp = TempFolder + QStringLiteral("/temp.wav");
    const struct {
        const char* name;
        qint32 first, last;  // each selection ends on a sung note before a rest
    } selections[] = {{"from the first note", 0, 4}, {"from the second note", 1, 6}, {"in the middle", 4, 8}};
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        clearCache();
        useRoad(road);
        direct.lengths.clear();
        const QString output = dir.filePath(QStringLiteral("whole.wav"));
        ASSERT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        const BatchLayout whole = road == Road::Batch ? layOutBatch(batchPath()) : BatchLayout{};
        const QStringList wholeLengths = road == Road::Batch ? whole.lengthTexts : direct.lengths;
        takeRendered();
        for (const auto& s : selections) {
            SCOPED_TRACE(s.name);
            song.SelStart = s.first;
            song.SelEnd = s.last;
            direct.lengths.clear();
            // Every piece appended afresh, none taken from the selection played before.
            QFile::remove(RenderReuse::recordPath(song.CacheDir, temp));
            playback.btnPlay_Click();
            ASSERT_EQ(MciGetMode(temp), QStringLiteral("playing"));
            const qsizetype count = s.last - s.first + 1;
            EXPECT_EQ(lines(takeRendered()), "") << "a note of the selection renders otherwise than in the whole song";
            if (road == Road::Batch) {
                const BatchLayout played = layOutBatch(batchPath());
                EXPECT_EQ(lines(played.toolLines), lines(whole.toolLines.mid(s.first, count)));
                expectWhereTheSongPlays(played.sung, songSung(s.first, s.last));
            } else {
                EXPECT_EQ(lines(direct.lengths), lines(wholeLengths.mid(s.first, count)));
            }
            const QList<double> sung = songSung(s.first, s.last);
            EXPECT_NEAR(WaveDurationMs(readFile(temp)), std::max(kPreMs, sung[0]) + SongMs(song, song.Tempo, s.first, s.last) - sung[0], 1.5);
            playback.btnStop_Click();
        }
    }
    MciSystem::instance().closeAll();
}

}  // namespace
}  // namespace tova::test
