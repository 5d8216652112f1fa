#pragma once

#include "core/clsMap.h"
#include "platform/Cp932Lines.h"

#include <QString>
#include <QStringList>

namespace tova {

// The oto.ini table of the current voice bank.
//
// oto.ini (in the voice folder and optionally in each direct sub-folder) is CP932 text, one record a
// line: sample file, "=", then alias, offset, consonant, cutoff, pre-utterance and overlap separated
// by ",". A line without "=" or with more than one "=" is ignored.
//
// Each accepted record becomes one entry of `OtoTable`: its fields joined by TAB (file first). A
// record of a sub-folder's oto.ini has its file written as the sub-folder, "\", file name: "\" is the
// sub-folder mark of sample names, as banks and projects made on Windows write them (the file-system
// layer opens such names). Readers split an entry at TAB and pad it to eight slots.
//
// `OtoIndex` maps each record's file field and its (non-empty) alias to the decimal index of the
// entry; the first record with a given key wins.

// What one oto.ini may hold: several times the largest banks in use (33,000 entries in about 2 MB),
// and little enough to load in well under a second. A larger file is refused whole, with a message
// naming it, by both readers of oto.ini (this table and the voice-bank manager).
inline constexpr TextFileBounds kOtoIniBounds{qint64(8) << 20, 100000, 4096};

// What the oto.ini files of one bank (its own and those of its direct sub-folders) may hold together:
// 200,000 lines, six times the largest banks in use, and 32 MB, so that lines of a few hundred bytes
// (long names and comments) still reach the line bound first. Each file within kOtoIniBounds is not
// enough: forty sub-folders just inside them make four million entries, gigabytes and most of a minute
// to load. A bank beyond this is refused with a message naming it by the table, by the voice-bank
// manager and by the archive installer (which counts the archive's oto.ini files before unpacking).
struct OtoBankBounds {
    qint64 bytes = 0;
    qsizetype lines = 0;  // counted as TextLines counts them
};
inline constexpr OtoBankBounds kOtoBankBounds{qint64(32) << 20, 200000};

// The oto.ini files of one bank added up as they are read, so that reading stops at the first file
// that takes the sum past kOtoBankBounds (before it is decoded).
class OtoBankTally {
public:
    // `bank` names the bank in the refusal: its folder, or the name an archive gives it.
    explicit OtoBankTally(const QString& bank) : bank_(bank) {}
    // Adds one file; false once the files added so far pass the bounds.
    bool add(qint64 bytes, qsizetype lines);
    // Adds the bytes of one file (its lines counted as TextLines counts them); raises FileError with
    // `refusal()` once the sum passes the bounds.
    void addFile(const QByteArray& bytes);
    // Why the bank is refused, naming it and the bounds.
    QString refusal() const;

private:
    QString bank_;
    qint64 bytes_ = 0;
    qsizetype lines_ = 0;
};

// The file field of an entry for the file name of an oto.ini line (with its sub-folder prefix). A TAB
// in it (a line indented with a TAB, a name aligned with TABs before its "=") would split the entry
// into two fields and shift every value of the line, so it stands as U+2409, the symbol for a TAB,
// which shows where the TAB is and which no sample name uses; the line itself keeps its TAB (the
// manager writes a line back under the name as the file has it).
QString OtoEntryFile(QString file);

// True when the TABs in the alias of an oto.ini line (`rest`, the text after its "=", before the first
// ",") are part of the alias. A TAB there either separates fields, as it always has (values separated by
// TABs, then perhaps a "," and a comment; a TAB after the alias and commas after it), or belongs to the
// alias ("き<TAB>タブ,90,110,-708.4,60,20"). The commas alone cannot tell the two apart; what the fields
// hold can. The TABs are part of the alias only when the alias holds one, the commas alone give the six
// fields (five or more of them), and the values after the first "," hold numbers where numbers belong
// better than the values after the first TAB do (each of the five values counts +1 for a number, -1
// for other text, 0 when empty). So "a<TAB>0,50,0,40,10," (its overlap empty one way, a seventh field
// empty the other), "a<TAB>0,50,0,40,10,20" and "a<TAB>0,50,0,40,10,comment" read as alias a, offset
// 0, consonant 50, cutoff 0, pre-utterance 40, overlap 10 and a seventh field, as lines with fewer
// commas do, while "き<TAB>タブ,90,110,-708.4,60,20" reads as the alias "き<TAB>タブ" and five numbers.
bool OtoAliasHoldsTabs(QStringView rest);

// The fields of an entry for the text of an oto.ini line after its "=": each "," turns into TAB. A TAB in
// an alias that holds it (OtoAliasHoldsTabs) is part of the alias and stands as U+2409, as in a name, so
// that every value keeps its place; any other TAB separates fields as a "," does.
QString OtoEntryFields(QStringView rest);
// The same fields appended to `entry`.
void AppendOtoEntryFields(QString& entry, QStringView rest);

// The one reading of an oto.ini line, which the table, its index, the voice-bank manager's rows, its
// reload of a row and its save all go through: false for a line that gives no record (empty, without
// "=" or with more than one); otherwise `entry` is the record's entry: the file name (OtoEntryFile, with
// `prefix`, a sub-folder's name and "\", before it) and, when the text after "=" is not empty, TAB and
// its fields (OtoEntryFields). The alias is the entry's second field.
bool OtoLineEntry(QStringView line, const QString& prefix, QString& entry);

// Adds the keys of entry `number` (decimal text) to an index, each unless present: its file and, when
// not empty, its alias (the entry's second field), an alias holding U+2409 also with TABs in its place.
// A file alone (an entry without TAB) has no keys.
void IndexOtoEntry(clsMap& index, const QString& entry, const QString& number);

// Entry i of the table; one empty entry when the table is empty.
QStringList& OtoTable();
// File or alias -> entry index as decimal text.
clsMap& OtoIndex();
// True when the table holds exactly one entry and that entry is empty (nothing loaded).
bool OtoTableIsEmpty();

// Loads the table of a voice folder (path without a final separator), replacing the previous one:
// the folder's oto.ini, then the oto.ini of each direct sub-folder in listing order. A folder (or
// sub-folder) without oto.ini contributes its ".wav" files (its ".aiff" files when it has no ".wav"),
// each as the name followed by one TAB, without index keys. Shows progress through the installed
// OtoLoadHost and, unless the NoOtoReport setting is on, the consistency report when it is not empty.
// An empty folder text loads no bank. A file that cannot be opened or read, or one beyond
// kOtoIniBounds, raises FileError or IoError and leaves the table empty.
// A save of the bank's files that was killed half way is settled first (RecoverOtoSave), so the table
// never holds a mix of old and new files.
void LoadOtoIni(const QString& folder);

// Adds to the index, for each indexed record whose file ends in ".wav" or ".aiff" spelled in other
// letters ("a.WAV"), the file with the ending in lower case ("a.wav") unless that key is present: banks
// made where file names ignore letter case spell extensions in capitals, and their samples are then
// found by name as "a.wav" is. Called once every record's own keys are in, so a record spelled so keeps
// its key.
void IndexSampleSpellings(const QStringList& table, clsMap& index);

// The journal a save of a voice folder's oto.ini files keeps while it replaces them as a set
// (FileSetCommit).
QString OtoSaveJournal(const QString& voiceFolder);

// Completes or cleans what a save of the voice folder's oto.ini files (its own and those of its direct
// sub-folders, in any letter case) that was killed half way left behind. Only those files are touched;
// journal lines naming anything else are ignored and shown in a message. A saved set whose files were
// changed or made read-only since is left as it stands, and the message names them. Without the save's
// journal nothing is looked at.
void RecoverOtoSave(const QString& voiceFolder);

// Makes the table empty (one empty entry) and resets the prefix map to one empty record and one slot
// holding 0. The index keeps its keys; lookups do not consult it while the table counts as empty.
void ClearOtoTable();

// The report lines of one entry (each ended by CR LF), "" when there is nothing to report or the
// entry has fewer than seven fields.
QString CheckOtoEntry(const QString& entry);

// The sample files of a voice folder (".wav" and ".aiff", any letter case), then those of each
// direct sub-folder written as the sub-folder, "\", file name (".wav" files before ".aiff" files).
QStringList ListVoiceWaves(const QString& folder);

}  // namespace tova
