#include "platform/FileSystem.h"

#include "platform/Errors.h"
#include "platform/PathText.h"
#include "platform/lean/Files.h"
#include "platform/lean/WorkStop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tova {

QString FileSystem::resolve(const QString& path) {
    return QFile::decodeName(QByteArray::fromStdString(lean::Files::resolve(QFile::encodeName(path).toStdString())));
}

bool FileSystem::exists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(resolve(path)); }

bool FileSystem::isFile(const QString& path) {
    if (path.isEmpty()) return false;
    // A path that exists as written resolves to itself: one look at it answers.
    struct stat st {};
    if (::stat(QFile::encodeName(PathText::toSlashes(path)).constData(), &st) == 0) return S_ISREG(st.st_mode);
    QFileInfo fi(resolve(path));
    return fi.exists() && fi.isFile();
}

bool FileSystem::isRegularFile(const QString& path) {
    if (path.isEmpty()) return false;
    struct stat st {};
    return ::stat(QFile::encodeName(resolve(path)).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// FileSystem::openRegularFile, with what the open descriptor was found to be in `st`.
int openRegular(const QString& path, QString* message, int* code, struct stat& st) {
    // Without waiting: opening a pipe for reading would otherwise block until a writer appears. A path
    // there as written resolves to itself, so it is opened without a look first.
    const int fd = lean::Files::openResolved(QFile::encodeName(path).toStdString(),
                                             O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        const bool missing = error == ENOENT || error == ENOTDIR;
        if (message)
            *message = missing ? QStringLiteral("%1: ファイルが見つかりません。").arg(path)
                               : QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        if (code) *code = missing ? 53 : 75;
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (message) *message = QStringLiteral("%1: 通常のファイルではないため開けません。").arg(path);
        if (code) *code = 75;
        return -1;
    }
    return fd;
}

}  // namespace

int FileSystem::openRegularFile(const QString& path, QString* message, int* code) {
    struct stat st {};
    return openRegular(path, message, code, st);
}

bool FileSystem::openRegularFile(QFile& file, const QString& path, QString* message) {
    file.close();
    const int fd = openRegularFile(path, message);
    if (fd < 0) return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (message) *message = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QByteArray FileSystem::readRegularFile(const QString& path, qint64 maxBytes) {
    QString message;
    int code = 0;
    struct stat st {};
    const int fd = openRegular(path, &message, &code, st);
    if (fd < 0) throw FileError(message, code);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (st.st_size > maxBytes) throw FileError(QStringLiteral("%1: ファイルが大きすぎます。").arg(path), 7);
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        if (bytes.size() + n > maxBytes) throw FileError(QStringLiteral("%1: ファイルが大きすぎます。").arg(path), 7);
        bytes.append(buffer, n);
        // A read that came short once the file's whole size is in has met the end: one more read
        // would only answer that (a bank of thousands of small files reads each once). A file that
        // tells no size (those the system makes up as they are read) is read until the end is met.
        if (st.st_size > 0 && size_t(n) < sizeof buffer && bytes.size() >= st.st_size) break;
    }
    return bytes;
}

bool FileSystem::isFolder(const QString& path) {
    if (path.isEmpty()) return false;
    QFileInfo fi(resolve(path));
    return fi.exists() && fi.isDir();
}

bool FileSystem::wildcardMatch(const QString& name, const QString& pattern) {
    return lean::Files::wildcardMatch(name.toStdString(), pattern.toStdString());
}

QSet<QString> FileSystem::listedRegularFiles(const QString& folder) {
    QSet<QString> out;
    const QByteArray native = QFile::encodeName(PathText::toSlashes(folder));
    for (const std::string& raw : lean::Files::regularFileNames(native.toStdString())) {
        const QByteArray bytes = QByteArray::fromStdString(raw);
        const QString name = QFile::decodeName(bytes);
        // A "\" in a name would be read as a separator by isFile.
        if (!bytes.contains('\\') && QFile::encodeName(name) == bytes) out.insert(name);
    }
    return out;
}

// The folder as the lean layer takes it, which resolves it itself.
static std::string nativeFolder(const QString& folder) {
    return QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).toStdString();
}

QStringList FileSystem::list(const QString& folder, const QString& pattern, bool withFolders, lean::WorkStop* stop) {
    QStringList out;
    for (const std::string& name : lean::Files::list(nativeFolder(folder), pattern.toStdString(), withFolders, stop)) {
        if (lean::stopped(stop)) return {};
        out << QFile::decodeName(QByteArray::fromStdString(name));
    }
    return out;
}

QList<FileSystem::Entry> FileSystem::listEntries(const QString& folder) {
    QList<Entry> out;
    const std::vector<lean::Files::Entry> entries = lean::Files::entries(nativeFolder(folder));
    out.reserve(qsizetype(entries.size()));
    for (const lean::Files::Entry& e : entries) {
        const QByteArray bytes = QByteArray::fromStdString(e.name);
        const QString name = QFile::decodeName(bytes);
        out.append({name, e.folder, !bytes.contains('\\') && QFile::encodeName(name) == bytes});
    }
    return out;
}

QList<QStringList> FileSystem::listEach(const QString& folder, const QStringList& patterns) {
    std::vector<std::string> texts;
    for (const QString& p : patterns) texts.push_back(p.toStdString());
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    QList<QStringList> out;
    for (const std::vector<std::string>& names : lean::Files::listEach(nativeFolder(folder), views)) {
        QStringList decoded;
        decoded.reserve(qsizetype(names.size()));
        for (const std::string& name : names) decoded << QFile::decodeName(QByteArray::fromStdString(name));
        out << decoded;
    }
    return out;
}

QString FileSystem::firstFile(const QString& folder, const std::function<bool(const QString& name)>& wanted) {
    const std::string name = lean::Files::firstFile(nativeFolder(folder), [&wanted](std::string_view raw) {
        return wanted(QFile::decodeName(QByteArray(raw.data(), qsizetype(raw.size()))));
    });
    return QFile::decodeName(QByteArray::fromStdString(name));
}

QStringList FileSystem::listFirstOf(const QString& folder, const QString& first, const QString& second) {
    const QList<QStringList> found = listEach(folder, {first, second});
    return found[0].isEmpty() ? found[1] : found[0];
}

bool FileSystem::makePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(PathText::toSlashes(path));
    struct stat st{};
    if (lstat(native.constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
        return chmod(native.constData(), 0700) == 0;
    }
    QString parent = PathText::folderPart(PathText::toSlashes(path));
    if (!parent.isEmpty() && !QFileInfo::exists(parent) && !QDir().mkpath(parent)) return false;
    // Another process may make the same folder at the same moment: then it is judged as an existing one.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    return chmod(native.constData(), 0700) == 0;
}

}  // namespace tova
