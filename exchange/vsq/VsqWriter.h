#pragma once

#include "exchange/midi/SmfWriter.h"
#include "song/NoteArrays.h"

#include <QByteArray>
#include <QString>

namespace tova {

// Writing the song as a VSQ sequence file: a format 1 Standard MIDI File (division 480) whose master
// track holds the tempo and the time signature, and whose one voice track carries the sequence text
// ("[Common]", "[Master]", "[Mixer]", "[EventList]", the event records "[ID#nnnn]" and the lyric
// handles "[h#nnnn]", lines ending in LF) in the system code page (a lyric it lacks in UTF-8 after a
// mark, VsqSequenceBytes), cut into text events "DM:nnnn:" of at most 119 text bytes each.
//
// The voice track begins after one 4/4 measure of lead-in (tick 1920, "PreMeasure=1"); the master
// track's tempo events for entries with a `tempo` option carry the same lead-in, so each tempo change
// falls on its entry's tick. Rests write no record. Every entry starts on the file tick nearest to where
// the song plays it, in time (SmfEntryTicks), and a note's `Length` is its whole file ticks up to the
// next entry's tick: the reader ends a note at the next event only when its `Length` comes within a
// tick of it, and else starts a rest where the `Length` ends, so a length of its own (120.25 for 481
// internal ticks) would add rests of what the time carried moved and start rests off the ticks of their
// tempo changes. A sung note whose file note number (note number + 24) lies outside 0..127 cannot be
// written: the export is refused with SmfNoteRangeError (naming the note) and nothing is written.

// The phonetic symbols of a lyric from the built-in kana table ("a" when the lyric is not a key).
QString LyricToVsqPhonetic(const QString& lyric);

// The sequence text of the voice track (before conversion to the code page).
QString VsqSequenceText(float tempo, const NoteArrays& notes);
// Appends the text events that carry `text`: each "DM:", its number in four (or more) digits, ":" and
// the next 119 bytes of the text (the last event the rest), with delta time 0.
void AppendVsqTextEvents(QByteArray& track, const QByteArray& text);
// The sequence text in code page 932, as the programs that read VSQ files read it. A line holding a
// character the code page lacks (a lyric "ゔ"; the code page would write "?" for it) is written in code
// page 932 up to its value (after "L0=" and the lyric's opening quote, or after the key's "="), then the
// mark EF BB BF and the rest of the line in UTF-8, which this program's reader takes back as written
// (Cp932::decodeMarkedLines); every other line keeps its code page 932 bytes, so such a program reads
// every other lyric right. `exact` (when given) is false when a line was written so.
QByteArray VsqSequenceBytes(const QString& text, bool* exact = nullptr);
// The bytes of the whole file, its sequence text as VsqSequenceBytes writes it; the notes whose lyrics
// code page 932 lacks are listed in `inUtf8` (when given).
// A sequence text longer than the reader takes (VsqSequenceLimit) raises FileError saying so.
QByteArray VsqFileBytes(float tempo, const NoteArrays& notes, QList<ExportTextInUtf8>* inUtf8 = nullptr);
// Writes the file at `path`, replacing an existing file only once the new one is complete; FileError or
// IoError when it cannot be written.
void WriteVsqFile(float tempo, const NoteArrays& notes, const QString& path, QList<ExportTextInUtf8>* inUtf8 = nullptr);

}  // namespace tova
