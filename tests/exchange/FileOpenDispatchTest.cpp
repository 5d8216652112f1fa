/*
 * Tests opening files by type through FileOpenDispatch: projects, recovery copies, render batches
 * and older MIDI-based files, plus the helpers that resolve a stored voice folder and show voice
 * information. Each test runs in the OpenFixture, which builds a program folder holding two
 * executable tools and one voice bank, a project folder, and a home folder under one temporary
 * directory. It points the program folder, the settings and HOME at these. The fake window and
 * fake voice bank record what the dispatcher did, and the fake ports capture every message box so
 * its text, title and icon can be checked.
 */
#include "ExchangeFakes.h"
#include "SmfFixtures.h"

#include "core/MessageTable.h"
#include "core/Settings.h"
#include "exchange/FileOpenDispatch.h"
#include "exchange/ProgramVoiceBankAccess.h"
#include "platform/Cp932.h"
#include "platform/FakePorts.h"
#include "platform/SystemPaths.h"
#include "render/OtoIni.h"
#include "song/ProjectFile.h"
#include "song/ProjectPaths.h"
#include "support/OversizedBank.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test;

namespace {

// Writes a tiny shell script and gives only its owner read, write and execute, so a tool path
// naming it counts as an existing program.
void makeProgram(const QString& path) {
    writeFile(path, "#!/bin/sh\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A program folder with both tools and a voice root holding one bank, a project folder beside it.
struct OpenFixture : ::testing::Test {
    QTemporaryDir dir;
    QString program, projects, home;
    // HOME is replaced in SetUp so that %HOME% voice folders resolve into the temporary tree; the
    // old value is kept here so TearDown can put it back.
    QByteArray savedHome;
    FakeProjectWindow window;
    FakeVoiceBank voices;
    ScopedFakePorts ports;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        program = dir.filePath(u"prog"_qs);
        projects = dir.filePath(u"work"_qs);
        home = dir.filePath(u"home"_qs);
        QDir().mkpath(program + u"/voice/cantu"_qs);
        QDir().mkpath(projects);
        QDir().mkpath(home + u"/banks/mine"_qs);
        makeProgram(program + u"/catena"_qs);
        makeProgram(program + u"/vorsa"_qs);
        // The program folder is the base both for %VOICE% folders and for tool names without a
        // path, so "catena" resolves to program + "/catena".
        SystemPaths::setProgramFolder(program);
        // settings() is shared by all tests and some tests change Mode2 or VoiceRoot, so it is
        // reset both here and in TearDown.
        settings() = Settings{};
        savedHome = qgetenv("HOME");
        qputenv("HOME", home.toLocal8Bit());
        window.NewProject();
    }
    void TearDown() override {
        qputenv("HOME", savedHome);
        SystemPaths::setProgramFolder(QString());
        settings() = Settings{};
    }
    // Writes a two-note project, a note and then an "R" rest, with the given settings into the
    // project folder, and returns its path.
    QString writeProject(const QString& name, const ProjectSettings& s) {
        NoteArrays notes;
        notes.resizeNotes(2);
        notes.Lyrics = {u"あ"_qs, u"R"_qs};
        notes.Lengths = {1920, 480};
        notes.NoteNums = {36, 40};
        notes.NoteExt = {u"10:5\t100\t0\t\t\t"_qs, QString()};
        const QString path = projects + u'/' + name;
        WriteProjectFile(path, s, notes);
        return path;
    }
};

TEST_F(OpenFixture, ProjectFileNamesTheProjectItsCacheAndResolvesItsPaths) {
    ProjectSettings s;
    s.ProjectName = u"歌"_qs;
    s.VoiceDir = u"%VOICE%cantu"_qs;
    s.OutFile = u"song.wav"_qs;
    s.CacheDir = u"elsewhere.cache"_qs;
    s.Tool1 = u"catena"_qs;
    s.Tool2 = u"vorsa"_qs;
    s.Flags = u"g-5"_qs;
    s.Tempo = 98.5f;
    s.Mode2 = true;
    const QString path = writeProject(u"x^y.tvx"_qs, s);

    // The path is passed wrapped in double quotes; the expectations below show the quotes are
    // dropped before the file is read.
    FileOpenDispatch(window, voices).OpenFileByType(u'"' + path + u'"');
    const Song& song = window.theSong;
    EXPECT_EQ(song.ProjectPath, path);
    EXPECT_EQ(song.ProjectName, u"歌"_qs);
    EXPECT_EQ(song.VoiceDir, program + u"/voice/cantu"_qs);
    EXPECT_EQ(song.Tool1, program + u"/catena"_qs);
    EXPECT_EQ(song.Tool2, program + u"/vorsa"_qs);
    EXPECT_EQ(song.OutFile, projects + u"/song.wav"_qs);
    // The cache folder comes from the project file's name, not from the stored "elsewhere.cache",
    // and the '^' is dropped, so "x^y.tvx" gives "xy.cache".
    EXPECT_EQ(song.CacheDir, projects + u"/xy.cache"_qs);
    EXPECT_EQ(song.ProjectFlags, u"g-5"_qs);
    EXPECT_FLOAT_EQ(song.Tempo, 98.5f);
    EXPECT_EQ(window.tempoText, u"98.5"_qs);
    // The fake window records each call in a list, so a list holding one value means the window
    // was told exactly once.
    EXPECT_EQ(window.tempoStatus, QList<float>{98.5f});
    EXPECT_EQ(window.mode2Box, QList<bool>{true});
    EXPECT_TRUE(settings().Mode2);
    EXPECT_EQ(song.Lyrics, (QStringList{u"あ"_qs, u"R"_qs}));
    EXPECT_FALSE(song.IsModified);
    EXPECT_EQ(voices.otoLoads, QStringList{program + u"/voice/cantu"_qs});
    EXPECT_EQ(window.voiceName, u"cantu"_qs);
    EXPECT_EQ(window.backgroundDraws, 1);
    EXPECT_EQ(window.noteDraws, 1);
    // Both tools and the voice folder resolve to things that exist, so the project settings dialog
    // is not opened.
    EXPECT_EQ(window.projectSettingsOpened, 0);
}

// A project whose voice bank cannot be taken (here: its oto.ini files together pass what one bank may
// hold) still opens whole: its name, cache, tempo and view as for any project, not changed. The
// refusal is said as it is, not as an unexpected failure, and no bank is left loaded.
TEST_F(OpenFixture, ProjectWhoseBankIsRefusedOpensWholeAndSaysWhy) {
    // The bank holds a valid oto.ini plus the files of the first oversized case, whose sizes
    // together pass what one bank may hold.
    const QString bank = dir.filePath(u"huge"_qs);
    writeFile(bank + u"/oto.ini"_qs, "a.wav=a,0,50,0,40,10\r\n");
    const QList<test::OversizedBank> outsized = test::OversizedBanks();
    for (const auto& [name, bytes] : outsized.first().files) writeFile(bank + u'/' + name, bytes);
    ProjectSettings s;
    s.ProjectName = u"歌"_qs;
    s.VoiceDir = bank;
    s.Tool1 = u"catena"_qs;
    s.Tool2 = u"vorsa"_qs;
    s.Tempo = 98.5f;
    const QString path = writeProject(u"big.tvx"_qs, s);
    // The program's own bank access is used here instead of the fake, because only it applies the
    // size limit being tested.
    ProgramVoiceBankAccess programBanks;

    EXPECT_TRUE(FileOpenDispatch(window, programBanks).OpenFileByType(path));
    const Song& song = window.theSong;
    EXPECT_EQ(song.ProjectPath, path);
    EXPECT_EQ(song.ProjectName, u"歌"_qs);
    EXPECT_EQ(song.VoiceDir, bank);
    EXPECT_EQ(song.CacheDir, projects + u"/big.cache"_qs);
    EXPECT_EQ(song.Lyrics, (QStringList{u"あ"_qs, u"R"_qs}));
    EXPECT_FALSE(song.IsModified);
    EXPECT_EQ(window.tempoStatus, QList<float>{98.5f});
    EXPECT_EQ(window.voiceName, u"huge"_qs);
    EXPECT_EQ(window.backgroundDraws, 1);
    EXPECT_EQ(window.noteDraws, 1);
    // The refused bank leaves no partial oto table behind.
    EXPECT_TRUE(OtoTableIsEmpty());

    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    const MessageRequest& said = ports.messageBox.shown.front();
    EXPECT_TRUE(said.text.startsWith(u"音源「"_qs + bank + u"」のoto.iniは合わせて大きすぎます"_qs)) << said.text.toStdString();
    EXPECT_FALSE(said.title.contains(u"予期せぬエラー"_qs)) << said.title.toStdString();
    EXPECT_EQ(said.icon, MsgIcon::Exclamation);
}

TEST_F(OpenFixture, SettingsDialogOpensWhenToolsOrVoiceFolderDoNotCheckOut) {
    struct Case {
        const char* what;
        QString voice, tool1, tool2;
        int opened;
    };
    // The last field is how many times the settings dialog is expected to open for each case.
    const Case cases[] = {
        {"all valid", u"%VOICE%cantu"_qs, u"catena"_qs, u"vorsa"_qs, 0},
        {"tool 1 missing", u"%VOICE%cantu"_qs, u"nothing"_qs, u"vorsa"_qs, 1},
        {"tool 2 empty", u"%VOICE%cantu"_qs, u"catena"_qs, QString(), 1},
        {"voice bank not listed", u"*ghost"_qs, u"catena"_qs, u"vorsa"_qs, 1},
    };
    for (const Case& c : cases) {
        ProjectSettings s;
        s.VoiceDir = c.voice;
        s.Tool1 = c.tool1;
        s.Tool2 = c.tool2;
        const QString path = writeProject(u"a.tvx"_qs, s);
        // All cases rewrite the same a.tvx, so the counter is reset each pass to count only this
        // open.
        window.projectSettingsOpened = 0;
        FileOpenDispatch(window, voices).OpenFileByType(path);
        EXPECT_EQ(window.projectSettingsOpened, c.opened) << c.what;
        // The cache folder is still set from the file name even when the dialog opens.
        EXPECT_EQ(window.theSong.CacheDir, projects + u"/a.cache"_qs) << c.what;
    }
}

TEST_F(OpenFixture, StoredVoiceFolderForms) {
    // Each entry is a name, a tab and a folder, with an optional tab and picture. The leading
    // empty entry must be passed over without matching.
    voices.banks = {QString(), u"mine\t"_qs + home + u"/banks/mine"_qs, u"two\t/x/two\tpic.bmp"_qs};
    const struct {
        const char* what;
        QString stored, voiceRoot, resolved;
    } cases[] = {
        {"bank by name", u"*mine"_qs, QString(), home + u"/banks/mine"_qs},
        {"older name form", u"two*"_qs, QString(), u"/x/two"_qs},
        {"bank not listed", u"*gone"_qs, QString(), u"gone"_qs},
        {"home", u"%HOME%/banks/mine"_qs, QString(), home + u"/banks/mine"_qs},
        {"voice root of the program", u"%VOICE%cantu"_qs, QString(), program + u"/voice/cantu"_qs},
        {"voice root setting", u"%VOICE%uta\\a"_qs, u"/srv/voices"_qs, u"/srv/voices/uta\\a"_qs},
        {"relative to the program", u"voice/cantu"_qs, QString(), program + u"/voice/cantu"_qs},
        {"absolute", u"/abs/bank"_qs, QString(), u"/abs/bank"_qs},
        {"empty", QString(), QString(), program + u'/'},
    };
    for (const auto& c : cases) {
        // Only the voice root setting case sets VoiceRoot. Every other case clears it, so %VOICE%
        // falls back to the program's own voice folder.
        settings().VoiceRoot = c.voiceRoot;
        // Worked cases: "*gone" names no listed bank and resolves to the bare "gone". An empty
        // stored value resolves to the program folder with a trailing '/'.
        EXPECT_EQ(ResolveVoiceFolder(c.stored, voices.banks), c.resolved) << c.what;
    }
}

// An option the render cannot carry is kept: the message about it does not say that part of the file
// could not be read, unless something else really was left out.
TEST_F(OpenFixture, KeptOptionsAreNotCalledUnread) {
    const struct {
        const char* name;
        QString extra;  // the note's lines after its lyric
        bool partUnread;
    } cases[] = {
        {"kept option only", u"@a%b=1\r\n"_qs, false},
        {"kept option and an unreadable value", u"@a%b=1\r\nVelocity=x\r\n"_qs, true},
        {"unreadable value only", u"Velocity=x\r\n"_qs, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = projects + u"/opts.tvx"_qs;
        // Project files are written in CP932, so the Japanese lyric is encoded the same way a real
        // project would be.
        writeFile(path, Cp932::encode(u"[#SETTING]\r\nTempo=120\r\n[#0000]\r\nLength=480\r\nLyric=あ\r\nNoteNum=60\r\n"_qs +
                                      c.extra + u"[#TRACKEND]\r\n"_qs));
        ports.messageBox.shown.clear();
        FileOpenDispatch(window, voices).OpenFileByType(path);
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        const QString text = ports.messageBox.shown.front().text;
        EXPECT_EQ(text.startsWith(path + u" の一部を読み込めませんでした。"_qs), c.partUnread) << text.toStdString();
        // When nothing was left out, the message must instead begin with the plain loaded text.
        if (!c.partUnread) EXPECT_TRUE(text.startsWith(path + u" を読み込みました。"_qs)) << text.toStdString();
    }
}

// A recovery copy holding a note cut to the length a project file holds (an edit made the note longer)
// opens with the note cut, the song in the same time, and says which note was cut, without calling any
// part of the file unread.
TEST_F(OpenFixture, ARecoveryCopysCutNoteIsSaidAndNotCalledUnread) {
    NoteArrays notes;
    notes.resizeNotes(3);
    notes.Lyrics = {u"あ"_qs, u"い"_qs, u"う"_qs};
    // The second note is 4000480 * 4 = 16001920 long, past what a project file can hold.
    notes.Lengths = {1920, 4000480 * 4, 480};
    notes.NoteNums = {36, 37, 38};
    ProjectSettings s;
    s.VoiceDir = u"%VOICE%cantu"_qs;
    s.Tool1 = u"catena"_qs;
    s.Tool2 = u"vorsa"_qs;
    const QString path = projects + u"/temp$$$.tvx"_qs;
    WriteRecoveryFile(path, s, notes);
    ports.messageBox.shown.clear();
    FileOpenDispatch(window, voices).OpenFileByType(path);
    // The cut note becomes two: the note at its length limit and an "R" rest after it. The rest
    // keeps the note number 37, so the other notes stay in place.
    EXPECT_EQ(window.theSong.Lyrics, (QStringList{u"あ"_qs, u"い"_qs, u"R"_qs, u"う"_qs}));
    // Worked numbers: 3455999 * 4 = 13823996 stays on the note, and 16001920 - 13823996 = 2177924
    // goes to the rest. The sum is still 16001920, so the song keeps its length. The message
    // quotes these lengths divided by four.
    EXPECT_EQ(window.theSong.Lengths, (QList<qint32>{1920, 3455999 * 4, 4000480 * 4 - 3455999 * 4, 480}));
    EXPECT_EQ(window.theSong.NoteNums, (QList<qint32>{36, 37, 37, 38}));
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(ports.messageBox.shown.front().text,
              path + u" を読み込みました。\n\n2番目の音符（歌詞「い」）は長さ4000480がプロジェクトファイルに書ける長さ"
                     u"（3455999まで）を超えるため、その長さで区切り、残りを休符にしました。"_qs);
}

TEST_F(OpenFixture, RenderBatchOpensInAnyLetterCase) {
    for (const QString name : {u"take.bat"_qs, u"TAKE2.BAT"_qs}) {
        const QString path = projects + u'/' + name;
        // The batch holds a project name, a tempo of 100 and one call line whose sample file
        // "a.wav" yields the single lyric "a".
        writeFile(path, Cp932::encode(u"@rem project=バッチ\r\n@set tempo=100\r\n@set params=100 0 \r\n"
                                      u"call %helper% \"%oto%\\a.wav\" C4 480@100.00+0.0 0 0 600 0 0 0\r\n"_qs));
        FileOpenDispatch(window, voices).OpenFileByType(path);
        EXPECT_EQ(window.theSong.ProjectName, u"バッチ"_qs) << name.toStdString();
        EXPECT_EQ(window.theSong.Lyrics, QStringList{u"a"_qs}) << name.toStdString();
        EXPECT_FLOAT_EQ(window.theSong.Tempo, 100.0f) << name.toStdString();
        // The cache name is the file name without its four-character extension, whatever its
        // letter case, so "TAKE2.BAT" gives "TAKE2.cache".
        EXPECT_EQ(window.theSong.CacheDir, projects + u'/' + name.left(name.size() - 4) + u".cache"_qs) << name.toStdString();
        EXPECT_EQ(window.theSong.ProjectPath, path) << name.toStdString();
    }
}

// The older form: a MIDI file whose first track carries the settings as text lines. Its letter case
// does not matter; the file's own tempo event is not the project's.
TEST_F(OpenFixture, OlderWsqFilesInAnyLetterCase) {
    using namespace smf;
    const QList<QByteArray> lines = {"@rem project=" + Sa + Ku + Ra, "@set tempo=150", "@set oto=/x/" + Hyou,
                                     "@set tool=/t/catena", "@set resamp=/t/vorsa", "@set output=o.wav",
                                     "@set flag=g-5"};
    Track voice;
    // A 240-tick gap between the first note's end and the second lyric, which the expectations
    // below read as an "R" rest between the two sung notes.
    voice.lyric(Sa).on(0, 60).off(480, 60).lyric(Ku, 240).on(0, 64).off(480, 64).end();
    for (const QString name : {u"A.WSQ"_qs, u"b.wsq"_qs}) {
        const QString path = projects + u'/' + name;
        // The conductor track's tempo event of 600000 microseconds per quarter note is 100 BPM.
        // The expected 150 below shows the "@set tempo" text line wins.
        writeFile(path, file(1, 480, {conductor(600000, lines), voice}));
        FileOpenDispatch(window, voices).OpenFileByType(path);
        const Song& s = window.theSong;
        EXPECT_EQ(s.ProjectName, u"さくら"_qs) << name.toStdString();
        EXPECT_FLOAT_EQ(s.Tempo, 150.0f);
        EXPECT_EQ(s.VoiceDir, u"/x/表"_qs);
        EXPECT_EQ(s.Tool1, u"/t/catena"_qs);
        EXPECT_EQ(s.Tool2, u"/t/vorsa"_qs);
        EXPECT_EQ(s.OutFile, u"o.wav"_qs);
        EXPECT_EQ(s.ProjectFlags, u"g-5"_qs);
        EXPECT_EQ(s.Lyrics, (QStringList{u"さ"_qs, u"R"_qs, u"く"_qs}));
        // Both file names have a one-letter stem, so the first character is the expected cache
        // name.
        EXPECT_EQ(s.CacheDir, projects + u'/' + name.left(1) + u".cache"_qs);
        EXPECT_TRUE(voices.otoLoads.contains(u"/x/表"_qs));
    }

    // Without a tempo line the new project's tempo stays.
    writeFile(projects + u"/c.wsq"_qs, file(1, 480, {conductor(600000, {"@rem project=c"}), voice}));
    FileOpenDispatch(window, voices).OpenFileByType(projects + u"/c.wsq"_qs);
    // The previous file set the tempo to 150. Expecting 120 here shows opening starts from a fresh
    // project's tempo, not the last song's.
    EXPECT_FLOAT_EQ(window.theSong.Tempo, 120.0f);
    // The count of 3 includes the rest made from the gap.
    EXPECT_EQ(window.theSong.noteCount(), 3);

    // The tempo line gives the song's tempo as written, beyond what the tempo box takes too; a negative
    // one becomes 120; a line without a number leaves the tempo.
    for (const auto& [line, tempo] : {std::pair{"@set tempo=600.00", 600.0f}, {"@set tempo=4", 4.0f}, {"@set tempo=900", 900.0f},
                                      {"@set tempo=-90", 120.0f}, {"@set tempo=", 120.0f}}) {
        // The tempo is put back to 120 before each open, so the blank-number case can only pass if
        // the tempo is left as it was.
        window.theSong.Tempo = 120.0f;
        writeFile(projects + u"/t.wsq"_qs, file(1, 480, {conductor(600000, {"@rem project=t", line}), voice}));
        FileOpenDispatch(window, voices).OpenFileByType(projects + u"/t.wsq"_qs);
        EXPECT_FLOAT_EQ(window.theSong.Tempo, tempo) << line;
    }

    // Not a MIDI file: the message, and an empty project named after the file.
    writeFile(projects + u"/bad.wsq"_qs, "not midi");
    FileOpenDispatch(window, voices).OpenFileByType(projects + u"/bad.wsq"_qs);
    ASSERT_FALSE(ports.messageBox.shown.isEmpty());
    EXPECT_EQ(ports.messageBox.lastText(), u"ファイル形式が正しくありません"_qs);
    EXPECT_EQ(window.theSong.noteCount(), 0);
    // Even on failure, the empty project takes its name from the file's stem and keeps the file's
    // path.
    EXPECT_EQ(window.theSong.ProjectName, u"bad"_qs);
    EXPECT_EQ(window.theSong.ProjectPath, projects + u"/bad.wsq"_qs);
}

TEST_F(OpenFixture, VoiceInformationFromTheProfile) {
    writeFile(home + u"/banks/mine/face.bmp"_qs, "BM");
    // Each profile gives a display name, a picture file and an optional linked folder. A link
    // sends the picture lookup to the linked folder.
    voices.profiles.insert(home + u"/banks/mine"_qs, {u"わたし"_qs, u"face.bmp"_qs, QString()});
    // No "none.bmp" is written, so this profile's picture is expected to come out empty. Its empty
    // name falls back to the folder's last part.
    voices.profiles.insert(u"/x/plain"_qs, {QString(), u"none.bmp"_qs, QString()});
    voices.profiles.insert(u"/x/link"_qs, {u"リンク"_qs, u"face.bmp"_qs, home + u"/banks/mine"_qs});
    const struct {
        QString folder, name, picture;
    } cases[] = {
        {home + u"/banks/mine"_qs, u"わたし"_qs, home + u"/banks/mine/face.bmp"_qs},
        {u"/x/plain"_qs, u"plain"_qs, QString()},
        {u"/x/plain/"_qs, u"plain"_qs, QString()},
        {u"/x/link"_qs, u"リンク"_qs, home + u"/banks/mine/face.bmp"_qs},
        {QString(), u"原音ありません"_qs, QString()},
    };
    for (const auto& c : cases) {
        window.theSong.VoiceDir = c.folder;
        FileOpenDispatch(window, voices).ShowVoiceInfo();
        EXPECT_EQ(window.voiceName, c.name) << c.folder.toStdString();
        // Only the last picture shown is checked, because the fake window appends one per call
        // across all cases.
        EXPECT_EQ(window.voicePictures.back(), c.picture) << c.folder.toStdString();
    }
}

}  // namespace

namespace {

// What is no regular file is refused with a message before the project in hand changes; a project
// with an out-of-range value loads the rest and says which line.
TEST_F(OpenFixture, OnlyRegularFilesOpenAndRefusedValuesAreSaid) {
    const QString fifo = projects + u"/x.tvx"_qs;
    // mkfifo makes a named pipe, which is not a regular file. Opening one for reading blocks until
    // a writer appears, so the refusal has to come from the file's type before any read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        const char* message;
    } refused[] = {
        {fifo, "通常のファイルではない"},
        {projects, "通常のファイルではない"},
        {projects + u"/missing.tvx"_qs, "が見つかりません"},
    };
    for (const auto& r : refused) {
        ports.messageBox.shown.clear();
        // newProjects staying at zero shows a refused path is turned away before the current
        // project is replaced.
        window.newProjects = 0;
        // A refused path makes OpenFileByType return false, unlike the loads below, which return
        // true even when a value is refused.
        EXPECT_FALSE(FileOpenDispatch(window, voices).OpenFileByType(r.path));
        EXPECT_EQ(window.newProjects, 0);
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        EXPECT_TRUE(ports.messageBox.lastText().contains(QString::fromUtf8(r.message))) << r.path.toStdString();
    }

    const QString path = projects + u"/tempo.tvx"_qs;
    writeFile(path, "[#SETTING]\r\nTempo=1e39\r\nProjectName=p\r\n[#0000]\r\nLength=480\r\nLyric=a\r\nNoteNum=60\r\n[#TRACKEND]\r\n");
    ports.messageBox.shown.clear();
    EXPECT_TRUE(FileOpenDispatch(window, voices).OpenFileByType(path));
    EXPECT_EQ(window.theSong.ProjectName, u"p"_qs);
    EXPECT_EQ(window.theSong.Tempo, 120.0f);  // no song can be sung at it
    EXPECT_EQ(window.theSong.noteCount(), 1);
    ASSERT_FALSE(ports.messageBox.shown.isEmpty());
    EXPECT_TRUE(ports.messageBox.shown[0].text.contains(u"2行目"_qs));
}

}  // namespace
