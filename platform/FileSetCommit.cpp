#include "platform/FileSetCommit.h"

#include "platform/FileSystem.h"
#include "platform/SystemErrorText.h"
#include "platform/lean/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tova {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool exists(const QString& path) { return ::access(native(path).constData(), F_OK) == 0; }

// "<path>: <the reason of the last system error in words>".
QString failureText(const QString& path) { return path + QStringLiteral(": ") + SystemErrorText(errno); }

// Writes the bytes to a new file and flushes them to the disk; the file keeps the owner, group and mode
// of `keepFrom` when that exists. Answers 0, or the error number with `error` set.
int writeSynced(const QString& path, const QByteArray& bytes, QString* error, const QString& keepFrom = QString()) {
    const auto failed = [&](int fd) {
        const int number = errno;
        *error = failureText(path);
        if (fd >= 0) ::close(fd);
        return number;
    };
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed(-1);
    if (!keepFrom.isEmpty()) lean::Files::keepOwnerGroupAndMode(fd, native(keepFrom).toStdString());
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;  // a write that takes nothing: a full device
            return failed(fd);
        }
        done += n;
    }
    if (::fsync(fd) != 0) return failed(fd);
    if (::close(fd) != 0) return failed(-1);
    return 0;
}

// A folder that takes no new file, or lets no file of another owner be replaced.
bool refusesNewFiles(int number) { return number == EACCES || number == EPERM; }

// A file of another owner in a shared folder (one with the sticky bit, as /tmp): only the file's owner,
// the folder's owner and the administrator may replace it or remove a second name of it.
bool othersFileInSharedFolder(const QString& target) {
    struct stat file {}, folder {};
    if (::stat(native(target).constData(), &file) != 0 || ::stat(native(QFileInfo(target).absolutePath()).constData(), &folder) != 0)
        return false;
    const uid_t me = ::geteuid();
    return (folder.st_mode & S_ISVTX) != 0 && me != 0 && file.st_uid != me && folder.st_uid != me;
}

// Writes every new content into its target itself, for folders that take no new file: room for all of
// them first (nothing has changed when that fails), then the contents. `why` is the error that made a
// new file impossible, told for a target that does not exist (none can be made).
bool writeInPlace(const QStringList& targets, const QList<QByteArray>& contents, int why, QString* error) {
    std::vector<std::unique_ptr<lean::InPlaceFile>> files;
    for (const QString& target : targets) {
        if (!exists(target)) return *error = target + QStringLiteral(": ") + SystemErrorText(why), false;
        files.push_back(std::make_unique<lean::InPlaceFile>(native(target).toStdString()));
        if (!files.back()->isOpen())
            return *error = target + QStringLiteral(": ") + SystemErrorText(files.back()->errorNumber()), false;
    }
    // One save of all of them: kept aside, room in each, then the contents (a kill leaves all old or
    // all new once settled).
    std::vector<lean::InPlaceFile*> all;
    std::vector<std::string_view> bytes;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        all.push_back(files[size_t(i)].get());
        bytes.emplace_back(contents[i].constData(), size_t(contents[i].size()));
    }
    std::size_t failed = 0;
    if (!lean::InPlaceFile::saveAll(all, bytes, true, &failed))
        return *error = targets[qsizetype(failed)] + QStringLiteral(": ") + SystemErrorText(files[failed]->errorNumber()), false;
    return true;
}

void syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool renameOver(const QString& from, const QString& to) { return ::rename(native(from).constData(), native(to).constData()) == 0; }

void removeFile(const QString& path) { ::unlink(native(path).constData()); }

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// The file a target stands for: a symbolic link is followed, so that the file it names gets the new
// bytes and the link stays a link.
QString realFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? path : real;
}

// Locks the journal's folder while a set is replaced: another program loading the bank then leaves a
// save in progress alone instead of taking it for a killed one. Gives the descriptor to close (which
// releases the lock, as does the program's death), or -1; `busy` tells that someone else holds it.
int lockFolder(const QString& folder, bool wait, bool* busy = nullptr) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int r;
    while ((r = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {}
    // A file system without locks counts as unlocked; only a lock someone else holds says busy.
    if (busy) *busy = r != 0 && errno == EWOULDBLOCK;
    return fd;
}

void unlockFolder(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace

QString FileSetCommit::newName(const QString& target) {
    const qsizetype slash = target.lastIndexOf(u'/');
    const QString name = target.mid(slash + 1);
    return target.left(slash + 1) + QFile::decodeName(QByteArray::fromStdString(lean::Files::temporaryStem(native(name).toStdString()))) +
           QStringLiteral(".tova-new");
}

QString FileSetCommit::oldName(const QString& target) {
    const QString waiting = newName(target);
    return waiting.left(waiting.size() - 3) + QStringLiteral("old");
}

FileSetCommit::Hook& FileSetCommit::testHook() {
    static Hook hook;
    return hook;
}

bool FileSetCommit::commit(QString* error) {
    QString reason;
    const QString base = folderOf(journal_);
    const int lock = lockFolder(base, true);
    const auto unlock = qScopeGuard([lock] { unlockFolder(lock); });
    QStringList targets;
    for (const File& f : files_) targets << realFile(FileSystem::resolve(QFileInfo(f.target).isAbsolute() ? f.target : base + u'/' + f.target));
    const auto fault = [](Step step, const QString& target) {
        const Hook& hook = testHook();
        return hook ? hook(step, target) : Fault::None;
    };
    QList<bool> hadOld;
    const auto cleanUp = [&](bool news) {
        for (qsizetype i = 0; i < targets.size(); ++i) {
            if (news) removeFile(newName(targets[i]));
            removeFile(oldName(targets[i]));
        }
        removeFile(journal_ + QStringLiteral(".tova-new"));
    };
    const auto fail = [&](const QString& why) {
        cleanUp(true);
        if (error) *error = why;
        return false;
    };

    // Where no new file can be made or put in place, the targets are written into themselves.
    const auto inPlace = [&](int why) {
        cleanUp(true);
        QList<QByteArray> contents;
        for (const File& f : files_) contents << f.bytes;
        QString why2;
        if (writeInPlace(targets, contents, why, &why2)) return true;
        if (error) *error = why2;
        return false;
    };

    // 0. A target the user may not write stays as it is, though its folder would let it be replaced.
    for (const QString& t : targets)
        if (exists(t))
            if (const int denied = lean::Files::mayWrite(native(t).toStdString())) {
                errno = denied;
                return fail(failureText(t));
            }
    for (const QString& t : targets)
        if (othersFileInSharedFolder(t)) return inPlace(EPERM);
    // 1. Every new file complete beside its target.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const Fault f = fault(Step::WriteNew, targets[i]);
        if (f == Fault::Kill) return false;
        if (f == Fault::Fail) return fail(newName(targets[i]));
        if (const int number = writeSynced(newName(targets[i]), files_[i].bytes, &reason, targets[i]))
            return refusesNewFiles(number) ? inPlace(number) : fail(reason);
    }
    // 2. The old files kept under a second name, so that a failed replacement can put them back.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const bool old = exists(targets[i]);
        hadOld << old;
        if (!old) continue;
        const Fault f = fault(Step::KeepOld, targets[i]);
        if (f == Fault::Kill) return false;
        const QString second = oldName(targets[i]);
        removeFile(second);
        const bool kept = f == Fault::None && (::link(native(targets[i]).constData(), native(second).constData()) == 0 ||
                                               QFile::copy(targets[i], second));
        if (!kept) return fail(failureText(second));
    }
    // 3. The journal: from here on the set counts as saved.
    {
        QByteArray text;
        // Named relative to the journal's folder, so that a bank moved after a kill still completes.
        const QDir folder(base);
        for (const QString& t : targets) text += folder.relativeFilePath(t).toUtf8() + '\n';
        const QString temp = journal_ + QStringLiteral(".tova-new");
        const Fault f = fault(Step::Journal, journal_);
        if (f == Fault::Kill) return false;
        if (f == Fault::Fail) return fail(failureText(journal_));
        if (const int number = writeSynced(temp, text, &reason))
            return refusesNewFiles(number) ? inPlace(number) : fail(reason);
        if (!renameOver(temp, journal_)) return refusesNewFiles(errno) ? inPlace(errno) : fail(failureText(journal_));
        syncFolder(base);
    }
    // 4. The new files over their targets.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const Fault f = fault(Step::Replace, targets[i]);
        if (f == Fault::Kill) return false;
        if (f == Fault::None && renameOver(newName(targets[i]), targets[i])) continue;
        const int number = f == Fault::None ? errno : 0;
        reason = failureText(targets[i]);
        // Put back what was replaced. Each new file gets its waiting name again first, so that a kill
        // while the journal still stands completes the whole set instead of leaving a mixed one; the
        // journal goes last.
        for (qsizetype k = 0; k < i; ++k) {
            ::link(native(targets[k]).constData(), native(newName(targets[k])).constData());
            if (hadOld[k]) renameOver(oldName(targets[k]), targets[k]);
            else removeFile(targets[k]);
        }
        for (qsizetype k = 0; k < targets.size(); ++k) syncFolder(folderOf(targets[k]));
        removeFile(journal_);
        // A folder that lets no file of another owner be replaced (a shared folder with the sticky bit).
        if (refusesNewFiles(number)) return inPlace(number);
        return fail(reason);
    }
    for (const QString& t : targets) syncFolder(folderOf(t));
    removeFile(journal_);
    syncFolder(base);
    cleanUp(false);
    return true;
}

QStringList FileSetCommit::Recover(const QString& journal, const QStringList& targets) {
    bool busy = false;
    const int lock = lockFolder(folderOf(journal), false, &busy);
    const auto unlock = qScopeGuard([lock] { unlockFolder(lock); });
    if (busy) return {};  // a save running now finishes or rolls back by itself
    // The files a commit of these targets may have touched: each target, and the file a linked target
    // stands for (a commit writes there and names it in its journal).
    QStringList all;
    QSet<QString> listed;  // the same, to look names up in (a bank may have thousands of sub-folders)
    for (const QString& t : targets) {
        const QString clean = QDir::cleanPath(t);
        all << clean;
        listed.insert(clean);
        const QString real = QDir::cleanPath(realFile(t));
        if (!listed.contains(real)) {
            all << real;
            listed.insert(real);
        }
    }
    QStringList ignored;
    QFile file;
    const bool saved = exists(journal);
    // The journal came with the folder and may be anything: only a regular file is read, without
    // waiting (a pipe), and no further than the lines of these targets can reach.
    if (saved && FileSystem::openRegularFile(file, journal)) {
        // The journal only confirms that the set was saved; a line naming anything but one of the
        // targets is not acted on.
        for (const QByteArray& line : file.read(qint64(all.size()) * (PATH_MAX + 1)).split('\n')) {
            if (line.isEmpty()) continue;
            const QString named = QString::fromUtf8(line);
            if (!listed.contains(QDir::cleanPath(QFileInfo(folderOf(journal), named).absoluteFilePath()))) ignored << named;
        }
        file.close();
    }
    for (const QString& t : all) {
        if (saved && exists(newName(t))) renameOver(newName(t), t);
        removeFile(newName(t));
    }
    if (saved) {
        for (const QString& t : all) syncFolder(folderOf(t));
        removeFile(journal);
    }
    for (const QString& t : all) removeFile(oldName(t));
    removeFile(journal + QStringLiteral(".tova-new"));
    return ignored;
}

}  // namespace tova
