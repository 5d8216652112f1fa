// Songs whose tempo changes on their notes, or whose lengths are no whole file ticks, rendered on the three
// roads, whole and as played selections: the render measures every note's neighbours at the tempo the song
// plays them (a first note's own tempo, a tempo of the note after the next), so every sung note starts
// within half a file tick of where the song plays it, counted from the render's first note, and the wave is
// as long as the song; and a played selection renders its notes as the whole song renders them.
#include "RenderRoadFixture.h"

#include "core/Mci.h"
#include "core/MciSystem.h"
#include "platform/Cp932.h"
#include "platform/audio/FakeAudioDevices.h"
#include "render/PlayState.h"
#include "render/PlaybackCommands.h"
#include "render/RenderBatch.h"
#include "render/RenderReuse.h"
#include "render/SystemMci.h"
#include "support/SubTickSong.h"

#include <QRegularExpression>

#include <algorithm>
#include <random>
#include <vector>

namespace tova::test {
namespace {

// The fixture bank's "あ": pre-utterance 60 ms, overlap 15 ms.
constexpr double kPreMs = 60;

struct Entry {
    QString lyric;
    qint32 ticks;  // internal ticks (four a file tick)
    QString ext;   // the entry's note-extension text
};

// The note-extension text of an entry whose own tempo is `tempo` ("" for none).
QString ownTempo(const char* tempo) { return *tempo ? QStringLiteral("\t\t\t\t\ttempo=") + QLatin1StringView(tempo) : QString(); }

// `pairs` of a sung note and a rest of whole file ticks, the first note with its own tempo `firstTempo` (or
// none).
std::vector<Entry> pairs(int count, qint32 noteFileTicks, qint32 restFileTicks, const char* firstTempo) {
    std::vector<Entry> out;
    for (int k = 0; k < count; ++k) {
        out.push_back({"あ", noteFileTicks * 4, ownTempo(k == 0 ? firstTempo : "")});
        out.push_back({"R", restFileTicks * 4, ""});
    }
    return out;
}

// A tempo change on a one-tick rest whose next note is fitted to it: the rest before it measures it at
// its own tempo, as the note does.
std::vector<Entry> oneTickRests() {
    std::vector<Entry> out;
    for (int k = 0; k < 4; ++k) {
        out.push_back({"あ", 960, ownTempo(k == 0 ? "" : "20")});
        out.push_back({"R", 96, ""});
        out.push_back({"R", 4, ownTempo("120")});
    }
    out.push_back({"あ", 960, ownTempo("20")});
    return out;
}

// At tempo 4.21 a file tick is 29.69 ms. The rest of 13 internal ticks is 4 file ticks in the song's file
// and 3 carried from note 1; the note after it (pre-utterance 150 ms, overlap 20 ms) is fitted to the
// song's 4.
constexpr float kFittedRestTempo = 4.21f;
const std::vector<Entry> kFittedRest = {
    {"R", 5, ""}, {"あ", 480, "80:30"}, {"R", 13, ""}, {"あ", 480, "150:20"}, {"あ", 480, ""}};

// The song of kSubTickSong (support/SubTickSong.h).
std::vector<Entry> subTickSong() {
    std::vector<Entry> out;
    for (const SubTickEntry& e : kSubTickSong) out.push_back({QString::fromUtf16(e.lyric), e.length, QString::fromUtf16(e.ext)});
    return out;
}

// What tool 1 is given, read out of a render batch, and where it lays its pieces: each piece starts where
// the output ends less its overlap (the envelope's eighth value; none for a rest), and a sung note falls
// where its piece starts plus its pre-utterance. A piece that belongs before the output's start (its
// pre-utterance or overlap reaches back past it) starts there, and the notes from there on are moved by as
// much. Exact milliseconds: where the tool puts a piece to the sample is its own affair.
struct BatchLayout {
    QStringList toolLines;    // the rest line or per-note call of each note, in order
    QStringList lengthTexts;  // "rest <length>" or "note <length>", as the in-process roads count them
    QStringList tool2Lines;   // each sung note's cache file name and call, without tool 1's length
    QList<double> sung;       // ms
    QList<qint32> sungIndex;  // the note of each
    QList<double> unmoved;    // ms, where each would fall had no piece been moved to start at the output's start
    double origin = 0;        // where the render's first note would start so (the output's start for a rest)
    double endMs = 0;         // where the output ends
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
    double end = 0, overlap = 0, moved = 0;
    QString cacheLine;
    const auto place = [&](const QString& length, double ovl) {
        const double start = std::max(0.0, end - ovl);
        moved += start - (end - ovl);
        end = std::max(end, start + std::max(0.0, lengthMs(length)));
        return start;
    };
    for (const QString& line : Cp932::decodeMarked(readFile(batchPath)).split(QStringLiteral("\r\n"))) {
        QStringList w = BatchLineWords(line);
        if (line.startsWith(QStringLiteral("@set env="))) {
            overlap = line.mid(9).split(u' ').value(7).toDouble();
        } else if (line.startsWith(QStringLiteral("@set temp="))) {
            cacheLine = line;
        } else if (line.startsWith(QStringLiteral("\"%tool%\""))) {  // tool, output, R.wav, 0, length, 0, 0
            out.toolLines << line;
            out.lengthTexts << QStringLiteral("rest ") + w.value(4);
            place(w.value(4), 0);
        } else if (line.startsWith(QStringLiteral("call %helper%"))) {  // call, helper, sample, note, length, pre, ..., index
            const bool firstNote = out.toolLines.isEmpty();
            out.toolLines << line;
            out.lengthTexts << QStringLiteral("note ") + w.value(4);
            out.sung << place(w.value(4), overlap) + w.value(5).toDouble();
            out.sungIndex << w.last().toInt();
            out.unmoved << out.sung.back() - moved;
            if (firstNote) out.origin = out.unmoved.back();
            w.removeAt(4);
            out.tool2Lines << cacheLine + u'\n' + w.join(u' ');
        }
    }
    out.endMs = end;
    return out;
}

// The sung notes of a render of notes from `first` on that lie more than half a file tick (at the tempo of
// the note before, where the render's file ticks were last carried) and `slackMs` from where the song plays
// them, counted from note `first`, but for the moves of pieces to start at the output's start: one line
// each.
QStringList notesOff(const BatchLayout& render, const NoteArrays& song, float songTempo, qint32 first, double slackMs) {
    QStringList off;
    const QList<double> tempos = EntryTempos(song, songTempo);
    for (qsizetype k = 0; k < render.sung.size(); ++k) {
        const qint32 i = render.sungIndex[k];
        if (i == first) continue;
        const double played = SongMs(song, songTempo, first, i - 1);
        const double rendered = render.unmoved[k] - render.origin;
        const double halfTick = 62.5 / tempos[i - 1];
        if (std::abs(rendered - played) > halfTick + slackMs)
            off << QStringLiteral("note %1: %2 ms after note %3, the song %4 ms (half a file tick %5 ms)")
                       .arg(i).arg(rendered, 0, 'f', 3).arg(first).arg(played, 0, 'f', 3).arg(halfTick, 0, 'f', 3);
    }
    return off;
}

// The rounding of the milliseconds the render works in (the length texts' thousandths of a ms among them),
// over a few tens of notes.
constexpr double kSlackMs = 0.05;

class RenderTempoTest : public RenderRoadFixture {
protected:
    void makeSong(float projectTempo, const std::vector<Entry>& entries) {
        song.resizeNotes(0);
        for (const Entry& e : entries) addNote(e.lyric.toUtf8().constData(), e.ticks, 33, e.ext.toUtf8().constData());
        song.Tempo = projectTempo;
        song.SelStart = song.SelEnd = song.noteCount();
    }
    // Every sung note of a render of notes from `first` on within half a file tick of where the song plays
    // it, counted from note `first`.
    void expectWhereTheSongPlays(const BatchLayout& render, qint32 first) const {
        EXPECT_EQ(lines(notesOff(render, song, song.Tempo, first, kSlackMs)), "");
    }
    // The render batch of notes first..last, written as the play command writes it, laid out.
    BatchLayout layOutRange(qint32 first, qint32 last) {
        QString output;
        WriteRenderBatch(song, song.ProjectName, batchPath(), first, last, output);
        return layOutBatch(batchPath());
    }
    QString batchPath() const { return TempFolder + QStringLiteral("/temp.bat"); }
};

// The tool 2 lines of a whole render's sung notes first..last.
QStringList tool2LinesOf(const BatchLayout& whole, qint32 first, qint32 last) {
    QStringList out;
    for (qsizetype k = 0; k < whole.sung.size(); ++k)
        if (whole.sungIndex[k] >= first && whole.sungIndex[k] <= last) out << whole.tool2Lines[k];
    return out;
}

// Each song on every road: every sung note where the song plays it, the wave as long as the song (and the
// first note's pre-utterance), the same wave on every road; a song whose first note carries the tempo
// renders the wave of the song that has it as its project's tempo.
TEST_F(RenderTempoTest, EveryNoteRendersWhereTheSongPlaysIt) {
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
        {"a tempo change on a one-tick rest before a note", 20, oneTickRests(), -1},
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
                expectWhereTheSongPlays(batch, 0);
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

// Played selections of songs with tempo changes on notes and on one-tick rests, of a song whose lengths are
// no whole file ticks and of one whose rest before a note of a long pre-utterance is carried a file tick
// shorter from a later note, starting at the song's first note, at a later note and at a rest, on every
// road: the selection's notes get the lines (tool 2's arguments and so the cache names) the whole song's
// render gives them, so none is rendered again after the whole song; tool 1 is given the same lengths on
// every road, so every road writes the same wave; each sung note lies within half a file tick of where the
// song plays it, counted from the selection's first note; and the wave ends where the pieces do.
TEST_F(RenderTempoTest, APlayedSelectionRendersItsNotesAsTheWholeSong) {
    using Range = std::pair<qint32, qint32>;
    const struct {
        const char* name;
        float projectTempo;
        std::vector<Entry> entries;
        std::vector<Range> selections;
    } songs[] = {
        {"the first note's own tempo", 120, pairs(6, 101, 19, "40"), {{0, 4}, {1, 6}, {4, 8}}},
        {"tempo changes on one-tick rests", 20, oneTickRests(), {{0, 5}, {2, 9}, {4, 12}}},
        {"lengths of no whole file ticks", kSubTickSongTempo, subTickSong(), {{1, 5}, {3, 8}, {4, 9}}},
        // Played from note 1, tool 1 is given the rest "3@4.21-118.765": its 3 file ticks less the next
        // note's pre-utterance fitted to the song's 4, below 0, which tool 1 counts as 0. The note after
        // it sounds where the song plays it all the same, not 22 ms late.
        {"a rest carried a file tick shorter", kFittedRestTempo, kFittedRest, {{1, 4}, {0, 4}, {2, 4}}},
    };
    MciSystem::instance().closeAll();
    FakeAudioDevices devices;
    PlayState play;
    SystemMci mci;
    // The main window's selection player over this fixture's render commands (whose in-process renderer
    // counts what the tools are given).
    PlaybackCommands playback(song, window, play, mci, commands);
    const QString temp = TempFolder + QStringLiteral("/temp.wav");
    for (const auto& s : songs) {
        SCOPED_TRACE(s.name);
        makeSong(s.projectTempo, s.entries);
        std::vector<BatchLayout> batchRoad(s.selections.size());
        std::vector<QByteArray> batchWaves(s.selections.size());
        for (Road road : {Road::Batch, Road::Program, Road::Library}) {
            SCOPED_TRACE(roadName(road));
            clearCache();
            useRoad(road);
            const QString output = dir.filePath(QStringLiteral("whole.wav"));
            ASSERT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
            const BatchLayout whole = road == Road::Batch ? layOutBatch(batchPath()) : BatchLayout{};
            takeRendered();
            for (std::size_t k = 0; k < s.selections.size(); ++k) {
                const auto [first, last] = s.selections[k];
                SCOPED_TRACE(testing::Message() << "notes " << first << " to " << last);
                song.SelStart = first;
                song.SelEnd = last;
                direct.lengths.clear();
                // Every piece appended afresh, none taken from the selection played before.
                QFile::remove(RenderReuse::recordPath(song.CacheDir, temp));
                playback.btnPlay_Click();
                ASSERT_EQ(MciGetMode(temp), QStringLiteral("playing"));
                EXPECT_EQ(lines(takeRendered()), "") << "a note of the selection renders otherwise than in the whole song";
                const QByteArray wave = readFile(temp);
                if (road == Road::Batch) {
                    const BatchLayout played = layOutBatch(batchPath());
                    EXPECT_EQ(lines(played.tool2Lines), lines(tool2LinesOf(whole, first, last)));
                    // Lengths of whole file ticks carry alike from any note: tool 1's lengths are the same too.
                    if (std::all_of(song.Lengths.cbegin(), song.Lengths.cend(), [](qint32 t) { return t % 4 == 0; }))
                        EXPECT_EQ(lines(played.toolLines), lines(whole.toolLines.mid(first, last - first + 1)));
                    expectWhereTheSongPlays(played, first);
                    EXPECT_NEAR(WaveDurationMs(wave), played.endMs, 0.05);
                    batchRoad[k] = played;
                    batchWaves[k] = wave;
                } else {
                    EXPECT_EQ(lines(direct.lengths), lines(batchRoad[k].lengthTexts));
                    EXPECT_TRUE(wave == batchWaves[k]) << "the wave differs from the batch road's";
                }
                playback.btnStop_Click();
            }
        }
    }
    MciSystem::instance().closeAll();
}

// Random songs at slow tempos (4 to 20) and at ordinary ones (60 to 200), of sung notes of up to 1.5 s with
// their own pre-utterance (up to 200 ms) and overlap, rests of up to 200 ms (the next note's pre-utterance
// often fitted to them), each at least a file tick long, and now and then a note of its own tempo, rendered
// whole and as selections between random notes, as the render batch lays them out: every note of a
// selection gets the whole render's tool 2 arguments and cache name, and lies within half a file tick of
// where the song plays it, counted from the selection's first note, as the whole render's notes lie from
// the song's first. (An entry shorter than a file tick keeps one in the file, which may move the notes
// after it further.)
TEST_F(RenderTempoTest, APlayedSelectionPlacesEveryNoteWhereTheSongPlaysIt) {
    std::mt19937 random(99);
    const auto uniform = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    for (int number = 0; number < 40; ++number) {
        const bool slow = number % 2 == 0;
        const auto tempo = [&] { return slow ? uniform(400, 2000) / 100.0 : double(uniform(60, 200)); };
        const double songTempo = tempo();
        // Internal ticks of up to `ms` at the song's tempo, at least a file tick.
        const auto ticksOf = [&](double ms) { return uniform(4, std::max(4, int(ms * songTempo * 1920 / 60000))); };
        std::vector<Entry> entries;
        const int count = uniform(8, 30);
        for (int k = 0; k < count; ++k) {
            if (uniform(0, 2) == 0) {
                entries.push_back({"R", ticksOf(200), ""});
                continue;
            }
            const int pre = uniform(0, 200);
            QString ext = QStringLiteral("%1:%2").arg(pre).arg(uniform(0, pre));
            if (uniform(0, 9) == 0) ext += QStringLiteral("\t\t\t\t\ttempo=") + QString::number(tempo(), 'f', 2);
            entries.push_back({"あ", ticksOf(1500), ext});
        }
        makeSong(float(songTempo), entries);
        QString description = QStringLiteral("song %1, tempo %2:").arg(number).arg(song.Tempo);
        for (const Entry& e : entries) description += u' ' + e.lyric + u' ' + QString::number(e.ticks) + u' ' + e.ext;
        SCOPED_TRACE(description.toStdString());

        const BatchLayout whole = layOutRange(0, song.lastNote());
        expectWhereTheSongPlays(whole, 0);
        for (int k = 0; k < 6; ++k) {
            const qint32 first = uniform(0, song.lastNote());
            const qint32 last = uniform(first, song.lastNote());
            SCOPED_TRACE(testing::Message() << "notes " << first << " to " << last);
            const BatchLayout played = layOutRange(first, last);
            EXPECT_EQ(lines(played.tool2Lines), lines(tool2LinesOf(whole, first, last)));
            expectWhereTheSongPlays(played, first);
        }
    }
}

}  // namespace
}  // namespace tova::test
