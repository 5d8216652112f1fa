// A save into a file itself (where its folder takes no new file) keeps its new content aside until it
// ends: a save stopped at any moment is finished the next time the file is settled, and the record it
// left never writes a file that is no longer as the save left it, nor any other file.
#include "platform/FakePorts.h"
#include "platform/FileReplace.h"
#include "platform/InPlaceRecovery.h"
#include "platform/MessageText.h"
#include "platform/lean/Files.h"
#include "platform/lean/InPlaceJournal.h"
#include "support/FailingLocks.h"
#include "support/FullDisk.h"
#include "support/KillSweep.h"
#include "support/StoppedSave.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <map>

using namespace tova;
using namespace tova::test;
using namespace Qt::StringLiterals;
using Journal = tova::lean::InPlaceJournal;
using Kind = Journal::Settled::Kind;

namespace {

std::string onDisk(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Bytes that differ from block to block and from one content to the other.
QByteArray content(int size, char seed) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = char(seed + (i * 7 + i / 4096) % 23);
    return bytes;
}

// The texts of the messages shown, one a line.
std::string texts(const FakeMessageBox& box, qsizetype from = 0) {
    QStringList out;
    for (const MessageRequest& r : box.shown.mid(from)) out << r.text;
    return out.join(u'\n').toStdString();
}

// The parts of a message, one a file: each starts a line with the file's path (further lines of a part
// go on with the words).
QStringList byFile(const QString& text) {
    QStringList parts;
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(u'/') || parts.isEmpty())
            parts << line;
        else
            parts.last() += u'\n' + line;
    }
    return parts;
}

// Makes a file look last written an hour ago, so that any write to it afterwards shows in its time.
void writtenAnHourAgo(const QString& path) {
    const timeval times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ::utimes(QFile::encodeName(path).constData(), times);
}

// What a save stopped after its first block leaves.
QByteArray halfSavedOf(const QByteArray& old, const QByteArray& fresh) {
    return fresh.left(4096) + old.mid(4096) + QByteArray(std::max<qsizetype>(0, fresh.size() - old.size()), '\0');
}

// Writes `old` at `path`, stops a save of `fresh` into it once its content is kept aside, and leaves
// `left` in the file (what the save had written when it was stopped, or what was done to it since).
void stoppedLeaving(const QString& path, const QByteArray& old, const QByteArray& fresh, const QByteArray& left) {
    writeFile(path, old);
    ASSERT_TRUE(keepAndStop({path}, {fresh}));
    if (left != old) overwriteInPlace(path, left);
}

// Writes `old` at `path` and stops a save of `fresh` into it after its first block, as a program killed
// then leaves it.
void stoppedHalfWay(const QString& path, const QByteArray& old, const QByteArray& fresh) {
    stoppedLeaving(path, old, fresh, halfSavedOf(old, fresh));
}

// The message that a file holds its old content, and where the save's content is kept for the user.
QString leftOld(const QString& path, const QString& kept) {
    return path + u": 保存が中断される前の内容のままのため、そのままにしました。\n保存しようとした内容は「"_s + kept +
           u"」に残してあります。"_s;
}

// The name of a file's record in the journal folder (by its device and inode).
QString recordOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QString();
    return u"%1-%2.rec"_s.arg(qulonglong(st.st_dev), 16, 16, QChar(u'0')).arg(qulonglong(st.st_ino), 16, 16, QChar(u'0'));
}

// The line that ends a message naming contents put in the kept folder: the user may remove them.
QString removable(const QString& kept) {
    return u"\n「"_s + QFileInfo(kept).path() + u"」に置いた内容は、要らなくなったら削除してかまいません。"_s;
}

// A file of a test whose save was stopped: what it held before, what the stopped save meant to write,
// and what a save wrote over it since ("" when none did).
struct Stopped {
    QByteArray old, fresh, later;
};

// Reads a message of a start line by line against the files as they stand (called the moment it is
// shown): each file is named once, with a line that it holds what it says (its content from before the
// stopped save, the stopped save's content written whole, or the content saved anew) or that its folder
// is away; each place a line names holds the content the stopped save of that file meant to write, and
// no other line names it; a folder said to have refused a content does not hold it; the closing line
// names the folder the places told lie in. Every file not said to be finished has its place told, or is
// said to have lost it. Answers what is not true, one a line ("" when all is).
std::string untrueLines(const QString& text, const std::map<QString, Stopped>& files) {
    static const QRegularExpression place(u"「([^」]*)」に(?:残してあります|あります)。$"_s);
    static const QRegularExpression refused(u"^保存しようとした内容を置くフォルダ「([^」]*)」に移せませんでした。"_s);
    static const QRegularExpression removable(u"^「([^」]*)」に置いた内容は、要らなくなったら削除してかまいません。$"_s);
    QStringList wrong, named, places;
    QString file, refusing;
    std::map<QString, bool> told;
    for (const QString& line : text.split(u'\n')) {
        const qsizetype colon = line.indexOf(u": "_s);
        if (line.startsWith(u'/') && colon > 0) {
            file = line.left(colon);
            refusing.clear();
            const auto it = files.find(file);
            if (it == files.end()) {
                wrong << u"a file the test did not stop a save of: "_s + line;
                continue;
            }
            if (named.contains(file)) wrong << u"named again: "_s + line;
            named << file;
            const Stopped& s = it->second;
            const QString said = line.mid(colon + 2);
            const QByteArray now = readFile(file);
            bool holds = false;
            if (said.startsWith(u"保存が中断される前の内容のままのため、"_s)) holds = now == s.old;
            else if (said.startsWith(u"同じファイルを新たに保存するため、"_s)) holds = !s.later.isEmpty() && now == s.later;
            else if (said.startsWith(u"中断された保存を最後まで書き込みました。"_s))
                told[file] = holds = now == s.fresh || (!s.later.isEmpty() && now == s.later);
            else if (said.startsWith(u"ファイルのあるフォルダが見つからないため、"_s)) holds = !QFileInfo::exists(QFileInfo(file).path());
            else wrong << u"a line the test does not know: "_s + line;
            if (!holds) wrong << line + u" (the file holds %1 bytes)"_s.arg(now.size());
            continue;
        }
        if (const QRegularExpressionMatch m = removable.match(line); m.hasMatch()) {
            const QString folder = m.captured(1);
            if (!QFileInfo(folder).isDir() || !std::any_of(places.begin(), places.end(), [&](const QString& p) {
                    return QFileInfo(p).path() == folder;
                }))
                wrong << u"no content told lies in the folder named: "_s + line;
            continue;
        }
        if (const QRegularExpressionMatch m = refused.match(line); m.hasMatch()) {
            refusing = m.captured(1);
            continue;
        }
        if (const QRegularExpressionMatch m = place.match(line); m.hasMatch() && files.count(file)) {
            const QString at = m.captured(1);
            if (readFile(at) != files.at(file).fresh) wrong << file + u": "_s + line + u" (holds %1 bytes)"_s.arg(readFile(at).size());
            if (places.contains(at)) wrong << file + u": a place named again: "_s + line;
            if (!refusing.isEmpty() && QFileInfo(at).path() == refusing) wrong << file + u": in the folder said to refuse it: "_s + line;
            places << at;
            told[file] = true;
            continue;
        }
        if (line == u"中断された保存の控えもなくなっています。"_s && files.count(file)) {
            told[file] = true;
            continue;
        }
        if (line.startsWith(u"フォルダが戻ったときに、"_s)) continue;  // what is done once it is back
        wrong << u"a line the test does not know: "_s + line;
    }
    for (const auto& [path, s] : files) {
        if (!named.contains(path)) wrong << u"not named: "_s + path;
        else if (!told[path]) wrong << u"its stopped save's content not told: "_s + path;
    }
    return wrong.join(u'\n').toStdString();
}

// A message box that reads each message against the files the moment it is shown (untrueLines).
class CheckedMessageBox : public FakeMessageBox {
public:
    explicit CheckedMessageBox(const std::map<QString, Stopped>& files) : files_(files) { Ports::setMessageBox(this); }
    ~CheckedMessageBox() override { Ports::setMessageBox(nullptr); }
    MsgResult show(const MessageRequest& request) override {
        const std::string untrue = untrueLines(request.text, files_);
        if (!untrue.empty()) wrong += untrue + "\nin: " + request.text.toStdString() + '\n';
        return FakeMessageBox::show(request);
    }
    std::string wrong;

private:
    const std::map<QString, Stopped>& files_;
};

// Has the records in the journal folder name their files' device by another number, as the records of
// a disk or share do once it is mounted again under another device number (plugged in after another
// one, mounted in another order at a restart).
void renumberDevice(const QString& folder) {
    const auto other = [](const QByteArray& hex) {
        return QByteArray::number(hex.toULongLong(nullptr, 16) ^ 0x5a5a, 16).rightJustified(16, '0');
    };
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const QString path = folder + u'/' + name;
        if (name.endsWith(u".rec"_s)) {
            QList<QByteArray> lines = readFile(path).split('\n');
            for (QByteArray& line : lines)
                for (const QByteArray key : {QByteArray("member "), QByteArray("file ")})
                    if (line.startsWith(key)) line = key + other(line.mid(key.size(), 16)) + line.mid(key.size() + 16);
            writeFile(path, lines.join('\n'));
        }
        ASSERT_TRUE(QFile::rename(path, folder + u'/' + QString::fromLatin1(other(name.left(16).toLatin1())) + name.mid(16)));
    }
}

}  // namespace

// Whatever moment of a save the program was stopped at, the file is finished with the new content the
// next time it is settled, and the user is told; nothing is left in the journal folder. The states are
// those the save passes through once it has begun to change the file: room taken past its end, new
// blocks over old ones, a new end inside an old block, the new content before the cut, the saved file
// whose record was not yet removed (settled without a word). (A file it had not yet changed is left as
// it is: AFileHoldingItsOldContentIsLeftAndItsNewContentKeptForTheUser.)
TEST(InPlaceJournal, ASaveStoppedAtAnyMomentIsFinishedWhenTheFileIsNextSettled) {
    const QByteArray longOld = content(3 * 4096 + 100, 'a'), longNew = content(5 * 4096 + 7, 'A');
    const QByteArray shortNew = content(2 * 4096 + 1000, 'N');
    struct Row {
        const char* what;
        QByteArray old, fresh;
        std::function<QByteArray(const QByteArray& old, const QByteArray& fresh)> left;
        bool told = true;
    } rows[] = {
        {"stopped once room was taken past the old end", longOld, longNew,
         [](auto& o, auto& f) { return o + QByteArray(f.size() - o.size(), '\0'); }},
        {"stopped part way through taking room past the old end (zeros written where none is allocated ahead)",
         longOld, longNew, [](auto& o, auto& f) { return o + QByteArray((f.size() - o.size()) / 2, '\0'); }},
        {"stopped after the first new block", longOld, longNew,
         [](auto& o, auto& f) { return f.left(4096) + o.mid(4096) + QByteArray(f.size() - o.size(), '\0'); }},
        {"stopped with the new content past the old end", longOld, longNew,
         [](auto&, auto& f) { return f.left(4 * 4096) + QByteArray(f.size() - 4 * 4096, '\0'); }},
        {"a shorter content stopped once the file was marked for writing, a byte past its old end", longOld, shortNew,
         [](auto& o, auto&) { return o + '\0'; }},
        {"a shorter content stopped after its first block", longOld, shortNew,
         [](auto& o, auto& f) { return f.left(4096) + o.mid(4096); }},
        {"a shorter content stopped before the block it ends in", longOld, shortNew,
         [](auto& o, auto& f) { return f.left(2 * 4096) + o.mid(2 * 4096); }},
        {"a shorter content written whole, ending inside an old block, not yet cut", longOld, shortNew,
         [](auto& o, auto& f) { return f + o.mid(f.size()); }},
        {"an empty old file, stopped once room was taken", QByteArray(), shortNew,
         [](auto&, auto& f) { return QByteArray(f.size(), '\0'); }},
        {"an empty new content, stopped before the cut", longOld, QByteArray(),
         [](auto& o, auto&) { return o + '\0'; }},
        {"saved whole, its record not yet removed", longOld, shortNew, [](auto&, auto& f) { return f; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"song.tvx"_s);
        writeFile(path, row.old);
        ASSERT_TRUE(keepAndStop({path}, {row.fresh}));
        overwriteInPlace(path, row.left(row.old, row.fresh));

        const std::vector<Journal::Settled> settled = Journal::settle(onDisk(path));
        EXPECT_EQ(readFile(path), row.fresh);
        ASSERT_EQ(settled.size(), row.told ? 1u : 0u);
        if (row.told) {
            EXPECT_EQ(settled[0].kind, Kind::Finished);
            EXPECT_EQ(settled[0].path, onDisk(path));
        }
        EXPECT_EQ(journal.entries(), QStringList());
        EXPECT_TRUE(Journal::settle(onDisk(path)).empty());  // settled once
    }
}

// A content of the old size (the common save: a value edited to one of the same width) stopped where a
// save marks the file one byte longer before writing it: once marked, after its first block, and
// written whole before its end was set back. In one file and in a set of three (the others marked,
// as the save marks every file before it writes the first), with every block differing and with only
// the last partial block differing: the next settle leaves each file exactly new.
TEST(InPlaceJournal, AContentOfTheOldSizeStoppedAnywhereIsFinishedExactlyNew) {
    const QByteArray old = content(3 * 4096 + 100, 'o');
    QByteArray lastBlockOnly = old;
    for (qsizetype i = 3 * 4096; i < lastBlockOnly.size(); ++i) lastBlockOnly[i] = 'z';
    const QList<QByteArray> fresh{content(3 * 4096 + 100, 'n'), lastBlockOnly};
    struct Stop {
        const char* what;
        std::function<QByteArray(const QByteArray& old, const QByteArray& fresh)> left;
    } stops[] = {
        {"once marked", [](auto& o, auto&) { return o + '\0'; }},
        {"after its first block", [](auto& o, auto& f) { return f.left(4096) + o.mid(4096) + '\0'; }},
        {"written whole before its end was set", [](auto&, auto& f) { return f + '\0'; }},
    };
    for (const qsizetype files : {1, 3}) {
        for (const QByteArray& f : fresh) {
            for (const Stop& stop : stops) {
                SCOPED_TRACE(QStringLiteral("%1 file(s), %2, %3")
                                 .arg(files)
                                 .arg(f == lastBlockOnly ? u"only the last block differing"_s : u"every block differing"_s)
                                 .arg(QString::fromLatin1(stop.what))
                                 .toStdString());
                OwnJournalFolder journal;
                QTemporaryDir dir;
                QStringList paths;
                QList<QByteArray> news;
                for (qsizetype i = 0; i < files; ++i) {
                    paths << dir.filePath(QStringLiteral("oto%1.ini").arg(i));
                    writeFile(paths[i], old);
                    news << f;
                }
                ASSERT_TRUE(keepAndStop(paths, news));
                for (qsizetype i = 0; i < files; ++i) overwriteInPlace(paths[i], i == 0 ? stop.left(old, f) : old + '\0');
                Journal::settleAll();
                for (qsizetype i = 0; i < files; ++i) EXPECT_EQ(readFile(paths[i]), f) << i;
                EXPECT_EQ(journal.entries(), QStringList());
            }
        }
    }
}

// Records as the previous version of the program wrote them (with the file's time of last change) and
// the states its save leaves once it has begun (it made a file that does not grow one byte longer just
// before writing it): each is finished.
TEST(InPlaceJournal, ARecordOfThePreviousVersionIsFinished) {
    const QByteArray old = content(3 * 4096 + 100, 'o');
    const QByteArray same = content(3 * 4096 + 100, 'n'), longer = content(5 * 4096 + 7, 'n'), shorter = content(2 * 4096 + 9, 'n');
    struct Row {
        const char* what;
        QByteArray fresh;
        std::function<QByteArray(const QByteArray& old, const QByteArray& fresh)> left;
    } rows[] = {
        {"of the old size, marked", same, [](auto& o, auto&) { return o + '\0'; }},
        {"of the old size, marked, its first block written", same, [](auto& o, auto& f) { return f.left(4096) + o.mid(4096) + '\0'; }},
        {"of the old size, written whole before its end was set back", same, [](auto&, auto& f) { return f + '\0'; }},
        {"shorter, marked", shorter, [](auto& o, auto&) { return o + '\0'; }},
        {"shorter, its first block written", shorter, [](auto& o, auto& f) { return f.left(4096) + o.mid(4096) + '\0'; }},
        {"longer, room taken", longer, [](auto& o, auto& f) { return o + QByteArray(f.size() - o.size(), '\0'); }},
        {"longer, its first block written", longer, [](auto& o, auto& f) { return halfSavedOf(o, f); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"song.tvx"_s);
        writeFile(path, old);
        ASSERT_TRUE(keepAndStop({path}, {row.fresh}));
        // The record as that version wrote it: the file's time of last change after the line of its birth.
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        const QStringList records = QDir(journal.folder()).entryList({u"*.rec"_s}, QDir::Files);
        ASSERT_EQ(records.size(), 1);
        const QString record = journal.folder() + u'/' + records[0];
        QList<QByteArray> lines = readFile(record).split('\n');
        const auto born = std::find_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith("born "); });
        ASSERT_NE(born, lines.end());
        lines.insert(born + 1, "time " + QByteArray::number(qint64(st.st_mtim.tv_sec)) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_nsec)));
        writeFile(record, lines.join('\n'));
        overwriteInPlace(path, row.left(old, row.fresh));

        const std::vector<Journal::Settled> settled = Journal::settle(onDisk(path));
        ASSERT_EQ(settled.size(), 1u);
        EXPECT_EQ(settled[0].kind, Kind::Finished);
        EXPECT_EQ(readFile(path), row.fresh);
        EXPECT_EQ(journal.entries(), QStringList());
    }
}

// A record never writes a file that is not as the save left it: a file edited since, a file put at the
// name in place of the saved one, a link at the name, a file removed from its folder. Each stays exactly
// as it is (and no file is made), and the user is told what was found and where the content the save
// meant to write is kept for them. A file no longer in its folder, another file standing at its name or
// none, keeps its record, to be finished where it is opened next (it may have been moved), and that is
// said once.
TEST(InPlaceJournal, ARecordNeverWritesAFileChangedSinceOrAnotherFile) {
    const QByteArray old = content(4 * 4096, 'o'), fresh = content(3 * 4096 + 5, 'n');
    const QString changed = u": 保存が中断された後に変更されているため、そのままにしました。\n保存しようとした内容は「"_s;
    struct Row {
        const char* what;
        std::function<void(const QString& path, const QString& other)> change;
        bool missing = false;
        bool replaced = false;  // another file stands at its name
    } rows[] = {
        {"a byte of an old block edited",
         [&](const QString& p, const QString&) {
             QByteArray edited = fresh.left(4096) + old.mid(4096);
             edited[5000] = 'X';
             overwriteInPlace(p, edited);
         }},
        {"a line added at the end", [&](const QString& p, const QString&) { overwriteInPlace(p, old + "x=1\r\n"); }},
        {"cut short", [&](const QString& p, const QString&) { overwriteInPlace(p, old.left(100)); }},
        {"another file put over the name, with the old content (the file saved no longer there)",
         [&](const QString& p, const QString& other) {
             writeFile(other, fresh.left(4096) + old.mid(4096));
             ASSERT_TRUE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(p).constData()) == 0);
         },
         true, true},
        {"a link at the name to another file",
         [&](const QString& p, const QString& other) {
             QFile::rename(p, other);
             ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(p).constData()), 0);
         }},
        {"the file removed from its folder", [&](const QString& p, const QString&) { QFile::remove(p); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"setting.ini"_s), other = dir.filePath(u"elsewhere.ini"_s);
        writeFile(path, old);
        ASSERT_TRUE(keepAndStop({path}, {fresh}));
        const QString copy = journal.folder() + u'/' + journal.entries().filter(u".new"_s).value(0);
        row.change(path, other);
        const auto before = [&](const QString& p) { return QFileInfo::exists(p) ? readFile(p) : QByteArray("-"); };
        const QByteArray pathBefore = before(path), otherBefore = before(other);
        const bool wasLink = QFileInfo(path).isSymLink();

        ScopedFakePorts ports;
        SettleInterruptedSave(path);
        SettleInterruptedSaves();  // as at start, for the removed file
        SettleInterruptedSaves();  // and the next: said once
        EXPECT_EQ(before(path), pathBefore);
        EXPECT_EQ(before(other), otherBefore);
        EXPECT_EQ(QFileInfo(path).isSymLink(), wasLink);
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        if (row.missing) {
            EXPECT_EQ(ports.messageBox.lastText(),
                      path +
                          (row.replaced ? u": 保存が中断された後に別のファイルに置き換えられているため、書き込んでいません。\n元のファイルを"_s
                                        : u": 保存が中断された後にファイルが見つからないため、書き込んでいません。\nファイルを"_s) +
                          u"開いたときに、保存が途中まで書き込んだままであれば最後まで書き込み、そうでなければ今のままにします。\n保存しようとした内容は「"_s +
                          copy + u"」にあります。"_s);
            EXPECT_EQ(readFile(copy), fresh);
            EXPECT_TRUE(Journal::unsettled());
        } else {
            const QString kept = journal.folder() + u"/kept/setting.ini"_s;
            EXPECT_EQ(ports.messageBox.lastText(), path + changed + kept + u"」に残してあります。"_s + removable(kept));
            EXPECT_EQ(readFile(kept), fresh);
            EXPECT_EQ(journal.entries(), QStringList());
        }
    }
}

// Records are only taken from a folder closed to everyone else; a save in progress (its records
// locked by the saver) is left alone until it ends.
TEST(InPlaceJournal, OnlyRecordsOfAPrivateFolderAndOfNoRunningSaveAreActedOn) {
    const QByteArray old = content(3 * 4096, 'o'), fresh = content(2 * 4096, 'n');
    const QByteArray half = fresh.left(4096) + old.mid(4096);
    {
        SCOPED_TRACE("a journal folder others may write");
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.ini"_s);
        writeFile(path, old);
        ASSERT_TRUE(keepAndStop({path}, {fresh}));
        overwriteInPlace(path, half);
        ASSERT_EQ(::chmod(QFile::encodeName(journal.folder()).constData(), 0777), 0);
        EXPECT_TRUE(Journal::settle(onDisk(path)).empty());
        EXPECT_TRUE(Journal::settleAll().empty());
        EXPECT_EQ(readFile(path), half);
    }
    {
        SCOPED_TRACE("a save in progress");
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"b.ini"_s);
        writeFile(path, old);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        Journal running;
        ASSERT_TRUE(running.keep({{onDisk(path), fd, std::string_view(fresh.constData(), size_t(fresh.size()))}}, false));
        overwriteInPlace(path, half);
        EXPECT_TRUE(Journal::settle(onDisk(path)).empty());
        EXPECT_TRUE(Journal::settleAll().empty());
        EXPECT_EQ(readFile(path), half);
        // A second save of the same file meanwhile fails, and changes nothing.
        Journal second;
        EXPECT_FALSE(second.keep({{onDisk(path), fd, std::string_view("other", 5)}}, false));
        EXPECT_EQ(second.errorNumber(), lean::Files::kSaveRunning);
        overwriteInPlace(path, fresh);
        running.done();
        ::close(fd);
        EXPECT_EQ(journal.entries(), QStringList());
    }
}

// The files of a set are finished together: all new once any of them is settled. A set stopped while
// its records took their names (one under its first name still) had not begun to change any file: each
// file is left as it is, and the contents are kept for the user.
TEST(InPlaceJournal, ASetIsFinishedWholeOrNotBegun) {
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QStringList paths{dir.filePath(u"oto.ini"_s), dir.filePath(u"sub_oto.ini"_s)};
    const QList<QByteArray> olds{content(9000, 'a'), content(5000, 'b')};
    const QList<QByteArray> news{content(7000, 'c'), content(12000, 'd')};
    writeFile(paths[0], olds[0]);
    writeFile(paths[1], olds[1]);
    ASSERT_TRUE(keepAndStop(paths, news));
    overwriteInPlace(paths[0], news[0]);  // the first one written, the second not begun
    const std::vector<Journal::Settled> settled = Journal::settle(onDisk(paths[0]));
    EXPECT_EQ(readFile(paths[0]), news[0]);
    EXPECT_EQ(readFile(paths[1]), news[1]);
    ASSERT_EQ(settled.size(), 1u);  // the first file held its new content already
    EXPECT_EQ(settled[0].path, onDisk(paths[1]));
    EXPECT_EQ(journal.entries(), QStringList());

    writeFile(paths[0], olds[0]);
    writeFile(paths[1], olds[1]);
    ASSERT_TRUE(keepAndStop(paths, news));
    const QStringList records = QDir(journal.folder()).entryList({u"*.rec"_s}, QDir::Files);
    ASSERT_EQ(records.size(), 2);
    ASSERT_TRUE(QFile::rename(journal.folder() + u'/' + records[1], journal.folder() + u'/' + records[1] + u".part"_s));
    ScopedFakePorts ports;
    SettleInterruptedSaves();
    EXPECT_EQ(readFile(paths[0]), olds[0]);
    EXPECT_EQ(readFile(paths[1]), olds[1]);
    const QString kept = journal.folder() + u"/kept/"_s;
    EXPECT_EQ(readFile(kept + u"oto.ini"_s), news[0]);
    EXPECT_EQ(readFile(kept + u"sub_oto.ini"_s), news[1]);
    EXPECT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_EQ(journal.entries(), QStringList());
}

// A set that names one file twice (through a link, say) saves, and the file holds the content written
// last, as it would had each been written in turn.
TEST(InPlaceJournal, AFileNamedTwiceInASetHoldsTheContentWrittenLast) {
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"oto.ini"_s), link = dir.filePath(u"sub_oto.ini"_s);
    writeFile(path, content(6000, 'o'));
    ASSERT_EQ(::symlink("oto.ini", QFile::encodeName(link).constData()), 0);
    const QByteArray first = content(5000, 'f'), second = content(7000, 's');
    lean::InPlaceFile a(onDisk(path)), b(onDisk(link));
    std::size_t failed = 99;
    EXPECT_TRUE(lean::InPlaceFile::saveAll({&a, &b},
                                           {std::string_view(first.constData(), size_t(first.size())),
                                            std::string_view(second.constData(), size_t(second.size()))},
                                           false, &failed))
        << failed << " " << b.errorNumber();
    EXPECT_EQ(readFile(path), second);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(journal.entries(), QStringList());

    // Stopped through the link, the save is still finished: the record names the file itself.
    ASSERT_TRUE(keepAndStop({link}, {first}));
    overwriteInPlace(path, halfSavedOf(second, first));
    ASSERT_EQ(Journal::settle(onDisk(link)).size(), 1u);
    EXPECT_EQ(readFile(path), first);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// A save stopped half way whose file's folder is away at the next start (renamed, a disk or share not
// mounted) keeps its record: the user is told once that the save waits for the folder, the file is
// left as it is meanwhile, and the save is finished once the folder is back. A file reached at a new
// place (its folder renamed) is finished there when it is opened.
TEST(InPlaceJournal, ASaveWhoseFolderIsAwayWaitsForItAndIsFinishedWhenItIsBack) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(5 * 4096 + 7, 'n');
    const QByteArray half = halfSavedOf(old, fresh);
    const QString waits = u": ファイルのあるフォルダが見つからないため、中断された保存を書き込めません。\nフォルダが戻ったときに、保存が途中まで書き込んだままであれば最後まで書き込み、そうでなければ今のままにします。"_s;
    const QString finished = u": 中断された保存を最後まで書き込みました。"_s;
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"songs/2024"_s), away = dir.filePath(u"elsewhere"_s);
    const QString path = folder + u"/song.tvx"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(path, old);
    ASSERT_TRUE(keepAndStop({path}, {fresh}));
    overwriteInPlace(path, half);
    ASSERT_TRUE(QDir().rename(dir.filePath(u"songs"_s), away));

    // The save's content waits in the journal folder, and the message says where.
    const auto waitsWithCopy = [&] {
        const QStringList copies = journal.entries().filter(u".new"_s);
        return waits + u"\n保存しようとした内容は「"_s + journal.folder() + u'/' + copies.value(0) + u"」にあります。"_s;
    };
    const QString said = waitsWithCopy();
    ScopedFakePorts ports;
    SettleInterruptedSaves();  // a start
    SettleInterruptedSaves();  // and another: said once
    EXPECT_EQ(texts(ports.messageBox), (path + said).toStdString());
    EXPECT_EQ(readFile(away + u"/2024/song.tvx"_s), half);
    EXPECT_TRUE(Journal::unsettled());

    ASSERT_TRUE(QDir().rename(away, dir.filePath(u"songs"_s)));
    SettleInterruptedSaves();  // a start once the folder is back
    EXPECT_EQ(texts(ports.messageBox), (path + said + u'\n' + path + finished).toStdString());
    EXPECT_EQ(readFile(path), fresh);
    EXPECT_EQ(journal.entries(), QStringList());

    // Stopped again, the folder moved for good, the file opened at its new place.
    ASSERT_TRUE(keepAndStop({path}, {old}));
    overwriteInPlace(path, halfSavedOf(fresh, old));
    ASSERT_TRUE(QDir().rename(dir.filePath(u"songs"_s), away));
    const QString saidAgain = waitsWithCopy();
    SettleInterruptedSaves();
    const QString moved = away + u"/2024/song.tvx"_s;
    SettleInterruptedSave(moved);
    EXPECT_EQ(texts(ports.messageBox, 2), (path + saidAgain + u'\n' + moved + finished).toStdString());
    EXPECT_EQ(readFile(moved), old);
    EXPECT_EQ(journal.entries(), QStringList());
}

// A disk or share is back under another device number than when its file's save was stopped half way
// (mounted again after another one, or in another order at a restart): the file at the record's path is
// still the one saved (its inode and time of making), and the next start finishes the save.
TEST(InPlaceJournal, ASaveWhoseDiskIsBackUnderAnotherNumberIsFinished) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(5 * 4096 + 7, 'n');
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"song.tvx"_s);
    stoppedHalfWay(path, old, fresh);
    renumberDevice(journal.folder());

    ScopedFakePorts ports;
    SettleInterruptedSaves();
    EXPECT_EQ(texts(ports.messageBox), (path + u": 中断された保存を最後まで書き込みました。"_s).toStdString());
    EXPECT_EQ(readFile(path), fresh);
    EXPECT_EQ(journal.entries(), QStringList());
}

// A save stopped before it changed a byte of the file, or a file whose old content was put back since:
// the file holds exactly its old content, however its time stands (untouched, only touched by a sync
// client, an indexer or `touch`, put back with or without the backup's time as `cp -p` keeps it), and
// whether the save grows the file or not. The file is left as it is; the content the save meant to
// write is put in the journal folder's "kept" folder under the file's name, and the message says
// where; nothing of the save is left otherwise, and the next start says nothing more.
TEST(InPlaceJournal, AFileHoldingItsOldContentIsLeftAndItsNewContentKeptForTheUser) {
    const QByteArray old = content(3 * 4096 + 100, 'o');
    const QByteArray longer = content(5 * 4096 + 7, 'n'), shorter = content(2 * 4096 + 9, 'n');
    struct Row {
        const char* what;
        QByteArray fresh;
        std::function<void(const QString& path, const QByteArray& fresh)> after;
    } rows[] = {
        {"not touched by the save", shorter, [](auto&, auto&) {}},
        {"only touched", shorter, [](const QString& p, auto&) { ::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), nullptr, 0); }},
        {"put back over a half-saved file", longer,
         [&](const QString& p, const QByteArray& f) {
             overwriteInPlace(p, halfSavedOf(old, f));
             overwriteInPlace(p, old);
         }},
        {"put back with the backup's time, a content that grows", longer,
         [&](const QString& p, const QByteArray& f) {
             overwriteInPlace(p, halfSavedOf(old, f));
             overwriteInPlace(p, old);
             writtenAnHourAgo(p);
         }},
        {"put back with the backup's time, a content that shrinks", shorter,
         [&](const QString& p, const QByteArray& f) {
             overwriteInPlace(p, halfSavedOf(old, f));
             overwriteInPlace(p, old);
             writtenAnHourAgo(p);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"song.tvx"_s);
        writeFile(path, old);
        writtenAnHourAgo(path);
        ASSERT_TRUE(keepAndStop({path}, {row.fresh}));
        row.after(path, row.fresh);
        ScopedFakePorts ports;
        SettleInterruptedSave(path);
        SettleInterruptedSaves();  // the next start
        EXPECT_EQ(readFile(path), old);
        const QString kept = journal.folder() + u"/kept/song.tvx"_s;
        EXPECT_EQ(readFile(kept), row.fresh);
        EXPECT_EQ(texts(ports.messageBox), (leftOld(path, kept) + removable(kept)).toStdString());
        EXPECT_EQ(journal.entries(), QStringList());
    }
    // A second file of the same name whose save stopped so is kept beside the first, numbered.
    OwnJournalFolder journal;
    QTemporaryDir dir;
    for (const char* folder : {"a", "b"}) {
        const QString path = dir.filePath(QString::fromLatin1(folder) + u"/oto.ini"_s);
        writeFile(path, old);
        ASSERT_TRUE(keepAndStop({path}, {QByteArray(folder) + shorter}));
        Journal::acknowledge(Journal::settle(onDisk(path)));
    }
    EXPECT_EQ(readFile(journal.folder() + u"/kept/oto.ini"_s), "a" + shorter);
    EXPECT_EQ(readFile(journal.folder() + u"/kept/oto (2).ini"_s), "b" + shorter);
}

// A settle stopped after it put a kept content aside and before the user was told (the program killed
// with the message up): the next settle tells where it is, once, and keeps no second copy. Two files
// whose stopped saves meant to write the same bytes are each told at their own content's place.
TEST(InPlaceJournal, AKeptContentIsToldAgainUntilTheUserHasBeenTold) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(2 * 4096 + 9, 'n');
    const struct {
        const char* what;
        QStringList names;
    } rows[] = {
        {"one file", {u"song.tvx"_s}},
        {"two files whose stopped saves meant to write the same bytes", {u"take2.tvx"_s, u"song.tvx"_s}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        std::map<QString, Stopped> files;
        for (const QString& name : row.names) {
            const QString path = dir.filePath(name);
            writeFile(path, old);
            ASSERT_TRUE(keepAndStop({path}, {fresh}));
            files[path] = {old, fresh, {}};
        }
        const std::vector<Journal::Settled> untold = Journal::settleAll();  // not acknowledged: never shown
        ASSERT_EQ(untold.size(), std::size_t(row.names.size()));
        CheckedMessageBox box(files);
        SettleInterruptedSaves();
        SettleInterruptedSaves();
        ASSERT_EQ(box.shown.size(), 1) << texts(box);
        EXPECT_EQ(box.wrong, "");
        if (row.names.size() == 1) {
            const QString kept = journal.folder() + u"/kept/song.tvx"_s;
            EXPECT_EQ(texts(box), (leftOld(dir.filePath(u"song.tvx"_s), kept) + removable(kept)).toStdString());
        }
        QStringList keptNames = QDir(journal.folder() + u"/kept"_s).entryList(QDir::Files), names = row.names;
        names.sort();
        EXPECT_EQ(keptNames, names);
        for (const auto& [path, s] : files) EXPECT_EQ(readFile(path), old);
        EXPECT_EQ(journal.entries(), QStringList());
    }
}

// A file the user made read-only after a stopped save: one that holds exactly its old content is left
// as it is and its new content kept for the user, said once, as for a file that may be written; one the
// save had half written cannot be finished and says why at each start, left as it is with its record.
TEST(InPlaceJournal, AReadOnlyFileHoldingItsOldContentIsLeftAndItsNewContentKeptOnce) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(2 * 4096 + 9, 'n');
    UnprivilegedFolder root;
    ASSERT_TRUE(root.isValid());
    root.folder(u"cache"_s, 0700);
    root.file(u"songs/old.tvx"_s, old, 0644);
    root.file(u"songs/half.tvx"_s, old, 0644);
    const QString oldPath = root.path(u"songs/old.tvx"_s), halfPath = root.path(u"songs/half.tvx"_s);
    const QString folder = root.path(u"cache/tova/saving"_s);
    const QByteArray cache = QFile::encodeName(root.path(u"cache"_s));
    const std::string failures = runUnprivileged([&](ChildChecks& c) {
        ::setenv("XDG_CACHE_HOME", cache.constData(), 1);
        c.expect(keepAndStop({oldPath}, {fresh}) && keepAndStop({halfPath}, {fresh}), "the journal refused");
        overwriteInPlace(halfPath, halfSavedOf(old, fresh));
        for (const QString& p : {oldPath, halfPath}) ::chmod(QFile::encodeName(p).constData(), 0444);
        ScopedFakePorts ports;
        SettleInterruptedSaves();
        SettleInterruptedSaves();  // the next start
        const QString kept = folder + u"/kept/old.tvx"_s;
        const QString cannot = halfPath + u": 中断された保存を最後まで書き込めませんでした。書き込む権限がありません。"_s;
        c.expect(readFile(oldPath) == old && readFile(halfPath) == halfSavedOf(old, fresh), "a read-only file changed");
        c.expect(readFile(kept) == fresh, "the new content was not kept for the user");
        // The files of one start in any order (that of their records in the journal folder).
        QString text = ports.messageBox.shown.value(0).text;
        c.expect(text.endsWith(removable(kept)), "the message does not end saying the kept content may be removed");
        text.chop(removable(kept).size());
        QStringList first = byFile(text), expected{leftOld(oldPath, kept), cannot};
        first.sort();
        expected.sort();
        c.expect(ports.messageBox.shown.size() == 2 && first == expected && ports.messageBox.shown[1].text == cannot,
                 "told: " + texts(ports.messageBox));
        Journal::Settled left;
        for (const Journal::Settled& s : Journal::settleAll()) left = s;
        c.expect(left.kind == Kind::Failed && left.errorNumber == EACCES && left.path == onDisk(halfPath),
                 "the half-written file is not said as failed for want of the right to write it");
    });
    EXPECT_EQ(failures, "");
}

// A file left as it is (holding its old content, or changed since) whose new content cannot be put in
// the kept folder (here a file of that name stands in the journal folder): the content goes to a name of
// its own in the journal folder, one no later save of the file opens, and the message says so, with the
// kept folder and the reason, and where the content is; said once, and the content stays there.
TEST(InPlaceJournal, AContentTheKeptFolderCannotTakeIsPutAsideInTheJournalFolderAndTheCauseIsSaid) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(2 * 4096 + 9, 'n');
    const QString changed = u"保存が中断された後に変更されているため、そのままにしました。"_s;
    const QString leftAsItWas = u"保存が中断される前の内容のままのため、そのままにしました。"_s;
    struct Row {
        const char* what;
        QByteArray now;
        QString said;
    } rows[] = {
        {"a file holding its old content", old, leftAsItWas},
        {"a file changed since", "edited since\r\n", changed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"song.tvx"_s);
        stoppedLeaving(path, old, fresh, row.now);
        QString aside;
        for (const QString& e : journal.entries())
            if (e.endsWith(u".rec"_s)) aside = journal.folder() + u'/' + e.chopped(4) + u".kept"_s;
        const QString keptFolder = journal.folder() + u"/kept"_s;
        writeFile(keptFolder, "not a folder");
        ScopedFakePorts ports;
        SettleInterruptedSaves();
        SettleInterruptedSaves();  // the next start
        EXPECT_EQ(readFile(path), row.now);
        EXPECT_EQ(texts(ports.messageBox), (path + u": "_s + row.said + u"\n保存しようとした内容を置くフォルダ「"_s + keptFolder +
                                            u"」に移せませんでした。パスの途中がフォルダではありません。\n内容は「"_s + aside + u"」に残してあります。"_s)
                                               .toStdString());
        EXPECT_EQ(readFile(aside), fresh);
        EXPECT_EQ(journal.entries(), (QStringList{QFileInfo(aside).fileName(), u"kept"_s}));
    }
}

// A set stopped before the save changed any of its files: the start tells once for each file that it
// was left as it is and where its content is kept, however many records the set has.
TEST(InPlaceJournal, ASetLeftAsItWasIsSaidOnceForEachFile) {
    const QList<QByteArray> olds{content(9000, 'a'), content(5000, 'b'), content(7000, 'c')};
    const QList<QByteArray> news{content(7000, 'A'), content(12000, 'B'), content(7000, 'C')};
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QStringList paths{dir.filePath(u"oto.ini"_s), dir.filePath(u"a/oto.ini"_s), dir.filePath(u"b/oto.ini"_s)};
    for (int i = 0; i < 3; ++i) writeFile(paths[i], olds[i]);
    ASSERT_TRUE(keepAndStop(paths, news));
    ScopedFakePorts ports;
    SettleInterruptedSaves();
    SettleInterruptedSaves();  // the next start
    const QString kept = journal.folder() + u"/kept/"_s;
    EXPECT_EQ(texts(ports.messageBox), (leftOld(paths[0], kept + u"oto.ini"_s) + u'\n' + leftOld(paths[1], kept + u"oto (2).ini"_s) +
                                        u'\n' + leftOld(paths[2], kept + u"oto (3).ini"_s) + removable(kept + u"oto.ini"_s))
                                           .toStdString());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readFile(paths[i]), olds[i]) << i;
    EXPECT_EQ(journal.entries(), QStringList());
}

// A set whose files all held their old contents, their new contents kept for the user and said, the
// program stopped while the records went (the first gone, the others not): the next start leaves every
// file as it is, as it said, and tells again where the others' contents are; no file of the set is
// written.
TEST(InPlaceJournal, ASetLeftAsItWasStaysSoWhenTheProgramStopsWhileItsRecordsGo) {
    const QList<QByteArray> olds{content(9000, 'a'), content(5000, 'b'), content(7000, 'c')};
    const QList<QByteArray> news{content(7000, 'A'), content(12000, 'B'), content(7000, 'C')};
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QStringList paths{dir.filePath(u"oto.ini"_s), dir.filePath(u"a/oto.ini"_s), dir.filePath(u"b/oto.ini"_s)};
    for (int i = 0; i < 3; ++i) writeFile(paths[i], olds[i]);
    ASSERT_TRUE(keepAndStop(paths, news));
    const std::vector<Journal::Settled> told = Journal::settleAll();
    ASSERT_EQ(told.size(), 3u);
    Journal::acknowledge({told[0]});  // stopped once the first record went

    ScopedFakePorts ports;
    SettleInterruptedSaves();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readFile(paths[i]), olds[i]) << i;
    EXPECT_EQ(texts(ports.messageBox), (leftOld(paths[1], QString::fromStdString(told[1].kept)) + u'\n' +
                                        leftOld(paths[2], QString::fromStdString(told[2].kept)) +
                                        removable(QString::fromStdString(told[2].kept)))
                                           .toStdString());
    EXPECT_EQ(QDir(journal.folder() + u"/kept"_s).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(journal.entries(), QStringList());
}

// A save killed the moment its first write into the file began: the system has already given the file
// a new time of last change, and no byte has changed yet (held and ended there here, in a process of
// its own). The file holds its old content: it is left so, and the content is kept for the user.
TEST(InPlaceJournal, ASaveKilledAsItsFirstWriteBeganLeavesTheFileOldAndItsContentKept) {
    const QByteArray old = content(3 * 4096 + 100, 'o');
    struct Row {
        const char* what;
        QByteArray fresh;
        bool grows = false;
    } rows[] = {
        {"a shorter content", content(2 * 4096 + 9, 'n')},
        {"a content of the same size", content(3 * 4096 + 100, 'n')},
        {"a content that differs from its second block on", old.left(4096) + content(2 * 4096, 'n')},
        {"a longer content (room already taken)", content(5 * 4096 + 7, 'n'), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"song.tvx"_s);
        writeFile(path, old);
        writtenAnHourAgo(path);
        const pid_t saver = ::fork();
        if (saver == 0) {
            lean::InPlaceFile::testHook() = [](const std::string& file) {
                ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0);  // as a write does before its bytes
                ::_exit(0);
            };
            lean::InPlaceFile file(onDisk(path));
            file.save(std::string_view(row.fresh.constData(), size_t(row.fresh.size())), false);
            ::_exit(1);
        }
        ASSERT_GT(saver, 0);
        int status = -1;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save was not held at its first write";

        ScopedFakePorts ports;
        SettleInterruptedSaves();
        const QString kept = journal.folder() + u"/kept/song.tvx"_s;
        if (row.grows) {
            // Room past the old end was taken: the save had begun, and is finished.
            EXPECT_EQ(texts(ports.messageBox), (path + u": 中断された保存を最後まで書き込みました。"_s).toStdString());
            EXPECT_EQ(readFile(path), row.fresh);
        } else {
            EXPECT_EQ(texts(ports.messageBox), (leftOld(path, kept) + removable(kept)).toStdString());
            EXPECT_EQ(readFile(path), old);
            EXPECT_EQ(readFile(kept), row.fresh);
        }
        EXPECT_EQ(journal.entries(), QStringList());
    }
}

// A set stopped part way, some of its files put back by the user since: a file that holds its old
// content is left as the user made it, its content kept for them, unless the save's order shows it was
// merely not reached yet (the files before it new, those after it not yet written): then the set is
// finished whole. Files the save had changed are finished.
TEST(InPlaceJournal, ASetPutBackInPartKeepsWhatHoldsItsOldContentAndFinishesTheRest) {
    const QList<QByteArray> olds{content(9000, 'a'), content(5000, 'b'), content(7000, 'c')};
    const QList<QByteArray> news{content(7000, 'A'), content(12000, 'B'), content(7000, 'C')};
    const QString finished = u": 中断された保存を最後まで書き込みました。"_s;
    enum Left { Old, New, Half };
    struct Row {
        const char* what;
        QList<Left> left;      // what each file holds when the program starts again
        QList<bool> finishes;  // each file new afterwards (else old, its content kept)
    } rows[] = {
        {"stopped in the last file, the first put back", {Old, New, Half}, {false, true, true}},
        {"stopped in the second file, the first put back", {Old, Half, Old}, {false, true, true}},
        {"all three put back", {Old, Old, Old}, {false, false, false}},
        {"stopped between the first and the second file", {New, Old, Old}, {true, true, true}},
        {"stopped in the second file", {New, Half, Old}, {true, true, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QStringList paths{dir.filePath(u"oto.ini"_s), dir.filePath(u"a/oto.ini"_s), dir.filePath(u"b/oto.ini"_s)};
        for (int i = 0; i < 3; ++i) writeFile(paths[i], olds[i]);
        ASSERT_TRUE(keepAndStop(paths, news));
        for (int i = 0; i < 3; ++i)
            overwriteInPlace(paths[i], row.left[i] == Old ? olds[i] : row.left[i] == New ? news[i] : halfSavedOf(olds[i], news[i]));
        ScopedFakePorts ports;
        SettleInterruptedSave(paths[1]);
        QStringList said;
        int kept = 0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(readFile(paths[i]), row.finishes[i] ? news[i] : olds[i]) << i;
            if (!row.finishes[i]) {
                const QString copy = journal.folder() + (kept++ == 0 ? u"/kept/oto.ini"_s : u"/kept/oto (%1).ini"_s.arg(kept));
                EXPECT_EQ(readFile(copy), news[i]) << i;
                said << leftOld(paths[i], copy);
            } else if (row.left[i] != New) {
                said << paths[i] + finished;
            }
        }
        if (kept > 0) said << removable(journal.folder() + u"/kept/oto.ini"_s).mid(1);
        EXPECT_EQ(texts(ports.messageBox), said.join(u'\n').toStdString());
        EXPECT_EQ(journal.entries(), QStringList());
    }
}

// A half-saved file renamed before the next start: the start says once that the file is not found and
// where the content is; opening the file under its new name finishes the save there (found by its
// device and inode).
TEST(InPlaceJournal, AFileRenamedBeforeTheNextStartIsFinishedWhereItIsOpened) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(5 * 4096 + 7, 'n');
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"song.tvx"_s), renamed = dir.filePath(u"song-2.tvx"_s);
    stoppedHalfWay(path, old, fresh);
    ASSERT_TRUE(QFile::rename(path, renamed));
    ScopedFakePorts ports;
    SettleInterruptedSaves();
    SettleInterruptedSaves();
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.lastText().startsWith(path + u": 保存が中断された後にファイルが見つからないため"_s))
        << ports.messageBox.lastText().toStdString();
    SettleInterruptedSave(renamed);
    EXPECT_EQ(ports.messageBox.lastText(), renamed + u": 中断された保存を最後まで書き込みました。"_s);
    EXPECT_EQ(readFile(renamed), fresh);
    EXPECT_EQ(journal.entries(), QStringList());
}

// A half-saved file on a removable disk that is back at another place and under another device number
// (its inode the same or not): neither its path nor its device finds its record. Opening it finds the
// record by the file's name and content (sizes and block digests) and finishes the save; a file of
// the same name that holds something else, or exactly the old content, is left alone.
TEST(InPlaceJournal, AFileOnADiskBackElsewhereIsFoundByItsNameAndContent) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(5 * 4096 + 7, 'n');
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString disk = dir.filePath(u"media/disk"_s), elsewhere = dir.filePath(u"media/disk1"_s);
    const QString path = disk + u"/bank/oto.ini"_s, moved = elsewhere + u"/bank/oto.ini"_s;
    stoppedHalfWay(path, old, fresh);
    ASSERT_TRUE(QDir().rename(disk, elsewhere));
    renumberDevice(journal.folder());
    ScopedFakePorts ports;
    SettleInterruptedSaves();  // the disk is away: said once
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    const QString unrelated = dir.filePath(u"other/bank/oto.ini"_s);
    writeFile(unrelated, content(6000, 'x'));
    SettleInterruptedSave(unrelated);
    EXPECT_EQ(readFile(unrelated), content(6000, 'x'));
    EXPECT_EQ(ports.messageBox.shown.size(), 1);
    // A copy made before the save (a backup of the bank) holds exactly the old content: it cannot be told
    // from the file itself not yet written, and is left alone, the record kept for the file.
    const QString copy = dir.filePath(u"backup/bank/oto.ini"_s);
    writeFile(copy, old);
    SettleInterruptedSave(copy);
    EXPECT_EQ(readFile(copy), old);
    EXPECT_EQ(ports.messageBox.shown.size(), 1) << ports.messageBox.lastText().toStdString();
    SettleInterruptedSave(moved);
    EXPECT_EQ(ports.messageBox.lastText(), moved + u": 中断された保存を最後まで書き込みました。"_s);
    EXPECT_EQ(readFile(moved), fresh);
    EXPECT_EQ(journal.entries(), QStringList());
}

// Where the system gives no lock (flock answers ENOLCK, as on a network home without a lock daemon) a
// running save cannot be told from a stopped one. The start-up clean-up of another program removes
// nothing of a running save (held here as it has made its kept content and not yet named its record),
// and a stopped save is left as it is, with its content kept, and said once, until locks work again:
// then it is finished.
TEST(InPlaceJournal, WhereLocksFailNothingOfASaveIsRemoved) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(5 * 4096 + 7, 'n');
    const QByteArray half = halfSavedOf(old, fresh);
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"setting.ini"_s);
    writeFile(path, old);
    QStringList seen;
    bool held = false;
    Journal::testHook() = [&](const std::string& file) {
        if (!QByteArray::fromStdString(file).endsWith(".part") || held) return;
        held = true;
        FailingLocks failing;
        Journal::settleAll();  // another program starting now
        seen = journal.entries();
    };
    {
        FailingLocks failing;  // the save's own files are written unlocked
        ASSERT_TRUE(keepAndStop({path}, {fresh}));
    }
    Journal::testHook() = nullptr;
    EXPECT_EQ(seen.filter(u".new"_s).size(), 1) << seen.join(u' ').toStdString();
    overwriteInPlace(path, half);

    ScopedFakePorts ports;
    {
        FailingLocks failing;
        SettleInterruptedSaves();
        SettleInterruptedSaves();
    }
    EXPECT_EQ(readFile(path), half);
    ASSERT_EQ(ports.messageBox.shown.size(), 1);
    EXPECT_TRUE(ports.messageBox.lastText().startsWith(path + u": ファイルのロックが使えないため"_s))
        << ports.messageBox.lastText().toStdString();
    const QStringList copies = journal.entries().filter(u".new"_s);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readFile(journal.folder() + u'/' + copies[0]), fresh);
    SettleInterruptedSaves();  // locks work again
    EXPECT_EQ(ports.messageBox.lastText(), path + u": 中断された保存を最後まで書き込みました。"_s);
    EXPECT_EQ(readFile(path), fresh);
    EXPECT_EQ(journal.entries(), QStringList());
}

// A settle that could not finish a save (a file-size limit stands in for a disk that fails half way)
// writes no byte the file already holds, keeps the record, and the next settle finishes the save.
TEST(InPlaceJournal, ASettleThatFailedHalfWayIsFinishedWhenTriedAgain) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(3 * 4096 + 100, 'n');
    const QByteArray half = halfSavedOf(old, fresh);
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"song.tvx"_s);
    stoppedHalfWay(path, old, fresh);

    ScopedFakePorts ports;
    {
        FileSizeLimit limit(4096);
        SettleInterruptedSaves();  // a start that fails to finish it
    }
    EXPECT_EQ(texts(ports.messageBox),
              (path + u": 中断された保存を最後まで書き込めませんでした。ファイルが大きすぎます。"_s).toStdString());
    EXPECT_EQ(readFile(path), half);
    SettleInterruptedSaves();  // the next start
    EXPECT_EQ(texts(ports.messageBox, 1), (path + u": 中断された保存を最後まで書き込みました。"_s).toStdString());
    EXPECT_EQ(readFile(path), fresh);
    EXPECT_EQ(journal.entries(), QStringList());
}

// At its start a program removes what killed saves left in the journal folder. The save of another
// program that has just made a file there and not yet locked it (held at that moment here) may see the
// clean-up take that file away: it makes it again, and, stopped afterwards, is still finished.
TEST(InPlaceJournal, TheStartUpCleanUpNeverRemovesTheFilesOfARunningSave) {
    const QByteArray old = content(3 * 4096, 'o'), fresh = content(4 * 4096 + 1, 'n');
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"setting.ini"_s);
    writeFile(path, old);
    QStringList cleanedAt;
    Journal::testHook() = [&](const std::string& file) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(file));
        if (cleanedAt.contains(name)) return;
        cleanedAt << name;
        Journal::settleAll();  // another program starting now
    };
    const bool kept = keepAndStop({path}, {fresh});
    Journal::testHook() = nullptr;
    ASSERT_TRUE(kept);
    EXPECT_EQ(cleanedAt.size(), 2);  // the kept content and the record
    overwriteInPlace(path, halfSavedOf(old, fresh));
    const std::vector<Journal::Settled> settled = Journal::settle(onDisk(path));
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].kind, Kind::Finished);
    EXPECT_EQ(readFile(path), fresh);
    EXPECT_EQ(journal.entries(), QStringList());
}

// Another program holds the journal folder as its start-up clean-up does (locked exclusively), and is
// stopped there (suspended, frozen, held by a debugger): a save into a file itself still ends within
// seconds, its new content written. (Held by a child process here, the save made in another.)
TEST(InPlaceJournal, ASaveEndsWhileAnotherProgramHoldsTheJournalFolder) {
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"setting.ini"_s);
    const QByteArray old = content(5000, 'o'), fresh = content(5000, 'n');
    writeFile(path, old);
    ASSERT_FALSE(Journal::folder(true).empty());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open(QFile::encodeName(journal.folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        (void)!::write(ready[1], held ? "1" : "0", 1);
        ::pause();  // stopped while holding it
        ::_exit(0);
    }
    ASSERT_GT(holder, 0);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(held, '1');
    const pid_t saver = ::fork();
    if (saver == 0) {
        lean::InPlaceFile file(onDisk(path));
        ::_exit(file.save(std::string_view(fresh.constData(), size_t(fresh.size())), false) ? 0 : 1);
    }
    ASSERT_GT(saver, 0);
    QElapsedTimer clock;
    clock.start();
    int status = -1;
    // The folder stays held until the holder is killed below: a save that waited for it would not end.
    while (::waitpid(saver, &status, WNOHANG) == 0 && clock.elapsed() < 120000) ::usleep(10000);
    const qint64 took = clock.elapsed();
    if (took >= 120000) {
        ::kill(saver, SIGKILL);
        ::waitpid(saver, &status, 0);
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_LT(took, 120000) << "the save waited for the folder";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(path), fresh);
    EXPECT_EQ(journal.entries(), QStringList());
}

// Two programs save the same file into itself at once. The second read the file, then waited while the
// first made its whole save (held at that moment here: the first runs in a process of its own); once it
// goes on, the file holds exactly the second's content, never the first's bytes before the second's.
TEST(InPlaceJournal, ASaveThatWaitedForAnotherOfTheSameFileWritesItsWholeContent) {
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"setting.ini"_s);
    const QByteArray old = "a=1\r\nb=2\r\n", first = "a=100\r\nb=2\r\n", second = "a=1\r\nb=5\r\n";
    writeFile(path, old);
    bool held = false;
    Journal::testHook() = [&](const std::string&) {
        if (held) return;
        held = true;
        const pid_t other = ::fork();
        if (other == 0) {  // the first program (the hook, held, lets it by)
            lean::InPlaceFile file(onDisk(path));
            ::_exit(file.save(std::string_view(first.constData(), size_t(first.size())), false) ? 0 : 1);
        }
        int status = -1;
        ::waitpid(other, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first save failed";
        EXPECT_EQ(readFile(path), first);
    };
    lean::InPlaceFile file(onDisk(path));
    const bool saved = file.save(std::string_view(second.constData(), size_t(second.size())), false);
    Journal::testHook() = nullptr;
    ASSERT_TRUE(held);
    EXPECT_TRUE(saved) << file.errorNumber();
    EXPECT_EQ(readFile(path), second);
    EXPECT_EQ(journal.entries(), QStringList());
}

// A save of a file that another save is writing meanwhile (its journal held by that one here, which
// changes the file's size as the second tries) is refused in words, and leaves the file as the other
// save makes it: it never gives the file back the size it had when it began.
TEST(InPlaceJournal, ASaveRefusedForAnotherOfTheSameFileLeavesThatOnesContent) {
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"setting.ini"_s);
    const QByteArray old = "a=1\r\nb=2\r\n", running = "a=100\r\nb=2\r\nc=3\r\n", second = "a=1\r\nb=5\r\n";
    for (const bool grows : {false, true}) {
        SCOPED_TRACE(grows ? "a second content that grows" : "a second content of the old size");
        const QByteArray mine = grows ? second + "d=4\r\n" : second;
        writeFile(path, old);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        Journal first;
        ASSERT_TRUE(first.keep({{onDisk(path), fd, std::string_view(running.constData(), size_t(running.size()))}}, false));
        bool written = false;
        Journal::testHook() = [&](const std::string&) {
            if (written) return;
            written = true;
            overwriteInPlace(path, running);  // the first save writes its content meanwhile
        };
        {
            lean::InPlaceFile file(onDisk(path));
            EXPECT_FALSE(file.save(std::string_view(mine.constData(), size_t(mine.size())), false));
            EXPECT_EQ(file.errorNumber(), lean::Files::kSaveRunning);
        }
        Journal::testHook() = nullptr;
        EXPECT_TRUE(written);
        EXPECT_EQ(readFile(path), running);
        first.done();
        ::close(fd);
        EXPECT_EQ(journal.entries(), QStringList());
    }
}

// A program tells that a stopped save's file was left as it was, and the user closes the message just as
// another program begins a save of the same file (held here as that save has made and locked its kept
// content and made its record under its first name): the records the first program removes then take
// nothing of that save, which, stopped half way afterwards, is still finished.
TEST(InPlaceJournal, RecordsRemovedOnceTheUserWasToldTakeNothingOfARunningSave) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(2 * 4096 + 9, 'n'), later = content(5 * 4096 + 7, 'l');
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"setting.ini"_s);
    writeFile(path, old);
    ASSERT_TRUE(keepAndStop({path}, {fresh}));
    const std::vector<Journal::Settled> told = Journal::settleAll();  // the message is up
    ASSERT_EQ(told.size(), 1u);
    ASSERT_EQ(told[0].kind, Kind::Old);
    bool closed = false;
    Journal::testHook() = [&](const std::string& file) {
        if (closed || !QByteArray::fromStdString(file).endsWith(".rec.part")) return;
        closed = true;
        Journal::acknowledge(told);  // the user closes the message now
    };
    const bool kept = keepAndStop({path}, {later});
    Journal::testHook() = nullptr;
    ASSERT_TRUE(closed);
    ASSERT_TRUE(kept);
    overwriteInPlace(path, halfSavedOf(old, later));
    std::vector<Journal::Settled> settled = Journal::settle(onDisk(path));
    EXPECT_TRUE(std::any_of(settled.begin(), settled.end(), [](const Journal::Settled& s) { return s.kind == Kind::Finished; }));
    EXPECT_EQ(readFile(path), later);
    EXPECT_EQ(readFile(QString::fromStdString(told[0].kept)), fresh);
    Journal::acknowledge(settled);
    EXPECT_EQ(journal.entries(), QStringList());
}

// Two programs settle the same stopped save at once. The one that opened its record just before the
// other settled it and took it away (held at that moment here) locks a record that is no longer in the
// folder: it leaves the save alone, says nothing, and removes nothing of a later save of the file that
// has begun meanwhile (stopped half way here, and still finished afterwards).
TEST(InPlaceJournal, ARecordAnotherProgramSettledMeanwhileIsLeftAlone) {
    const QByteArray old = content(3 * 4096, 'o'), fresh = content(4 * 4096 + 1, 'n'), later = content(2 * 4096 + 5, 'l');
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"setting.ini"_s);
    stoppedHalfWay(path, old, fresh);
    bool held = false;
    Journal::testHook() = [&](const std::string& file) {
        if (held || !QByteArray::fromStdString(file).endsWith(".rec")) return;
        held = true;
        // Meanwhile another program settles the save, and a later save of the file stops half way.
        const std::vector<Journal::Settled> other = Journal::settleAll();
        EXPECT_EQ(other.size(), 1u);
        EXPECT_TRUE(keepAndStop({path}, {later}));
        overwriteInPlace(path, halfSavedOf(fresh, later));
    };
    const std::vector<Journal::Settled> settled = Journal::settleAll();
    Journal::testHook() = nullptr;
    ASSERT_TRUE(held);
    EXPECT_TRUE(settled.empty()) << int(settled.empty() ? -1 : int(settled[0].kind));
    EXPECT_EQ(readFile(path), halfSavedOf(fresh, later));

    const std::vector<Journal::Settled> next = Journal::settle(onDisk(path));  // the later save's
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].kind, Kind::Finished);
    EXPECT_EQ(readFile(path), later);
    EXPECT_EQ(journal.entries(), QStringList());
}

// A save into a file itself that the journal refuses keeps the file as it was and says why in words
// that name what stood in the way: the journal folder, when that is full (a file-size limit stands in
// for a full disk), and another save of the same file running now.
TEST(InPlaceJournal, ARefusedSaveNamesWhatStoodInItsWay) {
    UnprivilegedFolder root;
    ASSERT_TRUE(root.isValid());
    root.folder(u"cache"_s, 0700);
    root.file(u"songs/setting.ini"_s, "old=1\r\n", 0644);
    root.chmod(u"songs"_s, 0555);  // a folder that takes no new file: the file is saved into itself
    const QString path = root.path(u"songs/setting.ini"_s);
    const QString folder = root.path(u"cache/tova/saving"_s);
    const QByteArray cache = QFile::encodeName(root.path(u"cache"_s));
    const std::string failures = runUnprivileged([&](ChildChecks& c) {
        ::setenv("XDG_CACHE_HOME", cache.constData(), 1);
        QString reason;
        {
            FileSizeLimit full(4096);
            c.expect(!ReplaceFile(path, QByteArray(10000, 'x'), &reason), "saved past the limit");
        }
        c.expectEq(reason, u"保存が終わるまで内容を控えておくフォルダ「"_s + folder + u"」に書き込めませんでした。ファイルが大きすぎます。"_s,
                   "a full journal folder: " + reason.toStdString());
        c.expect(readFile(path) == "old=1\r\n", "the file changed");

        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        Journal running;
        c.expect(running.keep({{onDisk(path), fd, std::string_view("new=2\r\n")}}, false), "the first save was refused");
        c.expect(!ReplaceFile(path, "other=3\r\n", &reason), "a second save of the file went through");
        c.expectEq(reason, u"同じファイルの別の保存が実行中です。"_s, "another save running: " + reason.toStdString());
        running.abandon();
        ::close(fd);
        c.expect(readFile(path) == "old=1\r\n", "the file changed");
    });
    EXPECT_EQ(failures, "");
}

// A record whose kept content is gone (removed by hand, say) can finish nothing: the user is told so
// once, with that cause, and the half-saved file is left as it is. A file still wholly old lost
// nothing and is settled without a word (the byte a save adds past its end before writing it goes).
TEST(InPlaceJournal, ARecordWhoseKeptContentIsGoneSaysSoOnce) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(5 * 4096 + 7, 'n');
    const QByteArray half = halfSavedOf(old, fresh);
    struct Row {
        const char* what;
        QByteArray left;
        QString said;
        QByteArray after;
    } rows[] = {
        {"half saved", half,
         u": 中断された保存の控えがなくなっているため、最後まで書き込めませんでした。\nファイルは途中まで書き込まれたままです。"_s,
         half},
        {"not yet touched", old, QString(), old},
        {"marked for writing, no byte changed yet", old + '\0', QString(), old},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"song.tvx"_s);
        stoppedLeaving(path, old, fresh, row.left);
        const QStringList copies = QDir(journal.folder()).entryList({u"*.new"_s}, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        ASSERT_TRUE(QFile::remove(journal.folder() + u'/' + copies[0]));

        ScopedFakePorts ports;
        SettleInterruptedSaves();
        SettleInterruptedSaves();  // the next start
        EXPECT_EQ(texts(ports.messageBox), row.said.isEmpty() ? std::string() : (path + row.said).toStdString());
        EXPECT_EQ(readFile(path), row.after);
        EXPECT_EQ(journal.entries(), QStringList());
    }
}

// A file not found at the next start (removed from its folder, or its folder away) whose kept content is
// gone too: the message says both, names no kept content, and promises no write it cannot make.
TEST(InPlaceJournal, AFileNotFoundWhoseKeptContentIsGoneIsSaidSoWithoutAPromise) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(5 * 4096 + 7, 'n');
    const QString gone = u"\n中断された保存の控えもなくなっています。"_s;
    struct Row {
        const char* what;
        bool folderAway;
        QString said;
    } rows[] = {
        {"the file removed from its folder", false, u": 保存が中断された後にファイルが見つからないため、書き込んでいません。"_s + gone},
        {"its folder away", true, u": ファイルのあるフォルダが見つからないため、中断された保存を書き込めません。"_s + gone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"songs"_s), path = folder + u"/song.tvx"_s;
        ASSERT_TRUE(QDir().mkpath(folder));
        stoppedHalfWay(path, old, fresh);
        ASSERT_TRUE(row.folderAway ? QDir().rename(folder, dir.filePath(u"away"_s)) : QFile::remove(path));
        for (const QString& copy : QDir(journal.folder()).entryList({u"*.new"_s}, QDir::Files))
            ASSERT_TRUE(QFile::remove(journal.folder() + u'/' + copy));
        ScopedFakePorts ports;
        SettleInterruptedSaves();
        SettleInterruptedSaves();  // the next start: said once
        EXPECT_EQ(texts(ports.messageBox), (path + row.said).toStdString());
    }
}

// The files of a set stopped half way, their folder renamed for good: opening one of them at its new
// place finishes the whole set there, and nothing is left waiting for the old folder.
TEST(InPlaceJournal, ASetWhoseFolderWasRenamedIsFinishedWholeWhereItIsOpened) {
    const QList<QByteArray> olds{content(9000, 'a'), content(5000, 'b')};
    const QList<QByteArray> news{content(7000, 'c'), content(12000, 'd')};
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString bank = dir.filePath(u"voice/bank"_s), renamed = dir.filePath(u"voice/bank2"_s);
    ASSERT_TRUE(QDir().mkpath(bank + u"/sub"_s));
    const QStringList names{u"oto.ini"_s, u"sub/oto.ini"_s};
    for (int i = 0; i < 2; ++i) writeFile(bank + u'/' + names[i], olds[i]);
    ASSERT_TRUE(keepAndStop({bank + u'/' + names[0], bank + u'/' + names[1]}, news));
    for (int i = 0; i < 2; ++i) overwriteInPlace(bank + u'/' + names[i], halfSavedOf(olds[i], news[i]));
    ASSERT_TRUE(QDir().rename(bank, renamed));

    ScopedFakePorts ports;
    SettleInterruptedSave(renamed + u"/sub/oto.ini"_s);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(readFile(renamed + u'/' + names[i]), news[i]) << i;
    const QString finished = u": 中断された保存を最後まで書き込みました。"_s;
    EXPECT_EQ(texts(ports.messageBox),
              (renamed + u"/oto.ini"_s + finished + u'\n' + renamed + u"/sub/oto.ini"_s + finished).toStdString());
    EXPECT_EQ(journal.entries(), QStringList());
}

namespace {

// The places a message says a save's content is kept at ("…「place」に残してあります。", "…「place」にあります。").
QStringList toldPlaces(const QString& text) {
    QStringList places;
    static const QRegularExpression told(u"「([^」]*)」に(?:残してあります|あります)"_s);
    for (QRegularExpressionMatchIterator it = told.globalMatch(text); it.hasNext();) places << it.next().captured(1);
    return places;
}

// Saves a content into a file itself, as the program does.
bool saveInPlace(const QString& path, const QByteArray& bytes) {
    lean::InPlaceFile file(onDisk(path));
    return file.save(std::string_view(bytes.constData(), size_t(bytes.size())), false);
}

}  // namespace

// The states the journal folder holds for a file saved into itself (<base> is its device and inode),
// what leaves each, what a start (settleAll), an opening of the file (settle) and a save of it (keep)
// do with it, and what the user is told. The tests below and the kill sweeps drive each.
//
// | state                              | left by                                   | start / opening                                   | save of the file                              | told                        |
// |------------------------------------|-------------------------------------------|---------------------------------------------------|-----------------------------------------------|-----------------------------|
// | <base>.new alone                   | a save killed before its record stood     | start: removed (the file was not touched)         | made anew                                     | nothing                     |
// | <base>.rec.part (+ .new)           | a save killed writing its record, or a    | settled with its set when another record of the   | settled with its set first, else made anew    | as its set's settle says    |
// |                                    | set killed while its records took names   | set stands, else removed at the start             |                                               |                             |
// | <base>.rec + <base>.new            | a save killed after its records stood; a  | finished, or left with the content put aside      | settled first; a record still standing has    | each settle; waiting and    |
// |                                    | settle that left it (set waiting for a    | (kept/ or <base>.kept), or waiting for its file   | its content put aside and told, then goes;    | no-lock said once (.wait);  |
// |                                    | file, the file not writable, no lock, or  | (not at its name nor in its folder, another file  | where it cannot move the save is refused,     | a failure at every start;   |
// |                                    | the journal folder refusing the move)     | at its name or none: said once), or failed (said  | nothing touched; so too where the note of a   | by a save's settle: the     |
// |                                    |                                           | at every start); an opening finishes the file     | settle whose record stays cannot be written   | file saved told as replaced |
// |                                    |                                           | where it is opened, by its device and inode       | (the records stay, the next start tells them) |                             |
// | <base>.rec, content put aside      | a settle stopped before the user was told | told again (found by size and digest under a      | told through a note, the record goes          | once shown                  |
// |                                    |                                           | name of its own), the record goes once told       |                                               |                             |
// | <base>.rec unreadable              | a power cut after a save without sync     | its content put in kept/ (or the journal folder)  | settled first as at a start                   | once shown                  |
// |                                    |                                           | under a name of the record's own, never numbered  |                                               |                             |
// |                                    |                                           | (found there again after a start stopped before   |                                               |                             |
// |                                    |                                           | it told), the file untouched; the record goes     |                                               |                             |
// |                                    |                                           | once told                                         |                                               |                             |
// | <base>.wait                        | a record said once to wait (by a save:    | goes with its record                              | goes with its record                          | (the mark that it was)      |
// |                                    | only once its note is written)            |                                                   |                                               |                             |
// | <n>.told                           | a settle made by a save, not yet shown    | shown and removed unless a running program holds  | -                                             | once shown, each line true  |
// |                                    |                                           | it (its writer, or a start showing it: held until |                                               | when shown                  |
// |                                    |                                           | shown); one cut short by a kill removed (its      |                                               |                             |
// |                                    |                                           | records still stood then); one naming a content   |                                               |                             |
// |                                    |                                           | under the journal's name gone since (moved or     |                                               |                             |
// |                                    |                                           | written by a later settle, which tells it, or     |                                               |                             |
// |                                    |                                           | removed) not shown but removed, save that a file  |                                               |                             |
// |                                    |                                           | still waiting is said to have lost it             |                                               |                             |
// | kept/<name>, <base>.kept (and, for | a settle or a save putting a content aside| never removed by the program                      | never opened                                  | named; kept/ "may delete"   |
// | an unreadable record, the names of |                                           |                                                   |                                               |                             |
// | its own: <base>-<n>.new, .kept)    |                                           |                                                   |                                               |                             |

// A content a start told the user of is never emptied, overwritten or removed by a later save of the
// same file, wherever the settle had to leave it: "kept" a plain file or a folder the user may not
// write, the journal folder itself closed to writing, or the file one of a set whose other file is not
// found (its record stays). After the start, another save of the file, and the start after it, every
// place told holds exactly the content the stopped save meant to write, and the file's content is told.
TEST(InPlaceJournal, AContentToldOfOutlivesALaterSaveOfTheSameFile) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(2 * 4096 + 9, 'n'), later = "saved again\n";
    UnprivilegedFolder root;
    ASSERT_TRUE(root.isValid());
    struct Row {
        const char* what;
        std::function<void(const QString& journal, const QString& other)> spoil;
        bool withOther;  // saved in a set with another file, which is then removed
    } rows[] = {
        {"\"kept\" is a plain file", [](const QString& j, const QString&) { writeFile(j + u"/kept"_s, "not a folder"); }, false},
        {"\"kept\" is a folder the user may not write",
         [](const QString& j, const QString&) {
             QDir().mkpath(j + u"/kept"_s);
             ::chmod(QFile::encodeName(j + u"/kept"_s).constData(), 0500);
         },
         false},
        {"the journal folder takes no change",
         [](const QString& j, const QString&) { ::chmod(QFile::encodeName(j).constData(), 0500); }, false},
        {"the other file of its set is not found", [](const QString&, const QString& o) { QFile::remove(o); }, true},
    };
    int n = 0;
    for (const Row& row : rows) {
        const QString sub = QString::number(++n);
        root.folder(sub + u"/cache"_s, 0700);
        root.file(sub + u"/songs/song.tvx"_s, old, 0644);
        root.file(sub + u"/songs/other.tvx"_s, old, 0644);
        const QString path = root.path(sub + u"/songs/song.tvx"_s), other = root.path(sub + u"/songs/other.tvx"_s);
        const QString folder = root.path(sub + u"/cache/tova/saving"_s);
        const QByteArray cache = QFile::encodeName(root.path(sub + u"/cache"_s));
        const std::string failures = runUnprivileged([&](ChildChecks& c) {
            ::setenv("XDG_CACHE_HOME", cache.constData(), 1);
            const bool kept = row.withOther ? keepAndStop({path, other}, {fresh, content(5000, 'x')}) : keepAndStop({path}, {fresh});
            c.expect(kept, "the journal refused");
            row.spoil(folder, other);
            ScopedFakePorts ports;
            SettleInterruptedSaves();  // the start
            saveInPlace(path, later);
            SettleInterruptedSaves();  // the next start
            QStringList places;
            for (const MessageRequest& m : ports.messageBox.shown)
                for (const QString& part : byFile(m.text))
                    if (part.startsWith(path + u": "_s)) places += toldPlaces(part);
            for (const QString& place : places) c.expectEq(readFile(place), fresh, "the content told at " + onDisk(place) + " changed");
            c.expect(!places.isEmpty(), "the content the stopped save meant to write was never told: " + texts(ports.messageBox));
            const QByteArray now = readFile(path);
            c.expect(now == old || now == later, "the file is neither old nor saved again");
        });
        EXPECT_EQ(failures, "") << row.what;
    }
}

// A save of a file whose stopped save another program settles (two programs on one project, or two
// writing their settings at their end, one of them killed): the program that settled ends without
// showing anything, and the next start tells where the stopped save's content is, once for each file of
// its set, whether the kept folder took the contents or not. Each line of the message is true the moment
// it is shown: a file saved anew since is not said to hold what it held before (its content from before
// the stopped save, or that save's half); a content the saving program's settle named under the
// journal's own name is told where it is when the start shows it (moved to the kept folder by the start
// itself, or gone); two files whose stopped saves meant to write the same bytes are each told once,
// under their own names.
TEST(InPlaceJournal, ASettleMadeByAnotherProgramsSaveIsToldAtTheNextStart) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(2 * 4096 + 9, 'n'), later = "saved again\n";
    const QByteArray otherFresh = content(5000, 'x'), otherLater = "user saved again\n";
    const QString replaced = u"同じファイルを新たに保存するため、中断された保存は書き込んでいません。"_s;
    const QString leftAsItWas = u"保存が中断される前の内容のままのため、そのままにしました。"_s;
    enum Other {
        None,       // the file alone
        InTheSet,   // stopped in a set with another file left as it was
        AwayBack,   // the same, the other file's folder away while the save settles the set, back at the start
        AwayStill,  // the same, its folder still away at the start and its kept content removed by hand since
        SameBytes   // another file whose own stopped save meant to write the same bytes, saved again too
    };
    struct Row {
        const char* what;
        QByteArray left;  // what the stopped save left in the file
        QString said;     // what the start says of the file first
        Other other = None;
        bool keptRefused = false;   // "kept" is a plain file: the contents stay in the journal folder
        bool nothingMoves = false;  // the saving program can move no content (its renames fail): its save is refused
        bool copyGone = false;      // the stopped save's kept content removed by hand before the save
    } rows[] = {
        {"a file the stopped save had not changed", old, replaced},
        {"a file the stopped save wrote half", halfSavedOf(old, fresh), u"中断された保存を最後まで書き込みました。"_s},
        {"a file the stopped save wrote half, its kept content removed since", halfSavedOf(old, fresh), replaced, None, false, false, true},
        {"a set left as it was, the kept folder refusing", old, replaced, InTheSet, true},
        {"a file left as it was whose content neither the kept folder nor the journal folder took as the save settled it", old,
         leftAsItWas, None, false, true},
        {"a set left as it was, the other file's folder away as the save settled it and back at the start", old, replaced, AwayBack},
        {"a set left as it was, the other file's folder still away at the start, its kept content removed since", old, replaced,
         AwayStill},
        {"two files whose stopped saves meant to write the same bytes, each saved again", old, replaced, SameBytes},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        // The other file's name sorts after the first's, as the kept folder lists them.
        const QString path = dir.filePath(u"setting.ini"_s), other = dir.filePath(u"user/user.ini"_s);
        const QString away = dir.filePath(u"away"_s);
        const bool set = row.other == InTheSet || row.other == AwayBack || row.other == AwayStill;
        writeFile(other, old);
        writeFile(path, old);
        if (set) ASSERT_TRUE(keepAndStop({path, other}, {fresh, otherFresh}));
        else ASSERT_TRUE(keepAndStop({path}, {fresh}));
        if (row.other == SameBytes) ASSERT_TRUE(keepAndStop({other}, {fresh}));
        if (row.left != old) overwriteInPlace(path, row.left);
        if (row.keptRefused) writeFile(journal.folder() + u"/kept"_s, "not a folder");
        const QString copyOfPath = journal.folder() + u'/' + recordOf(path).chopped(4) + u".new"_s;
        const QString copyOfOther = journal.folder() + u'/' + recordOf(other).chopped(4) + u".new"_s;
        if (row.copyGone) ASSERT_TRUE(QFile::remove(copyOfPath));
        if (row.other == AwayBack || row.other == AwayStill) ASSERT_TRUE(QDir().rename(QFileInfo(other).path(), away));
        const pid_t running = ::fork();
        if (running == 0) {
            // Every rename fails with a device error (a content put aside is moved by one).
            struct sock_filter filter[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            };
            struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
            if (row.nothingMoves &&
                (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0))
                ::_exit(2);
            const bool saved = saveInPlace(path, later) && (row.other != SameBytes || saveInPlace(other, otherLater));
            ::_exit(saved == !row.nothingMoves ? 0 : 1);  // ends without opening a file
        }
        int status = -1;
        ::waitpid(running, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        if (row.other == AwayBack) ASSERT_TRUE(QDir().rename(away, QFileInfo(other).path()));
        if (row.other == AwayStill) ASSERT_TRUE(QFile::remove(copyOfOther));
        EXPECT_EQ(readFile(path), row.nothingMoves ? row.left : later);
        // The files the start tells of, as they stand.
        std::map<QString, Stopped> files{{path, {old, fresh, row.nothingMoves ? QByteArray() : later}}};
        if (set) files[other] = {old, otherFresh, {}};
        if (row.other == SameBytes) files[other] = {old, fresh, otherLater};
        CheckedMessageBox box(files);
        SettleInterruptedSaves();  // the next start
        SettleInterruptedSaves();  // and the one after it: told once
        ASSERT_EQ(box.shown.size(), 1) << texts(box);
        EXPECT_EQ(box.wrong, "");
        const QString text = box.lastText();
        EXPECT_TRUE(text.startsWith(path + u": "_s + row.said) || text.contains(u'\n' + path + u": "_s + row.said)) << text.toStdString();
        // No record, content under the journal's name or note is left (nothing at all where the kept
        // folder took the contents), but for a file still waiting for its folder.
        if (row.other == AwayStill) {
            EXPECT_TRUE(journal.entries().contains(recordOf(away + u"/user.ini"_s))) << journal.entries().join(u' ').toStdString();
            continue;
        }
        if (!row.keptRefused) EXPECT_EQ(journal.entries(), QStringList());
        for (const QString& e : journal.entries())
            for (const QString& end : {u".rec"_s, u".new"_s, u".told"_s, u".wait"_s}) EXPECT_FALSE(e.endsWith(end)) << e.toStdString();
    }
}

// A save of a file whose stopped save it settles keeps that record locked from its settle until its own
// record takes the place: another program's start looking at the record in between (its lock taken as
// the save would take it again) neither has the save refused as one running nor tells the content too.
// The program tells it once, the file as saved anew.
TEST(InPlaceJournal, ASaveOverAStoppedOneHoldsItsRecordUntilItTakesItsPlace) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(2 * 4096 + 9, 'n'), later = "saved again\n";
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"setting.ini"_s);
    stoppedLeaving(path, old, fresh, old);
    const std::string record = onDisk(journal.folder() + u'/' + recordOf(path));
    int opened = 0, start = -1;
    Journal::testHook() = [&](const std::string& file) {
        // The record opened again after the save's settle: another start takes its lock first.
        if (file == record && ++opened == 2) {
            start = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(start, LOCK_EX | LOCK_NB), 0);
        }
    };
    const bool saved = saveInPlace(path, later);
    Journal::testHook() = nullptr;
    if (start >= 0) ::close(start);
    EXPECT_TRUE(saved);
    EXPECT_EQ(readFile(path), later);
    const std::map<QString, Stopped> files{{path, {old, fresh, later}}};
    CheckedMessageBox box(files);
    SettleInterruptedSave(path);  // the program tells what its save settled
    SettleInterruptedSaves();
    ASSERT_EQ(box.shown.size(), 1) << texts(box);
    EXPECT_EQ(box.wrong, "");
    EXPECT_EQ(toldPlaces(box.lastText()).size(), 1) << texts(box);
}

// The words a save's settle left for the next start are shown by one program: a second program starting
// while the first still shows them (its message box open) does not show them again, and once the first
// has shown them they are gone.
TEST(InPlaceJournal, TheWordsOfASettleAreShownByOneStartAtATime) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(2 * 4096 + 9, 'n'), later = "saved again\n";
    OwnJournalFolder journal;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"setting.ini"_s);
    stoppedLeaving(path, old, fresh, old);
    const pid_t saver = ::fork();
    if (saver == 0) ::_exit(saveInPlace(path, later) ? 0 : 1);  // ends without opening a file
    int status = -1;
    ::waitpid(saver, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto naming = [&](const std::vector<Journal::Settled>& told) {
        return std::count_if(told.begin(), told.end(), [&](const Journal::Settled& t) { return t.path == onDisk(path); });
    };
    const std::vector<Journal::Settled> first = Journal::settleAll();  // shown, its box still open
    EXPECT_EQ(naming(first), 1);
    const pid_t other = ::fork();
    if (other == 0) ::_exit(int(naming(Journal::settleAll())));  // another program's start meanwhile
    ::waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "shown again by the other program";
    Journal::acknowledge(first);
    EXPECT_EQ(naming(Journal::settleAll()), 0);
    EXPECT_EQ(journal.entries(), QStringList());
}

// A save of a file whose stopped save it settles, in a program that cannot write the note of that
// settle (the disk full, or a limit on file sizes): the save is refused before its own record takes the
// stopped one's place, and the next start tells where the stopped save's content is.
TEST(InPlaceJournal, ASettleWhoseNoteCannotBeWrittenIsToldAtTheNextStart) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(2 * 4096 + 9, 'n'), later = "saved again\n";
    struct Row {
        const char* what;
        std::function<void(const QString& journal, const QString& other)> spoil;
        bool withOther;  // stopped in a set with another file, which is then removed
    } rows[] = {
        {"a file the stopped save had not changed", [](const QString&, const QString&) {}, false},
        {"its record left standing, its set waiting for a file not found",
         [](const QString&, const QString& o) { QFile::remove(o); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"setting.ini"_s), other = dir.filePath(u"other.ini"_s);
        writeFile(path, old);
        writeFile(other, old);
        ASSERT_TRUE(row.withOther ? keepAndStop({path, other}, {fresh, content(5000, 'x')}) : keepAndStop({path}, {fresh}));
        row.spoil(journal.folder(), other);
        const pid_t saver = ::fork();
        if (saver == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            Journal::testHook() = [](const std::string& file) {
                if (file.ends_with(".told")) {
                    const rlimit small{64, 64};
                    ::setrlimit(RLIMIT_FSIZE, &small);
                }
            };
            (void)saveInPlace(path, later);
            ::_exit(0);  // ends without opening a file
        }
        int status = -1;
        ::waitpid(saver, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(readFile(path), old);
        ScopedFakePorts ports;
        SettleInterruptedSaves();
        QStringList places;
        for (const MessageRequest& m : ports.messageBox.shown)
            for (const QString& part : byFile(m.text))
                if (part.startsWith(path + u": "_s)) places += toldPlaces(part);
        for (const QString& place : places) EXPECT_EQ(readFile(place), fresh) << place.toStdString();
        // Told, or still named by its record, its set waiting for the other file (told once it is found).
        EXPECT_TRUE(!places.isEmpty() || (row.withOther && journal.entries().contains(recordOf(path)))) << texts(ports.messageBox);
        if (row.withOther) EXPECT_TRUE(texts(ports.messageBox).find(onDisk(other) + ": ") != std::string::npos) << texts(ports.messageBox);
    }
}

// A file the stopped save wrote half that the user renamed or moved aside, a backup put at its name: the
// backup stays as it is, and the half-written file is finished where it is, named, whether a start or
// its opening comes first. A start that does not find it (moved to another folder) says once that the
// file saved is not at its name and leaves its record until the file is opened.
TEST(InPlaceJournal, AHalfWrittenFileRenamedAsideIsFinishedWhereItIsAndNamed) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(5 * 4096 + 7, 'n'), backup = "the backup\n";
    struct Row {
        const char* what;
        const char* aside;  // where the half-written file is put, under the test's folder
        bool start;         // a start comes before the file is opened
        bool toldWaiting;   // the start says the file saved is not at its name
    } rows[] = {
        {"renamed in its folder, a start first", "f.damaged.txt", true, false},
        {"renamed in its folder, opened first", "f.damaged.txt", false, false},
        {"moved to another folder, a start first", "old/f.txt", true, true},
        {"moved to another folder, opened first", "old/f.txt", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(u"old"_s);
        const QString path = dir.filePath(u"f.txt"_s), aside = dir.filePath(QString::fromUtf8(row.aside));
        stoppedHalfWay(path, old, fresh);
        ASSERT_TRUE(QFile::rename(path, aside));
        writeFile(path, backup);
        ScopedFakePorts ports;
        if (row.start) {
            SettleInterruptedSaves();
            SettleInterruptedSaves();  // said once
        }
        if (row.toldWaiting) {
            ASSERT_EQ(ports.messageBox.shown.size(), 1);
            const QString said = ports.messageBox.lastText();
            EXPECT_TRUE(said.startsWith(path + u": 保存が中断された後に別のファイルに置き換えられているため、書き込んでいません。"_s))
                << said.toStdString();
            for (const QString& place : toldPlaces(said)) EXPECT_EQ(readFile(place), fresh) << place.toStdString();
            EXPECT_EQ(readFile(aside), halfSavedOf(old, fresh));
        }
        SettleInterruptedSave(aside);
        SettleInterruptedSaves();
        QStringList said;
        for (const MessageRequest& m : ports.messageBox.shown.mid(row.toldWaiting ? 1 : 0)) said << m.text;
        EXPECT_EQ(readFile(path), backup);
        EXPECT_EQ(readFile(aside), fresh);
        EXPECT_EQ(said.join(u'\n').toStdString(), (aside + u": 中断された保存を最後まで書き込みました。"_s).toStdString());
        EXPECT_EQ(journal.entries(), QStringList());
    }
}

// A record cut short (a power cut after a save that syncs nothing) cannot say which file it was for: the
// file is left as it is, and the content it kept is put where the user is told to find it.
TEST(InPlaceJournal, AnUnreadableRecordKeepsItsContentForTheUserAndSaysSo) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(2 * 4096 + 9, 'n'), another = "another content\n";
    struct Row {
        const char* what;
        bool startKilled;  // a start put the content aside and was killed before it told it
    } rows[] = {
        {"told by the start", false},
        {"a start killed before it told, a content of the record's own name in the kept folder", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"song.tvx"_s);
        stoppedHalfWay(path, old, fresh);
        QString record;
        for (const QString& e : journal.entries())
            if (e.endsWith(u".rec"_s)) record = journal.folder() + u'/' + e;
        ASSERT_FALSE(record.isEmpty());
        writeFile(record, readFile(record).left(40));
        const QString other = journal.folder() + u"/kept/"_s + QFileInfo(record).completeBaseName() + u".new"_s;
        if (row.startKilled) {
            QDir().mkpath(journal.folder() + u"/kept"_s);
            writeFile(other, another);
            (void)Journal::settleAll();  // not told
        }
        ScopedFakePorts ports;
        SettleInterruptedSaves();
        SettleInterruptedSaves();
        EXPECT_EQ(readFile(path), halfSavedOf(old, fresh));
        ASSERT_EQ(ports.messageBox.shown.size(), 1) << texts(ports.messageBox);
        const QStringList places = toldPlaces(ports.messageBox.lastText());
        ASSERT_EQ(places.size(), 1) << texts(ports.messageBox);
        EXPECT_EQ(readFile(places[0]), fresh) << places[0].toStdString();
        EXPECT_TRUE(places[0].startsWith(journal.folder() + u"/kept/"_s)) << places[0].toStdString();
        if (row.startKilled) EXPECT_EQ(readFile(other), another);
        EXPECT_EQ(journal.entries(), QStringList());
    }
}

// What a start tells of many stopped saves stays a message to read: the first files, then how many more
// and the folder their contents are in; and where contents are put for the user, it says how to remove
// those no longer wanted.
TEST(InPlaceJournal, TheMessageOfManyStoppedSavesNamesTheFirstAndTheFolderOfTheRest) {
    const QString keptFolder = u"/home/u/.cache/tova/saving/kept"_s;
    std::vector<Journal::Settled> many;
    for (int i = 0; i < 400; ++i) {
        Journal::Settled s;
        s.kind = Kind::Old;
        s.path = onDisk(u"/home/u/songs/song%1.tvx"_s.arg(i));
        s.kept = onDisk(keptFolder + u"/song%1.tvx"_s.arg(i));
        s.keptFolder = onDisk(keptFolder);
        many.push_back(s);
    }
    const QString text = InterruptedSaveMessage(many);
    EXPECT_LT(text.count(u'\n'), 40) << text.left(2000).toStdString();
    EXPECT_EQ(BoundedMessageText(text), text);
    EXPECT_TRUE(text.startsWith(u"/home/u/songs/song0.tvx: "_s)) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains(u"「"_s + keptFolder + u"」"_s)) << text.right(400).toStdString();
    EXPECT_TRUE(text.contains(u"390"_s)) << text.right(400).toStdString();
    EXPECT_TRUE(text.contains(u"削除"_s)) << text.right(400).toStdString();
    // The rest in two folders (a file whose folder is away keeps its content in the journal folder
    // itself, and is said once): each folder is named.
    std::vector<Journal::Settled> two(many.begin(), many.begin() + 11);
    Journal::Settled waiting;
    waiting.kind = Kind::Waiting;
    waiting.path = onDisk(u"/media/u/disk/song.tvx"_s);
    waiting.kept = onDisk(u"/home/u/.cache/tova/saving/000000000000fe00-0000000000a768c2.new"_s);
    two.push_back(waiting);
    const QString both = InterruptedSaveMessage(two);
    EXPECT_TRUE(both.contains(u"「"_s + keptFolder + u"」"_s)) << both.toStdString();
    EXPECT_TRUE(both.contains(u"「/home/u/.cache/tova/saving」"_s)) << both.toStdString();
    // One file: its line, and how to remove the content put aside.
    const QString one = InterruptedSaveMessage({many[0]});
    EXPECT_TRUE(one.contains(u"削除"_s)) << one.toStdString();
    EXPECT_TRUE(one.startsWith(u"/home/u/songs/song0.tvx: 保存が中断される前の内容のままのため、そのままにしました。"_s));
}

namespace {

// What a kill left: the bytes of each file saved, and the files of the journal folder (by their names
// under it, with their bytes).
struct Left {
    QList<QByteArray> files;
    std::map<QString, QByteArray> journal;

    // The same files, and journal files of the same names and sizes (a record holds its save's own
    // number, which differs from run to run).
    QByteArray key() const {
        QByteArray k;
        for (const QByteArray& f : files) k += QByteArray::number(qHash(f)) + '/' + QByteArray::number(f.size()) + ';';
        for (const auto& [name, bytes] : journal) k += name.toUtf8() + '=' + QByteArray::number(bytes.size()) + ';';
        return k;
    }
};

Left leftNow(const QStringList& paths, const QString& journalFolder) {
    Left left;
    for (const QString& p : paths) left.files << readFile(p);
    QDirIterator it(journalFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        left.journal[QDir(journalFolder).relativeFilePath(file)] = readFile(file);
    }
    return left;
}

void emptyFolder(const QString& folder) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) QFile::remove(it.next());
}

// Puts back what a kill left: each file written into itself (its inode stays, as the records name it),
// the journal folder's files as they were.
void putBack(const Left& left, const QStringList& paths, const QString& journalFolder) {
    for (qsizetype i = 0; i < paths.size(); ++i) overwriteInPlace(paths[i], left.files[i]);
    emptyFolder(journalFolder);
    for (const auto& [name, bytes] : left.journal) {
        const QString file = journalFolder + u'/' + name;
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeFile(file, bytes);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

}  // namespace

// A save of a file whose stopped save is still in the journal folder, killed at each of its system
// calls: the stopped save's content told at a start (put in the journal folder, "kept" being a plain
// file), untold with its record standing (its set waits for a file not found), or settled by this save
// itself (the file holding its old content, or written half). After the next start the file holds one
// of the contents the two saves leave whole, every place a start told holds the stopped save's content
// byte for byte, and unless the file holds that content, a start has told where it is or its record still
// names it (its set still waiting).
TEST(InPlaceJournal, AKillAtAnySystemCallOfASaveOverAStoppedOneLosesNothingTold) {
    const QByteArray old = content(3 * 4096 + 100, 'o'), fresh = content(2 * 4096 + 9, 'n'), later = content(4096 + 50, 'l');
    struct Row {
        const char* what;
        QByteArray left;                  // what the stopped save left in the file
        std::function<void(const QString& journal, const QString& other)> spoil;
        bool withOther;                   // stopped in a set with another file, which is then removed
        QList<QByteArray> whole;          // the contents the file may hold after the next start
    } rows[] = {
        {"told in the journal folder, \"kept\" a plain file", old,
         [](const QString& j, const QString&) { writeFile(j + u"/kept"_s, "not a folder"); }, false, {old, later}},
        {"untold, its set waiting for a file not found", old, [](const QString&, const QString& o) { QFile::remove(o); }, true,
         {old, later}},
        {"settled by the save, the file holding its old content", old, [](const QString&, const QString&) {}, false, {old, later}},
        {"settled by the save, the file written half", halfSavedOf(old, fresh), [](const QString&, const QString&) {}, false,
         {fresh, later}},
    };
    // Each row in a process of its own, all at once.
    inChildProcesses(std::size(rows), [&](std::size_t r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"song.tvx"_s), other = dir.filePath(u"other.tvx"_s);
        writeFile(other, old);
        writeFile(path, old);
        ASSERT_TRUE(row.withOther ? keepAndStop({path, other}, {fresh, content(5000, 'x')}) : keepAndStop({path}, {fresh}));
        if (row.left != old) overwriteInPlace(path, row.left);
        row.spoil(journal.folder(), other);
        // What a start told before the save, for the first row only (the others tell nothing of the file
        // yet, or are settled by the save).
        std::vector<std::pair<std::string, std::string>> toldBefore;
        if (QFileInfo(journal.folder() + u"/kept"_s).isFile()) {
            const std::vector<Journal::Settled> told = Journal::settleAll();
            for (const Journal::Settled& t : told) toldBefore.emplace_back(t.path, t.kept);
            Journal::acknowledge(told);
            ASSERT_EQ(toldBefore.size(), 1u);
        }
        // What a start killed before the last one told (as the program shows it, before the records and
        // notes kept until then go): the file's path and where its content is, one pair a line.
        const QString toldFile = dir.filePath(u"told"_s);
        const auto toldEarlier = [&] {
            std::vector<std::pair<std::string, std::string>> told = toldBefore;
            for (const QByteArray& line : QFile::exists(toldFile) ? readFile(toldFile).split('\n') : QList<QByteArray>()) {
                const QList<QByteArray> pair = line.split('\t');
                if (pair.size() == 2) told.emplace_back(pair[0].toStdString(), pair[1].toStdString());
            }
            return told;
        };
        QStringList wrong;
        // The next start, whole: what the file holds, and where the stopped save's content is told to be.
        const auto check = [&](const QString& when, std::vector<std::pair<std::string, std::string>> told) {
            const std::vector<Journal::Settled> now = Journal::settleAll();
            for (const Journal::Settled& t : now) told.emplace_back(t.path, t.kept);
            Journal::acknowledge(now);
            const QByteArray bytes = readFile(path);
            if (!row.whole.contains(bytes)) wrong << when + QStringLiteral(": the file holds %1 bytes of no whole save").arg(bytes.size());
            bool keptAndTold = false;
            // Told before the save: the stopped save's content; told after it, that or the content of
            // the save killed before it changed the file.
            for (std::size_t i = 0; i < told.size(); ++i) {
                const auto& [file, place] = told[i];
                if (file != onDisk(path) || place.empty()) continue;
                const QByteArray there = readFile(QFile::decodeName(QByteArray::fromStdString(place)));
                if (there == fresh) keptAndTold = true;
                else if (i < toldBefore.size() || there != later)
                    wrong << when + u": the content told at "_s + QString::fromStdString(place) + u" changed"_s;
            }
            // Or still named by the file's record (kept under the journal's name or put aside already),
            // its set waiting.
            const Left journalNow = leftNow({}, journal.folder());
            const bool recorded = journalNow.journal.count(recordOf(path)) == 1 &&
                                  std::any_of(journalNow.journal.begin(), journalNow.journal.end(),
                                              [&](const auto& e) { return e.second == fresh; });
            // A stopped save finished by the save wrote its content into the file.
            if (row.left == old && bytes != fresh && !keptAndTold && !recorded)
                wrong << when + u": the stopped save's content was not told where it is"_s;
        };
        const auto callName = [](long nr) { return QString::fromStdString(systemCallName(nr)); };
        const Left state = leftNow({path}, journal.folder());
        std::map<QByteArray, Left> states;
        std::string failure;
        const int points = killAtEveryCall([&] { putBack(state, {path}, journal.folder()); },
                                           [&] { (void)saveInPlace(path, later); },
                                           [&](int call, long nr) {
                                               // The states a save of a file without a stopped one leaves too are
                                               // swept by the kill sweep of saves; here those with a note.
                                               const Left left = leftNow({path}, journal.folder());
                                               // (A note's name is drawn at random: states differ by its size.)
                                               QByteArray key = left.key(), notes;
                                               for (const auto& [name, bytes] : left.journal)
                                                   if (name.endsWith(u".told"_s)) {
                                                       key.replace(name.toUtf8(), "note");
                                                       notes += QByteArray::number(bytes.size()) + ';';
                                                   }
                                               if (!notes.isEmpty()) states.emplace(key, left);
                                               check(QStringLiteral("the save killed at call %1 (%2)").arg(call).arg(callName(nr)),
                                                     toldBefore);
                                           },
                                           &failure);
        ASSERT_GT(points, 0) << failure;
        // Each state the save's kills left with the words of a settle in a note, its start killed at each
        // of its calls (it tells, then the records and notes kept until then go), then the start after it.
        int settlePoints = 0;
        for (const auto& [key, left] : states) {
            const int pointsHere = killAtEveryCall(
                [&] {
                    putBack(left, {path}, journal.folder());
                    QFile::remove(toldFile);
                },
                [&] {
                    const std::vector<Journal::Settled> told = Journal::settleAll();
                    QByteArray lines;
                    for (const Journal::Settled& t : told) lines += QByteArray::fromStdString(t.path + '\t' + t.kept + '\n');
                    writeFile(toldFile, lines);
                    Journal::acknowledge(told);
                },
                [&](int call, long nr) { check(QStringLiteral("a start killed at call %1 (%2)").arg(call).arg(callName(nr)), toldEarlier()); },
                &failure);
            ASSERT_GT(pointsHere, 0) << failure;
            settlePoints += pointsHere;
        }
        std::cout << "[ kill sweep ] a save over a stopped one, " << row.what << ": " << points << " kill points of the save, "
                  << states.size() << " states with a note, " << settlePoints << " kill points of their starts" << std::endl;
        // The save of the first row finds no record left (its start told it and it went): no note.
        EXPECT_EQ(states.empty(), !toldBefore.empty()) << states.size() << " states with a note";
        EXPECT_EQ(wrong.size(), 0) << wrong.mid(0, 12).join(u'\n').toStdString();
    });
}

// What a settle tells is read whole in the message box: with a file and a kept content in a user's
// home (a long folder name in Japanese), no line is so long that the box shortens it, each path stands
// whole, and a place is said only where there is one (a content gone is said to be gone).
TEST(InPlaceJournal, EveryWordOfWhatASettleTellsFitsTheMessageBox) {
    const std::string file = onDisk(u"/home/yamada-taro/音源/歌声ライブラリ/とても長い名前の音源フォルダ/oto.ini"_s);
    const std::string kept = onDisk(u"/home/yamada-taro/.cache/tova/saving/kept/oto (2).ini"_s);
    const std::string waiting = onDisk(u"/home/yamada-taro/.cache/tova/saving/000000000000fe00-0000000000a768c2.new"_s);
    const struct {
        Kind kind;
        const std::string& kept;
        int asideError;
        int errorNumber = EIO;
    } rows[] = {
        {Kind::Finished, {}, 0},      {Kind::Changed, kept, 0},  {Kind::Changed, kept, EACCES},
        {Kind::Failed, {}, 0},        {Kind::Missing, waiting, 0}, {Kind::Missing, {}, 0},
        {Kind::Missing, waiting, 0, EEXIST},
        {Kind::Old, kept, 0},         {Kind::Old, waiting, ENOSPC}, {Kind::Waiting, waiting, 0},
        {Kind::Waiting, {}, 0},       {Kind::Lost, {}, 0},       {Kind::Unlocked, waiting, 0},
        {Kind::Unlocked, {}, 0},      {Kind::Replaced, kept, 0},  {Kind::Replaced, waiting, EACCES},
        {Kind::Replaced, {}, 0},      {Kind::Unreadable, kept, 0},
    };
    for (const auto& row : rows) {
        Journal::Settled s;
        s.kind = row.kind;
        s.path = file;
        s.errorNumber = row.errorNumber;
        s.kept = row.kept;
        s.asideError = row.asideError;
        s.keptFolder = onDisk(u"/home/yamada-taro/.cache/tova/saving/kept"_s);
        const QString text = InterruptedSaveMessage({s});
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(BoundedMessageText(text), text);
        EXPECT_TRUE(text.startsWith(QFile::decodeName(QByteArray::fromStdString(file)) + u": "_s));
        if (!row.kept.empty()) EXPECT_TRUE(text.contains(u"「"_s + QFile::decodeName(QByteArray::fromStdString(row.kept)) + u"」"_s));
        // A place is said only where there is one.
        EXPECT_FALSE(text.contains(QRegularExpression(u"[^」]に(?:残してあります|あります)"_s)));
    }
}

// A kernel that cannot tell the tracer which system call a stopped child enters (before Linux 5.3, no
// PTRACE_GET_SYSCALL_INFO; stood in for by a filter that refuses that request as such a kernel does):
// the sweep fails and says why, rather than counting no kill point.
TEST(InPlaceJournal, TheKillSweepSaysWhyWhereTheKernelCannotTellTheSystemCall) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        struct sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ptrace, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PTRACE_GET_SYSCALL_INFO, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
        std::string failure = "the filter could not be set";
        int points = 0;
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0) {
            failure.clear();
            points = killAtEveryCall([] {}, [] { (void)::getppid(); }, [](int, long) {}, &failure);
        }
        const std::string text = std::to_string(points) + " " + failure;
        (void)!::write(report[1], text.data(), text.size());
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::close(report[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(text.substr(0, 3), "-1 ") << text;
    EXPECT_NE(text.find("PTRACE_GET_SYSCALL_INFO"), std::string::npos) << text;
    EXPECT_NE(text.find("Linux 5.3"), std::string::npos) << text;
}

// Every state a save into a file itself passes through, and every state the start-up settle of it
// passes through: the save is killed at each of its system calls in turn, for one file and for sets,
// for contents of the old size, that grow and that shrink; then, for each state a kill of the save
// left, the start-up settle (its settle, the user told, the records kept until then gone) is killed at
// each of its own system calls. After the next start each file holds exactly its old content or exactly
// its new one, a set all old or all new, and once a record of the save stood, a file left old has its
// new content kept where a start told the user it is.
TEST(InPlaceJournal, AKillAtAnySystemCallOfASaveOrOfItsSettleLeavesEachFileOldOrNew) {
    const QByteArray old = content(3 * 4096 + 100, 'o');
    QByteArray lastBlockOnly = old;
    for (qsizetype i = 3 * 4096; i < lastBlockOnly.size(); ++i) lastBlockOnly[i] = 'z';
    struct Row {
        const char* what;
        QList<QByteArray> olds, news;
    } rows[] = {
        {"one file, a content of the old size, every block differing", {old}, {content(3 * 4096 + 100, 'n')}},
        {"one file, a content of the old size, only its last partial block differing", {old}, {lastBlockOnly}},
        {"one file, a content that grows", {old}, {content(5 * 4096 + 7, 'n')}},
        {"one file, a content that shrinks", {old}, {content(2 * 4096 + 9, 'n')}},
        {"a set of three, each of its old size",
         {old, content(5000, 'b'), content(9000, 'c')},
         {content(3 * 4096 + 100, 'n'), content(5000, 'B'), content(9000, 'C')}},
        {"a set of three: one grows, one keeps its size, one shrinks",
         {old, content(5000, 'b'), content(9000, 'c')},
         {content(5 * 4096 + 7, 'n'), content(5000, 'B'), content(3000, 'C')}},
        // Room is taken in a file that grows once the records stand, before the first file is written:
        // a later file grown by room while an earlier one still holds its old content.
        {"a set of three: the first shrinks, the later ones grow",
         {old, content(5000, 'b'), content(9000, 'c')},
         {content(2 * 4096 + 9, 'n'), content(7000, 'B'), content(3 * 4096 + 100, 'C')}},
    };
    // Each row in a process of its own, all at once.
    inChildProcesses(std::size(rows), [&](std::size_t r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        QStringList paths;
        for (qsizetype i = 0; i < row.olds.size(); ++i) paths << dir.filePath(QStringLiteral("file%1.ini").arg(i));
        std::vector<std::string_view> contents;
        for (const QByteArray& n : row.news) contents.emplace_back(n.constData(), std::size_t(n.size()));
        QStringList wrong;
        // What a start told the user before it was killed (where the program shows its message): each
        // file's path and where its new content is kept, one pair a line.
        const QString toldFile = dir.filePath(u"told"_s);
        const auto tellAndAcknowledge = [&](const std::vector<Journal::Settled>& told) {
            QByteArray lines;
            for (const Journal::Settled& t : told) lines += QByteArray::fromStdString(t.path + '\t' + t.kept + '\n');
            writeFile(toldFile, lines);
            Journal::acknowledge(told);
        };
        // The next start, as the program makes it (it tells the user, then the records kept until then
        // go): each file exactly old or exactly new, a set all old or all new, and where a record stood,
        // a file left old has its new content where this start or a killed one said.
        const auto check = [&](const QString& when, bool recordStood) {
            std::vector<std::pair<std::string, std::string>> told;
            for (const QByteArray& line : QFile::exists(toldFile) ? readFile(toldFile).split('\n') : QList<QByteArray>()) {
                const QList<QByteArray> pair = line.split('\t');
                if (pair.size() == 2) told.emplace_back(pair[0].toStdString(), pair[1].toStdString());
            }
            const std::vector<Journal::Settled> now = Journal::settleAll();
            for (const Journal::Settled& t : now) told.emplace_back(t.path, t.kept);
            Journal::acknowledge(now);
            qsizetype olds = 0, news = 0;
            for (qsizetype i = 0; i < paths.size(); ++i) {
                const QByteArray bytes = readFile(paths[i]);
                olds += bytes == row.olds[i];
                news += bytes == row.news[i];
                if (bytes != row.olds[i] && bytes != row.news[i])
                    wrong << when + QStringLiteral(": file %1 is neither old nor new (%2 bytes)").arg(i).arg(bytes.size());
                const bool keptAndTold = std::any_of(told.begin(), told.end(), [&](const auto& t) {
                    return t.first == onDisk(paths[i]) && !t.second.empty() &&
                           readFile(QFile::decodeName(QByteArray::fromStdString(t.second))) == row.news[i];
                });
                if (recordStood && bytes == row.olds[i] && !keptAndTold)
                    wrong << when + QStringLiteral(": file %1 is old and its new content was not told kept").arg(i);
            }
            if (olds != paths.size() && news != paths.size())
                wrong << when + QStringLiteral(": the set is part old (%1 files), part new (%2 files)").arg(olds).arg(news);
        };
        const auto recordIn = [](const Left& left) {
            return std::any_of(left.journal.begin(), left.journal.end(), [](const auto& e) { return e.first.endsWith(u".rec"_s); });
        };
        const auto callName = [](long nr) { return QString::fromStdString(systemCallName(nr)); };
        std::map<QByteArray, Left> states;
        std::string failure;
        const int savePoints = killAtEveryCall(
            [&] {
                emptyFolder(journal.folder());
                for (qsizetype i = 0; i < paths.size(); ++i) writeFile(paths[i], row.olds[i]);
            },
            [&] {
                std::vector<std::unique_ptr<lean::InPlaceFile>> files;
                std::vector<lean::InPlaceFile*> each;
                for (const QString& p : paths) {
                    files.push_back(std::make_unique<lean::InPlaceFile>(onDisk(p)));
                    each.push_back(files.back().get());
                }
                if (!lean::InPlaceFile::saveAll(each, contents, true)) ::_exit(3);
            },
            [&](int call, long nr) {
                const Left left = leftNow(paths, journal.folder());
                states.emplace(left.key(), left);
                check(QStringLiteral("the save killed at call %1 (%2)").arg(call).arg(callName(nr)), recordIn(left));
            },
            &failure);
        ASSERT_GT(savePoints, 0) << failure;
        int settlePoints = 0;
        for (const auto& [key, state] : states) {
            const int points = killAtEveryCall(
                [&] {
                    putBack(state, paths, journal.folder());
                    QFile::remove(toldFile);
                },
                [&] { tellAndAcknowledge(Journal::settleAll()); },
                [&](int call, long nr) {
                    check(QStringLiteral("a settle killed at call %1 (%2)").arg(call).arg(callName(nr)), recordIn(state));
                },
                &failure);
            ASSERT_GT(points, 0) << failure;
            settlePoints += points;
        }
        std::cout << "[ kill sweep ] " << row.what << ": " << savePoints << " kill points of the save, " << states.size()
                  << " states they left, " << settlePoints << " kill points of the settles of those" << std::endl;
        EXPECT_EQ(wrong.size(), 0) << wrong.mid(0, 12).join(u'\n').toStdString();
    });
}
