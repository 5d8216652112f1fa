#pragma once

#include "render/CacheFiles.h"
#include "render/RenderCache.h"
#include "support/SlowDisk.h"

#include <QFile>
#include <QList>
#include <QString>

namespace tova::test {

// Hands the removal of the renderings of `notes` in `folder` to a render cache that never carries it
// out, as a session that changed those notes ends: `killed`, the program ends before any removal (its
// queue is lost with it); otherwise the queue is dropped (the stop of the exit's progress window) while
// the disk is at another removal. The renderings stay for the next session.
inline void LoseRemoval(const QString& folder, const QList<qint32>& notes, bool killed) {
    SlowDisk disk;
    if (killed) {
        RenderCache lost([](const QString&) {});
        lost.DeleteCacheFilesOfNotes(folder, notes);
        return;
    }
    RenderCache cache(disk.remover());
    QFile busy(folder + u'/' + CacheFileName(99999, QStringLiteral("busy"), QStringLiteral("C4"), 550.0f,
                                             QStringLiteral("0123abcd")));
    if (busy.open(QIODevice::WriteOnly)) busy.close();
    cache.DeleteCacheFilesOfNotes(folder, {99999});
    disk.removing();
    cache.DeleteCacheFilesOfNotes(folder, notes);
    cache.DropDeletions();
    disk.open();
}

}  // namespace tova::test
