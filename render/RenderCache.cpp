#include "render/RenderCache.h"

#include "render/CacheFiles.h"

namespace tova {

void RenderCache::DeleteNoteCacheFiles(const QString& cacheFolder, qint32 noteIndex) {
    removal_.post(cacheFolder, {noteIndex});
}

void RenderCache::DeleteCacheFilesOfNotes(const QString& cacheFolder, const QList<qint32>& noteIndices) {
    removal_.post(cacheFolder, noteIndices);
}

void RenderCache::FinishDeletionOf(const QString& cacheFolder, qint32 noteIndex) {
    // The removal thread may take the same files meanwhile: a file removed twice is simply gone. A held
    // queue's files belong to the render that holds it (one of them may be the file it needs).
    if (removal_.pending(cacheFolder, noteIndex) && !removal_.held()) tova::DeleteNoteCacheFiles(cacheFolder, noteIndex);
}

}  // namespace tova
