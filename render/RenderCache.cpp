#include "render/RenderCache.h"

#include "render/CacheFiles.h"

#include <QFile>

namespace tova {

void RenderCache::DeleteNoteCacheFiles(const QString& cacheFolder, qint32 noteIndex) {
    removal_.post(cacheFolder, {noteIndex});
}

void RenderCache::DeleteCacheFilesOfNotes(const QString& cacheFolder, const QList<qint32>& noteIndices) {
    removal_.post(cacheFolder, noteIndices);
}

void RenderCache::FinishDeletionOf(const QString& cacheFolder, qint32 noteIndex) {
    // The removal thread may take the same files meanwhile: a file removed twice is simply gone. A held
    // queue's files belong to the render that holds it (one of them may be the file it needs). The
    // files are those the queued jobs took, so a rendering made since the change (a render's) stays.
    if (removal_.pending(cacheFolder, noteIndex) && !removal_.held())
        for (const QString& path : removal_.filesOf(cacheFolder, noteIndex)) QFile::remove(path);
}

}  // namespace tova
