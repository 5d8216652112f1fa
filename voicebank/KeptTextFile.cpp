/*
 * Reads a text file into KeptTextFile lines, each keeping its raw bytes, its own line end and its
 * decoded text. Because of this, bytes() rebuilds what was read until a line is set, appended or
 * removed. The encoding is found once when the file is read and then governs every re-encode in
 * setLine, append and canHold. convertToUtf8 and keepReadingAsWritten switch a code page 932 file
 * to UTF-8 when its bytes would otherwise read back differently. The bytes as read stay in
 * original, which changed and changedOnDisk compare against, and MayOverwrite asks the user before
 * a file altered on disk since then is replaced.
 */
#include "voicebank/KeptTextFile.h"

#include "core/MessageTable.h"
#include "platform/Cp932.h"
#include "platform/FileSystem.h"
#include "platform/Ports.h"

#include <QStringDecoder>

#include <limits>

namespace tova {

// The default bounds allow up to 2^30 bytes and set the other two bounds to the largest qsizetype.
KeptTextFile KeptTextFile::read(const QString& path) {
    return read(path, TextFileBounds{qint64(1) << 30, std::numeric_limits<qsizetype>::max(),
                                     std::numeric_limits<qsizetype>::max()});
}

KeptTextFile KeptTextFile::read(const QString& path, const TextFileBounds& bounds) {
    KeptTextFile f;
    if (FileSystem::isFile(path)) {
        // Only a regular file: a pipe named like a bank's file must not hold the program.
        f = fromBytes(ReadBoundedTextFile(path, bounds));
        f.existed = true;
    }
    // path is set even for a missing file, so a later write knows where to create it; existed
    // stays false in that case.
    f.path = path;
    return f;
}

KeptTextFile KeptTextFile::fromBytes(const QByteArray& bytes) {
    KeptTextFile f;
    f.original = bytes;
    qsizetype start = 0;
    const Cp932::TextEncoding found = Cp932::encodingOf(bytes);
    // Only a plain code page 932 verdict keeps the default encoding; any other verdict decodes as
    // UTF-8. A marked file also keeps its mark outside the lines.
    if (found != Cp932::TextEncoding::Cp932) f.encoding = Encoding::Utf8;
    if (found == Cp932::TextEncoding::MarkedUtf8) {
        f.mark = Cp932::utf8Mark();
        start = f.mark.size();
    }
    // Bytes 0D and 0A never occur inside a double-byte character of code page 932 or of UTF-8, so the
    // lines can be cut before they are decoded.
    const qsizetype n = bytes.size();
    // Each pass takes one line and its end; CR LF counts as one end, and a lone CR or LF as
    // another. "a\r\nb\rc" gives a with CR LF, b with CR, and c with no end. A file ending in a
    // line end gets no empty last line, so bytes() returns the input exactly.
    while (start < n) {
        qsizetype end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        Line line;
        line.raw = bytes.mid(start, end - start);
        qsizetype next = end;
        if (end < n) next = (bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ? end + 2 : end + 1;
        line.ending = bytes.mid(end, next - end);
        if (f.encoding == Encoding::Utf8) {
            // A fresh stateless decoder for each line keeps one line's error from marking the
            // other lines unclean.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            line.text = utf8.decode(line.raw);
            line.clean = !utf8.hasError();
        } else {
            line.text = Cp932::decode(line.raw, &line.clean);
        }
        f.lines << line;
        start = next;
    }
    return f;
}

KeptTextFile KeptTextFile::newLike(const QString& path, const KeptTextFile& model) {
    KeptTextFile f;
    f.path = path;
    f.encoding = model.encoding;
    f.mark = model.mark;
    // Takes the model's line end as newline() finds it, so lines appended here end like the
    // model's lines.
    f.lineEnd_ = model.newline();
    return f;
}

bool KeptTextFile::canHold(const QString& text) const {
    if (encoding == Encoding::Utf8) return true;
    bool exact = true;
    Cp932::encode(text, &exact);
    return exact;
}

QByteArray KeptTextFile::encode(const QString& text) const {
    return encoding == Encoding::Utf8 ? text.toUtf8() : Cp932::encode(text);
}

QByteArray KeptTextFile::newline() const {
    // The first line that has an end decides. lineEnd_ is used only when no line has one, as in a
    // new file or a one-line file without an end.
    for (const Line& l : lines)
        if (!l.ending.isEmpty()) return l.ending;
    return lineEnd_;
}

void KeptTextFile::setLine(qsizetype i, const QString& text) {
    lines[i].text = text;
    lines[i].raw = encode(text);
    // Freshly encoded from its text, the line counts as clean.
    lines[i].clean = true;
    edited = true;
}

bool KeptTextFile::lineReadsBack(qsizetype i) const {
    const Line& l = lines[i];
    if (encoding == Encoding::Utf8) return QString::fromUtf8(l.raw) == l.text;
    bool clean = true;
    return Cp932::decode(l.raw, &clean) == l.text && clean;
}

void KeptTextFile::append(const QString& text) {
    const QByteArray end = newline();
    // A last line read without an end gets one first; otherwise the new line would run into it.
    if (!lines.isEmpty() && lines.last().ending.isEmpty()) lines.last().ending = end;
    Line line;
    line.text = text;
    line.raw = encode(text);
    line.ending = end;
    lines << line;
    edited = true;
}

bool KeptTextFile::convertToUtf8() {
    if (encoding == Encoding::Utf8) return true;
    // An unclean line's text holds replacement characters, so encoding it again would lose the
    // bytes it was read with; in that case nothing changes.
    for (const Line& l : lines)
        if (!l.clean) return false;
    encoding = Encoding::Utf8;
    mark = Cp932::utf8Mark();
    for (Line& l : lines) l.raw = l.text.toUtf8();
    edited = true;
    return true;
}

bool KeptTextFile::keepReadingAsWritten() {
    // There is nothing to do for a UTF-8 file, or for one whose current bytes still read as code
    // page 932.
    if (encoding != Encoding::Cp932 || Cp932::encodingOf(bytes()) == Cp932::TextEncoding::Cp932) return true;
    return convertToUtf8();
}

QByteArray KeptTextFile::bytes() const {
    QByteArray out = mark;
    for (const Line& l : lines) out += l.raw + l.ending;
    return out;
}

bool KeptTextFile::changedOnDisk() const {
    const bool now = FileSystem::isFile(path);
    // A file created or removed since it was read counts as changed without comparing bytes.
    if (now != existed) return true;
    return now && FileSystem::readRegularFile(path) != original;
}

bool MayOverwrite(const KeptTextFile& file) {
    if (!file.changedOnDisk()) return true;
    // Overwriting would lose what changed since the file was read.
    MessageRequest question;
    question.text = GetMessage(QStringLiteral("{1}は読み込んだ後に変更されています。上書きしますか？"), file.path);
    question.buttons = MsgButtons::YesNo;
    question.icon = MsgIcon::Exclamation;
    question.defaultButton = 1;
    return Ports::messageBox().show(question) == MsgResult::Yes;
}

}  // namespace tova
