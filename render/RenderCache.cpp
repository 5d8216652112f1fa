#include "render/RenderCache.h"

namespace tova {

void RenderCache::DeleteNoteCacheFiles(const QString& cacheFolder, qint32 noteIndex) {
    removal_.post(cacheFolder, {noteIndex});
}

void RenderCache::DeleteCacheFilesOfNotes(const QString& cacheFolder, const QList<qint32>& noteIndices) {
    removal_.post(cacheFolder, noteIndices);
}

}  // namespace tova
