#pragma once

#include "render/CacheRemoval.h"
#include "song/NoteCache.h"

namespace tova {

// The song model's view of the render cache: deletes a note's cache files after every change of the
// note (the temporary cache folder when the project sets none). The files are removed on the thread of
// a CacheRemoval, so that a command returns at the cost of its edit whatever the disk; the render and a
// plug-in hold the removals while they run (HoldDeletions), the render names its notes before it makes
// any rendering (WillRender), the crossfade optimisation leaves pending
// notes out (DeletionPending) and the pitch editor has its note's removal done at once
// (FinishDeletionOf). Destroying the cache lets the removals given finish.
class RenderCache : public NoteCache {
public:
    RenderCache() = default;
    // Files are removed with `remove` (tests give one that blocks or counts).
    explicit RenderCache(CacheRemoval::RemoveFile remove) : removal_(std::move(remove)) {}

    void DeleteNoteCacheFiles(const QString& cacheFolder, qint32 noteIndex) override;
    // From one listing of the cache folder.
    void DeleteCacheFilesOfNotes(const QString& cacheFolder, const QList<qint32>& noteIndices) override;
    bool DeletionsRunning() const override { return removal_.running(); }
    bool DeletionPending(const QString& cacheFolder, qint32 noteIndex) const override {
        return removal_.pending(cacheFolder, noteIndex);
    }
    void FinishDeletionOf(const QString& cacheFolder, qint32 noteIndex) override;
    void HoldDeletions() override { removal_.hold(); }
    void ReleaseDeletions() override { removal_.release(); }
    bool DeletionsHeld() const override { return removal_.held(); }
    void WillRender(const QString& cacheFolder, qint32 first, qint32 last) override {
        removal_.willRender(cacheFolder, first, last);
    }
    qint64 DeletionsLeft() const override { return removal_.notesLeft(); }
    void DropDeletions(const QString& folder = QString()) override { removal_.drop(folder); }
    void WaitForDeletions() override { removal_.wait(); }

private:
    CacheRemoval removal_;
};

}  // namespace tova
