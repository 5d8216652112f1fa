/*
 * Runs permission checks as a user without the administrator's rights and prepares the files they
 * need. runUnprivileged forks, drops the child to nobody when the suite runs as root, runs the
 * body with a ChildChecks and sends its failures back through a pipe; the parent reads the report
 * to its end, then reaps the child and adds how it ended. UnprivilegedFolder makes and hands over
 * the files such a child works on, and refuseTheWriteCheck installs a seccomp filter.
 */
#include "support/Unprivileged.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tova::test {

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// True when every folder from `path` up to the root lets other users pass (x for others).
bool othersReach(const QString& path) {
    // Walks up with QFileInfo::path until it stops changing: /a/b gives /a, then /, whose parent
    // is / again, which ends the walk.
    QString at = QFileInfo(path).absoluteFilePath();
    for (;;) {
        struct stat st {};
        if (::stat(encoded(at).constData(), &st) != 0) return false;
        // Without search (x) for others, nobody cannot pass this folder to anything below it.
        if ((st.st_mode & S_IXOTH) == 0) return false;
        const QString up = QFileInfo(at).path();
        if (up == at) return true;
        at = up;
    }
}

void writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    // Short writes go on from where they stopped and EINTR retries; any other error or a zero
    // write drops the rest.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

UnprivilegedUser unprivilegedUser() {
    UnprivilegedUser user;
    if (::geteuid() == 0) {
        user.uid = kNobody;
        user.gid = kNogroup;
        user.dropsRights = true;
    } else {
        user.uid = ::geteuid();
        user.gid = ::getegid();
    }
    return user;
}

void ChildChecks::expect(bool ok, const std::string& what) {
    if (!ok) failures_ += what + "\n";
}

std::string runUnprivileged(const std::function<void(ChildChecks&)>& body) {
    int report[2];
    if (::pipe(report) != 0) return "no pipe for the child's report";
    const UnprivilegedUser user = unprivilegedUser();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return "fork failed";
    }
    if (child == 0) {
        ::close(report[0]);
        if (user.dropsRights) {
            // setgroups and setgid need the administrator's rights, so they must come before
            // setuid, which gives those rights up.
            if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) {
                writeAll(report[1], std::string("could not give up the administrator's rights: ") +
                                        std::strerror(errno) + "\n");
                ::_exit(2);
            }
            // As root, setuid changes the real, effective and saved ids, so getting 0 back here
            // would mean the drop did not hold.
            if (::setuid(0) == 0) {
                writeAll(report[1], "the child could take the administrator's rights back\n");
                ::_exit(2);
            }
        }
        // A save into a file itself keeps its content in the user's cache folder; the unprivileged user
        // gets one of its own for the run (its home is often not its own), so that nothing is left
        // behind in the temporary root.
        std::string cache;
        if (user.dropsRights && !std::getenv("XDG_CACHE_HOME")) {
            char folder[] = "/tmp/tova-test-cache-XXXXXX";
            if (::mkdtemp(folder)) {
                cache = folder;
                ::setenv("XDG_CACHE_HOME", folder, 1);
            }
        }
        ChildChecks checks;
        body(checks);
        if (!cache.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(cache, ignored);
        }
        // The report is written only after the body and the cleanup, so a child that dies inside
        // the body sends nothing and the parent reports its signal instead.
        writeAll(report[1], checks.failures());
        ::close(report[1]);
        ::_exit(0);
    }
    ::close(report[1]);
    std::string failures;
    char buffer[4096];
    // The pipe is read to its end before waitpid, since a report larger than the pipe's buffer
    // would block the child's write while the parent waited for it to exit. End of file arrives
    // only because the parent has closed its own copy of the write end.
    for (;;) {
        const ssize_t n = ::read(report[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        failures.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(report[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that could not drop its rights has already written why, and its exit code 2 is added
    // after that line.
    if (WIFSIGNALED(status))
        failures += "the child ended on signal " + std::to_string(WTERMSIG(status)) + "\n";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        failures += "the child ended with exit code " + std::to_string(WEXITSTATUS(status)) + "\n";
    return failures;
}

UnprivilegedFolder::UnprivilegedFolder() {
    QString base = QDir::tempPath();
    // Falls back to /tmp when nobody could not reach the test's temporary folder.
    if (!othersReach(base)) base = QStringLiteral("/tmp");
    QByteArray pattern = encoded(base + QStringLiteral("/unprivileged-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = QFile::decodeName(pattern);
    ::chmod(pattern.constData(), 0755);
    // mkdtemp makes the folder 0700 for its creator; it is opened to 0755 above, and this hands
    // the folder itself to the unprivileged user.
    give(QString());
}

UnprivilegedFolder::~UnprivilegedFolder() {
    if (path_.isEmpty()) return;
    // The child may have left folders without write or search rights; give them back first.
    const pid_t child = ::fork();
    // chmod -R gives the owner rwx throughout in a separate process before removeRecursively; 127
    // marks an exec failure, and the exit status is not looked at.
    if (child == 0) {
        const QByteArray path = encoded(path_);
        ::execlp("chmod", "chmod", "-R", "u+rwx", path.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (child > 0) ::waitpid(child, nullptr, 0);
    QDir(path_).removeRecursively();
}

QString UnprivilegedFolder::path(const QString& relative) const {
    return relative.isEmpty() ? path_ : path_ + QLatin1Char('/') + relative;
}

void UnprivilegedFolder::folder(const QString& relative, mode_t mode) const {
    QString made = path_;
    // Each missing part of the path is made and handed over in turn, while parts already present
    // keep their owner and mode. Only the last part gets mode: for "a/b" both are made 0755, then
    // a/b is set to mode.
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        made += QLatin1Char('/') + part;
        if (!QFileInfo(made).isDir()) {
            ::mkdir(encoded(made).constData(), 0755);
            ::chown(encoded(made).constData(), unprivilegedUser().uid, unprivilegedUser().gid);
        }
    }
    chmod(relative, mode);
}

void UnprivilegedFolder::file(const QString& relative, const QByteArray& bytes, mode_t mode) const {
    const QString parent = QFileInfo(relative).path();
    if (parent != QStringLiteral(".")) folder(parent);
    QFile out(path(relative));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(bytes);
        out.close();
    }
    give(relative);
    chmod(relative, mode);
}

// lchown changes a symbolic link itself rather than what it points to.
void UnprivilegedFolder::give(const QString& relative) const {
    const UnprivilegedUser user = unprivilegedUser();
    ::lchown(encoded(path(relative)).constData(), user.uid, user.gid);
}

void UnprivilegedFolder::chmod(const QString& relative, mode_t mode) const {
    ::chmod(encoded(path(relative)).constData(), mode);
}

bool refuseTheWriteCheck() {
    // The filter loads the call's number and returns EPERM for faccessat2 and faccessat, letting
    // every other call through; each jump skips the following return when the number differs.
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_faccessat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_faccessat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // No new privileges must be set before a process without the administrator's rights may
    // install a filter; the filter then holds for the process and its later children.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace tova::test
