/*
 * Implements the main window's behaviour over a MainWindowView, looking up controls by their names
 * ("Picture2", "Text2", "mnUndo" and so on). The constructor ties the song to this window and its
 * render cache, so the song calls back into the SongHost methods below to update the caption,
 * redraw and set menu state. The same object answers the EditContext queries that commands make,
 * reading switch values, focus and text from the view. Layout, the tone label and the alias pop-up
 * menu are also driven here.
 */
#include "mainwindow/MainWindow.h"

#include "core/MessageTable.h"
#include "core/Settings.h"
#include "mainwindow/BackgroundDrawing.h"
#include "mainwindow/MainWindowView.h"
#include "mainwindow/NoteDrawingPort.h"
#include "commands/NoteEditPort.h"
#include "mainwindow/ProgramInfo.h"
#include "mainwindow/RollCanvas.h"
#include "exchange/VoiceBankAccess.h"
#include "song/FreeText.h"
#include "song/NoteCache.h"
#include "platform/Errors.h"
#include "platform/PathText.h"
#include "platform/Ports.h"
#include "platform/Vb.h"
#include "render/AliasLookup.h"
#include "song/NoteExtension.h"

#include <QHash>
#include <QMetaObject>

namespace tova {

MainWindow::MainWindow(MainWindowView& view, const MainWindowPorts& ports) : view_(view), ports_(ports) {
    // Hands the song this window as its host and cache_ as its cache; the destructor undoes this.
    song.attach(this, &cache_);
}

// Detaches in the destructor body, before any member is destroyed, so the song cannot call back
// into a half-destroyed window.
MainWindow::~MainWindow() { song.attach(nullptr, nullptr); }

MainWindow& MainWindow::of(EditContext& context) {
    auto* w = dynamic_cast<MainWindow*>(&context);
    if (!w) throw InvalidCallError();
    return *w;
}

// Reuses the non-const lookup; the result is returned as const.
const MainWindow& MainWindow::of(const EditContext& context) { return of(const_cast<EditContext&>(context)); }

QObject* MainWindow::TargetHwnd() const { return view_.windowObject(QStringLiteral("Picture2")); }

// ---------------------------------------------------------------------------------------------------
// SongHost

QString MainWindow::CaptionPart(const QString& text) {
    // Cuts long text to CaptionPartLimit characters plus "…": a 150-character name becomes 101
    // characters.
    if (text.size() <= CaptionPartLimit) return text;
    return text.left(CaptionPartLimit) + QStringLiteral("…");
}

// Produces "name (file) - title (*)" with a project path and "name - title (*)" without one. The
// mark appears only while the song is modified, and a non-empty TransformTitle replaces the
// program title.
void MainWindow::UpdateCaption() {
    const QString title =
        CaptionPart(settings().TransformTitle.isEmpty() ? ProgramInfo::Title() : settings().TransformTitle);
    const QString mark = song.IsModified ? QStringLiteral(" (*)") : QString();
    const QString name = CaptionPart(song.ProjectName);
    QString caption;
    if (!song.ProjectPath.isEmpty())
        caption = name + QStringLiteral(" (") + CaptionPart(PathText::filePart(song.ProjectPath)) + QStringLiteral(") - ") +
                  title + mark;
    else
        caption = name + QStringLiteral(" - ") + title + mark;
    view_.setCaption(caption);
}

void MainWindow::DrawBackground() {
    BackgroundView v;
    v.RowHeight = Scale.RowHeight;
    v.Zoom = Scale.Zoom;
    v.SongLength = SongLength;
    v.BeatsPerBar = BeatsPerBar;
    RollCanvas& roll = view_.picture(QStringLiteral("Picture2"));
    BackgroundDrawing::draw(v, BackgroundColors::fromSettings(), HScroll1, VScroll1,
                            view_.picture(QStringLiteral("Picture3")), roll, view_.picture(QStringLiteral("Picture4")));
    // The ranges changed under the values: show them without raising the change handlers, which would
    // start another drawing from inside this one.
    view_.setScrollBar(QStringLiteral("VScroll1"), VScroll1);
    view_.setScrollBar(QStringLiteral("HScroll1"), HScroll1);
    // Hides the tone label, which ShowToneAtCursor places again when called.
    view_.setVisible(QStringLiteral("lblTone"), false);
    view_.refreshPictures();
}

void MainWindow::DrawNotes(const QString& option) {
    if (ports_.noteDrawing) ports_.noteDrawing->DrawNotes(*this, option);
    view_.refreshPictures();
}

void MainWindow::ApplyLyricText(qint32 index, const QString& text) {
    // An index outside the song is ignored; nothing is changed and the song is not marked
    // modified.
    if (index < 0 || index >= song.noteCount()) return;
    const Settings& set = settings();
    // Only the first character of the text is tested against the listed kana.
    const bool vowel = !text.isEmpty() && QStringLiteral("あいうえおをん").contains(text.front());
    if (!set.NoCopyVoiceParam && !(set.ExcludeVowelOnSetParam && vowel)) {
        // The sample's pre-utterance and overlap go into the note; its velocity stays.
        QString alias = ApplyPrefixMap(song.NoteNums[index], text);
        alias.remove(u'\r');
        alias.remove(u'\n');
        // Looks up the alias after the prefix map for the note's number. The plain lyric is tried
        // only when that fails and CheckVoiceFile is set.
        QStringList entry = FindOtoAlias(alias);
        if (entry.value(0).isEmpty() && set.CheckVoiceFile) {
            QString plain = text;
            entry = FindOtoAlias(plain);
        }
        if (!entry.value(0).isEmpty()) {
            while (entry.size() < 7) entry << QString();
            QStringList fields = song.NoteExt[index].split(u'\t');
            while (fields.size() < 6) fields << QString();
            QStringList parts = fields[0].split(u':');
            while (parts.size() < 3) parts << QString();
            // Replaces the first two ":" parts and keeps the third: with entry values "60" and
            // "20", "a:b:c" becomes "60:20:c".
            fields[0] = entry[5] + u':' + entry[6] + u':' + parts[2];
            song.NoteExt[index] = fields.join(u'\t');
        }
    }
    song.Lyrics[index] = SafeFreeText(text, FreeTextUse::Lyric);
    // Marks the song modified even when the text equals the old lyric.
    song.SetModified(true);
}

void MainWindow::SetLyricQueueText(const QString& text) { view_.setText(QStringLiteral("Text2"), text); }

void MainWindow::SetUndoMenuCaption(const QString& caption) { view_.setText(QStringLiteral("mnUndo"), caption); }

void MainWindow::SetUndoMenuEnabled(bool enabled) { view_.setEnabled(QStringLiteral("mnUndo"), enabled); }

void MainWindow::SetRedoMenuCaption(const QString& caption) { view_.setText(QStringLiteral("mnRedo"), caption); }

void MainWindow::SetRedoMenuEnabled(bool enabled) { view_.setEnabled(QStringLiteral("mnRedo"), enabled); }

void MainWindow::RecoveryCopyFailed(const QString& message) {
    Ports::msgBox(message, MsgButtons::OK, MsgIcon::Exclamation);
}

void MainWindow::TrimNoteGeometry(qint32 noteCount) {
    // Never leaves the list empty: no notes leaves one default record. A larger count never grows
    // the list, because only truncation happens here.
    if (noteCount < 1) {
        NoteGeometry = {NoteGeometryRecord()};
    } else if (NoteGeometry.size() > noteCount) {
        NoteGeometry.resize(noteCount);
        NoteLayer.Drawn.cut(noteCount);
    }
}

// ---------------------------------------------------------------------------------------------------
// EditContext

namespace {
const QString kLyricEntry = QStringLiteral("Text2");
}

bool MainWindow::curveView() const { return view_.value(QStringLiteral("chkCurve")) == 1; }

qint32 MainWindow::quantizeTicks() const {
    const int entry = view_.value(QStringLiteral("cmbQuntize"));
    // A combo box with no selection (-1) means no quantization.
    return entry < 0 ? 0 : view_.itemData(QStringLiteral("cmbQuntize"), entry);
}

double MainWindow::rollInnerWidth() const { return view_.picture(QStringLiteral("Picture2")).scaleWidth(); }

QString MainWindow::lyricEntryText() const { return view_.text(kLyricEntry); }

void MainWindow::focusLyricEntry() { view_.setFocusTo(kLyricEntry); }

QString MainWindow::focusedTextBox() const {
    // Checks the three boxes in this order and returns the first one focused, or an empty name
    // when none is.
    for (const QString& box : {kLyricEntry, QStringLiteral("Text1"), QStringLiteral("txtTempo")})
        if (view_.hasFocus(box)) return box;
    return QString();
}

void MainWindow::sendKeys(const QString& box, const QString& keys) {
    // What the keystroke does in a text box: its own select-all, copy, cut or paste.
    static const QHash<QString, const char*> keySlots = {
        {QStringLiteral("^A"), "selectAll"}, {QStringLiteral("^C"), "copy"},
        {QStringLiteral("^X"), "cut"},       {QStringLiteral("^V"), "paste"},
    };
    const char* slot = keySlots.value(keys);
    // Only the four keystrokes in the table are accepted; any other raises InvalidCallError before
    // the box is even looked up. A box with no window object is ignored.
    if (!slot) throw InvalidCallError();
    if (QObject* o = view_.windowObject(box)) QMetaObject::invokeMethod(o, slot);
}

RenderProgress& MainWindow::progress() {
    // The progress port is optional, so commands that need it fail here when none was given.
    if (!ports_.progress) throw InvalidCallError();
    return *ports_.progress;
}

QObject* MainWindow::ownerWindow() { return view_.windowObject(QStringLiteral("Form1")); }

// ---------------------------------------------------------------------------------------------------
// Layout and fixed layers

void MainWindow::Form_Resize() {
    // Every failure is passed over here, whatever the debug setting: a window too small for the rules
    // keeps the sizes it cannot take, and the redraw still happens.
    try {
        // Kept in its own try block, so a failed layout does not skip the redraw below.
        Layout.resize(view_.clientWidth(), view_.clientHeight(), view_.statusBarHeight());
        view_.applyLayout(Layout);
    } catch (...) {
    }
    try {
        RedrawAfterResize();
    } catch (...) {
    }
}

void MainWindow::RedrawAfterResize() {
    DrawBackground();
    DrawNotes();
}

void MainWindow::ShowToneAtCursor() {
    RollCanvas& keyboard = view_.picture(QStringLiteral("Picture3"));
    const ToneLabelPlacement p =
        BackgroundDrawing::toneLabel(CursorNoteNum, VScroll1.Value, Scale.RowHeight, keyboard.width(), keyboard);
    // When the placement is not visible, the label is hidden and keeps its old place and text.
    if (!p.visible) {
        view_.setVisible(QStringLiteral("lblTone"), false);
        return;
    }
    // The label is one row high, so it matches the row of the cursor's note.
    view_.setControlRect(QStringLiteral("lblTone"), TwipRect{p.left, p.top, p.width, double(Scale.RowHeight)});
    view_.setText(QStringLiteral("lblTone"), p.caption);
    view_.setVisible(QStringLiteral("lblTone"), true);
}

// ---------------------------------------------------------------------------------------------------
// Menu commands of the tree itself

void MainWindow::ShowAliasMenu(qint32 note) {
    // Returns with nothing shown when there is no voice-bank port, the note index is out of range,
    // or there are no candidates.
    if (!ports_.voiceBanks || note < 0 || note >= song.noteCount()) return;
    const QStringList candidates = ports_.voiceBanks->FindAliasForLyric(song.Lyrics[note]);
    if (candidates.isEmpty()) return;
    const QString menu = QStringLiteral("mnW0");
    for (int i = 0; i < candidates.size(); ++i) {
        try {
            // Element 0 always exists; elements beyond the current upper bound are loaded as
            // needed. A failure on one element leaves it out and moves on to the next.
            if (i > 0 && i > view_.menuArrayUpper(menu)) view_.loadMenuElement(menu, i);
            view_.setText(menu, candidates[i], i);
        } catch (...) {
        }
    }
    // Unloads the extra elements from the top down: with upper bound 4 and two candidates,
    // elements 4, 3 and 2 go.
    for (int i = view_.menuArrayUpper(menu); i > candidates.size() - 1; --i) view_.unloadMenuElement(menu, i);
    // Set before the pop-up, so the command a chosen element runs acts on this note.
    CurNote = note;
    // Choosing an element runs its command (mnW0, through the registry).
    int chosen = -1;
    view_.popupMenu(QStringLiteral("mnTest3"), &chosen);
}

void MainWindow::mnVersion_Click() { view_.showAboutBox(); }

}  // namespace tova
