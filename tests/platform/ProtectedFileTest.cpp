// What a save over a file may and may not do, for the writer of one file (ReplaceFile) and the writer
// of a set of files (FileSetCommit): a file the user may not write stays as it is; a file the user may
// write is saved wherever it stands, also in a folder that takes no new file; a replaced file keeps its
// owner, group and mode; a name as long as the system allows saves, and its leftovers are found.
// The permission cases run in a child process without the administrator's rights.
#include "platform/FileReplace.h"
#include "platform/FileSetCommit.h"
#include "platform/SystemErrorText.h"
#include "platform/lean/Files.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <vector>

using namespace tova;
using namespace tova::test;
using namespace Qt::StringLiterals;

namespace {

enum class Writer { One, Set };
const char* writerName(Writer w) { return w == Writer::One ? "one file" : "a set of files"; }

// Saves `bytes` over `path`; with Writer::Set, "second.ini" beside it gets `second` in the same set.
// Answers the reason of a failure, empty when saved.
QString save(Writer writer, const QString& path, const QByteArray& bytes, const QByteArray& second = "second new") {
    QString reason;
    if (writer == Writer::One) return ReplaceFile(path, bytes, &reason) ? QString() : reason;
    const QString folder = QFileInfo(path).absolutePath();
    FileSetCommit set(folder + u"/oto.ini.tova-saving"_s);
    set.add(path, bytes);
    set.add(folder + u"/second.ini"_s, second);
    return set.commit(&reason) ? QString() : reason;
}

struct Attributes {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    ino_t inode = 0;
};

Attributes attributesOf(const QString& path) {
    struct stat st {};
    Attributes a;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) a = {mode_t(st.st_mode & 07777), st.st_uid, st.st_gid, st.st_ino};
    return a;
}

// The names in a folder, one text.
std::string entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name).join(u" | "_s).toStdString();
}


}  // namespace

// Whether a save writes is decided as the system's own open for writing decides it for the user who
// saves: a read-only file stays as it is (its bytes, its mode, the same file), and says why in words; a
// writable file in a folder that takes no new file is written into itself, with room for the whole new
// content taken before the first byte changes, so that a full disk still keeps the old file. Nothing
// is left in the folder either way. Every row runs for both writers, as a user without the
// administrator's rights; where the suite runs as the administrator, it also saves over each read-only
// file.
TEST(ProtectedFile, WhetherASaveWritesIsDecidedByTheUsersRightToWriteTheFile) {
    const QByteArray old = "ka.wav=old,1,2,3,4,5\r\n"
                           "sa.wav=old,6,7,8,9,10\r\n";
    struct Row {
        const char* what;
        mode_t folderMode;
        int fileMode;  // -1: no file stands at the name
        QByteArray bytes;
        rlim_t sizeLimit;  // 0: none
        int error;         // 0: saved
        bool administrators = false;  // the file belongs to the suite's user, not to the one who saves
    } rows[] = {
        {"a read-only file in a writable folder", 0755, 0444, "new", 0, EACCES},
        {"a read-only file in a read-only folder", 0555, 0444, "new", 0, EACCES},
        {"a file without any right in a writable folder", 0755, 0000, "new", 0, EACCES},
        {"a writable file in a writable folder", 0755, 0640, "ka.wav=new\r\n", 0, 0},
        {"a writable file in a read-only folder, shorter content", 0555, 0640, "ka.wav=new\r\n", 0, 0},
        {"a writable file in a read-only folder, longer content", 0555, 0604, QByteArray(70000, 'L'), 0, 0},
        {"a writable file in a read-only folder, no content", 0555, 0660, "", 0, 0},
        {"a file the user may write but not read, in a read-only folder", 0555, 0200, "ka.wav=new\r\n", 0, 0},
        {"a writable file in a read-only folder on a full disk", 0555, 0640, QByteArray(70000, 'F'), 4096, EFBIG},
        {"a new file in a read-only folder", 0555, -1, "new", 0, EACCES},
        // Where the suite runs as the administrator the file and the folder are another user's: a
        // shared folder lets the file be written but not replaced.
        {"a writable file of another owner in a shared folder", 01777, 0666, "ka.wav=new\r\n", 0, 0, true},
    };
    for (const Writer writer : {Writer::One, Writer::Set}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(writerName(writer)) + ": " + r.what);
            UnprivilegedFolder folder;
            ASSERT_TRUE(folder.isValid());
            if (r.fileMode >= 0) folder.file(u"oto.ini"_s, old, mode_t(r.fileMode));
            folder.file(u"second.ini"_s, "second old", 0644);
            if (r.administrators) {
                for (const QString& name : {u"oto.ini"_s, QString()})
                    ASSERT_EQ(::chown(QFile::encodeName(folder.path(name)).constData(), ::geteuid(), ::getegid()), 0);
                folder.chmod(u"oto.ini"_s, mode_t(r.fileMode));
            }
            folder.chmod(QString(), r.folderMode);
            const QString path = folder.path(u"oto.ini"_s);
            const std::string before = entries(folder.path());
            const Attributes had = attributesOf(path);
            QString reason;
            EXPECT_EQ(runUnprivileged([&](ChildChecks& c) {
                          if (r.sizeLimit != 0) {
                              FileSizeLimit limit(r.sizeLimit);
                              reason = save(writer, path, r.bytes);
                          } else {
                              reason = save(writer, path, r.bytes);
                          }
                          if (r.error == 0) {
                              c.expect(reason.isEmpty(), "not saved: " + reason.toStdString());
                          } else {
                              c.expect(reason.contains(SystemErrorText(r.error)), "the reason given: " + reason.toStdString());
                              if (writer == Writer::Set)
                                  c.expect(reason.contains(path), "the file not named: " + reason.toStdString());
                          }
                      }),
                      "");
            folder.chmod(QString(), 0755);
            const bool saved = r.error == 0;
            if (r.fileMode >= 0) {
                EXPECT_EQ(readFile(path), saved ? r.bytes : old);
                const Attributes now = attributesOf(path);
                EXPECT_EQ(now.mode, had.mode);
                EXPECT_EQ(now.owner, had.owner);
                EXPECT_EQ(now.group, had.group);
                // Not saved, or saved in place where the folder takes no new file: the same file.
                if (!saved || r.folderMode == 0555 || (r.administrators && unprivilegedUser().dropsRights))
                    EXPECT_EQ(now.inode, had.inode);
            } else {
                EXPECT_FALSE(QFileInfo::exists(path));
            }
            if (writer == Writer::Set) EXPECT_EQ(readFile(folder.path(u"second.ini"_s)), saved ? "second new" : "second old");
            EXPECT_EQ(entries(folder.path()), before);
            // The administrator, whom the system lets write any file, still saves over a read-only
            // file, which keeps its mode.
            if (r.error == EACCES && r.fileMode >= 0 && unprivilegedUser().dropsRights) {
                EXPECT_EQ(save(writer, path, "by the administrator"), QString());
                EXPECT_EQ(readFile(path), QByteArray("by the administrator"));
                EXPECT_EQ(attributesOf(path).mode, mode_t(r.fileMode));
            }
        }
    }
}

// One rule for what a replaced file keeps, whichever writer replaces it: the owner where the system
// lets it be given, the group, and the mode.
TEST(ProtectedFile, AReplacedFileKeepsOwnerGroupAndModeWhicheverWriterReplacesIt) {
    // The administrator gives the file to another user and group; a user gives it one of their own
    // groups (the one other than their first where they have one).
    const bool administrator = ::geteuid() == 0;
    uid_t owner = ::geteuid();
    gid_t group = ::getegid();
    if (administrator) {
        owner = 4321;
        group = 4322;
    } else {
        std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
        if (!groups.empty() && ::getgroups(int(groups.size()), groups.data()) > 0)
            for (const gid_t g : groups)
                if (g != group) {
                    group = g;
                    break;
                }
    }
    for (const Writer writer : {Writer::One, Writer::Set}) {
        for (const mode_t mode : {mode_t(0640), mode_t(0604), mode_t(02664)}) {
            SCOPED_TRACE(std::string(writerName(writer)) + " mode " + std::to_string(mode));
            QTemporaryDir dir;
            const QString path = dir.filePath(u"oto.ini"_s);
            writeFile(path, "old");
            writeFile(dir.filePath(u"second.ini"_s), "second old");
            const QByteArray native = QFile::encodeName(path);
            ASSERT_EQ(::chown(native.constData(), owner, group), 0);
            ASSERT_EQ(::chmod(native.constData(), mode), 0);
            const Attributes had = attributesOf(path);
            EXPECT_EQ(save(writer, path, "new"), QString());
            EXPECT_EQ(readFile(path), QByteArray("new"));
            const Attributes now = attributesOf(path);
            EXPECT_EQ(now.owner, had.owner);
            EXPECT_EQ(now.group, had.group);
            EXPECT_EQ(now.mode, had.mode);
        }
    }
}

// A name as long as the system allows (255 bytes, in letters of any script) saves, as a new file and
// over an old one, by either writer; what a killed writer left for it is found and removed at the next
// save, and what it left for a name that differs only far along stays.
TEST(ProtectedFile, ANameAsLongAsTheSystemAllowsSavesAndItsLeftoversAreFound) {
    const auto ascii = [](int bytes) { return QString(bytes - 4, u'n') + u".wav"_s; };
    QString japanese;
    while (QFile::encodeName(japanese).size() + 3 <= 255) japanese += u'あ';  // 85 letters of 3 bytes
    struct Row {
        const char* what;
        QString name;
        QString sibling;  // equal to `name` up to its last letters
    } rows[] = {
        {"244 bytes", ascii(244), ascii(243) + u'x'},
        {"250 bytes", ascii(250), QString(246, u'n') + u".wax"_s},
        {"255 bytes", ascii(255), u'm' + ascii(254)},
        {"255 bytes of three-byte letters", japanese, japanese.chopped(1) + u'い'},
    };
    // A name of usual length keeps the names beside it that earlier saves left, so that they are found.
    EXPECT_EQ(FileSetCommit::newName(u"/bank/a/oto.ini"_s), u"/bank/a/oto.ini.tova-new"_s);
    EXPECT_EQ(FileSetCommit::oldName(u"a/oto.ini"_s), u"a/oto.ini.tova-old"_s);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const QString& beside : {FileSetCommit::newName(r.name), FileSetCommit::oldName(r.name)})
            EXPECT_LE(QFile::encodeName(beside).size(), 255) << beside.toStdString();
        ASSERT_LE(QFile::encodeName(r.name).size(), 255);
        ASSERT_GE(QFile::encodeName(r.name).size(), 244);
        for (const Writer writer : {Writer::One, Writer::Set}) {
            SCOPED_TRACE(writerName(writer));
            QTemporaryDir dir;
            const QString path = dir.filePath(r.name);
            EXPECT_EQ(save(writer, path, "first"), QString());
            EXPECT_EQ(save(writer, path, "second"), QString());
            EXPECT_EQ(readFile(path), QByteArray("second"));
            QStringList expected{r.name};
            if (writer == Writer::Set) expected << u"second.ini"_s;
            expected.sort();
            EXPECT_EQ(entries(dir.path()), expected.join(u" | "_s).toStdString());
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(r.name), sibling = dir.filePath(r.sibling);
        writeFile(path, "old");
        writeFile(sibling, "old");
        const QString killed = killedWriterLeftover(path);
        const QString killedSibling = killedWriterLeftover(sibling);
        ASSERT_FALSE(killed.isEmpty());
        ASSERT_FALSE(killedSibling.isEmpty());
        EXPECT_NE(killed, killedSibling);
        EXPECT_EQ(save(Writer::One, path, "new"), QString());
        EXPECT_EQ(temporaryFiles(dir.path()).join(u" | "_s), killedSibling);
        EXPECT_EQ(save(Writer::One, sibling, "new"), QString());
        EXPECT_EQ(temporaryFiles(dir.path()).join(u" | "_s), QString());
    }
}

// Temporary files of names too long for a whole-name temporary file now take a stand-in, but names of
// about 230 to 245 bytes had temporary files under their whole name before: what an ended writer left
// under either name is found at the next save, and one a running process writes or one of a name that
// differs only far along stays.
TEST(ProtectedFile, ALongNamesLeftoversUnderItsWholeNameAreFoundToo) {
    const pid_t ended = [] {
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(0);
        ::waitpid(pid, nullptr, 0);
        return pid;
    }();
    for (const int bytes : {230, 238}) {
        SCOPED_TRACE(bytes);
        QTemporaryDir dir;
        const QString name = QString(bytes - 4, u'n') + u".wav"_s;
        const QString path = dir.filePath(name);
        writeFile(path, "old");
        const auto leftover = [&](const QString& stem, long long pid) {
            const QString file = stem + u'.' + QString::number(pid) + u"-0.tmp"_s;
            writeFile(dir.filePath(file), "partial");
            return file;
        };
        const QString whole = leftover(name, ended);
        const QString standIn = leftover(QString::fromStdString(lean::Files::temporaryStem(name.toStdString())), ended);
        const QString running = leftover(name, ::getpid());
        const QString sibling = leftover(QString(bytes - 4, u'n') + u".wax"_s, ended);
        EXPECT_EQ(save(Writer::One, path, "new"), QString());
        EXPECT_EQ(readFile(path), QByteArray("new"));
        QStringList kept{running, sibling};
        kept.sort();
        EXPECT_EQ(temporaryFiles(dir.path()).join(u" | "_s), kept.join(u" | "_s))
            << whole.toStdString() << ' ' << standIn.toStdString();
    }
}

// Where the system's check of the right to write is itself refused (a sandbox), whether a save writes
// is still decided by the user's right to write the file: an open for writing decides instead, which
// changes nothing in the file and does not wait on a pipe without a reader.
TEST(ProtectedFile, ASaveIsDecidedByTheUsersRightAlsoWhereTheSystemsCheckIsRefused) {
    UnprivilegedFolder folder;
    ASSERT_TRUE(folder.isValid());
    folder.file(u"writable.ini"_s, "old", 0644);
    folder.file(u"readonly.ini"_s, "old", 0444);
    const QString pipe = folder.path(u"pipe"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    folder.chmod(u"pipe"_s, 0666);
    EXPECT_EQ(runUnprivileged([&](ChildChecks& c) {
                  if (!refuseTheWriteCheck()) return c.expect(false, "the check could not be refused");
                  c.expectEq(::faccessat(AT_FDCWD, QFile::encodeName(folder.path(u"writable.ini"_s)).constData(), W_OK, AT_EACCESS) != 0 &&
                                 errno == EPERM,
                             true, "the check is not refused");
                  c.expectEq(lean::Files::mayWrite(QFile::encodeName(folder.path(u"writable.ini"_s)).toStdString()), 0, "writable file");
                  c.expectEq(lean::Files::mayWrite(QFile::encodeName(folder.path(u"readonly.ini"_s)).toStdString()), EACCES, "read-only file");
                  c.expectEq(lean::Files::mayWrite(QFile::encodeName(pipe).toStdString()), 0, "pipe without a reader");
                  QString reason;
                  c.expect(ReplaceFile(folder.path(u"writable.ini"_s), "new", &reason), "not saved: " + reason.toStdString());
                  c.expect(!ReplaceFile(folder.path(u"readonly.ini"_s), "new", &reason), "a read-only file saved over");
              }),
              "");
    EXPECT_EQ(readFile(folder.path(u"writable.ini"_s)), "new");
    EXPECT_EQ(readFile(folder.path(u"readonly.ini"_s)), "old");
}
