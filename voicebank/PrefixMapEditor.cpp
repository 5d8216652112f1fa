/*
 * Edits prefix.map, where each line gives a name, a prefix and a suffix separated by TABs.
 * LoadList reads the file as kept lines, or offers default rows when it is missing, and each row
 * remembers the line it came from. The button handlers edit the selected rows in memory.
 * cmdOK_Click writes back only the lines of changed rows (or the whole list when no file existed),
 * then reads the file again.
 */
#include "voicebank/PrefixMapEditor.h"

#include "song/FreeText.h"

#include "core/FileHelpers.h"
#include "core/MessageTable.h"
#include "core/NoteNames.h"
#include "platform/Cp932.h"
#include "platform/Cp932Lines.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Ports.h"


namespace tova {

namespace {

// The row a line gives; false for a line that gives none (empty, or with an empty name).
bool rowOfLine(QStringView line, PrefixMapRow& row) {
    if (line.isEmpty()) return false;
    const QList<QStringView> f = line.split(u'\t');
    if (f[0].isEmpty()) return false;
    row.name = f[0].toString();
    // Fields past the third are ignored, and a missing prefix or suffix reads as empty.
    row.prefix = f.size() > 1 ? f[1].toString() : QString();
    row.suffix = f.size() > 2 ? f[2].toString() : QString();
    return true;
}

QList<PrefixMapRow> rowsOf(const KeptTextFile& file) {
    QList<PrefixMapRow> out;
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        PrefixMapRow row;
        if (!rowOfLine(file.lines[i].text, row)) continue;
        // The line index lets cmdOK_Click rewrite exactly this line.
        row.line = int(i);
        out << row;
    }
    return out;
}

}  // namespace

// `clean` becomes true only when every line decoded without loss, and a file with no lines counts
// as clean; read errors are not caught here.
QList<PrefixMapRow> PrefixMapEditor::ReadRows(const QString& path, bool* clean) {
    const KeptTextFile file = KeptTextFile::read(path);
    if (clean) {
        *clean = true;
        for (const KeptTextFile::Line& l : file.lines) *clean = *clean && l.clean;
    }
    return rowsOf(file);
}

QList<PrefixMapRow> PrefixMapEditor::DefaultRows() {
    QList<PrefixMapRow> out;
    // Note numbers run from 83 down to 0, one row each.
    for (int32_t n = 83; n >= 0; --n) out << PrefixMapRow{NoteNumToName(n), QString(), QString()};
    return out;
}

QByteArray PrefixMapEditor::FileBytes(const QList<PrefixMapRow>& rows) {
    QString text;
    // Every row becomes one line ending in CR LF, giving the whole file for a bank that had none.
    for (const PrefixMapRow& r : rows) text += r.name + u'\t' + r.prefix + u'\t' + r.suffix + QStringLiteral("\r\n");
    return Cp932::encodeMarked(text);
}

QString PrefixMapEditor::filePath() const { return PathText::join(VoiceFolder, QStringLiteral("prefix.map")); }

void PrefixMapEditor::Load(const QString& voiceFolder) {
    VoiceFolder = voiceFolder;
    LoadList();
}

void PrefixMapEditor::LoadList() {
    rows.clear();
    protectReason_.clear();
    const QString path = filePath();
    // The path is set even when nothing is read, so a later save knows which file it is.
    file_ = KeptTextFile();
    file_.path = path;
    if (!FileExists(path)) {
        rows = DefaultRows();
        return;
    }
    try {
        file_ = KeptTextFile::read(path);
        rows = rowsOf(file_);
    } catch (const TovaError& e) {
        // A file that exists but cannot be read leaves the list empty and sets protectReason_.
        // That makes cmdOK_Click refuse to save, so the file is not replaced by an empty list.
        rows.clear();
        protectReason_ = GetMessage(QStringLiteral("{1}を読み込めませんでした。上書きすると内容が失われるため、保存を中止しました。"), path);
        Ports::msgBox(GetMessage(QStringLiteral("{1}を読み込めませんでした。"), path) + u'\n' + e.description(), MsgButtons::OK,
                      MsgIcon::Exclamation);
    }
}

// The first selected row fills all three fields. Each further selected row clears the prefix or
// suffix where it differs, and two or more selected rows clear the key. With none selected, the
// fields keep their text.
void PrefixMapEditor::ListView1_ItemClick() {
    int count = 0;
    for (const PrefixMapRow& r : rows) {
        if (!r.selected) continue;
        if (count++ == 0) {
            txtKey = r.name;
            txtPrefix = r.prefix;
            txtSuffix = r.suffix;
            continue;
        }
        if (txtPrefix != r.prefix) txtPrefix.clear();
        if (txtSuffix != r.suffix) txtSuffix.clear();
    }
    if (count > 1) txtKey.clear();
}

void PrefixMapEditor::cmdSet_Click() {
    // Prefix and suffix are written between TABs on one line and are joined to a lyric to name an alias,
    // so they take the alias rule.
    const QString prefix = SafeFreeText(txtPrefix, FreeTextUse::Alias);
    const QString suffix = SafeFreeText(txtSuffix, FreeTextUse::Alias);
    for (PrefixMapRow& r : rows)
        if (r.selected) r.prefix = prefix, r.suffix = suffix;
}

void PrefixMapEditor::cmdClear_Click() {
    for (PrefixMapRow& r : rows)
        if (r.selected) r.prefix.clear(), r.suffix.clear();
}

void PrefixMapEditor::cmdSelAll_Click() {
    for (PrefixMapRow& r : rows) r.selected = true;
}

void PrefixMapEditor::cmdOK_Click() {
    const QString path = filePath();
    if (!protectReason_.isEmpty()) {
        Ports::msgBox(protectReason_, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    const QString unclean =
        GetMessage(QStringLiteral("{1}は読み込んだときに文字化けがありました。上書きすると内容が失われるため、保存を中止しました。"), path);
    QByteArray bytes;
    // Without an existing file the whole list is written. Otherwise only the lines of changed rows
    // are replaced, and rows with no valid line are not written.
    if (!file_.existed) {
        bytes = FileBytes(rows);
    } else {
        KeptTextFile out = file_;
        for (const PrefixMapRow& r : rows) {
            if (r.line < 0 || r.line >= out.lines.size()) continue;
            PrefixMapRow was;
            rowOfLine(file_.lines[r.line].text, was);
            // A row that still equals what its line gives leaves that line's bytes alone.
            if (was == r) continue;
            // An edited line that did not decode cleanly would lose its undecodable bytes, so the
            // save stops.
            if (!file_.lines[r.line].clean) {
                Ports::msgBox(unclean, MsgButtons::OK, MsgIcon::Exclamation);
                return;
            }
            // Fields after the third stay as the line had them.
            QStringList fields = file_.lines[r.line].text.split(u'\t');
            while (fields.size() < 3) fields << QString();
            fields[0] = r.name;
            fields[1] = r.prefix;
            fields[2] = r.suffix;
            const QString text = fields.join(u'\t');
            // When the file's encoding cannot hold the text, the file is converted to UTF-8; if
            // that also fails, nothing is saved.
            if (!out.canHold(text) && !out.convertToUtf8()) {
                Ports::msgBox(unclean, MsgButtons::OK, MsgIcon::Exclamation);
                return;
            }
            out.setLine(r.line, text);
        }
        if (!out.keepReadingAsWritten()) {
            Ports::msgBox(unclean, MsgButtons::OK, MsgIcon::Exclamation);
            return;
        }
        // When no line changed, the dialog closes without touching the file.
        if (!out.changed()) {
            accept();
            return;
        }
        bytes = out.bytes();
    }
    // A false answer stops the save with nothing written.
    if (!MayOverwrite(file_)) return;
    // Written beside the old file first, so a failed save leaves the old one whole; a file of the bank
    // (a prefix.map that is a link out of it is replaced, not written through).
    QString reason;
    if (!ReplaceFileInside(path, VoiceFolder, bytes, &reason)) {
        Ports::msgBox(GetMessage(QStringLiteral("{1}を保存できませんでした。"), path) + u'\n' + reason, MsgButtons::OK,
                      MsgIcon::Exclamation);
        return;
    }
    LoadList();  // the rows now stand for the lines as written
    accept();
}

}  // namespace tova
