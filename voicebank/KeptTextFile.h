#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/Cp932Lines.h"

namespace tova {

// A text file of a voice bank kept line by line, so that writing it back changes only the lines that
// were replaced or added: every other line keeps its bytes, its own line end (CR LF, LF or CR), and
// the file keeps its encoding (code page 932, or UTF-8 with or without the byte-order mark) and its
// byte-order mark. Lines the reader of the file does not understand (comments, blank lines, broken
// lines) are kept as they are.
class KeptTextFile {
public:
    enum class Encoding { Cp932, Utf8 };

    struct Line {
        QString text;       // the line without its end, decoded
        QByteArray raw;     // the line's bytes without its end
        QByteArray ending;  // "\r\n", "\n", "\r", or empty for a last line without an end
        bool clean = true;  // the bytes decoded without a replacement character
    };

    // Reads a file; a missing file gives an empty one that does not exist. A file that exists but
    // cannot be read raises FileError or IoError.
    static KeptTextFile read(const QString& path);
    // The same, refusing a file beyond the bounds (FileError naming the file).
    static KeptTextFile read(const QString& path, const TextFileBounds& bounds);
    // Splits bytes as `read` does.
    static KeptTextFile fromBytes(const QByteArray& bytes);
    // A new file at `path`, without lines, that writes text as `model` does: in its encoding, with its
    // byte-order mark, and ending lines as its lines end (CR LF when none has an end).
    static KeptTextFile newLike(const QString& path, const KeptTextFile& model);

    QString path;             // where the file was read from and is written back to
    bool existed = false;     // the file was there when it was read
    QByteArray original;      // its bytes as read (the state a later write checks the disk against)
    Encoding encoding = Encoding::Cp932;
    QByteArray mark;          // the byte-order mark the file began with, or empty
    QList<Line> lines;
    // The lines may give other bytes than `original`: a line was replaced, added or removed, the file
    // was turned into UTF-8, or its lines were read from another file. A file without it is written
    // back as it was read, so a save need not put its bytes together again to know.
    bool edited = false;

    // True when the file's encoding can hold every character of the text.
    bool canHold(const QString& text) const;
    // Replaces the text of line i (its line end stays).
    void setLine(qsizetype i, const QString& text);
    // True when the bytes of line i read back as its text (a character the file's encoding holds only
    // as another one's code does not).
    bool lineReadsBack(qsizetype i) const;
    // Adds a line at the end with the line end the file uses (the first line's; for a file without
    // one CR LF, or the end its model uses, newLike); a last line that had no end gets that end first.
    void append(const QString& text);
    void removeLine(qsizetype i) {
        lines.removeAt(i);
        edited = true;
    }
    // Turns the file into UTF-8 after the byte-order mark (for a text code page 932 cannot hold); every
    // line is encoded again from its text. False, changing nothing, when a line did not decode cleanly.
    bool convertToUtf8();
    // A code page 932 file whose lines now give bytes that read as UTF-8 (half-width katakana pair into
    // bytes that are also UTF-8, and the lines that were not UTF-8 are gone) is turned into UTF-8 after
    // the byte-order mark, so that it still reads as it was written. False, changing nothing, when it
    // would need that and a line did not decode cleanly.
    bool keepReadingAsWritten();
    // The file's bytes as they now stand.
    QByteArray bytes() const;
    // True when the lines give other bytes than the file had when it was read (or it is new with lines).
    bool changed() const { return existed ? bytes() != original : !lines.isEmpty(); }
    // True when the file on disk is no longer what was read: changed, removed, or made since.
    bool changedOnDisk() const;

private:
    QByteArray encode(const QString& text) const;
    QByteArray newline() const;

    QByteArray lineEnd_ = QByteArrayLiteral("\r\n");  // the end of a line added to a file without one
};

// Before a file read earlier is written back: when it changed on disk since (by hand or by another
// program), asks "…は読み込んだ後に変更されています。上書きしますか？" (default No). True when it may be
// written: unchanged, or the user answered Yes.
bool MayOverwrite(const KeptTextFile& file);

}  // namespace tova
