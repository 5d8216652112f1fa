// Songs of many short notes whose lengths are no whole number of samples, rendered whole on the three
// roads. Tool 1 starts each piece at the sample nearest to where it belongs and carries what one append
// cannot write into the next, so the wave is as long as the song plays and every sung note starts where
// the song plays it (both within 1.5 ms), and the three roads write the same bytes. A song whose every
// piece is whole samples long renders the bytes it always rendered.
#include "RenderRoadFixture.h"

#include "platform/Cp932.h"
#include "render/OtoIni.h"
#include "support/SubTickSong.h"
#include "support/TestWave.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cmath>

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

class RenderSamplesTest : public RenderRoadFixture {
protected:
    void SetUp() override {
        RenderRoadFixture::SetUp();
        // "く" sings a click: a sample silent but for one loud sample at 30 ms (its offset) + 12.34 ms,
        // where a note read from the offset with the pre-utterance 12.34 ms starts.
        std::vector<int16_t> click(44100, 0);
        click[std::size_t(std::lround((30 + 12.34) * 44.1))] = 20000;
        writeWave16(bank + QStringLiteral("/click.wav"), 44100, 1, click);
        writeFile(bank + QStringLiteral("/oto.ini"),
                  readFile(bank + QStringLiteral("/oto.ini")) + Cp932::encode(QStringLiteral("click.wav=く,30,0,0,0,0\r\n")));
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

// 100 clicks of 50 file ticks at tempo 128 (48.83 ms), each followed by a rest of 25 file ticks, with
// the pre-utterance 12.34 ms and the overlap 5.67 ms: every click sounds where the song plays its note
// (after the first note's 12.34 ms), the last as well as the first.
TEST_F(RenderSamplesTest, EverySungNoteStartsWhereTheSongPlaysIt) {
    song.Tempo = 128;
    for (int i = 0; i < 100; ++i) {
        addNote("く", 200, 33, "12.34:5.67\t\t\t\t\t$direct=1");
        addNote("R", 100, 33, "");
    }
    const QList<double> clicks = clicksMs(renderOnEveryRoad(12.34));
    ASSERT_EQ(clicks.size(), 100);
    for (qint32 k = 0; k < 100; ++k) {
        const double songMs = k == 0 ? 0.0 : SongMs(song, song.Tempo, 0, 2 * k - 1);
        const double off = clicks[k] - (songMs + 12.34);
        EXPECT_LE(std::abs(off), kToleranceMs) << "note " << 2 * k << " sounds at " << clicks[k] << " ms";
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
