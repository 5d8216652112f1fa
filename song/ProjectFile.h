#pragma once

#include "song/NoteArrays.h"
#include "song/ProjectSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tova {

// The project file (".tvx"): text in code page 932 (or, when it holds a character that code page lacks,
// the whole text in UTF-8 after the byte-order mark EF BB BF), read as Cp932::encodingOf tells (UTF-8
// without the mark too) and written back in the encoding it was read in (ProjectSettings::Encoding);
// bytes of a code page 932 file that the code page does not decode are kept in the text and written
// back as they were (Cp932::decodeKeepingBytes, Cp932::encodeAsKeepingBytes). CR LF line ends, a
// "[#SETTING]" section, one section per note headed "[#" index "]" (four digits at least) and
// "[#TRACKEND]". Inside a section every line is key "=" value; only the text between the first and a
// second "=" is the value. Numbers use ".".

// The whole file text for these settings and notes. Each note's "Length=" is in whole file ticks,
// carried from the first note as FileLengths gives them (song/FileLengths.h).
QString ProjectFileText(const ProjectSettings& settings, const NoteArrays& notes);
// Writes the project file. A song with a length the file cannot hold (FirstUnsavableLength), which would
// open as another, raises ProjectLengthError before anything is written. The text goes to a temporary
// file beside the target that then replaces it, so a failed save leaves the old file as it was; failures
// raise FileError or IoError.
void WriteProjectFile(const QString& path, const ProjectSettings& settings, const NoteArrays& notes);

// Writes the recovery copy of the song (the project file rewritten after every step, which a start after
// a crash offers to open). Unlike a save it takes every song, so that no edit is kept from the copy: an
// entry longer than a project file holds is written cut into entries it holds (SplitUnsavableLengths),
// so that the copy opens as the song in the same time, and the sung notes so cut are listed on a
// settings line of the copy's own, "CutNotes=" (for each, its number among the file's notes, ":" and
// its length before the cut in file ticks, "," between them), which the reader says when the copy is
// opened and other readers pass over as a key they do not know. Written as WriteProjectFile writes.
void WriteRecoveryFile(const QString& path, const ProjectSettings& settings, const NoteArrays& notes);
// The text WriteRecoveryFile writes: ProjectFileText for a song every entry of which a file holds.
QString RecoveryFileText(const ProjectSettings& settings, const NoteArrays& notes);

// Reads a project file. Settings that the file names overwrite those in `settings` (the mode-2 flag is
// cleared first; a tempo of 0 afterwards becomes 120). The sections that other tools put before the
// song's settings (named ones, such as a version and a header, where a note's is numbered) hold no note,
// however many there are, and are not read, each said. Notes are stored from `index` on, the arrays being sized to end with the last note read;
// on return `index` is the index after the last note read, which is also the result. A file that
// cannot be opened raises FileError; a settings line that holds one of the settings keys without "="
// raises TovaError (the notes read so far stay); a negative index raises InvalidCallError. Only a
// regular file is read (a pipe or device raises FileError without waiting).
// What a hostile or damaged file can claim is bounded: a settings value is kept up to 4096 characters
// (the flags up to 1024), a note's pitch list up to what the note can use (PitchValuesForLength) and
// all pitch lists of the file together up to MaxPitchValuesPerFile. The song's tempo is taken as
// SongTempoAsRead gives it (as written; a negative one becomes 120, and is said); a note's tempo is kept
// as the text written when the file can carry it (ReadableTempo) and is otherwise not read, and said.
// Every "@" and "$" option with a value is kept as it stands, whatever its name; a variable the render
// will not carry (one of its program or path names, a name it cannot carry: song/ReservedNoteVariables.h)
// is said. Each such event, and text that does not decode cleanly, adds a line to `problems` (when
// given) naming the line of the file that holds the value. A recovery copy's notes cut to the length a
// file holds (its "CutNotes=" line, WriteRecoveryFile) are said too, each once by its number in the
// song, where the file holds the note as the cut left it: at the longest length a file holds, followed
// by rests that hold the rest of the length the line names.
qint32 ReadProjectFile(const QString& path, ProjectSettings& settings, qint32& index, NoteArrays& notes,
                       QStringList* problems = nullptr);
// The notes of a project file alone, as ReadProjectFile reads them, for an append: the project's
// settings are not taken, so nothing is said of their values (a tempo held, a name cut).
qint32 ReadProjectNotes(const QString& path, qint32& index, NoteArrays& notes, QStringList* problems = nullptr);
// The same as ReadProjectFile from the decoded file text.
qint32 ReadProjectText(const QString& text, ProjectSettings& settings, qint32& index, NoteArrays& notes,
                       QStringList* problems = nullptr);

// One note section: the header "[#" header "]" and the lines of the note, each ending with CR LF.
QString FormatNoteSection(const QString& header, qint32 length, const QString& lyric, qint32 noteNum,
                          const QString& ext);
// Applies the lines of one note section (separated by CR LF, LF, CR or backslash-n; the header line may
// be included) to a note. Keys that are absent or whose values are rejected leave the note's values.
// Every "@" and "$" option with a value is kept whatever its name; the key of a variable the render
// will not carry (song/ReservedNoteVariables.h) is added to `unrendered` when given. A note's tempo is
// read as `tempos` says: as a project file's (kept as written when the file can carry it, ReadableTempo,
// else not read), or as an import's (a plug-in's reply: as TempoAsRead gives it, a tempo held to what a
// project carries said in `held` when given, with the values found and used).
void ParseNoteSection(const QString& text, qint32& length, QString& lyric, qint32& noteNum, QString& ext,
                      QStringList* unrendered = nullptr, QStringList* held = nullptr,
                      NoteTempoRule tempos = NoteTempoRule::AsProject);
// A note's extension string as a project file keeps it: its fields and options are written as a note
// section and read back, so that every value is checked as a project's is. A value the reading refuses
// is left out (empty), one it cuts or holds to its range is changed, an option it does not know is left
// out; a tempo option is kept only when a project carries it (ReadableTempo). The pitch data stays as
// it is. What the reading left out or changed is added to `problems` (each text once) in the words of a
// project's reading, naming the key as a project file names it.
QString NoteExtAsRead(const QString& ext, QStringList* problems = nullptr);

}  // namespace tova
