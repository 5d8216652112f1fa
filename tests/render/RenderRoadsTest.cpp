// The whole song rendered on the three roads: the render batch run by the batch runner, the tool
// programs one command line at a time, and the tools' libraries in process.
#include "RenderRoadFixture.h"

#include "core/Mci.h"
#include "core/MciSystem.h"
#include "platform/Cp932.h"
#include "platform/PathText.h"
#include "platform/lean/FrqTable.h"
#include "render/OtoIni.h"
#include "platform/audio/FakeAudioDevices.h"
#include "render/PlayState.h"
#include "render/RenderSession.h"
#include "support/FolderLooks.h"
#include "support/WholeSecondDisk.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace tova::test {
namespace {

using RenderRoadsTest = RenderRoadFixture;

TEST_F(RenderRoadsTest, TheThreeRoadsMakeTheSameWave) {
    // The song's length (1750 ms at tempo 120) and the first note's pre-utterance (60 ms).
    const double expectedMs = 1750.0 + 60.0;
    QByteArray first;
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        clearCache();
        useRoad(road);
        const QString output = dir.filePath(QStringLiteral("out ") + QString::fromLatin1(roadName(road)) + ".wav");
        EXPECT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        const QByteArray wave = readFile(output);
        EXPECT_NEAR(WaveDurationMs(wave), expectedMs, 1.0);
        EXPECT_FALSE(QFile::exists(output + QStringLiteral(".whd")));
        EXPECT_FALSE(QFile::exists(output + QStringLiteral(".dat")));
        EXPECT_EQ(takeRendered().size(), 4);  // every sung note, the rest needs no tool 2
        if (first.isEmpty())
            first = wave;
        else
            EXPECT_TRUE(wave == first) << "the wave differs from the batch road's";
    }
    // Each road was the one asked for.
    EXPECT_EQ(direct.libraryRoads, (QList<bool>{false, true}));
    // And the wave is the one the tools made before they left Qt behind (its digest taken then): their
    // bytes are part of the program's contract. The digest changed once since, for one reason only:
    // tool 1 starts each piece at the sample nearest to where it belongs, carrying the parts of a
    // sample from piece to piece, where it rounded each piece on its own (the bank's overlap of 15 ms
    // is 661.5 samples, い's pre-utterance and overlap at velocity 80 no whole samples either); with
    // the old rounding put back, the render gives the old digest 5325fb42...13364.
    EXPECT_EQ(QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex().toStdString(),
              "5c48e5930a5d58db39824c94932e69a432730269b3fb167d911f03b2272a10f3");
}

// A user whose folders and output name hold characters that code page 932 lacks gets the same wave on
// each road as from plain folders: no path or argument turns into "?" on the way.
TEST_F(RenderRoadsTest, FoldersCp932CannotHoldRenderTheSameWave) {
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        useRoad(road);
        QByteArray waves[2];
        const QString folders[2] = {QStringLiteral("plain"), QStringLiteral("zoë-ß ü")};
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(folders[k].toStdString());
            layOut(dir.filePath(folders[k]));
            clearCache();
            const QString output = QDir(root).filePath(k == 0 ? QStringLiteral("my songs/out.wav") : QStringLiteral("my songs/zoë.wav"));
            EXPECT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
            waves[k] = readFile(output);
        }
        EXPECT_GT(WaveDurationMs(waves[0]), 1000);
        EXPECT_TRUE(waves[0] == waves[1]) << "the wave differs between the folders";
    }
}

// With the render cache on, a render with nothing changed runs tool 2 for no note, and one after a
// note's pitch changed runs it for that note only.
TEST_F(RenderRoadsTest, TheCacheRendersOnlyWhatChanged) {
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        clearCache();
        useRoad(road);
        song.NoteNums[3] = 35;
        const QString output = dir.filePath(QStringLiteral("cached.wav"));
        generate(output);
        EXPECT_EQ(takeRendered(), (QStringList{"A3", "G3", "B3", "C4"}));
        const QByteArray whole = readFile(output);
        generate(output);
        EXPECT_EQ(takeRendered(), QStringList());
        EXPECT_EQ(readFile(output), whole);
        song.NoteNums[3] = 37;
        EXPECT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        EXPECT_EQ(takeRendered(), QStringList{"C#4"});
        EXPECT_NE(readFile(output), whole);
        // One cache file per note: the note's older rendering went when it was rendered again.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("my songs/song.cache"))).entryList({"3_*.wav"}, QDir::Files).size(), 1);
    }
}

// A project unpacked from an archive or cloned whose cache folder is a link to a folder of the user's:
// the renders keep their renderings there, a note rendered again loses its older rendering, and the
// user's own waves stay, on each road.
TEST_F(RenderRoadsTest, ACacheFolderLinkedToTheUsersFolderKeepsTheirWaves) {
    const QString cache = dir.filePath(QStringLiteral("my songs/song.cache"));
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        useRoad(road);
        const QString takes = dir.filePath(QStringLiteral("takes ") + QString::fromLatin1(roadName(road)));
        writeFile(takes + QStringLiteral("/0_intro.wav"), "RIFF intro");
        writeFile(takes + QStringLiteral("/01_track.wav"), "RIFF track");
        QDir(cache).removeRecursively();
        ASSERT_TRUE(QFile::link(takes, cache));
        const QString output = dir.filePath(QStringLiteral("linked.wav"));
        song.NoteNums[0] = 33;
        EXPECT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        song.NoteNums[0] = 34;
        EXPECT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        EXPECT_EQ(readFile(takes + QStringLiteral("/0_intro.wav")), "RIFF intro");
        EXPECT_EQ(readFile(takes + QStringLiteral("/01_track.wav")), "RIFF track");
        // The note's one rendering, of its new pitch, is in the user's folder.
        const QStringList renderings = QDir(takes).entryList({QStringLiteral("0_*_*.wav")}, QDir::Files);
        ASSERT_EQ(renderings.size(), 1) << renderings.join(u' ').toStdString();
        EXPECT_TRUE(renderings.front().contains(QStringLiteral("_A#3_"))) << renderings.front().toStdString();
        ASSERT_TRUE(QFile::remove(cache));  // the link alone
    }
}

// A render looks its files in the cache folder up by name: the folder is read at most once a render,
// for a name that is not there as written (a changed note's rendering), and not at all when every
// note is rendered already, as at F5 again on notes that did not change.
TEST_F(RenderRoadsTest, TheCacheFolderIsReadAtMostOnceARenderAndNotForNotesRenderedAlready) {
    const QString cache = dir.filePath(QStringLiteral("my songs/song.cache"));
    const QString output = dir.filePath(QStringLiteral("out.wav"));
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        clearCache();
        useRoad(road);
        song.NoteNums[3] = 35;
        ASSERT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        takeRendered();
        const struct {
            const char* what;
            bool change;
            int mostLooks;
        } steps[] = {{"unchanged", false, 0}, {"a note changed", true, 1}, {"unchanged again", false, 0}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            if (step.change) song.NoteNums[3] += 1;
            FolderLooks looks(cache);
            ASSERT_TRUE(looks.watching());
            EXPECT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
            EXPECT_EQ(takeRendered().size(), step.change ? 1 : 0);
            EXPECT_LE(looks.take(), step.mostLooks);
        }
    }
}

// The selection player as the main window has it: the selection rendered into "temp.wav" of the
// temporary folder on each road and played through the multimedia layer, or a word when it cannot play.
TEST_F(RenderRoadsTest, PlayTheSelectionOnEachRoad) {
    MciSystem::instance().closeAll();
    FakeAudioDevices devices;
    PlayState play;
    RenderSession session(song, window, play);
    const QString temp = TempFolder + QStringLiteral("/temp.wav");
    song.SelStart = 4;
    song.SelEnd = 3;
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        useRoad(road);
        session.playback().btnPlay_Click();
        EXPECT_EQ(MciGetMode(temp), QStringLiteral("playing"));
        EXPECT_EQ(play.PlayStartNote, 3);
        // い and あ: 500 + 250 ms and い's pre-utterance 55 at velocity 80.
        EXPECT_NEAR(WaveDurationMs(readFile(temp)), 750 + 55 * std::pow(2.0, 0.2), 1.0);
        EXPECT_TRUE(ports.messageBox.shown.isEmpty());
        session.playback().btnStop_Click();
    }

    // Without a sound device (none opens, or one refuses to start) play says so in words and leaves
    // nothing open; once a device is there the same button plays.
    const struct { const char* name; bool failOpen, failStart; const char* text; } cases[] = {
        {"no device", true, false, "サウンドを再生できません：サウンド出力デバイスを開けません。"},
        {"refused", false, true, "サウンドを再生できません：サウンド出力デバイスが再生を始められません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        devices.config.failOpen = c.failOpen;
        devices.config.failStart = c.failStart;
        ports.messageBox.shown.clear();
        session.playback().btnPlay_Click();
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        EXPECT_EQ(ports.messageBox.shown.back().text, QString::fromUtf8(c.text));
        EXPECT_TRUE(MciGetMode(temp).startsWith(QStringLiteral("NG:")));
        EXPECT_TRUE(QFile::exists(temp));
    }
    devices.config.failStart = false;
    ports.messageBox.shown.clear();
    session.playback().btnPlay_Click();
    EXPECT_TRUE(ports.messageBox.shown.isEmpty());
    EXPECT_EQ(MciGetMode(temp), QStringLiteral("playing"));
    session.playback().btnStop_Click();
    MciSystem::instance().closeAll();
}

// A render again at once on a disk whose file times are whole seconds (ext4 with 128-byte inodes,
// mounted where the machine allows it, and its reading of a file's state stood in where it does not):
// the batch's new output takes the old one's file number in the same second at the same size. The
// generate command still says it made the file, and the selection plays again.
TEST_F(RenderRoadsTest, ARenderAgainInTheSameSecondReportsItsOutputAndPlays) {
    LoopExt4Disk ext4;
    struct Disk {
        const char* what;
        QString home;
        bool standIn;
    };
    QList<Disk> disks{{"whole seconds, stood in", dir.filePath(QStringLiteral("same second")), true}};
    if (!ext4.folder().isEmpty())
        disks.append({"ext4 with 128-byte inodes", ext4.folder() + QStringLiteral("/home"), false});
    else
        std::printf("ext4 with 128-byte inodes not mounted (%s): its reading stood in only\n", qPrintable(ext4.why()));
    MciSystem::instance().closeAll();
    FakeAudioDevices devices;
    PlayState play;
    RenderSession session(song, window, play);
    useRoad(Road::Batch);
    for (const Disk& d : disks) {
        SCOPED_TRACE(d.what);
        layOut(d.home);
        song.CacheDir.clear();
        // The outputs' folder: the whole song's and the selection's "temp.wav".
        std::optional<SameSecondStat> standIn;
        if (d.standIn) standIn.emplace(TempFolder);
        const QString output = TempFolder + QStringLiteral("/out.wav");
        const QString made = output + QStringLiteral("を作成しました。");
        ASSERT_EQ(generate(output), made);  // every note rendered: the renders below only append
        WaitForTheNextSecond();
        EXPECT_EQ(generate(output), made);
        EXPECT_EQ(generate(output), made);

        const QString temp = TempFolder + QStringLiteral("/temp.wav");
        song.SelStart = 4;
        song.SelEnd = 3;
        ports.messageBox.shown.clear();
        WaitForTheNextSecond();
        for (int k = 0; k < 3; ++k) {
            session.playback().btnPlay_Click();
            EXPECT_EQ(MciGetMode(temp), QStringLiteral("playing")) << k;
            session.playback().btnStop_Click();
        }
        EXPECT_TRUE(ports.messageBox.shown.isEmpty()) << ports.messageBox.lastText().toStdString();
        MciSystem::instance().closeAll();
    }
    QDir::setCurrent(savedFolder);  // out of the disk before it is unmounted
}

// A voice bank, project and output in folders whose names code page 932 cannot hold: the tool
// libraries get those paths in marked UTF-8 and render the wave they render from plain folders; the
// programs get them whole as well.
TEST_F(RenderRoadsTest, FoldersNamedBeyondCodePage932RenderTheSameWave) {
    useRoad(Road::Library);
    const QString plainOutput = dir.filePath(QStringLiteral("plain.wav"));
    ASSERT_EQ(generate(plainOutput), plainOutput + QStringLiteral("を作成しました。"));
    const QByteArray plain = readFile(plainOutput);
    takeRendered();

    const QString zoe = dir.filePath(QString::fromUtf8("zoë"));
    bank = zoe + QString::fromUtf8("/bänk");
    WriteFixtureBank(bank);
    LoadOtoIni(bank);
    song.VoiceDir = bank;
    project = zoe + QString::fromUtf8("/sœng/song.tvx");
    QDir().mkpath(PathText::folderPart(project));
    song.ProjectPath = project;
    for (Road road : {Road::Library, Road::Program}) {
        SCOPED_TRACE(roadName(road));
        useRoad(road);
        QDir(zoe + QString::fromUtf8("/sœng/song.cache")).removeRecursively();
        const QString output = zoe + QString::fromUtf8("/sœng/ë ") + QString::fromLatin1(roadName(road)) + ".wav";
        ASSERT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        EXPECT_TRUE(readFile(output) == plain);
        EXPECT_EQ(takeRendered().size(), 4);
        EXPECT_FALSE(QFile::exists(output + QStringLiteral(".whd")));
    }
    EXPECT_TRUE(QFile::exists(bank + QString::fromUtf8("/a_wav.frq"))) << "tables beside the samples";
}

// A bank made on a system whose file names ignore letter case spells its extensions in capitals, in
// the files and in oto.ini alike. It renders on every road the wave the bank spelled ".wav" renders,
// for a note found by alias and for one found by the sample's name, and the frequency tables the tool
// makes are named after the files as they are spelled.
TEST_F(RenderRoadsTest, SamplesSpelledInCapitalsRenderAsTheirLowerCaseTwins) {
    addNote("ka", 960, 33, "");
    const struct { const char* from; const char* to; } spellings[] = {
        {"a.wav", "a.WAV"}, {"ka.wav", "ka.Wav"}, {"sub/i.wav", "sub/i.WAV"}};
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        useRoad(road);
        QByteArray waves[2];
        for (int k = 0; k < 2; ++k) {
            layOut(dir.filePath(QString::fromLatin1(roadName(road)) + (k == 0 ? "/lower" : "/capitals")));
            if (k == 1) {
                for (const auto& s : spellings) ASSERT_TRUE(QFile::rename(bank + '/' + s.from, bank + '/' + s.to));
                writeFile(bank + "/oto.ini", Cp932::encode(QStringLiteral("a.WAV=あ,30,80,-300,60,15\r\nka.Wav=か,25,90,-320,75,20\r\n")));
                writeFile(bank + "/sub/oto.ini", Cp932::encode(QStringLiteral("i.WAV=い,30,80,-300,55,12\r\n")));
                LoadOtoIni(bank);
            }
            clearCache();
            const QString output = QDir(root).filePath(QStringLiteral("my songs/out.wav"));
            EXPECT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
            EXPECT_EQ(takeRendered().size(), 5);
            waves[k] = readFile(output);
        }
        EXPECT_GT(WaveDurationMs(waves[0]), 2000);
        EXPECT_TRUE(waves[0] == waves[1]) << "the wave differs from the one of the bank spelled \".wav\"";
        for (const char* table : {"a.WAV.frq", "ka.Wav.frq", "sub/i.WAV.frq"})
            EXPECT_TRUE(QFile::exists(bank + '/' + table)) << table;
        EXPECT_FALSE(QFile::exists(bank + "/a_wav.frq"));
        // The cache files are named after the sample without its extension, as for the ".wav" bank.
        ASSERT_FALSE(song.CacheDir.isEmpty());
        EXPECT_EQ(QDir(song.CacheDir).entryList({"0_a_*.wav"}, QDir::Files).size(), 1);
    }
}

// A bank made on Windows whose oto.ini lists "a.wav" for the file "A.WAV" ships the table a tool given
// that line made: "a_wav.frq". Every road renders with it the wave that the all-lower-case bank renders
// with the same table, and makes no second table beside it. A table named after the file ("A.WAV.frq",
// made here before) serves while the bank has no other; a table made here takes the oto.ini's name.
TEST_F(RenderRoadsTest, ATableNamedAfterTheOtoIniSpellingIsTheSamplesOnEveryRoad) {
    // Hand-made tables below and above the sample's own pitch (220 Hz): the wave tells which was used.
    const auto table = [](double hz) {
        lean::FrqTable t;
        t.signature = "FREQ0003";
        t.reserved = 256;
        t.averageFreq = hz;
        t.frameCount = 200;
        for (int i = 0; i < t.frameCount; ++i) t.values.insert(t.values.end(), {hz, 1000.0});
        return QByteArray::fromStdString(t.encode());
    };
    const QByteArray hand = table(200.0), other = table(250.0);
    const struct {
        const char* name;
        std::vector<std::pair<const char*, QByteArray>> tables;
        bool handUsed;
        const char* made;  // the table the render makes for the sample, or nullptr
    } cases[] = {
        {"the oto.ini spelling's table", {{"a_wav.frq", hand}}, true, nullptr},
        {"the file's table made before", {{"A.WAV.frq", hand}}, true, nullptr},
        {"both", {{"a_wav.frq", hand}, {"A.WAV.frq", other}}, true, nullptr},
        {"none", {}, false, "a_wav.frq"},
    };
    const QStringList frqFilters{QStringLiteral("*.frq"), QStringLiteral("*.FRQ")};
    const auto tables = [&] {
        return QDir(bank).entryList(frqFilters, QDir::Files, QDir::Name | QDir::IgnoreCase);
    };
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        useRoad(road);
        const auto layOutAs = [&](const QString& folder) {
            layOut(dir.filePath(QString::fromLatin1(roadName(road)) + u'/' + folder));
        };
        const auto renderSong = [&] {
            clearCache();
            const QString output = QDir(root).filePath(QStringLiteral("my songs/out.wav"));
            EXPECT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
            return readFile(output);
        };
        layOutAs(QStringLiteral("lower"));
        writeFile(bank + QStringLiteral("/a_wav.frq"), hand);
        const QByteArray withTable = renderSong();
        layOutAs(QStringLiteral("plain"));
        const QByteArray estimated = renderSong();
        ASSERT_GT(WaveDurationMs(withTable), 1000);
        ASSERT_TRUE(withTable != estimated) << "the hand-made table does not show in the wave";

        int k = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            layOutAs(QStringLiteral("case %1").arg(++k));
            ASSERT_TRUE(QFile::rename(bank + QStringLiteral("/a.wav"), bank + QStringLiteral("/A.WAV")));
            QStringList expected{QStringLiteral("ka_wav.frq")};
            for (const auto& [name, bytes] : c.tables) {
                writeFile(bank + u'/' + QString::fromLatin1(name), bytes);
                expected << QString::fromLatin1(name);
            }
            if (c.made) expected << QString::fromLatin1(c.made);
            expected.sort(Qt::CaseInsensitive);
            const QByteArray wave = renderSong();
            EXPECT_TRUE(wave == (c.handUsed ? withTable : estimated)) << "the wave differs from the lower-case bank's";
            EXPECT_EQ(tables(), expected);
            for (const auto& [name, bytes] : c.tables)
                EXPECT_EQ(readFile(bank + u'/' + QString::fromLatin1(name)), bytes) << name << " was rewritten";
        }
    }
}

// A note's "@" options set batch variables of the note's own. A name the batch carries as one variable
// renders on every road the wave the song renders without it, whatever its characters. A name that
// cannot be carried safely (one of the render's own variables, one holding "%" or a double quote, one
// the batch line would read as another name) is left out of the render and named once in the finish
// message; the song renders, and keeps the option.
TEST_F(RenderRoadsTest, NoteOptionsTheBatchCarriesRenderOnEveryRoad) {
    const QString sep = QStringLiteral("\\n");
    const QString plainExt = song.NoteExt[3];
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        useRoad(road);
        song.NoteExt[0].clear();
        song.NoteExt[3] = plainExt;
        const QString output = dir.filePath(QStringLiteral("options.wav"));
        const QString done = output + QStringLiteral("を作成しました。");
        clearCache();
        ASSERT_EQ(generate(output), done);
        const QByteArray plain = readFile(output);

        const QString carried = QStringLiteral("\t\t\t\t\t@my var=1") + sep + QStringLiteral("@a,b=2") + sep +
                                QStringLiteral("@mix!=3") + sep + QStringLiteral("@x(1)=4") + sep + QStringLiteral("@ひ=5");
        song.NoteExt[0] = carried;
        clearCache();
        EXPECT_EQ(generate(output), done);
        EXPECT_TRUE(readFile(output) == plain);

        const QString leftOut = sep + QStringLiteral("@tool=evil") + sep + QStringLiteral("@x%y=5") + sep +
                                QStringLiteral("@ oto=/") + sep + QStringLiteral("@q\"=1");
        song.NoteExt[0] = carried + leftOut;
        song.NoteExt[3] = plainExt + sep + QStringLiteral("@TOOL=evil");
        clearCache();
        EXPECT_EQ(generate(output), done + u'\n' +
                                        QStringLiteral("wavファイルの生成に使えない名前のオプションを除いて生成しました（プロジェクトには残っています）: "
                                                       "\"@tool\", \"@x%y\", \"@ oto\", \"@q\"\", \"@TOOL\""));
        EXPECT_TRUE(readFile(output) == plain);
        EXPECT_EQ(song.NoteExt[0], carried + leftOut) << "the song keeps its options";
    }
}

// A note variable whose value the batch line cannot carry ("%" would expand, a double quote would end a
// quoted argument, a control character would break the line) is left out of the render as one whose
// name it cannot carry: the song renders on every road the wave it renders without it, keeps the
// option, and the finish message names it once, in a line of its own. The same name with a value the
// line carries, on another note, stays a variable of that note.
TEST_F(RenderRoadsTest, NoteVariablesWithValuesTheBatchCannotCarryAreLeftOut) {
    const QString sep = QStringLiteral("\\n");
    const QString plain1 = song.NoteExt[1], plain3 = song.NoteExt[3];
    // A note's extension with these option entries after its own.
    const auto withOptions = [&sep](const QString& ext, const QString& entries) {
        return entries.isEmpty() ? ext : ext.endsWith(u'\t') ? ext + entries : ext + sep + entries;
    };
    const QString valueLine = QStringLiteral("wavファイルの生成に使えない値のオプションを除いて生成しました（プロジェクトには残っています）: ");
    const QString nameLine = QStringLiteral("wavファイルの生成に使えない名前のオプションを除いて生成しました（プロジェクトには残っています）: ");
    const struct {
        const char* what;
        QString options1, options3;  // added to notes 1 and 3
        QString said;                // what the finish message adds
        bool mixed;                  // carried variables stand beside the refused ones
    } cases[] = {
        {"a percent sign", QStringLiteral("@gain=50%"), QString(), valueLine + QStringLiteral("\"@gain\""), false},
        {"a variable of the render", QStringLiteral("@x=%output%"), QString(), valueLine + QStringLiteral("\"@x\""), false},
        {"a double quote", QStringLiteral("@q=a\" \"b"), QString(), valueLine + QStringLiteral("\"@q\""), false},
        {"a control character", QStringLiteral("@c=a") + QChar(0x1b) + u'b', QString(),
         valueLine + QStringLiteral("\"@c\""), false},
        {"on two notes, named once", QStringLiteral("@gain=5%"), QStringLiteral("@gain=\"x\""),
         valueLine + QStringLiteral("\"@gain\""), false},
        {"beside carried variables and a refused name",
         QStringLiteral("@mine=1") + sep + QStringLiteral("@gain=50%") + sep + QStringLiteral("@tool=evil"),
         QStringLiteral("@gain=7") + sep + QStringLiteral("@v=\"%"),
         nameLine + QStringLiteral("\"@tool\"\n") + valueLine + QStringLiteral("\"@gain\", \"@v\""), true},
    };
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        useRoad(road);
        song.NoteExt[1] = plain1;
        song.NoteExt[3] = plain3;
        const QString output = dir.filePath(QStringLiteral("values.wav"));
        const QString done = output + QStringLiteral("を作成しました。");
        clearCache();
        ASSERT_EQ(generate(output), done);
        const QByteArray plain = readFile(output);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            song.NoteExt[1] = withOptions(plain1, c.options1);
            song.NoteExt[3] = withOptions(plain3, c.options3);
            const QString ext1 = song.NoteExt[1], ext3 = song.NoteExt[3];
            clearCache();
            EXPECT_EQ(generate(output), done + u'\n' + c.said);
            EXPECT_TRUE(readFile(output) == plain);
            EXPECT_EQ(song.NoteExt[1], ext1) << "the song keeps its options";
            EXPECT_EQ(song.NoteExt[3], ext3) << "the song keeps its options";
            if (road == Road::Batch) {
                const QByteArray batch = readFile(TempFolder + QStringLiteral("/temp.bat"));
                for (const char* set : {"@set gain=5", "@set x=", "@set q=", "@set c=", "@set v="})
                    EXPECT_FALSE(batch.contains(set)) << set << ": no refused value is set";
                if (c.mixed) {
                    EXPECT_TRUE(batch.contains("\r\n@set mine=1\r\n"));
                    EXPECT_TRUE(batch.contains("\r\n@set gain=7\r\n")) << "the same name with a value the line carries";
                }
            }
        }
    }
    song.NoteExt[1] = plain1;
    song.NoteExt[3] = plain3;
}

// Notes whose lyric the bank has no sample for come out silent: the finish message of every road says
// how many and which lyrics, each lyric once.
TEST_F(RenderRoadsTest, NotesWithoutSampleAreNamedInTheFinishMessage) {
    song.Lyrics[1] = QStringLiteral("ぬ");
    song.Lyrics[4] = QStringLiteral("ぬ");
    song.Lyrics[3] = QStringLiteral("ゑ");
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        clearCache();
        useRoad(road);
        const QString output = dir.filePath(QStringLiteral("silent.wav"));
        EXPECT_EQ(generate(output), output + QStringLiteral("を作成しました。\n") +
                                        QStringLiteral("音声ファイルのないノートが3個あり、無音になりました: \"ぬ\", \"ゑ\""));
    }
}

// A bank as strangers hand it out (an archive, a clone) keeps symbolic links: a frequency table may be
// a link to a file of the user's or to a name outside the bank, and a sub-folder a link to a folder
// elsewhere. Every road renders the song as it renders the bank without links, and nothing outside the
// bank is written or made: the bank gets tables of its own instead, and none goes into the folder
// outside.
TEST_F(RenderRoadsTest, LinksInTheBankLeadNoTableOutsideIt) {
    const QByteArray notes("the user's own notes\n");
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        useRoad(road);
        QByteArray waves[2];
        for (int k = 0; k < 2; ++k) {
            layOut(dir.filePath(QString::fromLatin1(roadName(road)) + (k == 0 ? "/plain" : "/linked")));
            const QString outside = QDir(root).filePath(QStringLiteral("outside"));
            if (k == 1) {
                QDir().mkpath(outside);
                writeFile(outside + "/notes.txt", notes);
                ASSERT_TRUE(QFile::link(outside + "/notes.txt", bank + "/a_wav.frq"));
                ASSERT_TRUE(QFile::link(outside + "/made.frq", bank + "/ka_wav.frq"));
                ASSERT_TRUE(QDir().rename(bank + "/sub", outside + "/sub"));
                ASSERT_TRUE(QFile::link(outside + "/sub", bank + "/sub"));
                LoadOtoIni(bank);
            }
            clearCache();
            const QString output = QDir(root).filePath(QStringLiteral("my songs/out.wav"));
            EXPECT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
            EXPECT_EQ(takeRendered().size(), 4);
            waves[k] = readFile(output);
            if (k == 0) continue;
            EXPECT_EQ(readFile(outside + "/notes.txt"), notes);
            EXPECT_FALSE(QFileInfo::exists(outside + "/made.frq"));
            EXPECT_EQ(QDir(outside + "/sub").entryList(QDir::Files), (QStringList{"i.wav", "oto.ini"}));
            for (const char* table : {"a_wav.frq", "ka_wav.frq"}) {
                EXPECT_TRUE(QFileInfo(bank + '/' + table).isFile()) << table;
                EXPECT_FALSE(QFileInfo(bank + '/' + table).isSymLink()) << table;
            }
        }
        EXPECT_GT(WaveDurationMs(waves[0]), 1000);
        EXPECT_TRUE(waves[0] == waves[1]) << "the wave differs from the one of the bank without links";
    }
}

}  // namespace
}  // namespace tova::test
