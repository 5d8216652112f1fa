#include "support/WholeSecondDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The stand-in's state: the folder it covers ("" when none), its second, and the number each path
// showed first.
struct Standing {
    std::atomic<bool> active{false};  // read without the lock: every stat of the program asks
    std::mutex lock;
    std::string folder;
    std::time_t second = 0;
    std::map<std::string, ino_t> numbers;
};

Standing& standing() {
    static Standing s;
    return s;
}

}  // namespace

// Takes the place of the system's stat in a test program that uses SameSecondStat (the program's own
// definition is the one its calls reach); outside the covered folder it is the system's.
extern "C" int stat(const char* __restrict path, struct stat* __restrict buf) noexcept {
    using Real = int (*)(const char*, struct stat*);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "stat"));
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    const int result = real(path, buf);
    Standing& s = standing();
    if (result != 0 || !s.active.load()) return result;
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.folder.empty() || std::string(path).rfind(s.folder, 0) != 0) return result;
    // The number of the first file seen at the path, as the lowest free number is the one just freed.
    const auto [at, first] = s.numbers.emplace(path, buf->st_ino);
    buf->st_ino = at->second;
    buf->st_atim = buf->st_mtim = buf->st_ctim = timespec{s.second, 0};
    return result;
}

namespace tova::test {

namespace {

// A system program by name, looked for where administration programs live too.
QString systemProgram(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) found = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    return found;
}

// Runs a program to its end; its exit code, or -1 when it could not be run; `output` gets what it said.
int runProgram(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) return -1;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output) *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

LoopExt4Disk::LoopExt4Disk() {
    if (::geteuid() != 0) {
        why_ = QStringLiteral("mounting needs root");
        return;
    }
    const QString mkfs = systemProgram(QStringLiteral("mkfs.ext4"));
    const QString mount = systemProgram(QStringLiteral("mount"));
    if (mkfs.isEmpty() || mount.isEmpty()) {
        why_ = QStringLiteral("no mkfs.ext4 or mount");
        return;
    }
    const QString image = dir_.filePath(QStringLiteral("volume.img"));
    mountPoint_ = dir_.filePath(QStringLiteral("volume"));
    QFile file(image);
    if (!dir_.isValid() || !QDir().mkpath(mountPoint_) || !file.open(QIODevice::WriteOnly) || !file.resize(64 << 20)) {
        why_ = QStringLiteral("cannot make the image");
        return;
    }
    file.close();
    QString said;
    if (runProgram(mkfs, {"-q", "-F", "-I", "128", image}, &said) != 0) {
        why_ = QStringLiteral("mkfs.ext4: ") + said;
        return;
    }
    if (runProgram(mount, {"-o", "loop", image, mountPoint_}, &said) != 0) {
        why_ = QStringLiteral("mount -o loop: ") + said;
        return;
    }
    mounted_ = true;
}

LoopExt4Disk::~LoopExt4Disk() {
    if (!mounted_) return;
    const QString umount = systemProgram(QStringLiteral("umount"));
    // A folder still in use (a process's current folder) is let go lazily.
    if (runProgram(umount, {mountPoint_}) != 0) runProgram(umount, {"-l", mountPoint_});
}

SameSecondStat::SameSecondStat(const QString& folder) {
    Standing& s = standing();
    std::lock_guard<std::mutex> guard(s.lock);
    s.folder = QFile::encodeName(QDir(folder).absolutePath()).toStdString() + "/";
    s.second = std::time(nullptr);
    s.numbers.clear();
    s.active.store(true);
}

SameSecondStat::~SameSecondStat() {
    Standing& s = standing();
    std::lock_guard<std::mutex> guard(s.lock);
    s.active.store(false);
    s.folder.clear();
    s.numbers.clear();
}

void WaitForTheNextSecond() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto next = time_point_cast<seconds>(now) + seconds(1);
    // A little past it: the file system's clock moves on at the system's next tick.
    std::this_thread::sleep_until(next + milliseconds(10));
}

}  // namespace tova::test
