// The file side of the main window: opening, saving, the command line and drops, the project settings
// command and the unload, on a started main window with fake services and fake modal windows.
#include "../exchange/ExchangeFakes.h"
#include "../exchange/SmfFixtures.h"
#include "../render/RenderFakes.h"
#include "MainWindowRig.h"

#include "core/Processes.h"
#include "core/Settings.h"
#include "commands/ArchiveInstallerPort.h"
#include "mainwindow/ProgramNoteDrawing.h"
#include "mainwindow/ProjectFiles.h"
#include "mainwindow/RollCanvas.h"
#include "mainwindow/RollCoordinates.h"
#include "mainwindow/SongImportCommands.h"
#include "exchange/TrackChooserPort.h"
#include "mainwindow/ProjectSettingsDialog.h"
#include "mainwindow/ProjectSettingsDialogPort.h"
#include "platform/Cp932.h"
#include "render/CacheFiles.h"
#include "render/RenderCache.h"
#include "song/NoteExtension.h"
#include "song/ProjectFile.h"
#include "support/FullDisk.h"
#include "support/SlowDisk.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "platform/MessageText.h"

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class FakeSettingsDialog : public ProjectSettingsDialogPort {
public:
    QList<ProjectSettingsValues> shown;
    bool answer = true;
    std::function<void(ProjectSettingsValues&)> edit;
    bool ShowDialog(ProjectSettingsValues& values) override {
        shown << values;
        if (answer && edit) edit(values);
        return answer;
    }
};

class FakeInstaller : public ArchiveInstallerPort {
public:
    QStringList installed;
    void InstallArchive(EditContext&, const QString& path) override { installed << path; }
};

void makeProgram(const QString& path) {
    writeFile(path, "#!/bin/sh\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A started main window whose file side is the real one, over a program folder with both tools and the
// bank "cantu" under its voice root, and a project folder "work".
struct FilesRig {
    MainWindowRig rig;
    FakeVoiceBank voices;
    FakeSettingsDialog dialog;
    ProjectFiles files;
    QString work;

    explicit FilesRig(ArchiveInstallerPort* installer = nullptr, NoteDrawingPort* drawing = nullptr,
                      std::function<void(const QString& path)> removeCacheFile = {},
                      ExitCacheCleanup::ListFiles listCacheFiles = {})
        : files(services(installer, std::move(removeCacheFile), std::move(listCacheFiles))) {
        if (drawing) rig.ports.noteDrawing = drawing;
        makeProgram(rig.path(u"catena"_s));
        makeProgram(rig.path(u"vorsa"_s));
        QDir().mkpath(rig.path(u"voice/cantu"_s));
        writeFile(rig.path(u"voice/cantu/oto.ini"_s), "a.wav=\x82\xa0,0,0,0,0,0\r\n");
        work = rig.path(u"work"_s);
        QDir().mkpath(work);
        rig.ports.projectFiles = &files;
        EXPECT_TRUE(rig.start());
        settings().Tool1Path = rig.path(u"catena"_s);
        settings().Tool2Path = rig.path(u"vorsa"_s);
        rig.modal.messageBox.shown.clear();
    }
    ProjectFiles::Services services(ArchiveInstallerPort* installer, std::function<void(const QString& path)> remove,
                                    ExitCacheCleanup::ListFiles list) {
        ProjectFiles::Services s;
        s.removeCacheFile = std::move(remove);
        s.listCacheFilesAtExit = std::move(list);
        s.voices = &voices;
        s.projectSettings = &dialog;
        s.installer = installer;
        return s;
    }
    MainWindow& w() { return rig.w(); }
    Song& song() { return rig.w().song; }
    FakeMessageBox& box() { return rig.modal.messageBox; }
    FakeFileDialog& fileDialog() { return rig.modal.fileDialog; }
    QString caption() const { return rig.form->windowTitle(); }

    // A project file in the work folder with two notes and relative paths.
    // A project file in the work folder of notes of these lengths (lyric "あ", note 40).
    QString writeSong(const QString& name, const QList<qint32>& lengths) {
        ProjectSettings s;
        s.ProjectName = name;
        s.VoiceDir = u"%VOICE%cantu"_s;
        s.Tool1 = u"catena"_s;
        s.Tool2 = u"vorsa"_s;
        NoteArrays notes;
        notes.resizeNotes(qint32(lengths.size()));
        notes.Lengths = lengths;
        notes.Lyrics = QStringList(lengths.size(), u"あ"_s);
        notes.NoteNums = QList<qint32>(lengths.size(), 40);
        const QString path = work + u'/' + name;
        WriteProjectFile(path, s, notes);
        return path;
    }
    QString writeFixture(const QString& name) {
        ProjectSettings s;
        s.ProjectName = u"うた"_s;
        s.VoiceDir = u"%VOICE%cantu"_s;
        s.OutFile = u"song.wav"_s;
        s.Tool1 = u"catena"_s;
        s.Tool2 = u"vorsa"_s;
        s.Flags = u"g-5"_s;
        s.Tempo = 133.5f;
        NoteArrays notes;
        notes.resizeNotes(3);
        notes.Lyrics = {u"あ"_s, u"R"_s, u"か"_s};
        notes.Lengths = {1920, 480, 960};
        notes.NoteNums = {36, 36, 40};
        notes.NoteExt = {u"10:5:120\t90\t-10\t0Q133.5 5 5\tB40\tenv=0 10 30 0 90 100 0\\n@foo=1"_s, QString(),
                         u"\t100\t0\t\t\ttempo=100"_s};
        const QString path = work + u'/' + name;
        WriteProjectFile(path, s, notes);
        return path;
    }
};

TEST(ProjectFiles, OpenSaveAsAndReopenGiveTheSameProject) {
    FilesRig r;
    r.files.OpenFileByType(r.w(), r.writeFixture(u"first.tvx"_s));
    Song& s = r.song();
    EXPECT_EQ(r.caption(), u"うた (first.tvx) - ＴＯＶＡ"_s);
    EXPECT_EQ(s.VoiceDir, r.rig.path(u"voice/cantu"_s));
    EXPECT_EQ(s.OutFile, r.work + u"/song.wav"_s);
    EXPECT_EQ(s.CacheDir, r.work + u"/first.cache"_s);
    EXPECT_EQ(r.rig.form->controlAs<QLabel>(u"lblVoice"_s)->text(), u"cantu"_s);
    EXPECT_EQ(r.dialog.shown.size(), 0);  // tools and voice folder check out
    const NoteArrays before = s;
    const QString voice = s.VoiceDir, tool1 = s.Tool1, tool2 = s.Tool2;

    r.fileDialog().answers.enqueue(r.work + u"/sub/second.tvx"_s);
    QDir().mkpath(r.work + u"/sub"_s);
    ASSERT_TRUE(r.files.SaveProjectAs(r.w()));
    EXPECT_EQ(r.fileDialog().asked.back().fileName, r.work + u"/first"_s);
    EXPECT_TRUE(r.fileDialog().asked.back().save);
    EXPECT_EQ(s.ProjectPath, r.work + u"/sub/second.tvx"_s);
    EXPECT_EQ(settings().History.value(1), r.work + u"/sub/second.tvx"_s);
    EXPECT_EQ(r.caption(), u"うた (second.tvx) - ＴＯＶＡ"_s);

    // What was stored: paths relative to where they lie.
    ProjectSettings stored;
    NoteArrays read;
    qint32 index = 0;
    ReadProjectFile(r.work + u"/sub/second.tvx"_s, stored, index, read);
    EXPECT_EQ(stored.VoiceDir, u"%VOICE%cantu"_s);
    EXPECT_EQ(stored.Tool1, u"catena"_s);
    EXPECT_EQ(stored.CacheDir, u"second.cache"_s);
    EXPECT_EQ(stored.OutFile, r.work + u"/song.wav"_s);  // not in the new folder: kept whole

    r.files.OpenFileByType(r.w(), r.work + u"/sub/second.tvx"_s);
    EXPECT_EQ(s.Lyrics, before.Lyrics);
    EXPECT_EQ(s.Lengths, before.Lengths);
    EXPECT_EQ(s.NoteNums, before.NoteNums);
    EXPECT_EQ(s.NoteExt.mid(0, 3), before.NoteExt.mid(0, 3));
    EXPECT_EQ(s.ProjectName, u"うた"_s);
    EXPECT_EQ(s.VoiceDir, voice);
    EXPECT_EQ(s.Tool1, tool1);
    EXPECT_EQ(s.Tool2, tool2);
    EXPECT_EQ(s.OutFile, r.work + u"/song.wav"_s);
    EXPECT_EQ(s.ProjectFlags, u"g-5"_s);
    EXPECT_FLOAT_EQ(s.Tempo, 133.5f);
    EXPECT_FALSE(s.IsModified);
}

class VoiceTrack : public TrackChooserPort {
public:
    qint32 SelectTrack(const QStringList&, qint32) override { return 2; }
};

// A song opened, begun or imported after scrolling far into a long one shows its own beginning, drawn
// there, with the scroll bar's range of the new song.
TEST(ProjectFiles, OpenedNewOrImportedSongShowsItsBeginning) {
    ProgramNoteDrawing drawing(nullptr);
    FilesRig r(nullptr, &drawing);
    r.rig.form->show();
    const QString longSong = r.writeSong(u"long.tvx"_s, QList<qint32>(2000, 1920));
    const QString shortSong = r.writeSong(u"short.tvx"_s, QList<qint32>(36, 1920));  // 9 measures
    // Two quarter notes of 480 ticks in a file of 480 ticks a quarter.
    smf::Track voice;
    voice.name("Voice A");
    voice.lyric(smf::Sa).on(0, 60).off(480, 60).lyric(smf::Sa).on(0, 60).off(480, 60);
    const QString midi = r.work + u"/short.mid"_s;
    writeFile(midi, smf::file(1, 480, {smf::conductor(500000), voice.end()}));
    VoiceTrack chooser;
    SongImportCommands import(r.voices, chooser);
    const double rollWidth = r.w().view().picture(u"Picture2"_s).width();
    const struct { const char* what; std::function<void()> run; qint64 length; } cases[] = {
        {"open", [&] { r.files.OpenFileByType(r.w(), shortSong); }, 36 * 1920},
        {"new", [&] { r.files.mnNew_Click(r.w()); }, 0},
        {"import", [&] { import.ImportMidiOrVsq(r.w(), midi); }, 2 * 1920},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(r.files.OpenFileByType(r.w(), longSong));
        r.w().SetHScrollValue(r.w().HScroll1.Max);  // the end of the long song
        ASSERT_GT(r.w().HScroll1.Value, 1900);
        r.song().SetModified(false);
        c.run();
        MainWindow& w = r.w();
        EXPECT_EQ(w.HScroll1.Value, 0);
        EXPECT_EQ(w.HScroll1.Max, RollCoordinates::hScrollMax(c.length, rollWidth, w.Zoom()));
        // What is on screen was drawn from the beginning, and the bar shows the same.
        if (c.length > 0) EXPECT_EQ(w.NoteGeometry[0].Left, 0.0f);
        const QScrollBar* bar = r.rig.form->controlAs<QScrollBar>(u"HScroll1"_s);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(bar->maximum(), w.HScroll1.Max);
    }
}

// A name chosen without an extension is saved as ".tvx", which Save then writes again without asking
// and which Open's filter shows.
TEST(ProjectFiles, SaveAsGivesANameWithoutExtensionTheProjectExtension) {
    FilesRig r;
    r.files.OpenFileByType(r.w(), r.writeFixture(u"first.tvx"_s));
    r.fileDialog().answers.enqueue(r.work + u"/plain"_s);
    ASSERT_TRUE(r.files.SaveProjectAs(r.w()));
    EXPECT_EQ(r.fileDialog().asked.back().defaultExtension, u"tvx"_s);
    EXPECT_EQ(r.song().ProjectPath, r.work + u"/plain.tvx"_s);
    EXPECT_TRUE(readFile(r.work + u"/plain.tvx"_s).startsWith("[#SETTING]"));
    EXPECT_FALSE(QFile::exists(r.work + u"/plain"_s));
    r.song().SetModified(true);
    const qsizetype asked = r.fileDialog().asked.size();
    r.files.mnSave_Click(r.w());
    EXPECT_EQ(r.fileDialog().asked.size(), asked);
    EXPECT_FALSE(r.song().IsModified);
}

// Save As on a song never saved opens in the folder of the last project, else the documents folder, else
// the home folder: never in the program folder.
TEST(ProjectFiles, SaveAsOfANewSongStartsInTheLastProjectsFolder) {
    FilesRig r;
    QTemporaryDir outside;  // beside the program folder, not in it
    const QString home = outside.path() + u"/home dir"_s;
    const QString songs = outside.path() + u"/songs ♪"_s;
    QDir().mkpath(home);
    QDir().mkpath(songs);
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + u"/.config"_s).toUtf8());
    const struct {
        const char* what;
        QString last;       // the last project of the history
        bool documents;     // a documents folder in the home folder
        QString expected;   // the folder offered
    } cases[] = {
        {"last project's folder", songs + u"/old.tvx"_s, true, songs},
        {"a last project whose folder is gone", songs + u"/gone/old.tvx"_s, true, home + u"/Documents"_s},
        {"no history, documents", QString(), true, home + u"/Documents"_s},
        {"no history, no documents", QString(), false, home},
        {"a last project in the program folder", r.rig.path(u"old.tvx"_s), false, home},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        QDir(home + u"/Documents"_s).removeRecursively();
        if (t.documents) QDir().mkpath(home + u"/Documents"_s);
        settings().History = t.last.isEmpty() ? QStringList{QString()} : QStringList{QString(), t.last};
        r.song().ProjectPath.clear();
        r.song().ProjectName = u"うた"_s;
        r.fileDialog().answers.enqueue(QString());  // cancelled
        EXPECT_FALSE(r.files.SaveProjectAs(r.w()));
        const FileDialogRequest& asked = r.fileDialog().asked.back();
        EXPECT_EQ(asked.initialFolder, t.expected);
        EXPECT_EQ(asked.fileName, t.expected + u"/うた"_s);
    }
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfig);
}

// A project in a folder whose name code page 932 cannot hold, with a voice folder and a lyric it
// cannot hold either, is written whole in UTF-8 after the mark and opens again with every path intact.
TEST(ProjectFiles, PathsAndLyricsCp932CannotHoldSurviveSaveAndReopen) {
    FilesRig r;
    QTemporaryDir elsewhere;
    const QString bank = elsewhere.filePath(u"zoë voice"_s);
    QDir().mkpath(bank);
    writeFile(bank + u"/oto.ini"_s, "a.wav=\x82\xa0,0,0,0,0,0\r\n");
    r.files.OpenFileByType(r.w(), r.writeFixture(u"first.tvx"_s));
    Song& s = r.song();
    s.VoiceDir = bank;
    s.Lyrics[0] = u"ë"_s;
    const QString folder = r.work + u"/zoë-ß"_s;
    QDir().mkpath(folder);
    r.fileDialog().answers.enqueue(folder + u"/ü.tvx"_s);
    ASSERT_TRUE(r.files.SaveProjectAs(r.w()));
    const QByteArray bytes = readFile(folder + u"/ü.tvx"_s);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF[#SETTING]"));
    EXPECT_FALSE(bytes.contains('?'));

    r.files.OpenFileByType(r.w(), r.work + u"/first.tvx"_s);
    EXPECT_NE(s.VoiceDir, bank);
    r.files.OpenFileByType(r.w(), folder + u"/ü.tvx"_s);
    EXPECT_EQ(s.ProjectPath, folder + u"/ü.tvx"_s);
    EXPECT_EQ(s.VoiceDir, bank);
    EXPECT_EQ(s.OutFile, r.work + u"/song.wav"_s);
    EXPECT_EQ(s.CacheDir, folder + u"/ü.cache"_s);
    EXPECT_EQ(s.Lyrics.value(0), u"ë"_s);
    EXPECT_EQ(r.dialog.shown.size(), 0);  // the voice folder and tools check out
    EXPECT_EQ(r.caption(), u"うた (ü.tvx) - ＴＯＶＡ"_s);
}

// The tempos a project file carries come back as written after open and save, the song's beyond what
// the tempo box takes too; an unedited save writes the same bytes. A note's tempo the file cannot carry
// is neither used nor saved as another value.
TEST(ProjectFiles, TemposComeBackAsWrittenAfterOpenAndSave) {
    FilesRig r;
    ProjectSettings stored;
    stored.ProjectName = u"tempos"_s;
    stored.VoiceDir = u"%VOICE%cantu"_s;
    stored.OutFile = u"tempos.wav"_s;
    stored.CacheDir = u"tempos.cache"_s;
    stored.Tool1 = u"catena"_s;
    stored.Tool2 = u"vorsa"_s;
    stored.Tempo = 550.0f;
    NoteArrays notes;
    notes.resizeNotes(5);
    notes.Lyrics = {u"あ"_s, u"い"_s, u"う"_s, u"え"_s, u"お"_s};
    notes.Lengths = {480, 480, 480, 480, 480};
    notes.NoteNums = {36, 36, 36, 36, 36};
    notes.NoteExt = {u"\t\t\t\t\t"_s, u"\t\t\t\t\ttempo=600"_s, u"\t\t\t\t\ttempo=5"_s, u"\t\t\t\t\ttempo=3.6"_s,
                     u"\t\t\t\t\ttempo=550"_s};
    const QString path = r.work + u"/tempos.tvx"_s;
    WriteProjectFile(path, stored, notes);
    const QByteArray written = readFile(path);

    r.files.OpenFileByType(r.w(), path);
    Song& s = r.song();
    EXPECT_FLOAT_EQ(s.Tempo, 550.0f);
    EXPECT_EQ(s.NoteExt.mid(0, 5), notes.NoteExt);
    EXPECT_TRUE(r.box().shown.isEmpty()) << r.box().lastText().toStdString();
    ASSERT_TRUE(r.files.SaveProject(r.w()));
    EXPECT_EQ(readFile(path), written);

    // After an edit elsewhere, the same tempos.
    s.Lyrics[0] = u"か"_s;
    s.SetModified(true);
    ASSERT_TRUE(r.files.SaveProject(r.w()));
    QString edited = Cp932::decodeMarked(readFile(path));
    edited.replace(u"Lyric=か"_s, u"Lyric=あ"_s);
    EXPECT_EQ(edited, Cp932::decodeMarked(written));

    // A tempo of 3, 1000 or -120 is not used: the notes after it go at the tempo before it, and the save
    // writes no tempo for it.
    for (const QString& stray : {u"3"_s, u"1000"_s, u"-120"_s}) {
        SCOPED_TRACE(stray.toStdString());
        writeFile(path, Cp932::encode(u"[#SETTING]\r\nTempo=120.00\r\n[#0000]\r\nLength=480\r\nLyric=あ\r\nNoteNum=60\r\n"
                                      u"Tempo=200\r\n[#0001]\r\nLength=480\r\nLyric=い\r\nNoteNum=60\r\nTempo="_s +
                                      stray + u"\r\n[#0002]\r\nLength=480\r\nLyric=う\r\nNoteNum=60\r\n[#TRACKEND]\r\n"_s));
        r.box().shown.clear();
        r.files.OpenFileByType(r.w(), path);
        ASSERT_EQ(s.noteCount(), 3);
        EXPECT_EQ(GetNoteOption(s.NoteExt[1], u"tempo"_s), QString());
        EXPECT_EQ(r.box().shown.size(), 1);
        EXPECT_TRUE(r.box().lastText().contains(u"12行目: Tempoの値が読めないか範囲外のため、読み込みませんでした。"_s))
            << r.box().lastText().toStdString();
        s.Lyrics[2] = u"え"_s;
        s.SetModified(true);
        ASSERT_TRUE(r.files.SaveProject(r.w()));
        const QString saved = Cp932::decodeMarked(readFile(path));
        EXPECT_EQ(saved.count(u"Tempo="_s), 2) << saved.toStdString();  // the song's and the first note's
        EXPECT_TRUE(saved.contains(u"\r\nTempo=200\r\n"_s));
    }
}

// A project opened in the window is saved in the encoding it was read in, as is its recovery copy: one
// saved as UTF-8 without the mark keeps its bytes unedited and stays UTF-8 after an edit. Opening a code
// page 932 project after it, or a new project, writes code page 932 again.
TEST(ProjectFiles, AProjectIsSavedInTheEncodingItWasOpenedIn) {
    FilesRig r;
    Song& s = r.song();
    const QString utf = r.writeFixture(u"utf.tvx"_s), cp = r.writeFixture(u"cp.tvx"_s);
    for (const QString& path : {utf, cp}) {  // as the program saves them
        ASSERT_TRUE(r.files.OpenFileByType(r.w(), path));
        ASSERT_TRUE(r.files.SaveProject(r.w()));
    }
    writeFile(utf, Cp932::decodeMarked(readFile(utf)).toUtf8());
    const QByteArray utfBytes = readFile(utf), cpBytes = readFile(cp);
    ASSERT_EQ(Cp932::encodingOf(utfBytes), Cp932::TextEncoding::Utf8);
    ASSERT_EQ(Cp932::encodingOf(cpBytes), Cp932::TextEncoding::Cp932);

    ASSERT_TRUE(r.files.OpenFileByType(r.w(), utf));
    ASSERT_TRUE(r.files.SaveProject(r.w()));
    EXPECT_EQ(readFile(utf), utfBytes);
    s.Lyrics[0] = u"い"_s;
    s.SetModified(true);
    ASSERT_TRUE(r.files.SaveProject(r.w()));
    EXPECT_EQ(readFile(utf), Cp932::decodeMarked(utfBytes).replace(u"Lyric=あ"_s, u"Lyric=い"_s).toUtf8());
    // A change without an undo step writes the recovery copy, in the project's encoding too.
    r.dialog.edit = [](ProjectSettingsValues& v) { v.Flags = u"B50"_s; };
    r.files.mnProjSetting_Click(r.w());
    ASSERT_FALSE(s.RecoveryFilePath().isEmpty());
    s.WaitForRecoveryFile();
    EXPECT_EQ(Cp932::encodingOf(readFile(s.RecoveryFilePath())), Cp932::TextEncoding::Utf8);

    r.box().answers.enqueue(MsgResult::No);  // the change is not saved
    ASSERT_TRUE(r.files.OpenFileByType(r.w(), cp));
    s.SetModified(true);
    ASSERT_TRUE(r.files.SaveProject(r.w()));
    EXPECT_EQ(readFile(cp), cpBytes);

    ASSERT_TRUE(r.files.OpenFileByType(r.w(), utf));
    r.dialog.edit = [](ProjectSettingsValues& v) { v.ProjectName = u"新しい歌"_s; };
    r.files.mnNew_Click(r.w());
    r.fileDialog().answers.enqueue(r.work + u"/new.tvx"_s);
    ASSERT_TRUE(r.files.SaveProjectAs(r.w()));
    const QByteArray fresh = readFile(r.work + u"/new.tvx"_s);
    EXPECT_TRUE(fresh.contains(Cp932::encode(u"\r\nProjectName=新しい歌\r\n"_s))) << fresh.toStdString();
}

// A file another tool wrote, beginning with a version section and holding bytes code page 932 does not
// define, opens with its own notes and unmodified, the message naming the section and the bytes; saved
// after an edit it is code page 932 with those bytes as they were, without the section.
TEST(ProjectFiles, AFileFromAnotherToolOpensWithItsNotesAndKeepsItsBytes) {
    FilesRig r;
    Song& s = r.song();
    const QByteArray body =
        "[#SETTING]\r\nTempo=120.00\r\nTracks=1\r\nProjectName=\x83\x65\x85\x40\r\nVoiceDir=%VOICE%cantu\r\n"
        "OutFile=song.wav\r\nCacheDir=song.cache\r\nTool1=catena\r\nTool2=vorsa\r\n"
        "[#0000]\r\nLength=480\r\nLyric=\x82\xf2\r\nNoteNum=60\r\n"
        "[#0001]\r\nLength=480\r\nLyric=\x82\xa0\r\nNoteNum=62\r\n[#TRACKEND]\r\n";
    const QString path = r.work + u"/song.tvx"_s;
    writeFile(path, "[#VERSION]\r\nFormat=1.2\r\n" + body);
    ASSERT_TRUE(r.files.OpenFileByType(r.w(), path));
    EXPECT_EQ(s.noteCount(), 2);
    EXPECT_EQ(s.Lyrics.value(1), u"あ"_s);
    EXPECT_EQ(s.Lengths.mid(0, 2), QList<qint32>({1920, 1920}));
    ASSERT_EQ(r.box().shown.size(), 1);
    EXPECT_TRUE(r.box().lastText().contains(u"文字コード（シフトJIS）として読めない部分があります。"_s));
    EXPECT_TRUE(r.box().lastText().contains(u"1行目: 「[#VERSION]」は読み込めない項目のため、読み込みませんでした。"_s))
        << r.box().lastText().toStdString();
    EXPECT_FALSE(s.IsModified);

    s.NoteNums[1] = 37;
    s.SetModified(true);
    ASSERT_TRUE(r.files.SaveProject(r.w()));
    QByteArray edited = body;
    edited.replace("NoteNum=62", "NoteNum=61");
    EXPECT_EQ(readFile(path), edited);
}

// A save the system refuses for a reason the user can act on (a full disk, a name too long) is said as
// a warning under the program's own title, with the file and the reason, not as an unexpected failure;
// the old file stays, the project stays modified and keeps its name and cache folder.
TEST(ProjectFiles, ASaveTheSystemRefusesIsAWarning) {
    FilesRig r;
    const QString path = r.writeFixture(u"song.tvx"_s);
    r.files.OpenFileByType(r.w(), path);
    const QByteArray before = readFile(path);
    const QString cache = r.song().CacheDir;
    r.song().Lyrics[0] = u"い"_s;
    r.song().SetModified(true);
    r.box().shown.clear();
    {
        test::FileSizeLimit limit(64);  // a full disk's stand-in
        r.rig.form->controlAs<QAction>(u"mnSave"_s)->trigger();
    }
    ASSERT_EQ(r.box().shown.size(), 1);
    EXPECT_EQ(r.box().shown[0].text, path + u": ファイルが大きすぎます。"_s);
    EXPECT_EQ(r.box().shown[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(r.box().shown[0].title, QString());
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(r.song().IsModified);

    r.box().shown.clear();
    const QString caption = r.caption();
    const QString tooLong = r.work + u'/' + QString(300, u'x') + u".tvx"_s;
    r.fileDialog().answers.enqueue(tooLong);
    r.rig.form->controlAs<QAction>(u"mnSaveAt"_s)->trigger();
    ASSERT_EQ(r.box().shown.size(), 1);
    EXPECT_TRUE(r.box().shown[0].text.startsWith(tooLong + u": "_s)) << r.box().shown[0].text.toStdString();
    EXPECT_FALSE(r.box().shown[0].text.contains(u"予期せぬエラー"_s));
    EXPECT_EQ(r.box().shown[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(r.box().shown[0].title, QString());
    EXPECT_EQ(r.song().ProjectPath, path);
    EXPECT_EQ(r.song().CacheDir, cache);
    EXPECT_TRUE(r.song().IsModified);
    EXPECT_EQ(r.caption(), caption);
}

// A song with a note longer than a project file holds (a length typed before the note dialog held it to
// the file's, an hour-long rest) is not saved: the file would open with that note 15 ticks long. The
// save says which note and why, the old file stays, the project stays modified. A long lyric (notes
// merged into one) gives way in the message, so the box shows the length and the bound whole.
TEST(ProjectFiles, ASongTheFileCannotHoldIsNotSaved) {
    const QString chou = u"ちょう"_s.repeated(12);
    const struct {
        QString lyric, shown;
    } cases[] = {{u"か"_s, u"か"_s}, {chou, chou.left(18) + u"…"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lyric.toStdString());
        FilesRig r;
        const QString path = r.writeFixture(u"song.tvx"_s);
        r.files.OpenFileByType(r.w(), path);
        const QByteArray before = readFile(path);
        r.song().Lengths[2] = 4000480 * 4;
        r.song().Lyrics[2] = c.lyric;
        r.song().SetModified(true);
        r.box().shown.clear();
        r.rig.form->controlAs<QAction>(u"mnSave"_s)->trigger();
        ASSERT_EQ(r.box().shown.size(), 1);
        const QString text = r.box().shown[0].text;
        EXPECT_EQ(text, u"3番目の音符（歌詞「"_s + c.shown +
                            u"」）の長さ4000480は、プロジェクトファイルに書ける長さ（3455999まで）を"
                            u"超えています。音符を短くするか分けてから保存してください。"_s);
        EXPECT_EQ(BoundedMessageText(text), text) << "the box shows the message as it is";
        EXPECT_EQ(r.box().shown[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(readFile(path), before);
        EXPECT_TRUE(r.song().IsModified);
    }
}

// Where Save writes: the project's own file only when it is a project file (in any letter case) or a
// render batch; any other file goes through Save As.
TEST(ProjectFiles, SaveWritesOnlyProjectFilesAndRenderBatches) {
    struct Case {
        const char* name;
        bool asked;      // Save As shown
        bool project;    // a project file written at the path
        bool batch;      // a render batch written at the path
    };
    const Case cases[] = {
        {"a.tvx", false, true, false},  {"B.TVX", false, true, false}, {"c.bat", false, false, true},
        {"D.BAT", false, false, true},  {"e.wsq", true, false, false}, {"f.txt", true, false, false},
        {"noext", true, false, false},
    };
    for (const Case& c : cases) {
        FilesRig r;
        const QString path = r.work + u'/' + QString::fromLatin1(c.name);
        writeFile(path, "original");
        r.song().ProjectPath = path;
        r.song().ProjectName = u"p"_s;
        r.song().resizeNotes(1);
        r.song().Lyrics[0] = u"R"_s;
        r.song().Lengths[0] = 480;
        r.song().SetModified(true);
        r.files.mnSave_Click(r.w());  // Save As cancelled where it is asked
        EXPECT_EQ(!r.fileDialog().asked.isEmpty(), c.asked) << c.name;
        const QByteArray now = readFile(path);
        const QString text = Cp932::decodeMarked(now);  // UTF-8 where the folder's name needs it
        EXPECT_EQ(text.startsWith(u"[#SETTING]"_s), c.project) << c.name;
        EXPECT_EQ(text.startsWith(u"@rem project=p"_s), c.batch) << c.name;
        EXPECT_EQ(now == "original", c.asked) << c.name;
        EXPECT_EQ(r.song().IsModified, c.asked) << c.name;
    }
    // An empty song cannot be written as a render batch: Save As is asked and the old batch stays
    // untouched and the song modified, rather than a save that did not happen.
    {
        FilesRig r;
        const QString path = r.work + u"/empty.bat"_s;
        writeFile(path, "original");
        r.song().ProjectPath = path;
        r.song().SetModified(true);
        r.files.mnSave_Click(r.w());
        EXPECT_FALSE(r.fileDialog().asked.isEmpty());
        EXPECT_EQ(readFile(path), QByteArray("original"));
        EXPECT_TRUE(r.song().IsModified);
    }
    // Nothing to save: nothing happens, even for a project that was never saved.
    FilesRig r;
    r.files.mnSave_Click(r.w());
    EXPECT_TRUE(r.fileDialog().asked.isEmpty());
}

TEST(ProjectFiles, CaptionAndRecentFiles) {
    FilesRig r;
    const QString path = r.writeFixture(u"c.tvx"_s);
    r.files.OpenFileByType(r.w(), path);
    r.song().SetModified(true);
    EXPECT_EQ(r.caption(), u"うた (c.tvx) - ＴＯＶＡ (*)"_s);

    // A recent file that has gone away: removed with a message.
    settings().History = {QString(), r.work + u"/gone.tvx"_s, path};
    r.w().UpdateRecentFilesMenu();
    r.box().answers.enqueue(MsgResult::No);  // the save question
    r.files.mnHistory_Click(r.w(), 1);
    EXPECT_EQ(settings().History, (QStringList{QString(), path}));
    EXPECT_EQ(r.box().lastText(), u"ファイルは移動されたか削除されています"_s);
    EXPECT_EQ(r.box().shown.back().icon, MsgIcon::Exclamation);
}

// Cancelling the Save As reached from the save question ends New, Open, Import and the recent files
// without anything opened.
TEST(ProjectFiles, SaveQuestionEndsTheCommandWhenTheSaveDoesNotHappen) {
    const std::function<void(FilesRig&)> commands[] = {
        [](FilesRig& r) { r.files.mnNew_Click(r.w()); },
        [](FilesRig& r) { r.files.mnOpen_Click(r.w()); },
        [](FilesRig& r) { r.files.mnHistory_Click(r.w(), 1); },
        [](FilesRig& r) { r.files.ProcessCommandLine(r.w(), u'"' + r.work + u"/other.tvx\""_s); },
    };
    for (const auto& command : commands) {
        FilesRig r;
        r.writeFixture(u"other.tvx"_s);
        settings().History = {QString(), r.work + u"/other.tvx"_s};
        r.song().SetModified(true);
        r.box().answers.enqueue(MsgResult::Yes);  // save: the Save As dialog is cancelled
        command(r);
        EXPECT_EQ(r.box().shown.size(), 1);
        EXPECT_EQ(r.box().shown[0].text, u"プロジェクトは変更されています。変更を保存しますか？"_s);
        EXPECT_EQ(r.fileDialog().asked.size(), 1);
        EXPECT_TRUE(r.fileDialog().asked[0].save);
        EXPECT_TRUE(r.dialog.shown.isEmpty());
        EXPECT_TRUE(r.song().ProjectPath.isEmpty());
        EXPECT_TRUE(r.song().IsModified);
    }
}

TEST(ProjectFiles, CommandLineAndDroppedFiles) {
    FakeInstaller installer;
    struct Case {
        const char* what;
        QString path;          // relative to the work folder unless it starts with "/"
        bool modified;
        QList<MsgResult> answers;
        QString code;
        QString projectPath;   // expected afterwards (relative to work)
        QString message;       // last message shown, if any
    };
    const Case cases[] = {
        {"a project in quotes", u"\"a.tvx\""_s, false, {}, u"LOADPROJ"_s, u"a.tvx"_s, QString()},
        {"extension in capitals", u"B.TVX"_s, false, {}, u"LOADPROJ"_s, u"B.TVX"_s, QString()},
        {"a further extension", u"a.tvx.bak"_s, false, {}, u"NOP"_s, QString(),
         u"WORK/a.tvx.bak はTOVAのプロジェクトファイルではありません"_s},
        {"missing", u"missing.tvx"_s, false, {}, QString(), QString(), u"WORK/missing.tvx が見つかりません。"_s},
        {"modified, Cancel", u"a.tvx"_s, true, {MsgResult::Cancel}, QString(), QString(), QString()},
        {"modified, No", u"a.tvx"_s, true, {MsgResult::No}, u"LOADPROJ"_s, u"a.tvx"_s, QString()},
        {"an archive while modified: no question", u"v.zip"_s, true, {}, u"INSTZIP"_s, QString(), QString()},
        {"a tvz archive", u"p.TVZ"_s, false, {}, u"INSTTVZ"_s, QString(), QString()},
        {"a folder without a bank", u"plain"_s, false, {}, u"NOP"_s, QString(), QString()},
        {"a folder with a bank, Cancel", u"bank"_s, false, {MsgResult::Cancel}, u"NOP"_s, QString(), QString()},
        {"a folder with a bank, OK", u"bank"_s, false, {MsgResult::OK}, u"VOICEDIR"_s, QString(), QString()},
    };
    for (const Case& c : cases) {
        FilesRig r(&installer);
        r.writeFixture(u"a.tvx"_s);
        r.writeFixture(u"B.TVX"_s);
        writeFile(r.work + u"/a.tvx.bak"_s, "x");
        writeFile(r.work + u"/v.zip"_s, "PK");
        writeFile(r.work + u"/p.TVZ"_s, "PK");
        QDir().mkpath(r.work + u"/plain"_s);
        writeFile(r.work + u"/bank/あ.wav"_s, "RIFF");
        writeFile(r.work + u"/cache/0_a_C4_600_0123abcd.wav"_s, "RIFF");
        r.song().CacheDir = r.work + u"/cache"_s;
        if (c.modified) r.song().SetModified(true);
        for (MsgResult a : c.answers) r.box().answers.enqueue(a);
        r.rig.form->setEnabled(false);
        const QStringList historyBefore = settings().History;

        QString path = c.path;
        const bool quoted = path.startsWith(u'"');
        path = quoted ? u'"' + r.work + u'/' + path.mid(1) : r.work + u'/' + path;
        const QString code = r.files.ProcessCommandLine(r.w(), path);
        EXPECT_EQ(code, c.code) << c.what;
        if (!c.projectPath.isEmpty()) {
            EXPECT_EQ(r.song().ProjectPath, r.work + u'/' + c.projectPath) << c.what;
            EXPECT_EQ(settings().History.value(1), r.work + u'/' + c.projectPath) << c.what;
        } else {
            EXPECT_EQ(settings().History, historyBefore) << c.what;
        }
        if (!c.message.isEmpty()) {
            QString expected = c.message;
            expected.replace(u"WORK"_s, r.work);
            EXPECT_EQ(r.box().lastText(), expected) << c.what;
        }
        EXPECT_EQ(r.rig.form->isEnabled(), !c.code.isNull()) << c.what;
        if (c.code == u"VOICEDIR") {
            EXPECT_EQ(r.song().VoiceDir, r.work + u"/bank"_s);
            EXPECT_TRUE(r.voices.otoLoads.contains(r.work + u"/bank"_s));
            EXPECT_EQ(r.box().shown[0].text, u"音源を'bank'にしますか？（その場所のまま利用します。インストールはされません）"_s);
            EXPECT_FALSE(QFile::exists(r.work + u"/cache/0_a_C4_600_0123abcd.wav"_s));
            EXPECT_TRUE(r.song().IsModified);
            // The folder that already is the voice folder is not offered again.
            EXPECT_EQ(r.files.ProcessCommandLine(r.w(), r.work + u"/bank"_s), u"NOP"_s);
        }
        if (c.code == u"INSTZIP" || c.code == u"INSTTVZ") {
            EXPECT_EQ(installer.installed.back(), path) << c.what;
            EXPECT_TRUE(r.box().shown.isEmpty()) << c.what;
        }
    }

    // Without the installer an archive is refused with a clear message, never taken as done.
    FilesRig bare;
    writeFile(bare.work + u"/v.zip"_s, "PK");
    EXPECT_EQ(bare.files.ProcessCommandLine(bare.w(), bare.work + u"/v.zip"_s), u"NOP"_s);
    EXPECT_EQ(bare.box().lastText(), u"アーカイブのインストールはまだ使用できません。"_s);

    // A drop of several files opens only the first.
    FilesRig drop;
    drop.writeFixture(u"one.tvx"_s);
    drop.writeFixture(u"two.tvx"_s);
    drop.files.Form_OLEDragDrop(drop.w(), {drop.work + u"/one.tvx"_s, drop.work + u"/two.tvx"_s});
    EXPECT_EQ(drop.song().ProjectPath, drop.work + u"/one.tvx"_s);
}

TEST(ProjectFiles, NewAndProjectSettingsCommands) {
    FilesRig r;
    r.files.OpenFileByType(r.w(), r.writeFixture(u"p.tvx"_s));
    // The project settings: the output shown relative to the project's folder; a relative answer lands
    // there, a full path is taken as typed.
    r.dialog.edit = [&](ProjectSettingsValues& v) {
        EXPECT_EQ(v.OutFile, u"song.wav"_s);
        v.OutFile = u"mix/out.wav"_s;
        v.VoiceDir = r.work + u"/other"_s;
        v.Flags = u"B50"_s;
    };
    r.files.mnProjSetting_Click(r.w());
    EXPECT_EQ(r.song().OutFile, r.work + u"/mix/out.wav"_s);
    EXPECT_EQ(r.song().ProjectFlags, u"B50"_s);
    // A change without an undo step: the recovery copy follows it.
    ASSERT_FALSE(r.song().RecoveryFilePath().isEmpty());
    r.song().WaitForRecoveryFile();
    EXPECT_TRUE(readFile(r.song().RecoveryFilePath()).contains("\r\nFlags=B50\r\n"));
    EXPECT_TRUE(r.voices.otoLoads.contains(r.work + u"/other"_s));
    EXPECT_TRUE(r.song().IsModified);
    r.dialog.edit = [](ProjectSettingsValues& v) { v.OutFile = u"/abs/out.wav"_s; };
    r.files.mnProjSetting_Click(r.w());
    EXPECT_EQ(r.song().OutFile, u"/abs/out.wav"_s);

    // New: the dialog proposes the defaults; its answer makes the new project.
    r.box().answers.enqueue(MsgResult::No);
    r.dialog.edit = [](ProjectSettingsValues& v) {
        v.ProjectName = u"新しい歌"_s;
        v.OutFile = u"new.wav"_s;
    };
    r.files.mnNew_Click(r.w());
    const ProjectSettingsValues& proposed = r.dialog.shown.back();
    EXPECT_EQ(proposed.ProjectName, u"新規プロジェクト"_s);
    EXPECT_EQ(proposed.OutFile, u"newfile.wav"_s);
    EXPECT_EQ(proposed.Tool1, settings().Tool1Path);
    EXPECT_EQ(proposed.CacheDir, r.work + u"/p.cache"_s);
    EXPECT_EQ(r.song().ProjectName, u"新しい歌"_s);
    EXPECT_EQ(r.song().OutFile, u"new.wav"_s);
    EXPECT_EQ(r.song().noteCount(), 0);
    EXPECT_TRUE(r.song().ProjectPath.isEmpty());
    EXPECT_TRUE(r.song().CacheDir.isEmpty());
    EXPECT_FALSE(r.song().IsModified);
    EXPECT_EQ(r.caption(), u"新しい歌 - ＴＯＶＡ"_s);
    EXPECT_EQ(r.rig.voiceBankManager.unloads, 1);  // the manager's list belonged to the old bank

    // Cancel in the dialog changes nothing; commands whose window is not there say so.
    r.dialog.answer = false;
    r.files.mnNew_Click(r.w());
    EXPECT_EQ(r.song().ProjectName, u"新しい歌"_s);
    EXPECT_EQ(r.rig.voiceBankManager.unloads, 1);
    r.files.mnOptions_Click(r.w());
    r.files.mnAppendLoad_Click(r.w());
    r.files.mnImport_Click(r.w());
    QStringList texts;
    for (const MessageRequest& m : r.box().shown) texts << m.text;
    EXPECT_TRUE(texts.contains(u"オプションはまだ使用できません。"_s));
    EXPECT_TRUE(texts.contains(u"追加で読込はまだ使用できません。"_s));
    EXPECT_TRUE(texts.contains(u"インポートはまだ使用できません。"_s));
    EXPECT_TRUE(r.fileDialog().asked.isEmpty());
}

// The unload: the save question, the instance's temporary files, the cache policy and the services.
TEST(ProjectFiles, UnloadRemovesTheTemporaryFilesOrKeepsTheWindow) {
    struct Case {
        const char* what;
        bool modified;
        QList<MsgResult> answers;
        bool failingSave;   // the project's file cannot be written
        bool keeps;
    };
    const Case cases[] = {
        {"unmodified: no question", false, {}, false, false},
        {"No discards the changes", true, {MsgResult::No}, false, false},
        {"Cancel keeps the window", true, {MsgResult::Cancel}, false, true},
        {"Yes on a never-saved project, dialog cancelled", true, {MsgResult::Yes}, false, true},
        {"Yes and the write fails", true, {MsgResult::Yes, MsgResult::OK}, true, true},
    };
    for (const Case& c : cases) {
        FilesRig r;
        settings().CacheDeleteOnUnload = true;
        settings().CacheDeleteBySize = true;
        const QString temp = TempFolder;
        ASSERT_FALSE(temp.isEmpty());
        for (const char* name : {"temp.bat", "temp_helper.bat", "regen.bat", "temp$$$.tvx", "temp.wav",
                                 "temp$$$.cache/x.wav", "temp.cache/0_a_C4_600_0123abcd.wav"})
            writeFile(temp + u'/' + QString::fromLatin1(name), "x");
        writeFile(r.work + u"/song.cache/3_a_C4_600_0123abcd.wav"_s, "x");
        r.song().CacheDir = r.work + u"/song.cache"_s;
        if (c.failingSave) {
            r.song().ProjectPath = r.work + u"/no/such/folder/p.tvx"_s;
        }
        if (c.modified) r.song().SetModified(true);
        for (MsgResult a : c.answers) r.box().answers.enqueue(a);
        r.rig.core.calls.clear();
        r.rig.midi.calls.clear();
        const QString shortWave = GetShortPath(temp + u"/temp.wav"_s);

        const bool closed = r.rig.form->close();
        EXPECT_EQ(closed, !c.keeps) << c.what;
        EXPECT_EQ(r.files.UnloadCancelled, c.keeps) << c.what;
        EXPECT_EQ(r.box().shown.isEmpty(), !c.modified) << c.what;
        if (c.keeps) {
            EXPECT_TRUE(QFile::exists(temp + u"/temp$$$.tvx"_s)) << c.what;
            EXPECT_TRUE(QFile::exists(r.work + u"/song.cache/3_a_C4_600_0123abcd.wav"_s)) << c.what;
            EXPECT_TRUE(r.rig.core.calls.isEmpty()) << c.what;
            EXPECT_TRUE(r.song().IsModified) << c.what;
            if (c.failingSave) {
                // The file and the reason, as a warning under the program's own title.
                const MessageRequest& said = r.box().shown.back();
                EXPECT_EQ(said.text, r.work + u"/no/such/folder/p.tvx: パスが見つかりません。"_s) << c.what;
                EXPECT_EQ(said.icon, MsgIcon::Exclamation) << c.what;
                EXPECT_EQ(said.title, QString()) << c.what;
            }
        } else {
            EXPECT_FALSE(QDir(temp).exists()) << c.what;
            EXPECT_FALSE(QFile::exists(r.work + u"/song.cache/3_a_C4_600_0123abcd.wav"_s)) << c.what;
            EXPECT_EQ(r.rig.core.calls, (QStringList{u"saveSettings"_s, u"unhookWheels"_s,
                                                     u"mciClose "_s + shortWave,
                                                     u"closeInstanceMap"_s}))
                << c.what;
            EXPECT_EQ(r.rig.midi.calls, (QStringList{u"CloseMidiIn"_s, u"CloseMidiOut"_s})) << c.what;
        }
        EXPECT_EQ(r.rig.voiceBankManager.unloads, c.keeps ? 0 : 1) << c.what;
    }
}

// The orderly exit lets the recovery copy's writer finish before it deletes the copy: a burst of
// edits just before the end (a write under way, later changes held back) does not leave the copy or
// the temporary folder behind, also once the event loop has run again.
TEST(ProjectFiles, UnloadAfterABurstOfEditsLeavesNoRecoveryCopy) {
    FilesRig r;
    const QString temp = TempFolder;
    ASSERT_FALSE(temp.isEmpty());
    Song& song = r.song();
    song.resizeNotes(50000);
    for (qint32 i = 0; i < song.noteCount(); ++i) song.Lyrics[i] = u"あ"_s;
    for (int k = 0; k < 20; ++k) {
        song.BeginPropUndo(k, k, u"プロパティ"_s);
        song.Lyrics[k] = u"い%1"_s.arg(k);
        song.EndPropUndo();
    }
    ASSERT_FALSE(song.RecoveryFilePath().isEmpty());
    r.box().answers.enqueue(MsgResult::No);  // the changes are not saved
    ASSERT_TRUE(r.rig.form->close());
    for (int n = 0; n < 10; ++n) {  // a write that outlived the unload would be done by now
        QApplication::processEvents();
        QThread::msleep(50);
    }
    EXPECT_FALSE(QFile::exists(RecoveryFilePath(temp)));
    EXPECT_FALSE(QDir(temp).exists());
}

// At exit the removals of changed notes' renderings still queued go on under the progress window, the
// window's events handled; its stop drops what is left (a cache file left behind holds what its name
// says). Nothing is shown when nothing is queued, nor while a render still holds the queue (a batch the
// user stopped waiting for): what it holds is dropped, as nothing could be removed before it ends. The
// stop ends the exit's removals: the cache's clean-up at exit does not follow it (what is left stays for
// the next one).
TEST(ProjectFiles, UnloadShowsTheCacheRemovalsLeftAndItsStopDropsThem) {
    enum class Queue { Empty, Removing, Held };
    const struct {
        Queue queue;
        bool deleteOnUnload;
    } cases[] = {{Queue::Empty, false}, {Queue::Removing, false}, {Queue::Held, false}, {Queue::Removing, true}};
    for (const auto& c : cases) {
        const Queue queue = c.queue;
        const bool deleteOnUnload = c.deleteOnUnload;
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(queue)).arg(deleteOnUnload).toStdString());
        SlowDisk disk;
        RenderCache cache(disk.remover());
        FilesRig r;
        settings().CacheDeleteOnUnload = settings().CacheDeleteBySize = settings().CacheDeleteByDate = false;
        settings().CacheDeleteOnUnload = deleteOnUnload;
        FakeRenderProgress progress;
        r.w().ports().progress = &progress;
        r.song().attach(&r.w(), &cache);
        const QString folder = r.work + u"/song.cache"_s;
        r.song().CacheDir = folder;
        const qint32 notes = 50;
        QList<qint32> all;
        for (qint32 i = 0; i < notes; ++i) {
            writeFile(folder + u'/' + CacheFileName(i, u"a"_s, u"C4"_s, 600.0f, u"0123abcd"_s), "x");
            all << i;
        }
        std::optional<DeletionHold> render;
        if (queue == Queue::Held) render.emplace(&cache);
        if (queue != Queue::Empty) cache.DeleteCacheFilesOfNotes(folder, all);
        if (queue == Queue::Removing) ASSERT_TRUE(disk.removing());

        // The user presses the stop link once the window has handled an event under the progress
        // window; the disk then ends the removal it was at.
        bool liveUnderProgress = false;
        QTimer events;
        QObject::connect(&events, &QTimer::timeout, [&] { liveUnderProgress |= progress.visible; });
        events.start(5);
        std::atomic<bool> stopped{false};
        progress.onStatus = [&](int) {
            if (!liveUnderProgress) return;
            StopRequested = -1;
            stopped = true;
        };
        if (queue != Queue::Removing) disk.open();
        std::thread diskEnds([&] {
            for (int n = 0; n < 200 && queue == Queue::Removing && !stopped; ++n)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            disk.open();
        });
        EXPECT_TRUE(r.rig.form->close());
        events.stop();
        diskEnds.join();
        EXPECT_FALSE(cache.DeletionsRunning());
        const qsizetype left = QDir(folder).entryList(QDir::Files).size();
        if (queue == Queue::Removing) {
            EXPECT_EQ(progress.calls, (QStringList{u"Start 0 50 200 1"_s, u"Finish"_s}));
            EXPECT_EQ(progress.status, u"キャッシュを削除"_s);
            EXPECT_TRUE(liveUnderProgress);
            EXPECT_EQ(left, notes - 1);  // the one removal under way when the stop came
        } else {
            EXPECT_EQ(progress.calls, QStringList());
            EXPECT_EQ(left, notes);
        }
        render.reset();
        cache.WaitForDeletions();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), left);
        StopRequested = 0;
    }
}

// The render cache's clean-up at exit runs while the window keeps answering, under the progress window
// only when it has files to remove, its bar following the removals. Its stop ends the clean-up and the
// exit at once: a removal that does not come back (a lost disk) is not waited for, and no other file is
// removed after it; what is left stays for the next clean-up.
TEST(ProjectFiles, UnloadCleansTheCacheWhileTheWindowAnswersAndItsStopEndsIt) {
    enum class User { Waits, Stops };
    struct Case {
        const char* what;
        int files;
        User user;
    };
    const Case cases[] = {
        {"nothing to remove", 0, User::Waits},
        {"every file removed", 30, User::Waits},
        {"stopped at a removal that does not come back", 30, User::Stops},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlowDisk disk;
        std::atomic<int> returned{0};
        auto remover = disk.remover();
        FilesRig r(nullptr, nullptr, [&](const QString& path) {
            remover(path);
            ++returned;
        });
        settings().CacheDeleteOnUnload = true;
        FakeRenderProgress progress;
        r.w().ports().progress = &progress;
        const QString folder = r.work + u"/song.cache"_s;
        r.song().CacheDir = folder;
        writeFile(folder + u"/notes.txt"_s, "the user's");
        for (qint32 i = 0; i < c.files; ++i)
            writeFile(folder + u'/' + CacheFileName(i, u"a"_s, u"C4"_s, 600.0f, u"0123abcd"_s), "x");

        // The user acts once the window has handled an event under the progress window: waits with the
        // disk going, or presses the stop link while the disk holds its first removal.
        bool liveUnderProgress = false;
        QTimer events;
        QObject::connect(&events, &QTimer::timeout, [&] { liveUnderProgress |= progress.visible; });
        events.start(5);
        QList<int> bar;
        progress.onStatus = [&](int value) {
            bar << value;
            if (!liveUnderProgress) return;
            if (c.user == User::Waits)
                disk.open();
            else if (disk.started() > 0)
                StopRequested = -1;
        };
        EXPECT_TRUE(r.rig.form->close());
        events.stop();
        const int returnedAtClose = returned;
        const qsizetype left = QDir(folder).entryList(QDir::Files).size() - 1;
        disk.open();
        for (int n = 0; n < 1000 && returned < disk.started(); ++n)  // the removal left alone ends
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(r.rig.voiceBankManager.unloads, 1);
        EXPECT_TRUE(QFile::exists(folder + u"/notes.txt"_s));
        if (c.files == 0) {
            EXPECT_EQ(progress.calls, QStringList());
            EXPECT_EQ(left, 0);
            continue;
        }
        EXPECT_EQ(progress.calls, (QStringList{u"Start 0 30 200 1"_s, u"Finish"_s}));
        EXPECT_EQ(progress.status, u"キャッシュを削除"_s);
        EXPECT_TRUE(liveUnderProgress);
        ASSERT_FALSE(bar.isEmpty());
        EXPECT_EQ(bar.front(), 0);
        if (c.user == User::Waits) {
            EXPECT_EQ(bar.back(), 30);  // the bar went along to the end
            EXPECT_EQ(left, 0);
        } else {
            EXPECT_EQ(returnedAtClose, 0);  // the exit did not wait for the removal under way
            EXPECT_EQ(disk.started(), 1);   // nor started another
            EXPECT_EQ(left, 30);
            EXPECT_EQ(QDir(folder).entryList(QDir::Files).size() - 1, 29);
        }
        StopRequested = 0;
    }
}

// While the clean-up at exit lists the cache folder the window takes no input (the exit asks nothing
// about an edit made then); a listing that goes on shows the progress window, and its stop ends the
// listing, the clean-up and the exit at once, with nothing removed.
TEST(ProjectFiles, UnloadTakesNoInputWhileTheCacheIsListedAndItsStopEndsTheListing) {
    enum class User { Waits, Stops };
    for (const User user : {User::Waits, User::Stops}) {
        SCOPED_TRACE(int(user));
        std::atomic<int> removed{0};
        std::atomic<bool> listing{false}, gate{false}, listed{false}, endedByStop{false};
        FilesRig r(
            nullptr, nullptr,
            [&](const QString& path) {
                QFile::remove(path);
                ++removed;
            },
            [&](const QString& folder, lean::WorkStop& stop) {
                listing = true;
                while (!gate && !stop.stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (stop.stopped()) {
                    endedByStop = true;
                    return ExitCleanup{};
                }
                ExitCleanup found = CacheFilesToCleanOnExit(folder);
                listed = true;
                return found;
            });
        settings().CacheDeleteOnUnload = true;
        FakeRenderProgress progress;
        r.w().ports().progress = &progress;
        r.rig.form->show();
        const QString folder = r.work + u"/song.cache"_s;
        r.song().CacheDir = folder;
        for (qint32 i = 0; i < 20; ++i)
            writeFile(folder + u'/' + CacheFileName(i, u"a"_s, u"C4"_s, 600.0f, u"0123abcd"_s), "x");

        // The user acts once the progress window is up during the listing; a window that never shows
        // it lets the listing end after a while, so that the test ends.
        bool inputDuringListing = false;
        bool liveUnderProgress = false;
        int ticks = 0;
        QTimer events;
        QObject::connect(&events, &QTimer::timeout, [&] {
            if (listing && !listed) inputDuringListing |= r.rig.form->isEnabled();
            if (!listing) return;
            if (!progress.visible && ++ticks < 400) return;
            liveUnderProgress |= progress.visible;
            if (user == User::Stops && progress.visible)
                StopRequested = -1;
            else
                gate = true;
        });
        events.start(5);
        EXPECT_TRUE(r.rig.form->close());
        events.stop();
        const bool listedAtClose = listed, endedAtClose = endedByStop;
        gate = true;
        EXPECT_FALSE(inputDuringListing);
        EXPECT_TRUE(liveUnderProgress);
        EXPECT_EQ(progress.calls, (QStringList{u"Start 0 0 200 1"_s, u"Finish"_s}));
        EXPECT_EQ(r.rig.voiceBankManager.unloads, 1);
        if (user == User::Waits) {
            EXPECT_EQ(progress.maximum, 20);
            EXPECT_EQ(removed, 20);
        } else {
            EXPECT_FALSE(listedAtClose);
            EXPECT_TRUE(endedAtClose);  // the listing ended at the stop, before the exit did
            EXPECT_EQ(removed, 0);
            EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 20);
        }
        StopRequested = 0;
    }
}

TEST(ProjectFiles, QuitWithCancelKeepsTheProgramRunning) {
    FilesRig r;
    r.rig.form->show();
    r.song().SetModified(true);
    r.box().answers.enqueue(MsgResult::Cancel);
    r.rig.form->controlAs<QAction>(u"mnQuit"_s)->trigger();
    EXPECT_TRUE(r.rig.form->isVisible());
    EXPECT_TRUE(r.files.UnloadCancelled);
    EXPECT_TRUE(QDir(TempFolder).exists());
}

// A project without its own cache folder leaves every cache policy alone; a file the program cannot
// remove keeps the temporary folder.
TEST(ProjectFiles, UnloadWithoutProjectCacheAndWithAForeignFile) {
    FilesRig r;
    settings().CacheDeleteOnUnload = true;
    writeFile(r.work + u"/elsewhere.cache/1_a_C4_600_0123abcd.wav"_s, "x");
    writeFile(TempFolder + u"/temp.cache/1_a_C4_600_0123abcd.wav"_s, "x");
    writeFile(TempFolder + u"/notes.txt"_s, "someone else's");
    ASSERT_TRUE(r.rig.form->close());
    EXPECT_TRUE(QFile::exists(r.work + u"/elsewhere.cache/1_a_C4_600_0123abcd.wav"_s));
    EXPECT_FALSE(QDir(TempFolder + u"/temp.cache"_s).exists());
    EXPECT_TRUE(QFile::exists(TempFolder + u"/notes.txt"_s));
}

}  // namespace

namespace {

// The form hands its menu items, the voice label, the recent files and dropped files to the file side.
TEST(ProjectFilesWiring, MenusVoiceLabelRecentFilesAndDrops) {
    MainWindowRig rig;
    ASSERT_TRUE(rig.start());
    Form1& f = rig.f();
    rig.projectFiles.calls.clear();
    for (const char* name : {"mnNew", "mnOpen", "mnSave", "mnSaveAt", "mnAppendLoad", "mnImport", "mnProjSetting",
                             "mnOptions"})
        f.controlAs<QAction>(QString::fromLatin1(name))->trigger();
    EXPECT_EQ(rig.projectFiles.calls,
              (QStringList{u"mnNew_Click"_s, u"mnOpen_Click"_s, u"mnSave_Click"_s, u"mnSaveAt_Click"_s,
                           u"mnAppendLoad_Click"_s, u"mnImport_Click"_s, u"mnProjSetting_Click"_s,
                           u"mnOptions_Click"_s}));

    rig.projectFiles.calls.clear();
    settings().History = {QString(), u"/a.tvx"_s, u"/b.tvx"_s};
    rig.w().UpdateRecentFilesMenu();
    f.controlAs<QAction>(u"mnHistory"_s, 2)->trigger();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(f.control(u"lblVoice"_s), &release);
    EXPECT_EQ(rig.projectFiles.calls, (QStringList{u"mnHistory_Click 2"_s, u"mnProjSetting_Click"_s}));

    rig.projectFiles.calls.clear();
    f.FilesDropped({u"/x/one.tvx"_s, u"/x/two.tvx"_s});
    EXPECT_EQ(rig.projectFiles.calls, QStringList{u"Form_OLEDragDrop /x/one.tvx|/x/two.tvx"_s});
}

// A pipe named like a project never holds the window, and a project naming itself with megabytes
// gets a caption of reasonable length.
TEST(ProjectFiles, HostileFilesOnTheCommandLine) {
    FilesRig r;
    const QString pipe = r.work + u"/pipe.tvx"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString before = r.song().ProjectPath;
    EXPECT_NE(r.files.ProcessCommandLine(r.w(), pipe), u"LOADPROJ"_s);
    EXPECT_EQ(r.song().ProjectPath, before);
    EXPECT_EQ(r.box().shown.size(), 1);

    const QString path = r.work + u"/long.tvx"_s;
    writeFile(path, "ProjectName=" + QByteArray(1024 * 1024, 'x') + "\r\n[#TRACKEND]\r\n");
    EXPECT_EQ(r.files.ProcessCommandLine(r.w(), path), u"LOADPROJ"_s);
    EXPECT_EQ(r.song().ProjectName.size(), 4096);
    EXPECT_LT(r.caption().size(), 300);
    EXPECT_TRUE(r.caption().startsWith(QString(MainWindow::CaptionPartLimit, u'x') + u"… (long.tvx)"_s));
}

}  // namespace
