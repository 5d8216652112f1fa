#include "render/CacheFiles.h"

#include "core/Md5.h"
#include "core/NoteNames.h"
#include "core/MessageTable.h"
#include "core/Processes.h"
#include "core/Settings.h"
#include "platform/Cp932.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Ports.h"
#include "platform/Vb.h"
#include "platform/lean/CacheName.h"
#include "platform/lean/Files.h"
#include "platform/lean/WorkStop.h"
#include "render/AliasLookup.h"
#include "render/RenderLeftovers.h"
#include "song/ProjectPaths.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace tova {

namespace {

// The folder as FileSystem::resolve finds it on disk when it is a folder, "" otherwise (or once `stop`
// has stopped). A folder there as written is one look at it, made through `stop`.
QString folderOnDisk(const QString& folder, lean::WorkStop* stop) {
    if (folder.isEmpty()) return {};
    const QString asWritten = PathText::toSlashes(folder);
    const QByteArray native = QFile::encodeName(asWritten);
    struct stat st {};
    const int looked = lean::systemCall(stop, [&] { return ::stat(native.constData(), &st); });
    if (lean::stopped(stop)) return {};
    if (looked == 0) return S_ISDIR(st.st_mode) ? asWritten : QString();
    const QString resolved = FileSystem::resolve(folder);
    return resolved != asWritten && FileSystem::isFolder(resolved) ? resolved : QString();
}

// The path without links, "." or ".." of an existing file or folder ("" otherwise, or once `stop` has
// stopped), found through `stop`.
QString canonicalPath(const QString& path, lean::WorkStop* stop) {
    if (path.isEmpty()) return {};
    const QByteArray native = QFile::encodeName(path);
    char* real = lean::systemCall(stop, [&] { return ::realpath(native.constData(), nullptr); });
    if (!real) return {};
    const QString canonical = lean::stopped(stop) ? QString() : QFile::decodeName(real);
    std::free(real);
    return canonical;
}

// The modification time and size of a file as QFileInfo tells them (not `exists`, an invalid time and
// 0 for a file that is not there, such as one removed since the folder was listed), looked at through
// `stop`.
struct FileTimes {
    bool exists = false;
    QDateTime modified;
    qint64 size = 0;
};
FileTimes fileTimes(const QString& path, lean::WorkStop* stop) {
    const std::string native = QFile::encodeName(path).toStdString();
    const lean::Files::State state = lean::systemCall(stop, [&] { return lean::Files::stateOf(native); });
    if (!state.exists || lean::stopped(stop)) return {};
    return {true, QDateTime::fromMSecsSinceEpoch(state.seconds * 1000 + state.nanoseconds / 1000000), state.size};
}

// The cache files of a folder that match a pattern, as full paths on disk; none once `stop` has
// stopped.
QStringList listCacheFiles(const QString& folder, const QString& pattern, lean::WorkStop* stop = nullptr) {
    QStringList paths;
    const QString onDisk = folderOnDisk(folder, stop);
    if (onDisk.isEmpty()) return paths;
    for (const QString& name : FileSystem::list(onDisk, pattern, false, stop)) {
        if (lean::stopped(stop)) return {};
        if (IsCacheFileName(name)) paths << PathText::join(onDisk, name);
    }
    return paths;
}

void removeFile(const QString& path) { QFile::remove(path); }  // failures (in use, gone) are ignored

// The cache files of one note (the cache names that begin "<index>_") in the folder, or in the
// temporary cache folder when the folder text is empty, as full paths on disk in listing order.
QStringList noteCacheFiles(const QString& folder, int32_t noteIndex) {
    return listCacheFiles(CacheFolderOrTemp(folder), QString::number(noteIndex) + QStringLiteral("_*.wav"));
}

// The note index of a cache file's name; -1 for a name that is not the cache's.
int32_t noteIndexOf(QStringView name) {
    return lean::renderCacheNoteIndex(std::u16string_view(name.utf16(), size_t(name.size())));
}

}  // namespace

QString TempCacheFolder() {
    if (TempFolder.isEmpty()) return {};
    return PathText::join(TempFolder, CacheFolderFor(QStringLiteral("temp")));
}

QString CacheFolderOrTemp(const QString& folder) { return folder.isEmpty() ? TempCacheFolder() : folder; }

bool IsCacheFileName(const QString& name) { return noteIndexOf(name) >= 0; }

QString CacheArgsDigest(const QStringList& tool2Args) {
    // The bytes as our files hold them: code page 932, or the marked UTF-8 of a text it cannot hold, so
    // two folders that differ only in such characters never share a cached rendering.
    return QString::fromLatin1(Md5::hex(Md5::digest(Cp932::encodeMarked(tool2Args.join(u'\t'))))).left(8);
}

QString CacheFileName(int32_t noteIndex, const QString& sampleName, const QString& noteName, float requiredLength,
                      const QString& argsDigest) {
    QString sample = sampleName;
    sample.replace(u'\\', u'_').replace(u'/', u'_');
    return QString::number(noteIndex) + u'_' + sample + u'_' + noteName + u'_' + Vb::SingleText(requiredLength) +
           u'_' + argsDigest + QStringLiteral(".wav");
}

namespace {

// The three tries of a note's cache file: the lyric (a leading "?" removed), the sample it looks up to
// and the sample its prefixed form looks up to; `find` gives the first file of a name pattern, or "".
QString findByTries(int32_t noteIndex, const QString& lyric, int32_t noteNum,
                    const std::function<QString(const QString& pattern)>& find) {
    const QString name = lyric.startsWith(u'?') ? lyric.mid(1) : lyric;
    const QString noteName = NoteNumToName(noteNum);
    auto pattern = [&](const QString& sample) {
        return QString::number(noteIndex) + u'_' + sample + u'_' + noteName + QStringLiteral("_*.wav");
    };
    auto looked = [](QString sample) {
        FindOtoAlias(sample);
        return sample.replace(u'\\', u'_');
    };
    QString path = find(pattern(name));
    if (path.isEmpty()) path = find(pattern(looked(name)));
    if (path.isEmpty()) path = find(pattern(looked(ApplyPrefixMap(noteNum, name))));
    return path;
}

// The first of `paths` (in their order) whose file name matches the pattern, or "".
QString firstMatching(const QStringList& paths, const QString& pattern) {
    for (const QString& path : paths)
        if (FileSystem::wildcardMatch(PathText::filePart(path), pattern)) return path;
    return {};
}

}  // namespace

QString FindNoteCacheFile(const QString& folder, int32_t noteIndex, const QString& lyric, int32_t noteNum) {
    // Every try's pattern begins with the index and "_": one read of the folder for the note's files
    // answers all three, in the order of a listing for each pattern alone.
    const QStringList files = noteCacheFiles(folder, noteIndex);
    if (files.isEmpty()) return {};
    return findByTries(noteIndex, lyric, noteNum, [&files](const QString& pattern) { return firstMatching(files, pattern); });
}

QString FindNoteCacheFile(const QString& folder, int32_t noteIndex, const QString& lyric, int32_t noteNum,
                          const QString& currentName) {
    if (currentName.isEmpty()) return {};
    const QString wanted = currentName.toCaseFolded();
    QStringList files = noteCacheFiles(folder, noteIndex);
    files.removeIf([&wanted](const QString& path) { return PathText::filePart(path).toCaseFolded() != wanted; });
    if (files.isEmpty()) return {};
    return findByTries(noteIndex, lyric, noteNum, [&files](const QString& pattern) { return firstMatching(files, pattern); });
}

QString FindListedNoteCacheFile(const QHash<int32_t, QStringList>& listed, int32_t noteIndex, const QString& lyric,
                                int32_t noteNum) {
    const auto files = listed.constFind(noteIndex);
    if (files == listed.cend()) return {};
    // A pattern begins with the index and "_", so only this note's files can match it; they are in the
    // folder's listing order, as a listing for the pattern alone would give them.
    return findByTries(noteIndex, lyric, noteNum, [&files](const QString& pattern) { return firstMatching(*files, pattern); });
}

bool AnyCacheFile(const QString& folder) {
    if (folder.isEmpty()) return false;
    return !FileSystem::firstFile(FileSystem::resolve(folder), [](const QString& name) {
                return FileSystem::wildcardMatch(name, QStringLiteral("*.wav")) && IsCacheFileName(name);
            }).isEmpty();
}

void DeleteNoteCacheFiles(const QString& folder, int32_t noteIndex) { DeleteCacheFilesOfNotes(folder, {noteIndex}); }

namespace {

// Calls `take` with the path on disk and the note index of every cache file of the folder (the
// temporary cache folder for an empty text), from one listing.
void forEachCacheFile(const QString& folder, const std::function<void(const QString& path, int32_t index)>& take) {
    const QString cacheFolder = CacheFolderOrTemp(folder);
    if (cacheFolder.isEmpty()) return;
    const QString onDisk = FileSystem::resolve(cacheFolder);
    for (const QString& name : FileSystem::list(onDisk, QStringLiteral("*.wav"), false)) {
        const int32_t index = noteIndexOf(name);
        if (index >= 0) take(PathText::join(onDisk, name), index);
    }
}

}  // namespace

void DeleteCacheFilesOfNotes(const QString& folder, const QList<int32_t>& noteIndices) {
    DeleteCacheFilesOfNotes(folder, noteIndices, removeFile);
}

void DeleteCacheFilesOfNotes(const QString& folder, const QList<int32_t>& noteIndices,
                             const std::function<void(const QString& path)>& remove) {
    if (noteIndices.isEmpty()) return;
    if (noteIndices.size() == 1) {
        for (const QString& path : noteCacheFiles(folder, noteIndices.front())) remove(path);
        return;
    }
    std::vector<int32_t> wanted(noteIndices.begin(), noteIndices.end());
    std::sort(wanted.begin(), wanted.end());
    forEachCacheFile(folder, [&wanted, &remove](const QString& path, int32_t index) {
        if (std::binary_search(wanted.begin(), wanted.end(), index)) remove(path);
    });
}

QHash<int32_t, QStringList> NoteCacheFilesByIndex(const QString& folder) {
    QHash<int32_t, QStringList> byIndex;
    forEachCacheFile(folder, [&byIndex](const QString& path, int32_t index) { byIndex[index] << path; });
    return byIndex;
}

void DeleteListedNoteCacheFiles(const QHash<int32_t, QStringList>& listed, int32_t noteIndex) {
    for (const QString& path : listed.value(noteIndex)) removeFile(path);
}

void DeleteVoiceCacheFiles(const QString& folder, const QString& sampleName) {
    QString s = sampleName;
    s.replace(u'\\', u'_').replace(u'/', u'_');
    const QString inside = u'_' + s + u'_';
    const QString leading = s + u'_';
    for (const QString& path : listCacheFiles(folder, QStringLiteral("*.*"))) {
        const QString name = PathText::filePart(path);
        if (name.contains(inside) || name.startsWith(leading)) removeFile(path);
    }
}

void DeleteWavFiles(const QString& folder) {
    for (const QString& path : listCacheFiles(folder, QStringLiteral("*.wav"))) removeFile(path);
}

namespace {

// The cache files modified more than `days` days ago; none once `stop` has stopped.
QStringList expiredCacheFiles(const QString& folder, qint64 days, lean::WorkStop* stop = nullptr) {
    QStringList expired;
    if (folder.isEmpty()) return expired;
    const QDateTime limit = QDateTime::currentDateTime().addDays(-days);
    for (const QString& path : listCacheFiles(folder, QStringLiteral("*.*"), stop)) {
        const FileTimes times = fileTimes(path, stop);
        if (lean::stopped(stop)) return {};
        if (times.exists && times.modified < limit) expired << path;
    }
    return expired;
}

// The cache files to delete, oldest first, until the total size is below `megabytes`; none once `stop`
// has stopped.
QStringList cacheFilesOverSize(const QString& folder, qint64 megabytes, lean::WorkStop* stop = nullptr) {
    QStringList over;
    // Megabytes in bytes; 64-bit so that large limits and folders above 2 GiB compare correctly.
    const qint64 limit = megabytes * 1024 * 1024;
    if (folder.isEmpty() || limit < 1) return over;

    // Oldest first: by the modification time as "YYYYMMDDHHNNSS", then by the path. The path is kept
    // apart from the time text, so it is the path listed whatever that text is; a file gone before its
    // time was read is not counted.
    struct Aged {
        QString modified, path;
        qint64 size;
        bool operator<(const Aged& other) const {
            return modified != other.modified ? modified < other.modified : path < other.path;
        }
    };
    std::vector<Aged> ordering;
    qint64 total = 0;
    for (const QString& path : listCacheFiles(folder, QStringLiteral("*.*"), stop)) {
        const FileTimes times = fileTimes(path, stop);
        if (lean::stopped(stop)) return {};
        if (!times.exists) continue;
        ordering.push_back({times.modified.toString(QStringLiteral("yyyyMMddHHmmss")), path, times.size});
        total += times.size;
    }
    if (total <= limit || lean::stopped(stop)) return over;
    std::sort(ordering.begin(), ordering.end());
    for (const Aged& file : ordering) {
        over << file.path;
        total -= file.size;
        if (total < limit) break;
    }
    return over;
}

}  // namespace

void DeleteExpiredCacheFiles(const QString& folder) {
    for (const QString& path : expiredCacheFiles(folder, settings().CacheDeleteInterval)) removeFile(path);
}

void TrimCacheToSize(const QString& folder) {
    for (const QString& path : cacheFilesOverSize(folder, settings().CacheDeleteSize)) removeFile(path);
}

void DeleteCacheFiles(const QString& cacheFolder) {
    for (const QString& path : listCacheFiles(CacheFolderOrTemp(cacheFolder), QStringLiteral("*.*")))
        removeFile(path);
}

void ConfirmDeleteCache(const QString& cacheFolder) {
    if (Ports::msgBox(GetMessage(QStringLiteral("キャッシュファイルを全て削除します。")), MsgButtons::OKCancel,
                      MsgIcon::Question) == MsgResult::OK)
        DeleteCacheFiles(cacheFolder);
}

ExitCleanup CacheFilesToCleanOnExit(const QString& projectCacheFolder) {
    return CacheFilesToCleanOnExit(projectCacheFolder, settings(), TempCacheFolder());
}

ExitCleanup CacheFilesToCleanOnExit(const QString& projectCacheFolder, const Settings& s, const QString& temp,
                                    lean::WorkStop* stop) {
    ExitCleanup cleanup;
    if (const QString onDisk = folderOnDisk(temp, stop); !onDisk.isEmpty()) {
        // The temporary cache belongs to this instance: what it wrote there goes (cache files by their
        // whole form, as every clean-up takes them, and a render's note files), then the folder when
        // nothing else is left in it.
        for (const QString& name : FileSystem::list(onDisk, QStringLiteral("*.wav"), false, stop)) {
            if (lean::stopped(stop)) return {};
            if (IsCacheFileName(name) || RenderLeftovers::IsNoteFileName(name)) cleanup.files << PathText::join(onDisk, name);
        }
        cleanup.emptiedFolder = temp;
        // An untitled song's cache folder is this one: its files are listed already.
        const QString same = canonicalPath(onDisk, stop);
        if (!projectCacheFolder.isEmpty() && !same.isEmpty() &&
            canonicalPath(folderOnDisk(projectCacheFolder, stop), stop) == same)
            return cleanup;
    }
    if (lean::stopped(stop)) return {};
    if (projectCacheFolder.isEmpty()) return cleanup;
    if (s.CacheDeleteOnUnload)
        cleanup.files << listCacheFiles(projectCacheFolder, QStringLiteral("*.wav"), stop);
    else if (s.CacheDeleteBySize)
        cleanup.files << cacheFilesOverSize(projectCacheFolder, s.CacheDeleteSize, stop);
    else if (s.CacheDeleteByDate && s.CacheDeleteInterval >= 1)
        cleanup.files << expiredCacheFiles(projectCacheFolder, s.CacheDeleteInterval, stop);
    if (lean::stopped(stop)) return {};
    return cleanup;
}

void RemoveEmptiedFolder(const ExitCleanup& cleanup, lean::WorkStop* stop) {
    if (cleanup.emptiedFolder.isEmpty()) return;
    const QByteArray native = QFile::encodeName(cleanup.emptiedFolder);
    lean::systemCall(stop, [&] { return ::rmdir(native.constData()); });
}

void CleanCacheOnExit(const QString& projectCacheFolder) {
    const ExitCleanup cleanup = CacheFilesToCleanOnExit(projectCacheFolder);
    for (const QString& path : cleanup.files) removeFile(path);
    RemoveEmptiedFolder(cleanup);
}

}  // namespace tova
