/*
 * Handles mouse input on the keyboard strip (Picture3), the tone label, the ruler (Picture4) and
 * one status-bar panel, working on the MainWindow it holds by reference. A press on the strip or
 * the label sounds a preview note through MIDI and sets Roll.PreviewNoteOn. While that flag is
 * non-zero, moves switch the sounding note, and a release clears it through stopPreview. A ruler
 * press records the press point and the note under the pointer in Roll.RulerNote. A release with
 * button 2 then shows or hides the items of the "mnLabelTempo" popup to suit that note, the song's
 * selection and its named regions, and pops the menu up.
 */
#include "mainwindow/RulerInput.h"

#include "core/MessageTable.h"
#include "core/Midi.h"
#include "core/Settings.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowView.h"
#include "commands/RegionCommands.h"
#include "song/NoteExtension.h"

#include <algorithm>
#include <cmath>

namespace tova {

// Keeps only a reference, so the MainWindow must outlive this object.
RulerInput::RulerInput(MainWindow& window) : w_(window) {}

// ---------------------------------------------------------------------------------------------------
// Keyboard strip and tone label

void RulerInput::stopPreview() {
    // PreviewNoteOn is non-zero only between a press (which sets -1) and a release; clearing it to
    // 0 makes later moves leave MIDI alone.
    if (w_.Roll.PreviewNoteOn) {
        MidiNoteOff();
        w_.Roll.PreviewNoteOn = 0;
    }
}

void RulerInput::Picture3_MouseDown(int, int, double, double y) {
    // The note under the pointer is sounded as rowNoteAt gives it, with no clamping, unlike the
    // moves below.
    MidiNoteOn(int16_t(w_.Roll.rowNoteAt(y)));
    w_.Roll.PreviewNoteOn = -1;
}

void RulerInput::Picture3_MouseMove(int, int, double, double y) {
    // Clamping keeps a drag past either end of the strip on the outermost key; for example, a
    // rowNoteAt result of 90 becomes 84 and -3 becomes 0.
    const int note = std::clamp(w_.Roll.rowNoteAt(y), 0, 84);
    // The note is re-sounded only when the row changes while a preview plays; a hover without a
    // press still updates the cursor note and the tone label.
    if (note != w_.CursorNoteNum && w_.Roll.PreviewNoteOn) {
        MidiNoteOff();
        MidiNoteOn(int16_t(note));
    }
    // The cursor note follows the pointer even with no button held, so a later press on the tone
    // label plays the note last hovered.
    w_.CursorNoteNum = note;
    w_.ShowToneAtCursor();
}

void RulerInput::Picture3_MouseUp(int, int, double, double) { stopPreview(); }

void RulerInput::lblTone_MouseDown(int, int, double, double) {
    MidiNoteOn(int16_t(w_.CursorNoteNum));
    w_.Roll.PreviewNoteOn = -1;
}

void RulerInput::lblTone_MouseMove(int, int, double, double y, double labelHeight) {
    // Moves without a sounding preview do nothing here, so the label only shifts notes while it is
    // pressed.
    if (!w_.Roll.PreviewNoteOn) return;
    int note = w_.CursorNoteNum;
    // Each move event with the pointer above the label raises the note by one, and below it lowers
    // it by one. For example, note 84 with y = -3 gives min(85, 84) = 84, which equals the cursor
    // note, so the function returns without a MIDI call.
    if (y < 0)
        note = std::min(note + 1, 84);
    else if (y > labelHeight)
        note = std::max(note - 1, 0);
    if (note == w_.CursorNoteNum) return;
    w_.CursorNoteNum = note;
    MidiNoteOff();
    MidiNoteOn(int16_t(note));
    w_.ShowToneAtCursor();
}

void RulerInput::lblTone_MouseUp(int, int, double, double) { stopPreview(); }

// ---------------------------------------------------------------------------------------------------
// Ruler

void RulerInput::Picture4_MouseDown(int button, int, double x, double y) {
    RollEditor& roll = w_.Roll;
    // The press point is stored rounded to whole units for the drag code that reads PressX and
    // PressY.
    roll.PressX = qint32(std::nearbyint(x));
    roll.PressY = qint32(std::nearbyint(y));
    roll.RulerNote = -1;
    // Only notes that have both song data and a geometry record are tested, so the loop never
    // indexes past either array.
    const qint32 count = std::min<qint32>(w_.song.noteCount(), qint32(w_.NoteGeometry.size()));
    for (qint32 i = 0; i < count; ++i) {
        const NoteGeometryRecord& g = w_.NoteGeometry[i];
        // The loop does not break, so with overlapping spans the last matching note wins. Both
        // bounds are strict, so an x exactly on a note's edge hits no note on that side.
        if (g.Left < x && x < double(g.Left) + g.Width) roll.RulerNote = i;
    }
    if (button == 2 && roll.RulerNote >= 0) {
        const NoteGeometryRecord& g = w_.NoteGeometry[roll.RulerNote];
        // The marker is drawn 15 units left of the note's left edge, at a fixed top of 225 and a
        // height of 135, and is 15 units narrower than the note.
        roll.Feedback.Shape3 = {TwipRect{double(g.Left) - 15, 225, double(g.Width) - 15, 135}, true};
        roll.showFeedback();
    }
}

void RulerInput::Picture4_MouseUp(int button, int, double, double) {
    RollEditor& roll = w_.Roll;
    // Every release hides the marker, whatever the button; a repaint is asked for only when it was
    // actually shown.
    const bool wasShown = roll.Feedback.Shape3.visible;
    roll.Feedback.Shape3.visible = false;
    if (wasShown) roll.showFeedback();
    // Only button 2 goes on to build the popup menu.
    if (button != 2) return;
    MainWindowView& v = w_.view();
    const Song& s = w_.song;
    auto show = [&v](const char* item, bool on) { v.setVisible(QString::fromLatin1(item), on); };
    // 1.
    w_.FillLabelList();
    show("mnJumper", true);
    // 2.
    const qint32 note = roll.RulerNote;
    // RulerNote is -1 when the press hit no note; the bound on noteCount also rejects an index
    // left over after the song shrank.
    if (note >= 0 && note < s.noteCount()) {
        show("mnSetTempo2", true);
        show("mnSeparator32", true);
        // A note with a "label" option offers rename and delete; a note without one offers add
        // instead.
        const bool labelled = !GetNoteOption(s.NoteExt[note], QStringLiteral("label")).isEmpty();
        show("mnLabelName", labelled);
        show("mnLabelDel", labelled);
        show("mnLabelAdd", !labelled);
        show("mnTempoDel", !GetNoteOption(s.NoteExt[note], QStringLiteral("tempo")).isEmpty());
    } else {
        for (const char* item : {"mnSeparator32", "mnLabelAdd", "mnLabelDel", "mnLabelName", "mnSetTempo2", "mnTempoDel"})
            show(item, false);
    }
    // 3.
    const int regions = w_.FillRegionList();
    show("mnSeparator38", regions > 0);
    show("mnSelectRegionSel", regions > 0);
    // 4.
    if (s.noteCount() > 0 && s.SelStart >= 0 && s.SelStart < s.noteCount()) {
        show("mnSeparator35", true);
        show("mnNoteSelectTop2", true);
        show("mnNoteSelectEnd2", true);
        show("mnSeparator38", true);
        const QString name = FindSelectionRegion(s, s.SelStart, s.SelEnd);
        // The delete item's caption names the region that matches the selection, taken from the
        // message table.
        if (!name.isEmpty()) v.setText(QStringLiteral("mnSelectRegionDel"), GetMessage(QStringLiteral("範囲名'{1}'を削除"), name));
        show("mnSelectRegionDel", !name.isEmpty());
        show("mnSelectRegionAdd", name.isEmpty());
    } else {
        for (const char* item : {"mnSeparator35", "mnNoteSelectTop2", "mnNoteSelectEnd2", "mnSeparator38",
                                 "mnSelectRegionDel", "mnSelectRegionAdd"})
            show(item, false);
    }
    // 5.
    int chosen = -1;
    v.popupMenu(QStringLiteral("mnLabelTempo"), &chosen);
    // This runs only after popupMenu has returned, so the label and region lists filled above stay
    // loaded while the menu is open.
    w_.ReleaseListMenus();
}

QString RulerInput::FindSelectionRegion(const NoteArrays& notes, qint32 selStart, qint32 selEnd) {
    // Forwards to the namespace-level function of the same name.
    return tova::FindSelectionRegion(notes, selStart, selEnd);
}

// ---------------------------------------------------------------------------------------------------
// Status bar

void RulerInput::StatusBar1_PanelClick(int panel) {
    // Only panel 4 reacts; each click flips MultiMove and shows "M" in that panel while it is on,
    // or empty text while it is off.
    if (panel != 4) return;
    settings().MultiMove = !settings().MultiMove;
    w_.view().setStatusText(4, settings().MultiMove ? QStringLiteral("M") : QString());
}

}  // namespace tova
