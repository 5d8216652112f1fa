#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace tova {

// What a render asks of its cache folder about the notes it renders: whether a note's rendering is
// there, and which older renderings of a note go before it is rendered again. The answers are those of
// one listing of the whole folder (FileSystem::listedRegularFiles and NoteCacheFilesByIndex, see
// render/CacheFiles.h), but the cost follows the notes rendered, not the folder:
// - a rendering there under its name as written is found by one look at that name;
// - the folder is read only when a note's rendering is not found so, at most once, and of its entries
//   only those whose name begins "<index>_" with the index of a note of the render are kept. The other
//   names are not decoded, folded or sorted: a play of a few notes beside a hundred thousand renderings
//   of other notes pays for one pass over the folder's entries, and a render whose notes are all there
//   for none.
// A name that equals a note's name without regard to case begins with the same index and "_" (folding
// turns a letter into a letter and leaves digits and marks as they are), so nothing it could answer is
// left out. The folder is read when the first name is looked up that is not there as written: before
// any note is rendered, so the listing holds the folder as the notes found it.
//
// The render's own files there (its record, the temporary parts of a reuse, see render/RenderReuse.h)
// are looked up the same way (placeOf): by their names as written, and in the same one reading of the
// folder, which keeps the entries that may equal them without regard to case too (told without
// folding the others, see lean::Files::mayFoldAlike).
class CacheFolderLookup {
public:
    CacheFolderLookup() = default;
    // `folderOnDisk`: the cache folder as found on disk (FileSystem::resolve); the render's notes
    // first..last; the names of the render's own files in it.
    CacheFolderLookup(const QString& folderOnDisk, int32_t first, int32_t last, const QStringList& ownNames = {});

    // Whether a rendering named `name` (a cache file name of a note of the render, as CacheFileName
    // makes it) is there: a regular file (or a link to one) of that name as written, or a regular file
    // by the folder's own account whose name equals it without regard to case.
    bool has(const QString& name);
    // The cache files of note `index` (names of the cache's whole form, see IsCacheFileName, that no
    // folder bears), as paths on disk: what NoteCacheFilesByIndex lists for the note.
    QStringList renderingsOf(int32_t index);

    // The path of the render's own file `ownName` (one of the own names) as FileSystem::resolve finds
    // it: the name as written when it is there so; else the entry whose name equals it without regard
    // to case (the first in byte order when several do); else the name as written, where the file is
    // to be made. A name found as written keeps that place for the render: the render replaces or
    // removes its own file there, and another spelling could only stand beside it, which no writer of
    // the program makes; so looking it up again after the render removed it reads nothing.
    QString placeOf(const QString& ownName);

    // Whether the folder was read (for tests and measurements).
    bool folderRead() const { return read_; }

private:
    struct Entry {
        std::string name;     // as on disk
        unsigned char type;   // the folder's own account of its kind (dirent's d_type)
    };
    void readFolder();
    const std::vector<Entry>* entriesOf(int32_t index) const;

    QString folder_;
    int32_t first_ = 0;
    int32_t last_ = -1;
    bool read_ = false;
    QHash<int32_t, std::vector<Entry>> entries_;  // by the index the name begins with
    std::vector<std::string> ownNames_;            // as the system takes them
    std::vector<std::string> ownEntries_;          // entries that may equal one of them without regard to case
    QHash<QString, QString> foundAsWritten_;       // own names found as written, with their paths
};

}  // namespace tova
