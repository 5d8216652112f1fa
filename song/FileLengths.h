#pragma once

#include "platform/Errors.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <limits>

namespace tova {

struct NoteArrays;

// The longest length a project file holds, in file ticks (four internal ticks each): its reader takes a
// "Length=" of at least 1 and less than 3456000, as other programs that read the format do.
inline constexpr qint32 MaxFileLength = 3455999;
// The longest length of a song's entry, in internal ticks, that a project file holds: one whose whole
// file ticks are at most MaxFileLength.
inline constexpr qint32 MaxSavedLength = MaxFileLength * 4 + 3;

// Whole file ticks for a run of a song's entries, one after the other: the one rule of every writer
// that gives lengths in file ticks (the project file, the length texts of the render batch and of the
// tools on every road, the plug-in exchange file). A song's lengths are internal ticks (an import keeps
// a MIDI file's time to the internal tick), which a file tick holds four of; a length cut on its own
// would lose up to three internal ticks, and the song would end the earlier the more entries it holds.
// So each entry is written from where the file starts it to the file tick nearest to where the song
// ends it: every entry starts and ends within half a file tick of where the song plays it, counted from
// the first entry of the run. The file's lead over the song is carried as time: where the tempo changes
// it becomes ticks of the new tempo, as the song plays them. A run of whole file ticks is written as it
// stands, each length divided by 4, so a song made in the editor writes as it always did. An entry keeps
// at least one file tick (no file holds a shorter one) and at most MaxFileLength, unless its own whole
// ticks are more (which no project file holds: the project writer refuses such a song before it writes);
// a length of 0 or less, which no file holds either, is written divided by 4 as it stands and moves
// nothing. A writer whose file holds longer entries (a MIDI or VSQ export) gives its own `longest`.
// An entry that a file holds only as the time between others (a MIDI or VSQ file's rest without a
// tempo change) may take no tick at all (`mayVanish`): shorter than half a tick, it then keeps the
// entries after it in time.
class FileLengths {
public:
    // `tempo`: the tempo in force before the first entry of the run.
    explicit FileLengths(float tempo, qint64 longest = MaxFileLength)
        : tempo_(tempo > 0 ? tempo : 120.0f), longest_(longest) {}

    // The file length of the next entry: its length in internal ticks and its extension string (whose
    // own `tempo` option, when it gives one above 0, changes the tempo from the entry on).
    qint64 next(qint32 length, const QString& ext, bool mayVanish = false);

private:
    float tempo_;      // of the entry in hand, as the song plays it
    qint64 longest_;
    double lead_ = 0;  // where the file ends the last entry written, less where the song does (internal ticks)
};

// The first entry from `from` on whose length a project file cannot hold (more than MaxSavedLength), or -1.
qint32 FirstUnsavableLength(const NoteArrays& notes, qint32 from = 0);

// A song the project writer refuses before it writes anything: entry `index` is longer than a project
// file holds. The description names the entry by its number and its lyric, with its length and the
// longest a file holds (in file ticks, as the note dialog shows them).
class ProjectLengthError : public TovaError {
public:
    ProjectLengthError(const NoteArrays& notes, qint32 index);
    qint32 index() const { return index_; }

private:
    qint32 index_;
};

// A sung note that SplitUnsavableLengths cut: its index after the cut (that of its first part) and its
// length before it, in internal ticks.
struct CutNote {
    qint32 index = 0;
    qint32 length = 0;
};
// The most sung notes cut that are said (the lines a message shows).
inline constexpr qsizetype MaxCutNotesSaid = 20;

// The words for a sung note cut to the length a project file holds: its number in the song (from 1), its
// lyric and its length before the cut (internal ticks).
QString CutNoteText(qint64 number, const QString& lyric, qint32 length);
// Whether a line of a load message is CutNoteText's: the note was read whole, and kept in the song's time.
bool IsCutNoteText(const QString& line);

// Cuts every entry from `from` on that is longer than a project file holds into entries it holds, so
// that the song plays in the same time: a rest into rests, a sung note into the note at MaxFileLength
// file ticks and rests for the rest of its time. The first part keeps the entry's own values (its
// options among them); the parts after it are rests "R" of the same note number without options. A sung
// note so cut is said in `problems` (when given), by its number in the song: `entriesBefore` entries
// stand before the arrays' first in it (an append-load's arrays join the end of the open song), and
// listed in `cut` (when given); each up to MaxCutNotesSaid of them. Returns the number of entries added.
qint32 SplitUnsavableLengths(NoteArrays& notes, qint32 from, QStringList* problems = nullptr, qint32 entriesBefore = 0,
                             QList<CutNote>* cut = nullptr);

}  // namespace tova
