#pragma once

#include "song/ProjectSettings.h"
#include "song/NoteArrays.h"

#include <QStringList>

namespace tova {

class SmfFile;

// Turns the track chunk at the file's position into notes and rests from index `count` on: lengths in
// internal ticks (1920 a quarter note), lyrics from lyric events ("あ" before the first; the track's lyric
// and text events read in the encoding they show together, SmfTrackTextEncoding), note numbers
// (the MIDI number minus 24; 12..23 lose 12, 0..11 stay), and extension strings built from the text
// events of the plain export or from pitch bends under the RPN 0 bend range.
//
// In a track that carries the export's notice text, a note is as the export wrote it: its intensity is
// its velocity, and its offset, modulation, flags and every other key=value of its text (its options)
// are the note's, checked as a project file's reading checks them (NoteExtAsRead, which says what it
// leaves out or changes in `problems`); what its text leaves out is empty. The import's portamento and
// vibrato (mode 2) go to a note whose text gives none. In any other track the offset, tempo, start
// point ("stp") and "pitch=" lines of a text are read, found anywhere in it, and every note takes the
// default intensity, modulation, flags and envelope.
//
// Tempo changes of `tempos` (and the track's own, appended to it) cut rests and become tempo options;
// one inside a note stretches the note to last as long as the file plays it. In a track with the
// export's notice, the export's own tempo events are read where the export meant them, as far as its
// rounding can place them past their entry: a note's that carries that tempo as its own text starts at
// the note, and a rest's, where the rest is the one rest between two notes numbered two entries apart,
// starts at the rest. A change on the tick where a note ends and a rest starts is that rest's (where
// the program's own export writes it).
//
// `channel` 1..16 takes only that MIDI channel's events, 0 all channels. Each entry written grows the
// four arrays to its index + 1. Returns the count after the track (also in `count`), or -1 when the file
// holds no "MTrk" chunk here (file closed). A data byte without running status ends the track early
// (after "Invalid status."). Malformed input raises SmfFormatError or OverflowError: a short read, a
// zero tempo, a length or time beyond 32 bits. The pitch curves built from bends hold at most
// MaxDecodedPitchValues values together, so far-apart bends cannot grow a curve without bound; all other
// work follows the track's size, whatever its events repeat (a note's texts, options and lyric are gone
// through once, when it is written, not again for every note-on that replaces it or note that shares them).
//
// A tempo beyond what a song takes (a tempo event's, or a note text's) is held to it, and said in
// `problems` with the values found and used; a note text's tempo of 0 is none (the tempo in force stays).
// With `tempoRule` AsProject (the older project form, ".wsq", which keeps its notes in such a file) such
// a tempo is not used instead, as a project file's note tempo: a tempo event beyond it is dropped from
// `tempos` (the tempo in force goes on), a note text's is none, and `problems` says so.
//
// `ownTemposListed`: `tempos` already holds the track's own tempo events (the tempo events of every
// track, merged by tick), so the track's events are not appended again.
qint32 SmfParseTrack(SmfFile& file, qint16 division, qint32& count, QStringList& tempos, NoteArrays& notes,
                     int channel = 0, QStringList* problems = nullptr,
                     NoteTempoRule tempoRule = NoteTempoRule::AsImport, bool ownTemposListed = false);

}  // namespace tova
