#include "render/CurrentRenderings.h"

#include "platform/PathText.h"
#include "render/AliasLookup.h"
#include "render/CacheFiles.h"
#include "render/RenderNotePlanner.h"
#include "song/Song.h"

#include <exception>

namespace tova {

QHash<int32_t, QString> CurrentCacheFileNames(const Song& song, int32_t first, int32_t last) {
    QHash<int32_t, QString> names;
    first = qMax(first, 0);
    last = qMin(last, song.lastNote());
    if (first > last) return names;
    // Working a note out changes the song as a render does (mode-2 curves, consumed options): a copy
    // takes that, detached from the window and the cache so that nothing is redrawn or removed.
    Song copy = song;
    copy.attach(nullptr, nullptr);
    try {
        // The voice bank's prefix map as a render reads it before it works its notes out.
        LoadPrefixMap(copy.VoiceDir);
        RenderNotePlanner planner(copy, first, nullptr);
        for (int32_t i = first; i <= last; ++i) {
            const RenderNotePlan plan = planner.Plan(i);
            if (!plan.rest) names.insert(i, plan.cacheName(copy.VoiceDir));
        }
    } catch (const std::exception&) {
        // A prefix map that cannot be read, or a note that cannot be worked out, fails the render too:
        // the notes from there on get no name, so no rendering of theirs is read.
    }
    return names;
}

QHash<int32_t, QStringList> CurrentRenderingsOf(const QHash<int32_t, QStringList>& listed,
                                                const QHash<int32_t, QString>& names) {
    QHash<int32_t, QStringList> current;
    for (auto name = names.cbegin(); name != names.cend(); ++name) {
        const auto files = listed.constFind(name.key());
        if (files == listed.cend()) continue;
        const QString wanted = name.value().toCaseFolded();
        for (const QString& path : *files)
            if (PathText::filePart(path).toCaseFolded() == wanted) current[name.key()] << path;
    }
    return current;
}

QString FindCurrentNoteCacheFile(const Song& song, int32_t index) {
    if (index < 0 || index > song.lastNote()) return {};
    const QString name = CurrentCacheFileNames(song, index, index).value(index);
    if (name.isEmpty()) return {};
    return FindNoteCacheFile(song.CacheDir, index, song.Lyrics.at(index), song.NoteNums.at(index), name);
}

}  // namespace tova
