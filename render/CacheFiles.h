#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace tova {

struct Settings;

namespace lean {
class WorkStop;
}

// The render cache: every note that tool 2 renders is kept as a wave file in the cache folder, named so
// that the next render can reuse it when nothing that shaped it has changed:
//
//   <note index>_<sample>_<note name>_<required length>_<argument digest>.wav
//
// - note index: decimal, no leading zeros;
// - sample: the sample file of the note's oto record without ".wav"/".aiff", sub-folder kept, every "\"
//   (or "/") made "_";
// - note name: "C4" style, following the SharpFlat setting;
// - required length: ms, a multiple of 50, as the shortest text of a single-precision value;
// - argument digest: eight hexadecimal characters of the MD5 of tool 2's whole argument list, so a
//   note whose index now belongs to another rendering (notes moved by an edit) is never reused.
//
// Nothing is held in memory: every lookup and deletion lists the folder anew. Every deletion here
// touches only files whose names have this whole form (platform/lean/CacheName.h: the index without
// leading zeros, a note name, a length as written, eight lower-case hexadecimal digits, ".wav"), so a
// folder the user chose or linked in as the cache never loses a file of theirs, even one named like
// "0_intro.wav". An empty folder text never stands for the current folder: it means the temporary
// cache folder where the text says so, and nothing elsewhere.

// The temporary cache folder: "temp.cache" in the per-instance temporary folder ("" while that is not
// set).
QString TempCacheFolder();
// The folder itself, or the temporary cache folder when it is empty.
QString CacheFolderOrTemp(const QString& folder);

// True for a name CacheFileName can make (the whole form above).
bool IsCacheFileName(const QString& name);

// The digest field of a cache name: the first eight hexadecimal characters of the MD5 of tool 2's
// arguments joined by TAB, in code page 932 (UTF-8 after the mark EF BB BF when that code page cannot
// hold them).
QString CacheArgsDigest(const QStringList& tool2Args);
// The file name (without folder) of a note's cache file.
QString CacheFileName(int32_t noteIndex, const QString& sampleName, const QString& noteName, float requiredLength,
                      const QString& argsDigest);

// The full path of an existing cache file of a note, or "". Tries as the sample field the lyric (a
// leading "?" removed), the sample that the lyric looks up to, and the sample that the lyric with the
// voice bank's prefix map looks up to; the first file listed for "<index>_<sample>_<note name>_*.wav"
// wins. The folder is read once for the three tries. Any rendering of the note qualifies, whatever it was
// made of: a reader that takes it for the note's sound uses the overload below.
QString FindNoteCacheFile(const QString& folder, int32_t noteIndex, const QString& lyric, int32_t noteNum);
// The same over the note's file named `currentName` alone (compared case-folded, as a render finds a
// file): the name a render would give the note now, so that a rendering of the note as it was (a
// change whose removal never ran) is never taken. "" for an empty name.
QString FindNoteCacheFile(const QString& folder, int32_t noteIndex, const QString& lyric, int32_t noteNum,
                          const QString& currentName);
// The same from a listing NoteCacheFilesByIndex made: a command that reads the renderings of many
// notes looks at the folder once, not several times a note.
QString FindListedNoteCacheFile(const QHash<int32_t, QStringList>& listed, int32_t noteIndex, const QString& lyric,
                                int32_t noteNum);

// Whether the folder holds a cache file (a ".wav" of the cache's name form): the folder is read only
// as far as the first one. False for an empty folder text.
bool AnyCacheFile(const QString& folder);

// Deletes the cache files of one note (the cache names that begin "<index>_") in the folder, or in the
// temporary cache folder when the folder text is empty. Failures are ignored.
void DeleteNoteCacheFiles(const QString& folder, int32_t noteIndex);
// The same for every note of `noteIndices` (any order, repeats allowed), from one listing of the
// folder: a command that changes many notes costs one look at the folder, not one a note.
void DeleteCacheFilesOfNotes(const QString& folder, const QList<int32_t>& noteIndices);
// The same, each file removed by `remove` (the render cache's removal thread passes its own).
void DeleteCacheFilesOfNotes(const QString& folder, const QList<int32_t>& noteIndices,
                             const std::function<void(const QString& path)>& remove);
// The cache files of a folder (as DeleteNoteCacheFiles finds them) by the note index their names begin
// with, each note's in the folder's listing order, from one listing: a render that deletes the older
// renderings of many notes lists the folder once instead of once a note.
QHash<int32_t, QStringList> NoteCacheFilesByIndex(const QString& folder);
// Deletes the files NoteCacheFilesByIndex listed for one note.
void DeleteListedNoteCacheFiles(const QHash<int32_t, QStringList>& listed, int32_t noteIndex);

// Deletes the cache files rendered from one sample (name without extension; "\" counts as "_"): names
// holding "_<sample>_" or beginning with "<sample>_". Case-sensitive. Nothing for an empty folder text.
void DeleteVoiceCacheFiles(const QString& folder, const QString& sampleName);

// Deletes every cache file of a folder. Nothing for an empty folder text.
void DeleteWavFiles(const QString& folder);

// Deletes the cache files modified more than CacheDeleteInterval days ago. Nothing for an empty folder
// text. A file gone between the listing and the look at its time is left out.
void DeleteExpiredCacheFiles(const QString& folder);

// Deletes cache files, oldest first (by modification time, then path), until their total size is below
// CacheDeleteSize megabytes; nothing when the total is not above it, the folder text is empty or the
// size is below 1. A file gone between the listing and the look at its time is neither counted nor
// deleted.
void TrimCacheToSize(const QString& folder);

// Deletes every cache file of the current cache folder (the temporary one when `cacheFolder` is empty);
// the folder stays.
void DeleteCacheFiles(const QString& cacheFolder);

// Asks "キャッシュファイルを全て削除します。" (OK / Cancel, question icon); OK deletes every cache file.
void ConfirmDeleteCache(const QString& cacheFolder);

// The clean-up when the program ends: deletes the cache files and a render's note files of the
// temporary cache folder and removes the folder when nothing else is left in it, then applies one rule
// to the project's cache folder (when it is set): CacheDeleteOnUnload deletes all cache files,
// else CacheDeleteBySize trims, else CacheDeleteByDate (with an interval of at least one day) deletes
// the expired files.
void CleanCacheOnExit(const QString& projectCacheFolder);
// What CleanCacheOnExit removes, found without removing anything: the files (full paths on disk) in
// the order of removal, and the temporary cache folder, removed after them when nothing else is left in
// it ("" when there is none).
struct ExitCleanup {
    QStringList files;
    QString emptiedFolder;
};
ExitCleanup CacheFilesToCleanOnExit(const QString& projectCacheFolder);
// The same by the rules of `rules` and with `tempCacheFolder` as the temporary cache folder: a listing
// on a thread of its own reads copies, not the program's settings, which may be gone while it ends.
// With a `stop` every call of the system is made through it, and the listing ends at once when it is
// stopped, with nothing found (see platform/lean/WorkStop.h).
ExitCleanup CacheFilesToCleanOnExit(const QString& projectCacheFolder, const Settings& rules,
                                    const QString& tempCacheFolder, lean::WorkStop* stop = nullptr);
// Removes the emptied folder of a clean-up when nothing is left in it (through `stop`, when given).
void RemoveEmptiedFolder(const ExitCleanup& cleanup, lean::WorkStop* stop = nullptr);

}  // namespace tova
