// A save into a file itself (where its folder takes no new file) keeps its new content aside until it
// ends: a save stopped at any moment is finished the next time the file is settled, and the record it
// left never writes a file that is no longer as the save left it, nor any other file.
#include "platform/FakePorts.h"
#include "platform/InPlaceRecovery.h"
#include "platform/lean/Files.h"
#include "platform/lean/InPlaceJournal.h"
#include "support/StoppedSave.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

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

// What a save stopped after its first block leaves.
QByteArray halfSavedOf(const QByteArray& old, const QByteArray& fresh) {
    return fresh.left(4096) + old.mid(4096) + QByteArray(std::max<qsizetype>(0, fresh.size() - old.size()), '\0');
}

}  // namespace

// Whatever moment of a save the program was stopped at, the file is finished with the new content the
// next time it is settled, and the user is told; nothing is left in the journal folder. The states are
// those the save passes through: the old file, room taken past its end, new blocks over old ones, a new
// end inside an old block, the new content before the cut, the saved file whose record was not yet
// removed (settled without a word).
TEST(InPlaceJournal, ASaveStoppedAtAnyMomentIsFinishedWhenTheFileIsNextSettled) {
    const QByteArray longOld = content(3 * 4096 + 100, 'a'), longNew = content(5 * 4096 + 7, 'A');
    const QByteArray shortNew = content(2 * 4096 + 1000, 'N');
    struct Row {
        const char* what;
        QByteArray old, fresh;
        std::function<QByteArray(const QByteArray& old, const QByteArray& fresh)> left;
        bool told = true;
    } rows[] = {
        {"stopped before the room was taken", longOld, longNew, [](auto& o, auto&) { return o; }},
        {"stopped once room was taken past the old end", longOld, longNew,
         [](auto& o, auto& f) { return o + QByteArray(f.size() - o.size(), '\0'); }},
        {"stopped after the first new block", longOld, longNew,
         [](auto& o, auto& f) { return f.left(4096) + o.mid(4096) + QByteArray(f.size() - o.size(), '\0'); }},
        {"stopped with the new content past the old end", longOld, longNew,
         [](auto&, auto& f) { return f.left(4 * 4096) + QByteArray(f.size() - 4 * 4096, '\0'); }},
        {"a shorter content stopped after its first block", longOld, shortNew,
         [](auto& o, auto& f) { return f.left(4096) + o.mid(4096); }},
        {"a shorter content stopped before the block it ends in", longOld, shortNew,
         [](auto& o, auto& f) { return f.left(2 * 4096) + o.mid(2 * 4096); }},
        {"a shorter content written whole, ending inside an old block, not yet cut", longOld, shortNew,
         [](auto& o, auto& f) { return f + o.mid(f.size()); }},
        {"an empty old file, stopped once room was taken", QByteArray(), shortNew,
         [](auto&, auto& f) { return QByteArray(f.size(), '\0'); }},
        {"an empty new content, stopped before the cut", longOld, QByteArray(), [](auto& o, auto&) { return o; }},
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

// A record never writes a file that is not as the save left it: a file edited since, a file put at the
// name in place of the saved one, a link at the name, a removed file. Each stays exactly as it is (and
// no file is made), the user is told, and the record goes.
TEST(InPlaceJournal, ARecordNeverWritesAFileChangedSinceOrAnotherFile) {
    const QByteArray old = content(4 * 4096, 'o'), fresh = content(3 * 4096 + 5, 'n');
    struct Row {
        const char* what;
        std::function<void(const QString& path, const QString& other)> change;
    } rows[] = {
        {"a byte of an old block edited",
         [&](const QString& p, const QString&) {
             QByteArray edited = fresh.left(4096) + old.mid(4096);
             edited[5000] = 'X';
             overwriteInPlace(p, edited);
         }},
        {"a line added at the end", [&](const QString& p, const QString&) { overwriteInPlace(p, old + "x=1\r\n"); }},
        {"cut short", [&](const QString& p, const QString&) { overwriteInPlace(p, old.left(100)); }},
        {"another file put at the name, with the old content",
         [&](const QString& p, const QString&) {
             QFile::remove(p);
             writeFile(p, fresh.left(4096) + old.mid(4096));
         }},
        {"a link at the name to another file",
         [&](const QString& p, const QString& other) {
             QFile::rename(p, other);
             ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(p).constData()), 0);
         }},
        {"the file removed", [&](const QString& p, const QString&) { QFile::remove(p); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OwnJournalFolder journal;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"setting.ini"_s), other = dir.filePath(u"elsewhere.ini"_s);
        writeFile(path, old);
        ASSERT_TRUE(keepAndStop({path}, {fresh}));
        row.change(path, other);
        const auto before = [&](const QString& p) { return QFileInfo::exists(p) ? readFile(p) : QByteArray("-"); };
        const QByteArray pathBefore = before(path), otherBefore = before(other);
        const bool wasLink = QFileInfo(path).isSymLink();

        ScopedFakePorts ports;
        SettleInterruptedSave(path);
        SettleInterruptedSaves();  // as at start, for the removed file
        EXPECT_EQ(before(path), pathBefore);
        EXPECT_EQ(before(other), otherBefore);
        EXPECT_EQ(QFileInfo(path).isSymLink(), wasLink);
        ASSERT_EQ(ports.messageBox.shown.size(), 1);
        EXPECT_EQ(ports.messageBox.lastText(),
                  path + u": 保存が中断された後に変更されているため、そのままにしました。"_s);
        EXPECT_EQ(journal.entries(), QStringList());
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
        EXPECT_EQ(second.errorNumber(), EBUSY);
        overwriteInPlace(path, fresh);
        running.done();
        ::close(fd);
        EXPECT_EQ(journal.entries(), QStringList());
    }
}

// The files of a set are finished together: all new once any of them is settled; a set whose records
// do not all stand had not begun to change any file, and is dropped without a write.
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
    QFile::remove(journal.folder() + u'/' + records[1]);
    EXPECT_TRUE(Journal::settleAll().empty());
    EXPECT_EQ(readFile(paths[0]), olds[0]);
    EXPECT_EQ(readFile(paths[1]), olds[1]);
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
