#include "commands/RegionCommands.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowView.h"
#include "platform/Ports.h"

namespace tova {

namespace {

// Fills a menu control array with one enabled item per text; item 0 always stays, disabled and
// captioned "（なし）" when there is no text. A step that fails is passed over.
void fillMenuArray(MainWindowView& view, const QString& menu, const QStringList& texts) {
    // The missing elements are loaded at once: one by one, a list of thousands would cost its square.
    try {
        const int upper = view.menuArrayUpper(menu);
        if (texts.size() - 1 > upper) view.loadMenuElements(menu, std::max(upper + 1, 1), int(texts.size()) - 1);
    } catch (...) {
    }
    for (int i = 0; i < texts.size(); ++i) {
        try {
            if (i >= 1 && i > view.menuArrayUpper(menu)) view.loadMenuElement(menu, i);
            view.setEnabled(menu, true, i);
            view.setText(menu, texts.at(i), i);
        } catch (...) {
        }
    }
    // Surplus elements go from the lowest up, so that each is found near the front of its menu's list.
    const int upper = view.menuArrayUpper(menu);
    for (int i = std::max<int>(int(texts.size()), 1); i <= upper; ++i) {
        try {
            view.unloadMenuElement(menu, i);
        } catch (...) {
        }
    }
    if (texts.isEmpty()) {
        view.setEnabled(menu, false, 0);
        view.setText(menu, QStringLiteral("（なし）"), 0);
    }
}

}  // namespace

int MainWindow::FillLabelList() {
    if (song.noteCount() == 0) return 0;
    const QStringList labels = LabelList(song);
    fillMenuArray(view_, QStringLiteral("mnJump"), labels);
    return int(labels.size());
}

int MainWindow::FillRegionList() {
    if (song.noteCount() == 0) return 0;
    const QStringList names = RegionNameList(song);
    fillMenuArray(view_, QStringLiteral("mnRegion"), names);
    return int(names.size());
}

void MainWindow::ReleaseListMenus() {
    fillMenuArray(view_, QStringLiteral("mnJump"), {});
    fillMenuArray(view_, QStringLiteral("mnRegion"), {});
}

void MainWindow::mnGotoLabel_Click() {
    if (FillLabelList() <= 0) return;
    for (const char16_t* item : {u"mnSeparator35", u"mnNoteSelectTop2", u"mnNoteSelectEnd2"})
        view_.setVisible(QString::fromUtf16(item), false);
    int chosen = -1;
    // The chosen label's command has run when the pop-up returns.
    view_.popupMenu(QStringLiteral("mnJumper"), &chosen);
    ReleaseListMenus();
}

void MainWindow::mnLabelAdd_Click() {
    const qint32 note = rulerNote();
    if (note >= 0 && note < song.noteCount()) Boxes.PlaceLabelEditor(note);
}

void MainWindow::mnLabelName_Click() { mnLabelAdd_Click(); }

void MainWindow::mnJump_Click(int index) {
    // With several equal labels the view ends at the last of them.
    for (qint32 note : NotesWithLabel(song, view_.text(QStringLiteral("mnJump"), index))) {
        ScrollToSelection(note, true);
        Redraw();
    }
}

void MainWindow::mnSelectRegion_Click() {
    if (FillRegionList() > 0) {
        int chosen = -1;
        view_.popupMenu(QStringLiteral("mnSelectRegionSel"), &chosen);
        ReleaseListMenus();
    } else {
        Ports::msgBox(QStringLiteral("記録された選択範囲はありません"), MsgButtons::OK, MsgIcon::None);
    }
}

void MainWindow::mnRegion_Click(int index) {
    if (!SelectRegionByName(*this, view_.text(QStringLiteral("mnRegion"), index))) return;
    ScrollToSelection(song.SelStart, false);
    Redraw();
}

}  // namespace tova
