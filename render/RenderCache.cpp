#include "render/RenderCache.h"

#include "render/CacheFiles.h"

namespace tova {

void RenderCache::DeleteNoteCacheFiles(const QString& cacheFolder, qint32 noteIndex) {
    tova::DeleteNoteCacheFiles(cacheFolder, noteIndex);
}

void RenderCache::DeleteCacheFilesOfNotes(const QString& cacheFolder, const QList<qint32>& noteIndices) {
    tova::DeleteCacheFilesOfNotes(cacheFolder, noteIndices);
}

}  // namespace tova
