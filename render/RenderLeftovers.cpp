#include "render/RenderLeftovers.h"

#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/lean/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <functional>
#include <mutex>

namespace tova {

namespace {

bool allDigits(QStringView s) {
    if (s.isEmpty() || s.size() > 10) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

bool isNoteFile(const QString& name) {
    static const QString head = QStringLiteral("temp$$$");
    if (!name.startsWith(head) || !name.endsWith(QStringLiteral(".wav"))) return false;
    const QStringView middle = QStringView(name).mid(head.size(), name.size() - head.size() - 4);
    return middle.isEmpty() || allDigits(middle);
}

// The file writer's own cleaning, with the same rules as at a save: the writer gone (its process id
// runs no more, or is this process's own and the file older than its start) and the file not locked
// by a writer.
int removeIn(const QString& folder, const std::function<bool(const QString&)>& ours) {
    const QString onDisk = FileSystem::resolve(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (!QFileInfo(onDisk).isDir()) return 0;
    return lean::Files::removeLeftovers(QFile::encodeName(onDisk).toStdString(), [&](const std::string& target) {
        return ours(QFile::decodeName(QByteArray::fromStdString(target)));
    });
}

}  // namespace

bool RenderLeftovers::IsNoteFileName(const QString& name) { return isNoteFile(name); }

QString RenderLeftovers::TargetOf(const QString& fileName, qint64* processId) {
    std::string target;
    long long pid = 0;
    if (!lean::Files::temporaryTarget(QFile::encodeName(fileName).toStdString(), &target, &pid)) return QString();
    if (processId) *processId = pid;
    return QFile::decodeName(QByteArray::fromStdString(target));
}

int RenderLeftovers::Remove(const QString& output, const QStringList& noteFolders, const QString& cacheFolder) {
    int removed = 0;
    if (!output.isEmpty()) {
        const QString name = PathText::filePart(output);
        const QString folder = PathText::folderPart(output);
        // A long name stands in temporary names as its short stand-in; one of up to about 245 bytes
        // may also have older temporary files under its whole name.
        const auto stem = [](const QString& n) {
            return QFile::decodeName(QByteArray::fromStdString(lean::Files::temporaryStem(QFile::encodeName(n).toStdString())));
        };
        QStringList names;
        for (const QString& n : {name, name + QStringLiteral(".whd"), name + QStringLiteral(".dat")}) names << n << stem(n);
        removed += removeIn(folder, [&](const QString& target) { return names.contains(target); });
    }
    for (const QString& folder : noteFolders) removed += removeIn(folder, isNoteFile);
    if (!cacheFolder.isEmpty())
        removed += removeIn(cacheFolder, [](const QString& target) {
            return target.endsWith(QStringLiteral(".wav")) || target.endsWith(QStringLiteral(".render"));
        });
    return removed;
}

namespace {

// The cache folders (as found on disk) swept since the program started, and clean since.
struct SweptFolders {
    std::mutex lock;
    QSet<QString> folders;
};
SweptFolders& swept() {
    static SweptFolders s;
    return s;
}
QString sweptKey(const QString& cacheFolder) { return QDir::cleanPath(FileSystem::resolve(cacheFolder)); }

}  // namespace

int RenderLeftovers::RemoveBeforeRender(const QString& output, const QStringList& noteFolders, const QString& cacheFolder) {
    QString cache = cacheFolder;
    QStringList notes = noteFolders;
    if (!cacheFolder.isEmpty()) {
        const QString key = sweptKey(cacheFolder);
        std::lock_guard<std::mutex> guard(swept().lock);
        if (swept().folders.contains(key)) {
            // Nor is the cache folder read for note files (the roads that write them there).
            cache.clear();
            notes.removeIf([&key](const QString& folder) { return sweptKey(folder) == key; });
        } else {
            swept().folders.insert(key);
        }
    }
    return Remove(output, notes, cache);
}

bool RenderLeftovers::MayHoldLeftovers(const QString& cacheFolder) {
    if (cacheFolder.isEmpty()) return true;
    const QString key = sweptKey(cacheFolder);
    std::lock_guard<std::mutex> guard(swept().lock);
    return !swept().folders.contains(key);
}

void RenderLeftovers::CacheFolderUnclean(const QString& cacheFolder) {
    if (cacheFolder.isEmpty()) return;
    const QString key = sweptKey(cacheFolder);
    std::lock_guard<std::mutex> guard(swept().lock);
    swept().folders.remove(key);
}

}  // namespace tova
