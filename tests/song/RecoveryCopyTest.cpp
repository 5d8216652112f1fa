// The recovery copy written off the window's thread: what it holds after a burst of edits, after undo
// and redo, when the song goes away, and after the program is killed in the middle of a burst.
#include "SongFakes.h"

#include "platform/Cp932.h"
#include "song/FileLengths.h"
#include "song/NoteExtension.h"
#include "song/ProjectFile.h"
#include "song/RecoveryWriter.h"
#include "platform/SystemErrorText.h"
#include "support/FullDisk.h"
#include "support/KillSweep.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>

using namespace tova;
using namespace tova::test;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int BurstNotes = 3000;

// The bytes the recovery copy of this song must hold.
QByteArray copyBytes(const Song& song) {
    return Cp932::encodeMarked(RecoveryFileText(song.projectSettings(), song));
}

// A length no project file holds (more than 3,455,999 file ticks), as rest removal, merging, quantising
// or a drag can give a note, and not a whole number of file ticks, as a merge of imported notes gives.
constexpr qint32 OverlongLength = 4000480 * 4 + 2;

// What opening the copy says of a note cut to the length a file holds.
QString cutSaid(int number, const QString& lyric, qint32 length) {
    return u"%1番目の音符（歌詞「%2」）は長さ%3がプロジェクトファイルに書ける長さ（3455999まで）を超えるため、"
           u"その長さで区切り、残りを休符にしました。"_s.arg(number).arg(lyric).arg(length / 4);
}

// A note's extension string as a project file gives it back (a pitch list's tempo is not written).
QString extAsAFileHoldsIt(const QString& ext) {
    qint32 length = 0, noteNum = 0;
    QString lyric, read;
    ParseNoteSection(FormatNoteSection(u"0000"_s, 1920, u"a"_s, 0, ext), length, lyric, noteNum, read);
    return read;
}

// The song, opened from the copy that holds it cut, plays in the same time: every entry of the song
// starts in the copy, and the song ends, within half a file tick of where it does in the song (an
// overlong entry is followed in the copy by the rests it was cut into), and the entries are the song's
// but for those rests.
void expectSameSong(const NoteArrays& song, const NoteArrays& opened) {
    constexpr qint64 Part = qint64(MaxFileLength) * 4;
    qint64 at = 0, openedAt = 0;
    qint32 j = 0;
    for (qint32 i = 0; i < song.noteCount(); ++i) {
        ASSERT_LT(j, opened.noteCount()) << "note " << i;
        EXPECT_LE(std::abs(openedAt - at), 2) << "note " << i << " starts at " << openedAt << ", not " << at;
        EXPECT_EQ(opened.Lyrics.at(j), song.Lyrics.at(i)) << "note " << i;
        EXPECT_EQ(opened.NoteNums.at(j), song.NoteNums.at(i)) << "note " << i;
        EXPECT_EQ(opened.NoteExt.at(j), extAsAFileHoldsIt(song.NoteExt.at(i))) << "note " << i;
        const qint64 length = song.Lengths.at(i);
        const qint32 parts = length > MaxSavedLength ? qint32((length - 1) / Part + 1) : 1;
        for (qint32 k = 0; k < parts; ++k, ++j) {
            ASSERT_LT(j, opened.noteCount()) << "note " << i;
            if (k > 0) EXPECT_EQ(opened.Lyrics.at(j), u"R"_s) << "note " << i << ", part " << k;
            openedAt += opened.Lengths.at(j);
        }
        at += length;
    }
    EXPECT_EQ(j, opened.noteCount());
    EXPECT_LE(std::abs(openedAt - at), 2) << "the song ends at " << openedAt << ", not " << at;
}

// Reads a recovery copy as a recovery opens it: the song, and what opening says.
QStringList openCopy(const QByteArray& bytes, NoteArrays& opened, ProjectSettings* settings = nullptr) {
    ProjectSettings read;
    qint32 index = 0;
    QStringList problems;
    opened.makeEmpty();
    ReadProjectText(Cp932::decodeMarked(bytes), settings ? *settings : read, index, opened, &problems);
    return problems;
}

// Step k (from 1) of a burst of edits as the commands record them: mostly a property edit of one note
// (some with a lyric the code page lacks, which turns the file into UTF-8), a transpose of a range, an
// undo and a redo. The same k always makes the same song.
void burstStep(Song& song, int k) {
    const qint32 count = song.noteCount();
    switch (k % 10) {
    case 3:
        song.SelStart = (k * 31) % (count - 40);
        song.SelEnd = song.SelStart + 39;
        song.ChangeNoteKeys(k % 20 < 10 ? 1 : -1, false);
        break;
    case 5:
        song.Undo();
        break;
    case 6:
        song.Redo();
        break;
    default: {
        const qint32 i = (k * 7919) % count;
        song.BeginPropUndo(i, i, u"プロパティ"_s);
        SetNoteOption(song.NoteExt[i], u"VBR"_s, u"65 180 %1 20 20 0 0 0"_s.arg(k));
        song.Lyrics[i] = k % 7 == 0 ? u"ré%1"_s.arg(k) : u"か%1"_s.arg(k);
        song.EndPropUndo();
    }
    }
}

void makeBurstSong(Song& song) {
    fillSong(song, BurstNotes);
    for (qint32 i = 0; i < BurstNotes; ++i) {  // lengths and pitches a project can hold
        song.Lengths[i] = 480 * (1 + i % 4);
        song.NoteNums[i] = 20 + i % 40;
    }
    song.ProjectName = u"回復の試験"_s;
    song.ResetUndoHistory();
}

// A write function that holds every write until it is let go, and lists the snapshots it wrote by
// the VBR option of note 0.
struct GatedWrites {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int entered = 0;
    QStringList written;

    RecoveryWriter::WriteFunction function() {
        return [this](const RecoveryWriter::Snapshot& s) {
            std::unique_lock<std::mutex> guard(lock);
            ++entered;
            changed.notify_all();
            changed.wait(guard, [this] { return open; });
            written << s.notes.Lyrics.value(0);
        };
    }
    void waitEntered(int n) {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return entered >= n; });
    }
    void letGo() {
        std::unique_lock<std::mutex> guard(lock);
        open = true;
        changed.notify_all();
    }
};

RecoveryWriter::Snapshot snapshotWithLyric(const QString& lyric) {
    RecoveryWriter::Snapshot s;
    s.notes.resizeNotes(1);
    s.notes.Lyrics[0] = lyric;
    return s;
}

// Handing over never waits for a write under way; of the snapshots that arrive meanwhile only the
// newest is written, and wait() returns once it is.
TEST(RecoveryWriter, HandsOverWithoutWaitingAndWritesOnlyTheNewest) {
    GatedWrites gate;
    RecoveryWriter writer(gate.function());
    writer.post(snapshotWithLyric(u"1"_s));
    gate.waitEntered(1);  // the first write is under way and held
    for (const char* lyric : {"2", "3", "4"}) writer.post(snapshotWithLyric(QString::fromLatin1(lyric)));
    EXPECT_EQ(writer.posted(), 4u);
    EXPECT_EQ(writer.written(), 0u);
    gate.letGo();
    writer.wait();
    EXPECT_EQ(gate.written, (QStringList{u"1"_s, u"4"_s}));
    EXPECT_EQ(writer.written(), 4u);
}

// A writer that goes away (the song of an ending program) writes the snapshot still waiting.
TEST(RecoveryWriter, EndingWritesTheSnapshotWaiting) {
    GatedWrites gate;
    {
        RecoveryWriter writer(gate.function());
        writer.post(snapshotWithLyric(u"1"_s));
        gate.waitEntered(1);
        writer.post(snapshotWithLyric(u"2"_s));
        gate.letGo();
    }
    EXPECT_EQ(gate.written, (QStringList{u"1"_s, u"2"_s}));
}

class RecoveryCopy : public ::testing::Test {
protected:
    RecoveryCopy() {
        makeBurstSong(song);
        song.TempFolder = dir.path();
        path = dir.filePath(u"temp$$$.tvx"_s);
    }
    QTemporaryDir dir;
    Song song;
    QString path;
};

// After a burst of edits (faster than the disk) the copy catches up with the song as it stands, and
// a later edit is followed as well; the copy opens as the project it stands for.
TEST_F(RecoveryCopy, HoldsTheSongAfterABurstOfEdits) {
    for (int k = 1; k <= 400; ++k) burstStep(song, k);
    song.WaitForRecoveryFile();
    EXPECT_EQ(readFile(path), copyBytes(song));
    EXPECT_TRUE(readFile(path).startsWith(Cp932::utf8Mark()));  // a lyric the code page lacks

    burstStep(song, 401);
    song.WaitForRecoveryFile();
    EXPECT_EQ(readFile(path), copyBytes(song));

    Song opened;
    opened.makeEmpty();
    ProjectSettings settings;
    qint32 index = 0;
    ReadProjectFile(path, settings, index, opened);
    EXPECT_EQ(opened.Lyrics, song.Lyrics);
    EXPECT_EQ(opened.NoteNums, song.NoteNums);
    EXPECT_EQ(settings.ProjectName, song.ProjectName);
}

// Nothing waits for the writer here: after a burst of edits the window's event loop alone brings the
// copy up to the last step (the change held back while a write was under way is handed over when it
// ends), and the writer then has nothing more to do.
TEST_F(RecoveryCopy, CatchesUpThroughTheEventLoopAlone) {
    for (int k = 1; k <= 100; ++k) burstStep(song, k);
    const RecoveryWriter* writer = song.recoveryWriter();
    ASSERT_NE(writer, nullptr);
    const QByteArray expected = copyBytes(song);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && !(writer->written() == writer->posted() && readFile(path) == expected)) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(readFile(path), expected) << "the last step of the burst was never written";
    EXPECT_EQ(writer->written(), writer->posted());
}

// Undo and redo are steps of their own: the copy follows each, also at the end of a burst.
TEST_F(RecoveryCopy, FollowsUndoAndRedo) {
    for (int k = 1; k <= 30; ++k) burstStep(song, k);
    song.WaitForRecoveryFile();
    const QByteArray before = copyBytes(song);
    for (int n = 0; n < 12; ++n) ASSERT_TRUE(song.Undo());
    song.WaitForRecoveryFile();
    EXPECT_NE(copyBytes(song), before);
    EXPECT_EQ(readFile(path), copyBytes(song));
    for (int n = 0; n < 12; ++n) ASSERT_TRUE(song.Redo());
    song.WaitForRecoveryFile();
    EXPECT_EQ(readFile(path), before);
}

// A song that goes away right after a burst (the orderly end of the program) leaves the copy of its
// last step: nothing handed over is lost.
TEST_F(RecoveryCopy, HoldsTheLastStepWhenTheSongGoesAway) {
    QByteArray last;
    {
        Song doomed;
        makeBurstSong(doomed);
        doomed.TempFolder = dir.path();
        for (int k = 1; k <= 200; ++k) burstStep(doomed, k);
        last = copyBytes(doomed);
    }
    EXPECT_EQ(readFile(path), last);
}

// A song opened from a code page 932 file holding bytes the code page does not define keeps them
// through edits, undo and redo: its recovery copy is the file with only the edited note changed, the
// file itself after the undo, and reads back as the song.
TEST(RecoveryCopyOfAnOpenedFile, KeepsTheBytesCodePage932DoesNotDefine) {
    const QByteArray file =
        "[#SETTING]\r\nTempo=120.00\r\nTracks=1\r\nProjectName=\x83\x65\x85\x40\r\nVoiceDir=\r\nOutFile=\r\n"
        "CacheDir=\r\nTool1=\r\nTool2=\r\n[#0000]\r\nLength=480\r\nLyric=\x82\xf2\r\nNoteNum=60\r\n"
        "[#0001]\r\nLength=480\r\nLyric=\x82\xa0\xfd\r\nNoteNum=60\r\n[#TRACKEND]\r\n";
    QTemporaryDir dir;
    const QString opened = dir.filePath(u"song.tvx"_s);
    writeFile(opened, file);
    Song song;
    song.makeEmpty();
    ProjectSettings settings;
    qint32 index = 0;
    ReadProjectFile(opened, settings, index, song);
    song.setProjectSettings(settings);
    song.ResetUndoHistory();
    song.TempFolder = dir.path();
    const QString path = song.RecoveryFilePath();

    song.BeginPropUndo(1, 1, u"プロパティ"_s);
    song.NoteNums[1] = 37;
    song.EndPropUndo();
    song.WaitForRecoveryFile();
    QByteArray edited = file;
    edited.replace("\xfd\r\nNoteNum=60", "\xfd\r\nNoteNum=61");
    EXPECT_EQ(readFile(path), edited);
    ASSERT_TRUE(song.Undo());
    song.WaitForRecoveryFile();
    EXPECT_EQ(readFile(path), file);
    ASSERT_TRUE(song.Redo());
    song.WaitForRecoveryFile();
    EXPECT_EQ(readFile(path), edited);

    NoteArrays recovered;
    ProjectSettings recoveredSettings;
    index = 0;
    ReadProjectFile(path, recoveredSettings, index, recovered);
    EXPECT_EQ(recovered.Lyrics, song.Lyrics);
    EXPECT_EQ(recovered.NoteNums, song.NoteNums);
    EXPECT_EQ(recoveredSettings.ProjectName, song.ProjectName);
}

// A recovery copy that the disk does not take (here a file-size limit, in a child process) is said
// once, in words: the file and the reason. Further failures are not said until a copy has been written
// again; a failure after that is said again.
TEST(RecoveryCopyFailure, IsSaidOnceUntilACopyIsWrittenAgain) {
    UnprivilegedFolder temp;
    ASSERT_TRUE(temp.isValid());
    const QString folder = temp.path();
    EXPECT_EQ(runUnprivileged([&](ChildChecks& c) {
                  Song song;
                  FakeSongHost host(song);
                  song.attach(&host, nullptr);
                  fillSong(song, 200);
                  song.ResetUndoHistory();
                  song.TempFolder = folder;
                  const QString path = song.RecoveryFilePath();
                  const auto step = [&](int k) {
                      song.BeginPropUndo(0, 0, u"プロパティ"_s);
                      song.Lyrics[0] = u"か%1"_s.arg(k);
                      song.EndPropUndo();
                      song.WaitForRecoveryFile();
                      QCoreApplication::processEvents();  // what the writer says comes through the event loop
                  };
                  const auto said = [&] { return std::to_string(host.recoveryFailures.size()) + ": " +
                                                 host.recoveryFailures.join(u" / "_s).toStdString(); };
                  {
                      FileSizeLimit limit(1000);
                      step(1);
                      step(2);
                      step(3);
                  }
                  c.expect(host.recoveryFailures.size() == 1, "said " + said());
                  const QString first = host.recoveryFailures.value(0);
                  c.expect(first.contains(path), "the file not named: " + said());
                  c.expect(first.contains(SystemErrorText(EFBIG)), "no reason: " + said());
                  step(4);
                  c.expect(readFile(path) == copyBytes(song), "the copy was not written once it could be");
                  c.expect(host.recoveryFailures.size() == 1, "said after a written copy: " + said());
                  {
                      FileSizeLimit limit(1000);
                      step(5);
                      step(6);
                  }
                  c.expect(host.recoveryFailures.size() == 2, "said " + said());
              }),
              "");
}

// A note made longer than a project file holds (rest removal, merging, quantising and a drag give one
// without the note dialog's bound) stops no step from reaching the copy: the step that made it and
// every later one are written, the note cut into entries a file holds, and nothing is said of a
// failure. The copy opens as the song in the same time and says which note was cut; once the note is
// gone again (here by undo) the copy is the song's project file. The user's save stays refused.
TEST(RecoveryCopyOfAnOverlongNote, KeepsEveryLaterEditAndTheSongsTime) {
    QTemporaryDir temp;
    Song song;
    FakeSongHost host(song);
    song.attach(&host, nullptr);
    fillSong(song, 5);
    song.ResetUndoHistory();
    song.TempFolder = temp.path();
    const QString path = song.RecoveryFilePath();
    const auto step = [&](qint32 note, const auto& change) {
        song.BeginPropUndo(note, note, u"プロパティ"_s);
        change();
        song.EndPropUndo();
        song.WaitForRecoveryFile();
        QCoreApplication::processEvents();  // what the writer says comes through the event loop
    };
    step(1, [&] { song.Lengths[1] = OverlongLength; });
    step(3, [&] { song.Lyrics[3] = u"あと"_s; });
    step(1, [&] { song.Lyrics[1] = u"ながい"_s; });
    song.SelStart = song.SelEnd = 4;
    song.ChangeNoteKeys(2, false);
    song.WaitForRecoveryFile();
    QCoreApplication::processEvents();

    EXPECT_EQ(host.recoveryFailures, QStringList());
    const QByteArray copy = readFile(path);
    EXPECT_EQ(copy, copyBytes(song));
    NoteArrays opened;
    EXPECT_EQ(openCopy(copy, opened), QStringList{cutSaid(2, u"ながい"_s, OverlongLength)});
    ASSERT_EQ(opened.noteCount(), 6);
    expectSameSong(song, opened);
    EXPECT_EQ(opened.Lyrics, (QStringList{u"n0"_s, u"ながい"_s, u"R"_s, u"n2"_s, u"あと"_s, u"n4"_s}));
    EXPECT_EQ(opened.NoteNums.at(5), 36);

    EXPECT_THROW(WriteProjectFile(temp.filePath(u"song.tvx"_s), song.projectSettings(), song), ProjectLengthError);

    for (int n = 0; n < 4; ++n) ASSERT_TRUE(song.Undo());
    song.WaitForRecoveryFile();
    EXPECT_EQ(readFile(path), Cp932::encodeMarked(ProjectFileText(song.projectSettings(), song)));
    EXPECT_TRUE(openCopy(readFile(path), opened).isEmpty());
}

// The longest entry a project file holds, in internal ticks: the first part of a cut, and each of its
// rests but the last.
constexpr qint32 Part = MaxFileLength * 4;

// One entry of a song: lyric, length (internal ticks) and extension string.
struct Entry {
    QString lyric;
    qint32 length = 480;
    QString ext = {};
};
NoteArrays songOf(const QList<Entry>& entries) {
    NoteArrays song;
    song.resizeNotes(qint32(entries.size()));
    for (qint32 i = 0; i < song.noteCount(); ++i) {
        song.Lyrics[i] = entries.at(i).lyric;
        song.Lengths[i] = entries.at(i).length;
        song.NoteNums[i] = 30 + i;
        song.NoteExt[i] = entries.at(i).ext;
    }
    return song;
}

// An extension string with a tempo of the note's own.
QString withTempo(const QString& tempo) {
    QString ext;
    SetNoteOption(ext, u"tempo"_s, tempo);
    return ext;
}

// A file's text with its "CutNotes=" line (if any) replaced by `line` (none for an empty one), which
// stands after the song's settings.
QString withCutNotesLine(const QString& file, const QString& line) {
    QString text = file;
    const qsizetype at = text.indexOf(u"CutNotes="_s);
    if (at >= 0) text.remove(at, text.indexOf(u"\r\n"_s, at) + 2 - at);
    if (!line.isEmpty()) text.insert(text.indexOf(u"[#0000]"_s), line + u"\r\n"_s);
    return text;
}

// A file's text without the note section headed `header`.
QString withoutSection(const QString& file, const QString& header) {
    QString text = file;
    const qsizetype at = text.indexOf(header);
    text.remove(at, text.indexOf(u"[#"_s, at + 1) - at);
    return text;
}

// A note that opening a copy says was cut: its number, lyric and length before the cut (internal ticks).
struct Said {
    int number = 0;
    QString lyric;
    qint32 length = 0;
};

struct CutNotesCase {
    const char* what;
    QString file;
    QList<Said> said;  // what opening it says, in this order
};

// The copies the program's writer gives, and files with a "CutNotes=" line that it never gives.
QList<CutNotesCase> cutNotesCases() {
    QList<CutNotesCase> cases;
    const auto copy = [&](const char* what, const NoteArrays& song, const QList<Said>& said) {
        cases << CutNotesCase{what, RecoveryFileText(ProjectSettings{}, song), said};
    };
    const auto byHand = [&](const char* what, const QString& file, const QList<Said>& said) {
        cases << CutNotesCase{what, file, said};
    };

    // As the program writes them.
    copy("one cut note", songOf({{u"a"_s, 1920}, {u"ながい"_s, OverlongLength}, {u"c"_s}}),
         {{2, u"ながい"_s, OverlongLength}});
    const NoteArrays twoCut =
        songOf({{u"a"_s}, {u"b"_s, OverlongLength}, {u"c"_s}, {u"d"_s, 2 * Part + 8}, {u"e"_s}});
    copy("two cut notes, one into two rests", twoCut, {{2, u"b"_s, OverlongLength}, {5, u"d"_s, 2 * Part + 8}});
    copy("a note cut into five rests", songOf({{u"a"_s}, {u"x"_s, 5 * Part + 1234 * 4 + 3}}),
         {{2, u"x"_s, 5 * Part + 1234 * 4 + 3}});
    copy("a cut whose last rest is of the longest length too", songOf({{u"x"_s, 3 * Part}, {u"y"_s}}),
         {{1, u"x"_s, 3 * Part}});
    copy("a cut that leaves a rest of less than one file tick (written as one)",
         songOf({{u"x"_s, 2 * Part + 1}, {u"y"_s}}), {{1, u"x"_s, 2 * Part + 1}});
    copy("a cut note followed by a rest of the song's own", songOf({{u"x"_s, OverlongLength}, {u"R"_s}, {u"y"_s}}),
         {{1, u"x"_s, OverlongLength}});
    copy("a cut rest, which is not named", songOf({{u"a"_s}, {u"R"_s, OverlongLength}, {u"b"_s}}), {});
    // Five internal ticks leave the file one internal tick behind the song; the note's tempo, four times
    // the song's, makes that four ticks of its own, which the cut's last rest takes up.
    copy("a cut whose last rest takes up the file's lead from before a tempo change",
         songOf({{u"a"_s, 5}, {u"x"_s, OverlongLength, withTempo(u"480"_s)}, {u"y"_s}}),
         {{2, u"x"_s, OverlongLength}});
    QList<Entry> many;
    QList<Said> firstTwenty;
    for (int i = 0; i < 25; ++i) {
        many << Entry{u"x%1"_s.arg(i), OverlongLength};
        if (i < MaxCutNotesSaid) firstTwenty << Said{2 * i + 1, u"x%1"_s.arg(i), OverlongLength};
    }
    copy("more cut notes than a message shows", songOf(many), firstTwenty);
    QStringList all;
    for (int i = 0; i < 25; ++i) all << u"%1:4000480"_s.arg(2 * i + 1);
    const QString manyCut = RecoveryFileText(ProjectSettings{}, songOf(many));
    byHand("a line naming more cut notes than a message shows",
           withCutNotesLine(manyCut, u"CutNotes="_s + all.join(u',')), firstTwenty);

    // Made or edited by hand.
    const QString plain =
        ProjectFileText(ProjectSettings{}, songOf({{u"a"_s}, {u"b"_s}, {u"c"_s, Part}, {u"d"_s}, {u"e"_s}}));
    byHand("a typed line over an uncut note of the longest length followed by sung notes",
           withCutNotesLine(plain, u"CutNotes=3:3456001"_s), {});
    byHand("a typed line over a note of the longest length followed by a rest of what it names",
           withCutNotesLine(ProjectFileText(ProjectSettings{},
                                            songOf({{u"a"_s}, {u"b"_s}, {u"c"_s, Part}, {u"R"_s, 8}, {u"d"_s}})),
                            u"CutNotes=3:3456001"_s),
           {{3, u"c"_s, 3456001 * 4}});
    const QString twiceCut = RecoveryFileText(ProjectSettings{}, songOf({{u"ながい"_s, 2 * Part + 400}}));
    byHand("a copy whose first note section was deleted: the line names a rest",
           withoutSection(twiceCut, u"[#0000]"_s), {});
    const QString cutOnce = RecoveryFileText(ProjectSettings{}, songOf({{u"x"_s, Part + 4000 * 4}, {u"y"_s}}));
    byHand("a copy whose last rest was shortened", QString(cutOnce).replace(u"Length=4000\r\n"_s, u"Length=3999\r\n"_s),
           {});
    const QString cutThrice = RecoveryFileText(ProjectSettings{}, songOf({{u"x"_s, 3 * Part + 4000 * 4}, {u"y"_s}}));
    byHand("a copy one of whose rests of the longest length was deleted", withoutSection(cutThrice, u"[#0001]"_s), {});
    byHand("a copy whose last rest was deleted", withoutSection(cutThrice, u"[#0003]"_s), {});
    byHand("a line naming one of a cut's rests, followed by the others",
           withCutNotesLine(cutThrice, u"CutNotes=2:%1"_s.arg(2 * MaxFileLength + 4000)), {});
    byHand("a copy whose rest was made a sung note", QString(cutOnce).replace(u"Lyric=R\r\n"_s, u"Lyric=ら\r\n"_s), {});

    const QString one = RecoveryFileText(ProjectSettings{}, songOf({{u"a"_s}, {u"x"_s, OverlongLength}, {u"c"_s}}));
    const Said x{2, u"x"_s, OverlongLength};
    const auto line = [&](const char* what, const QString& cutNotes, const QList<Said>& said) {
        byHand(what, withCutNotesLine(one, cutNotes), said);
    };
    byHand("a copy whose cut note was shortened",
           QString(one).replace(u"Length=%1\r\n"_s.arg(MaxFileLength), u"Length=480\r\n"_s), {});
    line("the note named three times", u"CutNotes=2:4000480,2:4000480,2:4000480"_s, {x});
    QString lots = u"CutNotes="_s;
    for (int i = 0; i < 200000; ++i) lots += u"2:4000480,"_s;
    byHand("200,000 entries naming one note, then another cut note",
           withCutNotesLine(RecoveryFileText(ProjectSettings{}, twoCut), lots + u"5:%1"_s.arg((2 * Part + 8) / 4)),
           {{2, u"b"_s, OverlongLength}, {5, u"d"_s, 2 * Part + 8}});
    line("the note named with another length first", u"CutNotes=2:9000000,2:4000480"_s, {x});
    line("names past the end, and none", u"CutNotes=5:4000480,0:4000480,-1:4000480,2:4000480"_s, {x});
    line("an empty line", u"CutNotes="_s, {});
    line("no length", u"CutNotes=2"_s, {});
    line("an empty length", u"CutNotes=2:"_s, {});
    line("no number", u"CutNotes=:4000480"_s, {});
    line("a number that is no number", u"CutNotes=x:4000480"_s, {});
    line("a length that is no number", u"CutNotes=2:4000480x"_s, {});
    line("a second colon", u"CutNotes=2:4000480:5"_s, {});
    line("a length a file holds", u"CutNotes=2:3455999"_s, {});
    line("a negative length", u"CutNotes=2:-4000480"_s, {});
    line("a length past what a song holds", u"CutNotes=2:99999999999"_s, {});
    line("empty entries", u"CutNotes=,,2:4000480,,"_s, {x});
    line("another key", u"CutNote=2:4000480"_s, {});
    line("no equals sign", u"CutNotes 2:4000480"_s, {});
    return cases;
}

// A copy's word of a cut note is believed only where it is true: opening the copy says it of each note
// the cut left, once, where that note stands at the length a file holds and is followed by the rests
// the cut leaves for the length the word names; never of a rest, nor of a note the file does not hold
// so. What opening reads is the same whatever is said. Appending the copy to a song says nothing of
// it (an append keeps no setting, and numbers the notes otherwise).
TEST(RecoveryCopyOfAnOverlongNote, ItsCutIsSaidOnlyOfTheNoteTheCutLeftWhenTheCopyIsOpened) {
    for (const CutNotesCase& c : cutNotesCases()) {
        SCOPED_TRACE(c.what);
        QStringList expected;
        for (const Said& s : c.said) expected << cutSaid(s.number, s.lyric, s.length);
        NoteArrays opened;
        EXPECT_EQ(openCopy(Cp932::encodeMarked(c.file), opened).join(u'\n').toStdString(),
                  expected.join(u'\n').toStdString());
        ProjectSettings settings;
        qint32 index = 0;
        NoteArrays unsaid;
        ReadProjectText(c.file, settings, index, unsaid);
        EXPECT_EQ(opened.Lyrics, unsaid.Lyrics);
        EXPECT_EQ(opened.Lengths, unsaid.Lengths);
        EXPECT_EQ(opened.NoteExt, unsaid.NoteExt);
    }

    Song song;
    fillSong(song, 3);
    song.Lengths[1] = OverlongLength;
    const QString copy = RecoveryFileText(ProjectSettings{}, song);
    QTemporaryDir temp;
    const QString path = temp.filePath(u"copy.tvx"_s);
    writeFile(path, Cp932::encodeMarked(copy));
    NoteArrays appended;
    qint32 index = 0;
    QStringList problems;
    ReadProjectNotes(path, index, appended, &problems);
    EXPECT_EQ(appended.noteCount(), 4);
    EXPECT_EQ(problems, QStringList());
}

// Killed at each system call of its write in turn (the write the writer's thread makes, here on this
// thread, where the kill sweep sees every call), the writer of a copy with an overlong note (the copy
// before it holds that note too, cut, and the step writes a later edit) leaves the copy before the step
// or the new one, whole: never a torn file, never none. Once the write is through, the copy opens with
// the later edit, in the song's time, and says which note was cut.
TEST(RecoveryCopyOfAnOverlongNote, KilledAtEachCallOfItsWriteLeavesAWholeCopy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"temp$$$.tvx"_s);
    ProjectSettings settings;
    settings.ProjectName = u"回復の試験"_s;
    settings.Tempo = 120;
    Song earlier;
    fillSong(earlier, 6);
    earlier.Lengths[2] = OverlongLength;
    Song later;
    fillSong(later, 6);
    later.Lengths[2] = OverlongLength;
    later.Lyrics[4] = u"あと"_s;
    const auto bytesOf = [&](const Song& s) {
        return Cp932::encodeAsKeepingBytes(RecoveryFileText(settings, s), settings.Encoding);
    };
    const QByteArray old = bytesOf(earlier), fresh = bytesOf(later);
    ASSERT_NE(old, fresh);

    QStringList wrong;
    int oldSeen = 0, freshSeen = 0, lastCall = -1;
    std::string failure;
    const int points = killAtEveryCall(
        [&] {
            // What a killed write left beside the copy goes with it: each kill starts from the copy before.
            QDir folder(dir.path());
            for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) folder.remove(name);
            writeFile(path, old);
        },
        [&] { RecoveryWriter::writeCopy({path, settings, later}); },
        [&](int call, long nr) {
            const QString when = u"killed at call %1 (%2)"_s.arg(call).arg(QString::fromStdString(systemCallName(nr)));
            lastCall = call;
            const QByteArray bytes = readFile(path);
            if (bytes == fresh) ++freshSeen;
            else if (bytes == old) ++oldSeen;
            else wrong << when + u": the copy holds %1 bytes of neither"_s.arg(bytes.size());
        },
        &failure);
    ASSERT_GT(points, 0) << failure;
    std::cout << "[ kill sweep ] the recovery copy with an overlong note: " << points << " kill points, " << oldSeen
              << " left the copy before, " << freshSeen << " the new one" << std::endl;
    EXPECT_EQ(wrong, QStringList());
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(freshSeen, 0);
    // The last kill point falls after the whole write.
    EXPECT_EQ(lastCall, points - 1);
    ASSERT_EQ(readFile(path), fresh);
    NoteArrays opened;
    ProjectSettings read;
    EXPECT_EQ(openCopy(fresh, opened, &read), QStringList{cutSaid(3, u"n2"_s, OverlongLength)});
    expectSameSong(later, opened);
    EXPECT_EQ(read.ProjectName, settings.ProjectName);
}

// Holds the address space of this process to what it uses now and a little more: a new thread (which
// needs room for its stack) can no longer be started, while small allocations still succeed.
void leaveNoRoomForAThread() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    const rlim_t size = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (4u << 20);
    const rlimit limit{size, size};
    setrlimit(RLIMIT_AS, &limit);
}

// A system that cannot start the writer's thread (out of threads or memory) neither fails the edit
// nor hangs the program where it waits for the copy (opening a song, quitting): the copy is written
// as the edit is recorded.
TEST(RecoveryCopyWithoutAThread, EditsGoOnAndTheWaitEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTemporaryDir dir;
            Song song;
            fillSong(song, 8);
            song.TempFolder = dir.path();
            leaveNoRoomForAThread();
            try {
                song.PushUndoRecord(u"LYRIC\t0"_s, u"LYRIC\t1"_s, u"c"_s);
            } catch (...) {
                std::fputs("the edit failed\n", stderr);
                std::_Exit(1);
            }
            alarm(10);  // a wait that never ends is killed
            song.WaitForRecoveryFile();
            if (readFile(dir.filePath(u"temp$$$.tvx"_s)) != copyBytes(song)) {
                std::fputs("the copy is not the song\n", stderr);
                std::_Exit(2);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Step 0 of a burst over an overlong note: note 17 made longer than a project file holds.
constexpr qint32 OverlongNote = 17;
void makeOverlong(Song& song) {
    song.BeginPropUndo(OverlongNote, OverlongNote, u"ノート結合"_s);
    song.Lengths[OverlongNote] = OverlongLength;
    song.EndPropUndo();
}

// The child of the crash test: a burst of edits that never ends (after an edit that makes a note
// overlong when TOVA_RECOVERY_OVERLONG is set), reporting after each step its number and the number of
// the snapshot whose copy was last written ("k w"), until it is killed.
TEST(RecoveryCopyCrash, DISABLED_Child) {
    const QString folder = qEnvironmentVariable("TOVA_RECOVERY_CHILD");
    if (folder.isEmpty()) GTEST_SKIP() << "run by RecoveryCopyCrash.KilledDuringABurst";
    Song song;
    makeBurstSong(song);
    song.TempFolder = folder;
    if (qEnvironmentVariableIsSet("TOVA_RECOVERY_OVERLONG")) makeOverlong(song);
    for (int k = 1; k <= 200000; ++k) {
        burstStep(song, k);
        const RecoveryWriter* writer = song.recoveryWriter();
        std::printf("%d %llu\n", k, static_cast<unsigned long long>(writer ? writer->written() : 0));
        std::fflush(stdout);
    }
}

// Killed (SIGKILL) in the middle of a burst of edits, the program leaves a copy that opens as a valid
// project equal to the song after one of its steps: never a torn file, and never older than the copy
// the program had seen written before its last report. With a note longer than a project file holds
// the copy follows the burst as well: it holds that note cut, opens as the song in the same time and
// says which note was cut.
void killDuringABurst(bool overlong) {
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TOVA_RECOVERY_CHILD"_s, dir.path());
    if (overlong) env.insert(u"TOVA_RECOVERY_OVERLONG"_s, u"1"_s);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(u"/proc/self/exe"_s, {u"--gtest_filter=RecoveryCopyCrash.DISABLED_Child"_s,
                                      u"--gtest_also_run_disabled_tests"_s});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    // Killed once several copies have been written, while the burst goes on.
    const auto reported = [&output](qulonglong& step, qulonglong& written) {
        const qsizetype end = output.lastIndexOf('\n');
        if (end < 0) return false;
        const qsizetype begin = output.lastIndexOf('\n', end - 1) + 1;
        const QList<QByteArray> f = output.mid(begin, end - begin).split(' ');
        if (f.size() != 2) return false;
        step = f[0].toULongLong();
        written = f[1].toULongLong();
        return true;
    };
    qulonglong step = 0, written = 0;
    while (!(reported(step, written) && written >= 5)) {
        ASSERT_TRUE(child.waitForReadyRead(30000)) << "the child stopped: " << output.right(300).toStdString();
        output += child.readAllStandardOutput();
    }
    child.kill();
    child.waitForFinished();
    output += child.readAllStandardOutput();
    ASSERT_TRUE(reported(step, written));
    // A step hands over at most one snapshot, step 0 (the overlong note) one more.
    const qulonglong firstStep = written - (overlong ? 1 : 0);
    ASSERT_GE(step, firstStep);

    const QString path = dir.filePath(u"temp$$$.tvx"_s);
    const QByteArray copy = readFile(path);
    ASSERT_FALSE(copy.isEmpty()) << "no copy was written";
    NoteArrays opened;
    const QStringList said = openCopy(copy, opened);
    EXPECT_EQ(opened.noteCount(), BurstNotes + (overlong ? 1 : 0));
    if (overlong) EXPECT_EQ(said, QStringList{cutSaid(OverlongNote + 1, opened.Lyrics.value(OverlongNote), OverlongLength)});
    else EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();

    // The song after each step from the one last reported written to the one after the last report.
    Song replay;
    makeBurstSong(replay);
    if (overlong) makeOverlong(replay);
    QStringList lyrics = opened.Lyrics;  // the song's, less the rest the overlong note was cut into
    if (overlong) lyrics.removeAt(OverlongNote + 1);
    qulonglong found = 0;
    for (qulonglong k = 1; k <= step + 1 && !found; ++k) {
        burstStep(replay, int(k));
        if (k >= firstStep && replay.Lyrics == lyrics && copyBytes(replay) == copy) found = k;
    }
    EXPECT_NE(found, 0u) << "the copy is none of the steps " << firstStep << " to " << step + 1;
    if (found) expectSameSong(replay, opened);
    ::testing::Test::RecordProperty("steps", QString::number(step).toStdString());
    ::testing::Test::RecordProperty("copy", QString::number(found).toStdString());
}

TEST(RecoveryCopyCrash, KilledDuringABurst) { killDuringABurst(false); }
TEST(RecoveryCopyCrash, KilledDuringABurstOverAnOverlongNote) { killDuringABurst(true); }

}  // namespace
