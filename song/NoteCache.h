#pragma once

#include <QList>
#include <QString>

namespace tova {

// The render cache as the song model sees it: every change of a note deletes that note's cached
// renderings. The render subsystem implements it.
class NoteCache {
public:
    virtual ~NoteCache() = default;
    // Deletes the cached renderings of note `noteIndex` in the project's cache folder (an empty folder
    // text means the temporary cache folder). Failures are ignored.
    virtual void DeleteNoteCacheFiles(const QString& cacheFolder, qint32 noteIndex) = 0;
    // The same for every note of `noteIndices` (ascending or not, repeats allowed): one command or one
    // undo step deletes all its notes' renderings with one look at the folder. By default note by note.
    virtual void DeleteCacheFilesOfNotes(const QString& cacheFolder, const QList<qint32>& noteIndices) {
        for (qint32 index : noteIndices) DeleteNoteCacheFiles(cacheFolder, index);
    }
    // A cache may carry the deletions out after the call that asks for them has returned (the render
    // cache removes files on a thread of its own). True while some are not yet carried out.
    virtual bool DeletionsRunning() const { return false; }
    // True while the deletion of note `noteIndex`'s renderings in the folder is asked for and not yet
    // carried out: a reader counts those files as deleted.
    virtual bool DeletionPending(const QString& cacheFolder, qint32 noteIndex) const {
        (void)cacheFolder, (void)noteIndex;
        return false;
    }
    // For a reader about to read note `noteIndex`'s rendering: when its deletion is asked for and not
    // yet carried out, carries it out now (that note's files alone, one look at the folder); not while
    // the deletions are held, when the files are the holder's.
    virtual void FinishDeletionOf(const QString& cacheFolder, qint32 noteIndex) { (void)cacheFolder, (void)noteIndex; }
    // For a reader that needs the cache folder to stay as it is while it runs (the render, a plug-in):
    // from HoldDeletions on no deletion is carried out until ReleaseDeletions (the one under way ends
    // first). Holds count. DeletionHold pairs them.
    virtual void HoldDeletions() {}
    virtual void ReleaseDeletions() {}
    virtual bool DeletionsHeld() const { return false; }
    // For a render that holds the deletions, before it makes any rendering of notes first..last in
    // the folder: a file of those notes whose deletion is asked for and not yet carried out, and that
    // is gone now, may be made again by the render under the same name; the deletion leaves whatever
    // stands under that name then.
    virtual void WillRender(const QString& cacheFolder, qint32 first, qint32 last) {
        (void)cacheFolder, (void)first, (void)last;
    }
    // The notes whose deletions are not yet carried out (a share of a note's counted for the one under
    // way), for a progress bar.
    virtual qint64 DeletionsLeft() const { return 0; }
    // Drops the deletions not yet carried out in `folder`, every one of them without a folder; the one
    // under way ends after the file it is at. A file left behind holds what its name says.
    virtual void DropDeletions(const QString& folder = QString()) { (void)folder; }
    // Returns when every deletion asked for (and not dropped) has been carried out.
    virtual void WaitForDeletions() {}
};

// Holds a cache's deletions for as long as it lives (nothing without a cache).
class DeletionHold {
public:
    explicit DeletionHold(NoteCache* cache) : cache_(cache) {
        if (cache_) cache_->HoldDeletions();
    }
    ~DeletionHold() {
        if (cache_) cache_->ReleaseDeletions();
    }
    DeletionHold(const DeletionHold&) = delete;
    DeletionHold& operator=(const DeletionHold&) = delete;

private:
    NoteCache* cache_;
};

}  // namespace tova
