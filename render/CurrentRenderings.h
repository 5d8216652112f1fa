#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace tova {

class Song;

// Which cached rendering is a note's own now. A rendering's name carries a digest of everything tool 2
// was given for it (render/CacheFiles.h), so the name a render of the song as it stands would give a
// note tells its current rendering from one made of the note as it was: a change whose removal of the
// older renderings never ran (dropped at exit, lost when the program was killed) leaves such files in
// the folder, and they must never be read as the note's sound.

// The cache file names notes first..last (clamped to the notes) render to now, by note index: each
// note worked out as a render starting at `first` works it out (the voice bank's prefix map read anew
// first), on a copy of the song (the song itself does not change), whatever the render cache setting.
// A rest has no name, nor a note that cannot be worked out.
QHash<int32_t, QString> CurrentCacheFileNames(const Song& song, int32_t first, int32_t last);

// A listing NoteCacheFilesByIndex made, keeping of each note of `names` only its file of that name
// (compared case-folded, as a render finds a file) and no file of any other note.
QHash<int32_t, QStringList> CurrentRenderingsOf(const QHash<int32_t, QStringList>& listed,
                                                const QHash<int32_t, QString>& names);

// The full path of note `index`'s current rendering in the song's cache folder (FindNoteCacheFile's
// tries, of the file of the current name only), or "".
QString FindCurrentNoteCacheFile(const Song& song, int32_t index);

}  // namespace tova
