#include "platform/FileSetCommit.h"

#include "platform/FileSystem.h"
#include "platform/SystemErrorText.h"
#include "platform/lean/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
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
    // The names are the save's own: a link standing at one (a bank from elsewhere may hold any name) is
    // removed, never written through.
    int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ELOOP && ::unlink(native(path).constData()) == 0)
        fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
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

// The journal names each target on a line of its own: "<old> <new> <target>", the digests (SHA-256 in
// hexadecimal) of the file as the save found it ("-" when there was none, "?" when it was no file that
// could be read) and of its new content, then the target relative to the journal's folder.
QByteArray digestOfBytes(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

// The digest of a file as it stands, read without following a link in its place and without waiting
// (a pipe): "-" when there is no file, "?" when it is anything but a regular file or cannot be read.
// With `linkByText`, a link in its place (one out of the bank, which a save replaces as it stands) is
// told by its text, so that a link left as the save found it counts as unchanged; a file that is to
// take a target's place is never a link.
QByteArray digestOfFile(const QString& path, bool linkByText = false) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP && linkByText) {
        char text[PATH_MAX];
        const ssize_t n = ::readlink(native(path).constData(), text, sizeof text);
        if (n <= 0 || n >= ssize_t(sizeof text)) return QByteArrayLiteral("?");
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArrayView("\0link\0", 6));
        hash.addData(QByteArrayView(text, n));
        return hash.result().toHex();
    }
    if (fd < 0) return errno == ENOENT ? QByteArrayLiteral("-") : QByteArrayLiteral("?");
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    static thread_local char buffer[1 << 16];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        hash.addData(QByteArrayView(buffer, n));
    }
    ::close(fd);
    return ok ? hash.result().toHex() : QByteArrayLiteral("?");
}

bool isDigest(const QByteArray& text) {
    if (text.size() != 64) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Whether a name is there, without following a link.
bool present(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0;
}

// The names of a folder's entries, of any kind, from one read of the folder; none when it cannot be read.
QSet<QString> entryNames(const QString& folder) {
    QSet<QString> names;
    DIR* dir = ::opendir(native(folder).constData());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) names.insert(QFile::decodeName(e->d_name));
    ::closedir(dir);
    return names;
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

bool FileSetCommit::isOwnName(const QString& fileName) {
    for (const char* ending : {".tova-new", ".tova-old", ".tova-saving"})
        if (fileName.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) return true;
    return false;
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
    // The files stay files of the journal's folder tree (a bank from elsewhere): a target that is a link
    // out of it is replaced by the new file itself (`replaced`), and one in a folder that leads out of it
    // fails the set.
    QList<bool> replaced;
    QString outside;
    for (const File& f : files_) {
        const QString named = FileSystem::resolve(QFileInfo(f.target).isAbsolute() ? f.target : base + u'/' + f.target);
        const lean::Files::Placement place = lean::Files::placeInside(native(named).toStdString(), native(base).toStdString());
        if (place.path.empty() && outside.isEmpty()) outside = named + QStringLiteral(": ") + SystemErrorText(place.error);
        targets << (place.replacesLink ? named : realFile(named));
        replaced << place.replacesLink;
    }
    // A file named twice (a link of the bank to another of its files) is saved once, with the content
    // given last, as a save into the files themselves does.
    for (qsizetype i = targets.size() - 1; i >= 0; --i) {
        struct stat one {}, other {};
        if (replaced[i] || ::stat(native(targets[i]).constData(), &one) != 0) continue;
        for (qsizetype k = i + 1; k < targets.size(); ++k)
            if (!replaced[k] && ::stat(native(targets[k]).constData(), &other) == 0 && other.st_dev == one.st_dev &&
                other.st_ino == one.st_ino) {
                targets.removeAt(i);
                replaced.removeAt(i);
                files_.removeAt(i);
                break;
            }
    }
    // What stands at a target: a link to be replaced counts as itself, whatever it names.
    const auto present = [&](qsizetype i) {
        struct stat st {};
        return replaced[i] ? ::lstat(native(targets[i]).constData(), &st) == 0 : exists(targets[i]);
    };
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
        // A link out of the tree is never written into: only a new file could have replaced it.
        for (qsizetype i = 0; i < targets.size(); ++i)
            if (replaced[i]) return fail(targets[i] + QStringLiteral(": ") + SystemErrorText(why));
        cleanUp(true);
        QList<QByteArray> contents;
        for (const File& f : files_) contents << f.bytes;
        QString why2;
        if (writeInPlace(targets, contents, why, &why2)) return true;
        if (error) *error = why2;
        return false;
    };

    if (!outside.isEmpty()) return fail(outside);
    // 0. A target the user may not write stays as it is, though its folder would let it be replaced.
    for (qsizetype i = 0; i < targets.size(); ++i)
        if (!replaced[i] && exists(targets[i]))
            if (const int denied = lean::Files::mayWrite(native(targets[i]).toStdString())) {
                errno = denied;
                return fail(failureText(targets[i]));
            }
    for (qsizetype i = 0; i < targets.size(); ++i)
        if (!replaced[i] && othersFileInSharedFolder(targets[i])) return inPlace(EPERM);
    // The journal is written whole under its temporary name before anything else: while it stands so,
    // a killed save is cleaned away by `Recover`, which learns from it where the save's files are.
    const QString pending = journal_ + QStringLiteral(".tova-new");
    {
        QByteArray text;
        // Named relative to the journal's folder, so that a bank moved after a kill still completes. A
        // linked target is named by its file's own path, which lies under the folder as the system finds
        // it (the folder may be reached through a link): it is named relative to that, so that the name
        // stays one of the folder's own.
        const QDir folder(base);
        const QString real = QFileInfo(base).canonicalFilePath();
        const auto relative = [&](const QString& target) {
            const QString named = folder.relativeFilePath(target);
            if (real.isEmpty() || !named.startsWith(QStringLiteral("../"))) return named;
            const QString own = QDir(real).relativeFilePath(target);
            return own.startsWith(QStringLiteral("../")) ? named : own;
        };
        for (qsizetype i = 0; i < targets.size(); ++i)
            text += digestOfFile(targets[i], true) + ' ' + digestOfBytes(files_[i].bytes) + ' ' + relative(targets[i]).toUtf8() + '\n';
        if (const int number = writeSynced(pending, text, &reason))
            return refusesNewFiles(number) ? inPlace(number) : fail(reason);
        syncFolder(base);
    }
    // 1. Every new file complete beside its target.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const Fault f = fault(Step::WriteNew, targets[i]);
        if (f == Fault::Kill) return false;
        if (f == Fault::Fail) return fail(newName(targets[i]));
        if (const int number = writeSynced(newName(targets[i]), files_[i].bytes, &reason, replaced[i] ? QString() : targets[i]))
            return refusesNewFiles(number) ? inPlace(number) : fail(reason);
    }
    // 2. The old files kept under a second name, so that a failed replacement can put them back.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const bool old = present(i);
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
    // 3. The journal takes its name: from here on the set counts as saved.
    {
        const Fault f = fault(Step::Journal, journal_);
        if (f == Fault::Kill) return false;
        if (f == Fault::Fail) return fail(failureText(journal_));
        if (!renameOver(pending, journal_)) return refusesNewFiles(errno) ? inPlace(errno) : fail(failureText(journal_));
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
        // The journal goes back to its temporary name before the new files go, so that a kill while
        // they are removed cleans the set away instead of completing part of it.
        renameOver(journal_, pending);
        syncFolder(base);
        // A folder that lets no file of another owner be replaced (a shared folder with the sticky bit).
        if (refusesNewFiles(number)) return inPlace(number);
        return fail(reason);
    }
    for (const QString& t : targets) syncFolder(folderOf(t));
    // The second names go before the journal: with the journal standing, `Recover` finds and removes
    // those a kill left.
    cleanUp(false);
    removeFile(journal_);
    syncFolder(base);
    return true;
}

QStringList FileSetCommit::Recover(const QString& journal, const QStringList& targets, QStringList* left) {
    // Each target, and the file a linked target stands for (a commit writes there and names it in its
    // journal).
    QSet<QString> listed;
    for (const QString& t : targets) {
        listed.insert(QDir::cleanPath(t));
        listed.insert(QDir::cleanPath(realFile(t)));
    }
    // No line of a journal of these targets is longer than its two digests and a path.
    const qint64 mostBytes = qint64(targets.size()) * (PATH_MAX + 1 + 2 * 65);
    return recover(journal, [&listed](const QString& path) { return listed.contains(path); }, mostBytes, left);
}

QStringList FileSetCommit::Recover(const QString& journal, const std::function<bool(const QString&)>& isTarget,
                                   QStringList* left) {
    return recover(journal, isTarget, kMostJournalBytes, left);
}

QStringList FileSetCommit::recover(const QString& journal, const std::function<bool(const QString&)>& isTarget,
                                   qint64 mostBytes, QStringList* left) {
    if (left) left->clear();
    // A save leaves its journal, under its own or its temporary name, before any other file: without
    // either, nothing of a save is left to look for.
    const QString pending = journal + QStringLiteral(".tova-new");
    if (!present(journal) && !present(pending)) return {};
    bool busy = false;
    const int lock = lockFolder(folderOf(journal), false, &busy);
    const auto unlock = qScopeGuard([lock] { unlockFolder(lock); });
    if (busy) return {};  // a save running now finishes or rolls back by itself
    const bool saved = present(journal);
    const bool unsaved = present(pending);
    if (!saved && !unsaved) return {};

    // The journal came with the folder and may be anything: only a regular file is read, without
    // waiting (a pipe), and no further than a journal of such targets can reach. A line naming
    // anything but one of the targets is not acted on.
    const QString base = folderOf(journal);
    struct Target {
        QString path;   // absolute, clean
        QString named;  // as the journal writes it
        QByteArray old, fresh;  // empty when the line gives no digests
    };
    QList<Target> set;
    QSet<QString> seen;
    QStringList ignored;
    bool blocked0 = false;
    // Only files inside the journal's folder are touched, however their folders are reached.
    const QString bank = QFileInfo(base).canonicalFilePath();
    const auto inside = [&bank](const QString& path) {
        const QString folder = QFileInfo(folderOf(path)).canonicalFilePath();
        return !bank.isEmpty() && !folder.isEmpty() && (folder == bank || folder.startsWith(bank + u'/'));
    };
    // A journal that is a link out of the folder is a file of someone else's: it is not read, so that
    // none of its lines is shown as one ignored.
    const QFileInfo journalFile(saved ? journal : pending);
    const QString read = journalFile.isSymLink() ? journalFile.canonicalFilePath() : journalFile.filePath();
    QFile file;
    if (!read.isEmpty() && inside(read) && FileSystem::openRegularFile(file, read)) {
        const QByteArray text = file.read(mostBytes);
        for (qsizetype at = 0, end = 0; at < text.size(); at = end + 1) {
            end = text.indexOf('\n', at);
            if (end < 0) end = text.size();
            const QByteArray line = text.mid(at, end - at);
            if (line.isEmpty()) continue;
            Target t;
            QByteArray name = line;
            const qsizetype first = line.indexOf(' ');
            const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
            if (second > 0) {
                const QByteArray old = line.left(first), fresh = line.mid(first + 1, second - first - 1);
                if ((isDigest(old) || old == "-" || old == "?") && isDigest(fresh)) {
                    t.old = old;
                    t.fresh = fresh;
                    name = line.mid(second + 1);
                }
            }
            t.named = QString::fromUtf8(name);
            t.path = QDir::cleanPath(QFileInfo(base, t.named).absoluteFilePath());
            if (!isTarget(t.path)) {
                if (ignored.size() < kMostIgnoredLines) ignored << t.named;
                continue;
            }
            if (seen.contains(t.path)) continue;
            seen.insert(t.path);
            set << t;
        }
        file.close();
    } else if (saved) {
        blocked0 = true;  // no journal to go by: nothing can be settled
    }

    // A save's files are looked for only where a listing of their folder shows them.
    QHash<QString, QSet<QString>> listings;
    const auto shown = [&listings](const QString& path) {
        const QString folder = folderOf(path);
        auto it = listings.find(folder);
        if (it == listings.end()) it = listings.insert(folder, entryNames(folder));
        return it->contains(path.mid(path.lastIndexOf(u'/') + 1));
    };

    // A saved set is completed only when every target whose new file still waits is the file the save
    // started from (or already holds the new content), lies inside the folder, and may be written by
    // the user; else no file of it is replaced, and the targets that stood in the way are told.
    QStringList blocked;
    if (blocked0) blocked << journal.mid(journal.lastIndexOf(u'/') + 1);
    QList<qsizetype> waiting;
    for (qsizetype i = 0; saved && i < set.size(); ++i) {
        const Target& t = set[i];
        if (!inside(t.path)) {
            blocked << t.named;
            continue;
        }
        if (!shown(newName(t.path))) continue;  // already replaced
        waiting << i;
        const QByteArray now = digestOfFile(t.path, true);
        const bool unchanged = !t.fresh.isEmpty() && now != "?" && (now == t.old || now == t.fresh);
        const bool intact = !t.fresh.isEmpty() && digestOfFile(newName(t.path)) == t.fresh;
        // A link in the target's place is replaced as it stands: the right to write what it names is
        // not asked.
        struct stat st {};
        const bool link = ::lstat(native(t.path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
        const bool writable = (now == "-" || link || lean::Files::mayWrite(native(t.path).toStdString()) == 0) &&
                              ::faccessat(AT_FDCWD, native(folderOf(t.path)).constData(), W_OK | X_OK, AT_EACCESS) == 0;
        if (!unchanged || !intact || !writable) blocked << t.named;
    }
    QSet<QString> replaced;
    if (saved && blocked.isEmpty()) {
        for (const qsizetype i : waiting)
            if (renameOver(newName(set[i].path), set[i].path)) replaced.insert(set[i].path);
        QSet<QString> folders;
        for (const qsizetype i : waiting) folders.insert(folderOf(set[i].path));
        for (const QString& f : folders) syncFolder(f);
    }
    // What the save left beside its targets goes, the journal last.
    for (const Target& t : set) {
        if (!inside(t.path)) continue;
        if (!replaced.contains(t.path) && shown(newName(t.path))) removeFile(newName(t.path));
        if (shown(oldName(t.path))) removeFile(oldName(t.path));
    }
    if (saved) removeFile(journal);
    if (unsaved) removeFile(pending);
    syncFolder(base);
    if (left) *left = blocked;
    return ignored;
}

}  // namespace tova
