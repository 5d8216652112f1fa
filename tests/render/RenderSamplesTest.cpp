// Songs of many short notes whose lengths are no whole number of samples, rendered whole and as played
// selections on the three roads. Tool 1 starts each piece at the sample nearest to where it belongs and
// carries what one append cannot write into the next, so the wave is as long as the song plays and every
// sung note starts where the song plays it (within half a file tick, the file's own rounding), and the
// three roads write the same bytes. A song whose every piece is whole samples long renders the bytes it
// always rendered.
#include "RenderRoadFixture.h"

#include "platform/Cp932.h"
#include "render/OtoIni.h"
#include "support/SubTickSong.h"
#include "support/TestWave.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cmath>
#include <vector>

namespace tova::test {
namespace {

constexpr double kToleranceMs = 1.5;

// Where the clicks of a wave are: the samples louder than half full scale, in ms from its start.
QList<double> clicksMs(const QByteArray& wave) {
    QList<double> out;
    for (qsizetype at = 44; at + 1 < wave.size(); at += 2)
        if (std::abs(qFromLittleEndian<qint16>(wave.constData() + at)) > 16000) out << double(at - 44) / 2 / 44.1;
    return out;
}

// A sample silent but for one loud sample at `clickMs`.
void writeClickSample(const QString& path, double clickMs) {
    std::vector<int16_t> click(44100, 0);
    click[std::size_t(std::lround(clickMs * 44.1))] = 20000;
    writeWave16(path, 44100, 1, click);
}

class RenderSamplesTest : public RenderRoadFixture {
protected:
    void SetUp() override {
        RenderRoadFixture::SetUp();
        // "く", "こ" and "け" sing a click at their offset (30 ms) and 12.34, 80 and 150 ms: where a note
        // read from the offset with that pre-utterance starts (a pre-utterance fitted shorter to the note
        // before is read from as much later in the sample).
        writeClickSample(bank + QStringLiteral("/click.wav"), 30 + 12.34);
        writeClickSample(bank + QStringLiteral("/click80.wav"), 30 + 80);
        writeClickSample(bank + QStringLiteral("/click150.wav"), 30 + 150);
        writeFile(bank + QStringLiteral("/oto.ini"),
                  readFile(bank + QStringLiteral("/oto.ini")) +
                      Cp932::encode(QStringLiteral("click.wav=く,30,0,0,0,0\r\nclick80.wav=こ,30,0,0,0,0\r\n"
                                                   "click150.wav=け,30,0,0,0,0\r\n")));
        LoadOtoIni(bank);
        song.resizeNotes(0);
        // The build's own note renderer (not the fixture's logging script): the batch runner runs it in
        // process, as it does the concatenator.
        song.Tool2 = programFolder() + QStringLiteral("/vorsa");
    }

    // Renders the song on every road into its own output: each wave as long as the song plays (with the
    // first note's pre-utterance `leadMs` before it), and the same bytes on every road. Answers the wave.
    QByteArray renderOnEveryRoad(double leadMs) {
        const double songMs = SongMs(song, song.Tempo, 0, song.lastNote()) + leadMs;
        QByteArray first;
        for (Road road : {Road::Batch, Road::Program, Road::Library}) {
            SCOPED_TRACE(roadName(road));
            useRoad(road);
            const QString output = dir.filePath(QStringLiteral("out ") + QString::fromLatin1(roadName(road)) + ".wav");
            EXPECT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
            const QByteArray wave = readFile(output);
            EXPECT_NEAR(WaveDurationMs(wave), songMs, kToleranceMs) << "the wave is not as long as the song";
            if (first.isEmpty())
                first = wave;
            else
                EXPECT_TRUE(wave == first) << "the wave differs from the batch road's";
        }
        return first;
    }

    // Plays notes first..last on every road as the play command renders them (into the temporary folder's
    // "temp.wav"): the same bytes on every road. Answers the wave.
    QByteArray playOnEveryRoad(qint32 first, qint32 last) {
        QByteArray wave;
        for (Road road : {Road::Batch, Road::Program, Road::Library}) {
            SCOPED_TRACE(roadName(road));
            useRoad(road);
            qint32 from = first, to = last;
            EXPECT_TRUE(commands.RenderSelectionToTemp(from, to));
            const QByteArray played = readFile(TempFolder + QStringLiteral("/temp.wav"));
            if (wave.isEmpty())
                wave = played;
            else
                EXPECT_TRUE(played == wave) << "the wave differs from the batch road's";
        }
        return wave;
    }
};

// Notes of 25 file ticks at tempo 120 (26.0417 ms, 1148.4375 samples each) rendered by tool 2: 300 with
// the pre-utterance 80 ms and the overlap 30 ms, and 100 with the bank's 60 ms and 15 ms (661.5 samples)
// and tool 1's lengths in milliseconds (OldTime). The wave lasts the song and the first note's
// pre-utterance.
TEST_F(RenderSamplesTest, ManyShortNotesRenderAsLongAsTheSong) {
    const struct {
        int notes;
        const char* ext;
        double leadMs;
        bool oldTime;
    } rows[] = {{300, "80:30", 80.0, false}, {100, "", 60.0, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.oldTime ? "OldTime" : "ticks");
        settings().OldTime = r.oldTime;
        song.resizeNotes(0);
        song.Tempo = 120;
        for (int i = 0; i < r.notes; ++i) addNote("あ", 100, 33, r.ext);
        const QByteArray wave = renderOnEveryRoad(r.leadMs);
        EXPECT_NEAR(WaveDurationMs(wave), r.notes * 26.0416667 + r.leadMs, kToleranceMs);
    }
}

// Clicks sung from their samples directly, played from the song's first note and from later ones on every
// road: every click sounds within half a file tick of where the song plays its note, counted from the
// render's first note (the file ticks tool 1 is given are carried from there), the last as well as the
// first, and every road writes the same bytes. The songs: 100 clicks of 50 file ticks at tempo 128
// (48.83 ms) with rests of 25 between them, the pre-utterance 12.34 ms and the overlap 5.67 ms; at tempo 8,
// notes and rests of no whole file ticks, most rests shorter than the pre-utterance less the overlap of the
// note after them, which is fitted to the rest; and at tempo 4.21, a rest of 13 internal ticks that is 4
// file ticks in the song's file and 3 carried from the note before it, with a note after it fitted to the 4.
TEST_F(RenderSamplesTest, EverySungNoteStartsWhereTheSongPlaysIt) {
    struct Entry {
        const char* lyric;  // "く" (12.34:5.67), "こ" (80:30), "け" (150:20) or "R"
        qint32 ticks;
    };
    std::vector<Entry> clicks128;
    for (int i = 0; i < 100; ++i) {
        clicks128.push_back({"く", 200});
        clicks128.push_back({"R", 100});
    }
    const std::vector<Entry> slow = {{"こ", 300}, {"R", 7},  {"け", 411}, {"R", 5},   {"こ", 257},
                                     {"R", 13},  {"け", 389}, {"こ", 222}, {"R", 9}, {"け", 301}};
    const std::vector<Entry> carriedShorter = {{"R", 5}, {"こ", 480}, {"R", 13}, {"け", 480}, {"こ", 480}};
    using Range = std::pair<qint32, qint32>;
    const struct {
        const char* name;
        float tempo;
        const std::vector<Entry>& entries;
        std::vector<Range> renders;  // the notes played
    } songs[] = {
        {"100 clicks at tempo 128", 128, clicks128, {{0, 199}}},
        {"lengths of no whole file ticks at tempo 8", 8, slow, {{0, 9}, {2, 9}, {4, 9}, {6, 9}, {7, 9}}},
        {"a rest carried a file tick shorter at tempo 4.21", 4.21f, carriedShorter, {{1, 4}, {1, 3}}},
    };
    const QHash<QString, const char*> timing = {
        {QStringLiteral("く"), "12.34:5.67"}, {QStringLiteral("こ"), "80:30"}, {QStringLiteral("け"), "150:20"}};
    for (const auto& row : songs) {
        SCOPED_TRACE(row.name);
        song.resizeNotes(0);
        song.Tempo = row.tempo;
        for (const Entry& e : row.entries) {
            const QString lyric = QString::fromUtf8(e.lyric);
            const QByteArray ext = timing.contains(lyric) ? QByteArray(timing[lyric]) + "\t\t\t\t\t$direct=1" : QByteArray();
            addNote(e.lyric, e.ticks, 33, ext.constData());
        }
        const double halfTick = 62.5 / row.tempo;
        for (const auto& [first, last] : row.renders) {
            SCOPED_TRACE(testing::Message() << "notes " << first << " to " << last);
            const QByteArray wave = playOnEveryRoad(first, last);
            const QList<double> clicks = clicksMs(wave);
            QList<qint32> sung;
            for (qint32 i = first; i <= last; ++i)
                if (song.Lyrics[i] != QStringLiteral("R")) sung << i;
            ASSERT_EQ(clicks.size(), sung.size());
            for (qsizetype k = 1; k < sung.size(); ++k) {
                const double played = SongMs(song, song.Tempo, first, sung[k] - 1);
                EXPECT_NEAR(clicks[k] - clicks[0], played, halfTick + 0.1)
                    << "note " << sung[k] << " sounds " << clicks[k] - clicks[0] << " ms after note " << first;
            }
        }
    }
}

// Notes, rests and overlaps of whole samples (lengths and pre-utterances in tens of ms at tempo 120):
// no piece leaves a part of a sample, so the wave is the one rendered before tool 1 carried any (its
// digest taken then).
TEST_F(RenderSamplesTest, WholeSampleLengthsRenderTheBytesTheyAlwaysRendered) {
    song.Tempo = 120;
    addNote("あ", 1920, 33, "60:10");
    addNote("か", 960, 31, "70:20");
    addNote("R", 960, 31, "");
    addNote("あ", 1920, 35, "80:30\t\t\t\t\tstp=10");
    addNote("か", 960, 36, "50:40");
    const QByteArray wave = renderOnEveryRoad(60.0);
    EXPECT_EQ(QCryptographicHash::hash(wave, QCryptographicHash::Sha256).toHex().toStdString(),
              "84606a07bdbffa8940158972e72fb9a0ddfd8f07d9098d00394829b24dc0f7f4");
}

}  // namespace
}  // namespace tova::test
