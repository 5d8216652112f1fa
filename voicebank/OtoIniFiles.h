#pragma once

#include "voicebank/KeptTextFile.h"
#include "voicebank/SampleRow.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tova {

// The voice-bank manager's own reading and writing of oto.ini.
//
// oto.ini is text in code page 932 (or UTF-8, as Cp932::encodingOf tells), one entry a line: file name,
// "=", then alias, offset, consonant, cutoff, pre-utterance and overlap separated by ",". A line must
// hold exactly one "=". A bank keeps one oto.ini in its folder and may keep one in each direct
// sub-folder; the row sub\ka.wav is stored as ka.wav in the oto.ini of sub.
//
// In memory an entry is the file name (OtoEntryFile: a TAB in it stands as U+2409), then (when the text
// after "=" is not empty) TAB and the fields joined by TAB (OtoEntryFields: a TAB in an alias that holds
// one, OtoAliasHoldsTabs, stands as U+2409 too, and is written back as the TAB where its line held the
// TAB; a U+2409 the line itself held stays U+2409). A folder without oto.ini contributes its ".wav" files (its ".aiff" files when it has
// none), each as the name followed by one TAB.
//
// Banks are kept for years and under version control, so the files read are kept line by line
// (KeptTextFile) and each entry knows the line it came from: saving changes only the lines of edited
// entries, removes the lines of removed ones and appends new ones, and leaves every other byte alone.

// What reading gave: the entries, where each came from, and the files read.
struct OtoReadResult {
    QStringList entries;
    QList<OtoOrigin> origins;  // one per entry; file indexes count in `files`
    QList<KeptTextFile> files;
    // What the files read so far hold together (bytes and lines), which one bank may hold only so much of.
    qint64 bankBytes = 0;
    qsizetype bankLines = 0;
};

// Reads with `selector` "RELOAD" the voice folder's oto.ini and those of its direct sub-folders (names
// of a sub-folder's entries prefixed by the sub-folder and "\"), with any other selector the one
// oto.ini at that path. A sample a folder lists without oto.ini that an entry already names (in any
// letter case) is not listed again. Nothing is created on disk. A file that exists but cannot be read
// raises FileError or IoError.
OtoReadResult ReadOtoIni(const QString& voiceFolder, const QString& selector);

// Adds the sub-folder files of the voice folder to a result, as "RELOAD" reads them.
void ReadOtoSubFolders(const QString& voiceFolder, OtoReadResult& out);

// How saving ended.
struct OtoSaveResult {
    enum Status { Saved, NoFolder, Refused };
    Status status = Saved;
    QString message;  // why a save was refused, for the user (empty when the user chose not to save)
    QStringList written;  // the files written
    // Saved into the base's own files by replacing lines in place, none removed or added: `files` are
    // then the files as they now stand (to be written into by a next save), and `rewritten` the rows
    // whose lines were replaced.
    bool inPlace = false;
    QList<KeptTextFile> files;
    QList<int> rewritten;
};

// Writes the rows to oto.ini files. `base` is the voice folder the list shows; `target` is the file to
// write, or empty for base's own oto.ini; `files` are the files the rows were read from.
//
// Saving to base's own oto.ini: a row read from a line whose values were not changed leaves its line
// alone; a changed one rewrites only its own line in the file it came from (the file name as written
// and any fields after the sixth kept); the line of an entry whose row was removed goes. Rows no line
// gave are appended: a copy to its source's file, a sample found in the folder (only once it has a
// value) to the oto.ini of the direct sub-folder its name begins with, else to base's own oto.ini.
// Lines no entry came from (comments, blank and broken lines) stay. A file whose bytes would not
// change is not written, so an unedited bank is not touched and no file is created for it. Each file
// keeps the encoding it was read in; an edited code page 932 file whose bytes would then read as UTF-8
// (KeptTextFile::keepReadingAsWritten) becomes UTF-8 after the byte-order mark.
// Any other target receives every row under its full name (a TAB in the name as its line has it), in
// the order of the files and lines they came from, then the rest in list order, in the encoding
// (code page 932, or UTF-8 with or without the byte-order mark) and with the line ends of base's own
// oto.ini as read (or of the file opened in its place), so that a copy holds what that file holds; a
// bank without one gets a new code page 932 file with CR LF line ends. A code page 932 copy whose bytes
// would read as UTF-8 is UTF-8 after the mark.
//
// A row whose overlap is empty and whose pre-utterance is not gets the overlap half the rounded
// pre-utterance (halves to even, then divided toward zero) when its line is written; the row takes it.
//
// Nothing is written when `base` is empty (NoFolder), when a text to be written cannot be held by its
// file's encoding or would break its line (a "=" anywhere, a "," in a value, a line break), when an
// edited line had bytes that did not decode (or a file that must become UTF-8 has one, or a copy's line
// would hold a character read from such bytes), when a file changed on disk since it was read and the user
// does not want it overwritten (asked through the message box), or when any file cannot be written
// (Refused, with the message). The files are replaced as a set (FileSetCommit): all or none.
OtoSaveResult SaveOtoIni(QList<SampleRow>& rows, const QString& base, const QString& target,
                         const QList<KeptTextFile>& files);

// The entries of a folder in listing order: its files and its direct sub-folders (without "." and "..").
void ListFolder(const QString& folder, QStringList& files, QStringList& folders);

// The path of a row's sample in the voice folder, or "" when the name is empty, absolute or steps
// outside the folder with a ".." part: such a name counts as a missing sample.
QString SampleFilePath(const QString& voiceFolder, const QString& name);

// The frequency-table file of a sample path: the path with ".frq" appended, where ".wav.frq" becomes
// "_wav.frq" (a.wav has a_wav.frq, a.aiff has a.aiff.frq).
QString FrqFilePath(const QString& samplePath);

// The frequency-table mark of a row's name: "○" when the table exists, else `none`.
QString FrqMark(const QString& voiceFolder, const QString& name, const QString& none = QString());

// The frequency-table marks of many rows at once: each folder of the bank is listed once (a mark per
// row would otherwise look through the folder for every row of a large bank).
class FrqMarks {
public:
    explicit FrqMarks(const QString& voiceFolder) : folder_(voiceFolder) {}
    QString mark(const QString& name, const QString& none = QString());
    // The sample files of a direct sub-folder of the bank (its ".wav" files, or its ".aiff" files when
    // it has none), from the same one listing of the folder that its rows' marks are found with.
    QStringList samples(const QString& subFolder);

private:
    // The mark found from the table's whole path.
    QString markOf(const QString& name, const QString& none);

    // A folder of the bank, listed once: its tables and its samples.
    struct Folder {
        QString path;
        QSet<QString> tables;  // lower-case names of its ".frq" files
        QSet<QString> samples;  // lower-case names of its ".wav" files (in any case)
        QStringList sampleFiles;  // its ".wav" files, or its ".aiff" files when it has none
        // Whether the folder holds the file, in any letter case.
        bool has(const QString& file) const { return samples.contains(file.toLower()); }
    };
    // The folder of a name's folder part (`sub`; `inSub` false for the bank folder itself), listed
    // when first asked for.
    Folder& folderOf(const QString& sub, bool inSub);

    QString folder_;
    QHash<QString, QSet<QString>> tables_;  // folder part as written -> lower-case names of its ".frq" files
    // The folder itself and the folder parts of names (as written).
    QHash<QString, Folder> topTables_, subTables_;
};

// The sort key of a file name: the code of its first character in code page 932 as four upper-case
// hexadecimal digits (a double-byte character gives its two-byte code, "82A0" for あ), then the name.
QString RowSortKey(const QString& name);

// True when every character of the text can be written in code page 932.
bool Cp932CanHold(const QString& text);

}  // namespace tova
