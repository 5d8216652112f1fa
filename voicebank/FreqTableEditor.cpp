/*
 * Backs the frequency-table editor window. Load reads a sample's table into frames, which hold a
 * frequency and a second value per frame, and shows each frame's frequency as a row of List1 with
 * a matching selected flag. It takes the header's average as key. The handlers then edit frames
 * and List1 together, set modified, and raise redraw for the form. OKButton_Click writes header
 * and frames back through WriteFrqFile, and lbre_DblClick rereads the file to drop all edits. Load
 * must run first, since every handler indexes frames, List1 and selected by row.
 */
#include "voicebank/FreqTableEditor.h"

#include "core/FileHelpers.h"
#include "core/WaveFiles.h"
#include "platform/PathText.h"
#include "platform/Ports.h"
#include "platform/Vb.h"

namespace tova {
namespace {
const QString kNone = QStringLiteral("----");
QString eightDecimals(double f) { return Vb::Format(f, QStringLiteral("0.00000000")); }
}  // namespace

QString FreqTableEditor::FormatFreq(double f) { return f == 55.0 ? kNone : eightDecimals(f); }

bool FreqTableEditor::Load(const QString& path, const QString& bank) {
    samplePath = path;
    bankFolder = bank;
    // SafeDir gives the caption name; when it comes back empty, the name part of the path is used
    // instead.
    fileName = SafeDir(path);
    if (fileName.isEmpty()) fileName = PathText::filePart(path);
    FrqHeader h;
    QVector<double> f;
    // The table is read into locals first, so a failed read leaves the previous header, frames and
    // controls untouched.
    if (!ReadFrqFile(h, f, path)) return false;
    header = h;
    frames = f;
    modified = false;
    result = false;
    fillList();
    // key is the working average. Edits change it, and OKButton_Click stores a new average into
    // the header only when txtFreqAvg differs from the header's own text.
    key = header.averageFreq;
    txtFreqAvg = eightDecimals(header.averageFreq);
    modified = false;
    redraw = true;
    return true;
}

void FreqTableEditor::fillList() {
    List1.clear();
    // lastFrame is frames.size() / 2 − 1, so a table of 6 values gives rows 0 to 2. Rebuilding
    // selected and resetting listIndex keeps them matched to List1, which the handlers index
    // together.
    for (int i = 0; i <= lastFrame(); ++i) List1 << FormatFreq(freq(i));
    selected = QVector<bool>(List1.size(), false);
    listIndex = -1;
}

void FreqTableEditor::Resize(int clientWidthTwips) {
    // The width beyond 4920 twips, counted in frames 60 twips apart. A width of 10920 gives 100
    // frames, so with lastFrame 150 the bar runs from 0 to 50 and pages by 100.
    const double visible = (clientWidthTwips - 4920) / 60.0;
    const qint32 n = Vb::CLng(lastFrame() - visible);
    if (n < 1) {
        scrollMax = 0;
    } else {
        scrollMax = n;
        scrollLargeChange = std::max(1, int(Vb::CLng(visible)));
    }
    // Clamped so that widening the window cannot leave the bar past its new end.
    scrollValue = std::min(scrollValue, scrollMax);
    redraw = true;
}

void FreqTableEditor::List1_Click() {
    // A kNone row gives an empty edit box rather than the dash text.
    if (listIndex >= 0 && listIndex < List1.size()) txtFrequency = List1[listIndex] == kNone ? QString() : List1[listIndex];
    redraw = true;
}

void FreqTableEditor::cmdSetValue_Click() {
    if (listIndex < 0 || listIndex >= List1.size() || !Vb::IsNumeric(txtFrequency)) return;
    // The row keeps the text exactly as typed, not reformatted, while frames gets its numeric
    // value in the frequency slot 2 × row.
    List1[listIndex] = txtFrequency;
    frames[2 * listIndex] = Vb::CDbl(txtFrequency);
    modified = true;
    redraw = true;
}

void FreqTableEditor::txtFreqAvg_Change(const QString& text) {
    if (Vb::IsNumeric(text)) {
        const double v = Vb::CDbl(text);
        txtFreqAvg = text;
        // Only a real change marks the table modified and rewrites the text to eight decimals. A
        // text that is not numeric is put back to the current key.
        if (v != key) {
            key = v;
            txtFreqAvg = eightDecimals(key);
            modified = true;
            redraw = true;
        }
    } else {
        txtFreqAvg = eightDecimals(key);
    }
}

void FreqTableEditor::setFreq(int i, double f) {
    frames[2 * i] = f;
    List1[i] = FormatFreq(f);
}

void FreqTableEditor::GetSelectionRange(int& first, int& last) const {
    first = last = -1;
    for (int i = 0; i < selected.size(); ++i)
        if (selected[i]) {
            if (first < 0) first = i;
            last = i;
        }
}

void FreqTableEditor::lbSetKey_DblClick() {
    if (listIndex < 0) return;
    double sum = 0;
    int n = 0;
    // Averages the selected rows that hold a frequency and skips rows showing kNone, so 100, kNone
    // and 200 give 150.
    for (int i = 0; i < List1.size(); ++i)
        if (selected[i] && List1[i] != kNone) sum += freq(i), ++n;
    if (n == 0) return;
    key = sum / n;
    // Passed as text so the average box is refreshed through the same path a typed value takes.
    txtFreqAvg_Change(FormatFreq(key));
    modified = true;
    redraw = true;
}

void FreqTableEditor::lbre_DblClick() {
    FrqHeader h;
    QVector<double> f;
    // Drops every edit by reading the file again; if the file cannot be read, the current state
    // stays.
    if (!ReadFrqFile(h, f, samplePath)) return;
    header = h;
    frames = f;
    fillList();
    txtFrequency.clear();
    key = header.averageFreq;
    txtFreqAvg = FormatFreq(key);
    modified = false;
    redraw = true;
}

// Each selected row becomes 55.0, which FormatFreq lists as kNone, so lbSetKey_DblClick leaves
// these rows out afterwards.
void FreqTableEditor::lbc_DblClick() {
    for (int i = 0; i < List1.size(); ++i)
        if (selected[i]) setFreq(i, 55.0);
    txtFrequency.clear();
    modified = true;
    redraw = true;
}

void FreqTableEditor::lbavg_DblClick() {
    int first, last;
    GetSelectionRange(first, last);
    // Needs at least one row strictly between the first and last selected rows. Every row between
    // them is set on the straight line, selected or not: first row 2 at 100 and last row 6 at 200
    // give rows 3, 4 and 5 the values 125, 150 and 175.
    if (first < 0 || first + 1 >= last) return;
    const double a = freq(first), b = freq(last);
    for (int i = first + 1; i < last; ++i) setFreq(i, a + (i - first) * (b - a) / (last - first));
    modified = true;
    redraw = true;
}

void FreqTableEditor::scale(double mul, double div) {
    int changed = -1;
    for (int i = 0; i < List1.size(); ++i)
        if (selected[i]) {
            setFreq(i, freq(i) * mul / div);
            changed = i;
        }
    // The edit box shows the new text of the last selected row, so ×2 turns 110 into 220.
    if (changed >= 0) txtFrequency = List1[changed];
    modified = true;
    redraw = true;
}

void FreqTableEditor::lbHelp_Click() { Ports::msgBox(QStringLiteral("コマンドはダブルクリックで実行します")); }

void FreqTableEditor::OKButton_Click() {
    result = true;
    bool keyEdited = false;
    // The average text is stored only when it differs from the header's own text. A text that Val
    // reads as 0 is put back to the header's value instead.
    if (txtFreqAvg != FormatFreq(header.averageFreq)) {
        const double v = Vb::Val(txtFreqAvg);
        if (v == 0) {
            txtFreqAvg = FormatFreq(header.averageFreq);
        } else {
            header.averageFreq = v;
            key = v;
            keyEdited = true;
        }
    }
    // Nothing edited: the table and its backup stay as they are (writing would replace the backup).
    if (!modified && !keyEdited) {
        Ports::msgBox(fileName + QStringLiteral("の周波数表は変更されていないため、書き込みませんでした。"), MsgButtons::OK,
                      MsgIcon::Information);
        return;
    }
    // The writer replaces the table only once the new one is complete: a failure keeps the old one.
    QString reason, note;
    if (!WriteFrqFile(header, frames, samplePath, &reason, &note, bankFolder)) {
        Ports::msgBox(fileName + QStringLiteral("の周波数表を更新出来ませんでした。") + u'\n' + reason, MsgButtons::OK,
                      MsgIcon::Exclamation);
        return;
    }
    // Saved where no backup could be made: said with the message.
    if (note.isEmpty())
        Ports::msgBox(fileName + QStringLiteral("の周波数表を更新しました。"), MsgButtons::OK, MsgIcon::Information);
    else
        Ports::msgBox(fileName + QStringLiteral("の周波数表を更新しました。") + u'\n' + note, MsgButtons::OK, MsgIcon::Exclamation);
    // modified is cleared only after a successful write, so a failed write still triggers the
    // discard question on cancel.
    modified = false;
    redraw = true;
}

// Only a modified table asks before hidden is set; any answer other than OK leaves the window as
// it is.
void FreqTableEditor::CancelButton_Click() {
    if (modified && Ports::msgBox(QStringLiteral("ファイルに書き込んでいません。変更を破棄してよろしいですか？"), MsgButtons::OKCancel,
                                  MsgIcon::Question) != MsgResult::OK)
        return;
    hidden = true;
}

}  // namespace tova
