// A song whose lengths are not whole file ticks (an imported one) rendered on the three roads, whole and
// as a played selection: tool 1 is given each length in whole file ticks carried from the render's first
// note, so every note of the wave lies within half a file tick of where the song plays it and the wave
// is as long as the song; and the song renders the same wave after it is saved and opened again.
#include "RenderRoadFixture.h"

#include "core/Mci.h"
#include "core/MciSystem.h"
#include "platform/Cp932.h"
#include "platform/audio/FakeAudioDevices.h"
#include "render/PlayState.h"
#include "render/PlaybackCommands.h"
#include "render/SystemMci.h"
#include "song/ProjectFile.h"
#include "support/SubTickSong.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace tova::test {
namespace {

// The length texts tool 1 is given in a render batch: of every rest line and every per-note call, in
// order.
QStringList batchLengthTexts(const QString& batchPath) {
    QStringList texts;
    const QString text = Cp932::decodeMarked(readFile(batchPath));
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        const QStringList words = BatchLineWords(line);
        // "%tool%" "%output%" "%oto%\R.wav" 0 length 0 0; call %helper% sample note length ...
        if (line.startsWith(QStringLiteral("\"%tool%\"")) || line.startsWith(QStringLiteral("call %helper%")))
            texts << words.value(4);
    }
    return texts;
}

class RenderLengthsTest : public RenderRoadFixture {
protected:
    void SetUp() override {
        RenderRoadFixture::SetUp();
        MakeSubTickSong(song);
        song.Tempo = kSubTickSongTempo;
        song.SelStart = song.SelEnd = song.noteCount();
    }
    // The length texts of the last render on `road`.
    QStringList lengthTexts(Road road) {
        if (road == Road::Batch) return batchLengthTexts(TempFolder + QStringLiteral("/temp.bat"));
        QStringList texts;
        for (const QString& t : direct.lengths) texts << t.section(u' ', 1);
        return texts;
    }
};

// The whole song on each road: every note within half a file tick of where the song plays it, the wave
// as long as the song (and the first note's pre-utterance of 60 ms), the same wave on every road and
// after a save and an open.
TEST_F(RenderLengthsTest, TheWholeSongRendersWhereItPlaysBeforeAndAfterASave) {
    const qint32 last = song.lastNote();
    const double songMs = SongMs(song, song.Tempo, 0, last) + 60.0;
    QByteArray first;
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        clearCache();
        useRoad(road);
        direct.lengths.clear();
        const QString output = dir.filePath(QStringLiteral("out.wav"));
        ASSERT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        ExpectWithinHalfATick(song, song.Tempo, 0, TicksOfLengthTexts(lengthTexts(road)), "tool 1's lengths");
        const QByteArray wave = readFile(output);
        EXPECT_NEAR(WaveDurationMs(wave), songMs, 2.0);
        if (first.isEmpty()) first = wave;
        EXPECT_TRUE(wave == first) << "the wave differs from the batch road's";
    }

    // Saved and opened again: the lengths are the file's whole ticks now, and the wave is the same, from
    // the renderings made before the save (tool 2 renders no note again).
    takeRendered();
    WriteProjectFile(project, song.projectSettings(), song);
    const NoteArrays before = song;
    ProjectSettings read;
    qint32 index = 0;
    static_cast<NoteArrays&>(song) = NoteArrays();
    ReadProjectFile(project, read, index, song);
    ASSERT_EQ(index, before.noteCount());
    ASSERT_NE(song.Lengths, before.Lengths);
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        useRoad(road);
        const QString output = dir.filePath(QStringLiteral("opened.wav"));
        ASSERT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        EXPECT_TRUE(readFile(output) == first) << "the wave differs from the one before the save";
        EXPECT_EQ(takeRendered(), QStringList());
    }
}

// A length changed by less than a file tick moves the file ticks of the notes after it: a render with the
// render cache on (which takes unchanged pieces from the previous output, and renderings from the cache)
// gives the wave a render from nothing gives, on each in-process road.
TEST_F(RenderLengthsTest, ALengthChangedWithinATickRendersAsFromNothing) {
    for (Road road : {Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        MakeSubTickSong(song);
        clearCache();
        useRoad(road);
        const QString output = dir.filePath(QStringLiteral("edited.wav"));
        ASSERT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        song.Lengths[2] += 2;
        ASSERT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        const QByteArray again = readFile(output);
        clearCache();
        ASSERT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        EXPECT_TRUE(readFile(output) == again) << "the re-render differs from a render from nothing";
    }
}

// A song of whole file ticks renders its notes as it always did: the same wave (the render roads' digest
// test) from renderings of the same names (index, sample, note name and required length; the digest of
// tool 2's arguments that ends a name holds the voice folder's path, which differs from run to run), on
// every road.
using WholeTickRenderTest = RenderRoadFixture;
TEST_F(WholeTickRenderTest, KeepsItsCacheNames) {
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        clearCache();
        useRoad(road);
        const QString output = dir.filePath(QStringLiteral("out.wav"));
        ASSERT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        QStringList names;
        for (const QString& name : QDir(song.CacheDir).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name))
            names << name.section(u'_', 0, -2);
        EXPECT_EQ(names.join(u' ').toStdString(), "0_a_A3_550 1_ka_G3_400 3_sub_i_B3_550 4_a_C4_350");
    }
}

// A played selection that starts where the song's file has a lead: its notes lie within half a file tick
// of where the song plays them from the selection's start, and the wave is as long as the song plays
// them (い's pre-utterance of 55 ms before them, and the next note's pre-utterance less its overlap, 60 -
// 15 ms, taken off the last).
TEST_F(RenderLengthsTest, APlayedSelectionRendersWhereTheSongPlaysIt) {
    MciSystem::instance().closeAll();
    FakeAudioDevices devices;
    PlayState play;
    SystemMci mci;
    // The main window's selection player over this fixture's render commands, whose in-process renderer
    // counts what tool 1 is given.
    PlaybackCommands playback(song, window, play, mci, commands);
    const QString temp = TempFolder + QStringLiteral("/temp.wav");
    song.SelStart = 3;
    song.SelEnd = 8;
    const double expectedMs = SongMs(song, song.Tempo, 3, 8) + 55.0 - 45.0;
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        useRoad(road);
        direct.lengths.clear();
        playback.btnPlay_Click();
        ASSERT_EQ(MciGetMode(temp), QStringLiteral("playing"));
        const QStringList texts = lengthTexts(road);
        ASSERT_EQ(texts.size(), 6) << "tool 1 is not given a length for each note of the selection";
        ExpectWithinHalfATick(song, song.Tempo, 3, TicksOfLengthTexts(texts), "tool 1's lengths");
        EXPECT_NEAR(WaveDurationMs(readFile(temp)), expectedMs, 2.0);
        playback.btnStop_Click();
    }
    MciSystem::instance().closeAll();
}

}  // namespace
}  // namespace tova::test
