#pragma once

#include <QString>
#include <QtGlobal>

#include <limits>

namespace tova {

// The lengths in whole file ticks (four internal ticks each) of a song's entries, one after the other,
// for every writer of whole file ticks. A song (an import keeps a MIDI file's time to the internal tick)
// need not hold whole file ticks: each entry is written from where the file has it start to the file
// tick nearest to where the song ends it, so that every entry starts and ends within half a file tick of
// where the song plays it; a length cut on its own would lose up to three internal ticks, and the song
// would end the earlier the more entries it holds. The file's lead over the song is carried as time:
// where the tempo changes (an entry's "tempo" option, as the song plays it) it becomes ticks of the new
// tempo. A length of whole file ticks after entries that all were is written as it stands, its ticks
// divided by 4, so a song made in the editor writes as it always did. An entry keeps at least one file
// tick (a file holds no shorter one) and at most `longest` (or its own whole ticks when they are more);
// a length of 0 or less, which no file holds, is written divided by 4 as it stands and moves nothing.
// An entry that a file holds only as the time between others (a MIDI or VSQ file's rest without a
// tempo change) may take no tick at all (`mayVanish`): shorter than half a tick, it then keeps the
// entries after it in time.
class FileLengths {
public:
    explicit FileLengths(float songTempo, qint64 longest = std::numeric_limits<qint64>::max());

    // The file length of the next entry, of `length` internal ticks and the extension string `ext`.
    qint64 next(qint32 length, const QString& ext, bool mayVanish = false);

private:
    float tempo_;         // of the entry in hand, as the song plays it
    qint64 longest_;
    double lead_ = 0;     // where the file ends the last entry written, less where the song does (internal ticks)
};

}  // namespace tova
