/*
 * Keeps labels and named regions as options inside each note's extension string, so every query
 * scans NoteExt and every edit rewrites the options of one or two notes. RecordSelectionRegion and
 * DeleteNamedRegion serialize the touched notes with SerializeNote("PROP") before and after the
 * change and push both texts as one undo step, marking the song modified only when the texts
 * differ. Names are matched whole through the "|"-wrapped form built by bar, so a name never
 * matches part of a longer one.
 */
#include "commands/RegionCommands.h"

#include "commands/CommandFrame.h"
#include "commands/CommandRegistry.h"
#include "commands/EditContext.h"
#include "core/MessageTable.h"
#include "platform/MessageBoxPort.h"
#include "song/FreeText.h"
#include "song/NoteExtension.h"
#include "song/Song.h"

#include <QMap>

#include <algorithm>

namespace tova {

namespace {

const QString kLabel = QStringLiteral("label");
const QString kRegion = QStringLiteral("$region");
const QString kRegionEnd = QStringLiteral("$region_end");

// Wrapping both sides means "ab" is not found in "xab": "|ab|" needs a bar on each end.
QString bar(const QString& text) { return u'|' + text + u'|'; }

// The value with one name taken out: "" when it was the only one.
QString withoutName(const QString& value, const QString& name) {
    QString text = bar(value);
    text.replace(bar(name), QStringLiteral("|"));
    return text == u"|" ? QString() : text.mid(1, text.size() - 2);
}

// A first name is stored bare, with no leading bar: "" with "x" gives "x", and "x" with "y" gives
// "x|y".
QString withName(const QString& value, const QString& name) { return value.isEmpty() ? name : value + u'|' + name; }

}  // namespace

bool HoldsRegionName(const QString& value, const QString& name) { return bar(value).contains(bar(name)); }

QStringList LabelList(const NoteArrays& notes) {
    QStringList labels;
    for (const QString& ext : notes.NoteExt) {
        const QString label = GetNoteOption(ext, kLabel);
        if (!label.isEmpty()) labels << label;
    }
    return labels;
}

// A note whose value is "a|b" adds two entries, so the list can hold more names than there are
// notes with the option.
QStringList RegionNameList(const NoteArrays& notes) {
    QStringList names;
    for (const QString& ext : notes.NoteExt) {
        const QString value = GetNoteOption(ext, kRegion);
        if (!value.isEmpty()) names << value.split(u'|');
    }
    return names;
}

QList<qint32> NotesWithLabel(const NoteArrays& notes, const QString& label) {
    QList<qint32> found;
    if (label.isEmpty()) return found;
    for (qint32 i = 0; i < notes.noteCount(); ++i)
        if (GetNoteOption(notes.NoteExt.at(i), kLabel) == label) found << i;
    return found;
}

bool SelectRegionByName(EditContext& c, const QString& name) {
    if (name.isEmpty()) return false;
    Song& s = c.editedSong();
    // state becomes 1 for a found start and gains 2 for each end found, so exactly 1 means a start
    // with no end after it.
    int state = 0;
    for (qint32 i = 0; i < s.noteCount(); ++i)
        if (HoldsRegionName(GetNoteOption(s.NoteExt.at(i), kRegion), name)) {
            // There is no break, so a later note that also starts the name replaces the earlier
            // one and the last start wins.
            s.SelStart = i;
            state = 1;
        }
    // The end is searched from the start note itself: a region of one note ends where it starts.
    for (qint32 i = s.SelStart; i < s.noteCount(); ++i)
        if (HoldsRegionName(GetNoteOption(s.NoteExt.at(i), kRegionEnd), name)) {
            // Likewise there is no break: the last end at or after the start becomes SelEnd.
            s.SelEnd = i;
            state += 2;
        }
    // A start without an end: the region runs to the last note, whatever the selection was.
    if (state == 1) s.SelEnd = s.noteCount() - 1;
    // When no start was found, SelStart keeps its old value and only ends from there on can move
    // SelEnd.
    return s.SelStart <= s.SelEnd;
}

QString FindSelectionRegion(const NoteArrays& notes, qint32 selStart, qint32 selEnd) {
    // The ends are ordered, so a right-to-left selection finds the same region: selStart 7 and
    // selEnd 3 read $region on note 3 and $region_end on note 7.
    const qint32 first = std::min(selStart, selEnd), last = std::max(selStart, selEnd);
    if (first < 0 || last >= notes.noteCount()) return QString();
    const QString starts = GetNoteOption(notes.NoteExt.at(first), kRegion);
    if (starts.isEmpty()) return QString();
    const QString ends = GetNoteOption(notes.NoteExt.at(last), kRegionEnd);
    for (const QString& name : starts.split(u'|'))
        if (!name.isEmpty() && HoldsRegionName(ends, name)) return name;
    return QString();
}

void mnLabelDel_Click(EditContext& c) {
    const qint32 k = c.rulerNote();
    // rulerNote is checked against the note count before it indexes NoteExt.
    if (k < 0 || k >= c.editedSong().noteCount()) return;
    c.beginPropUndo(k, k, QStringLiteral("ラベルの削除"));
    // An empty text is how an option is removed, as mnTempoDel does for the tempo.
    SetNoteOption(c.editedSong().NoteExt[k], kLabel, QString());
    // A redraw follows only when endPropUndo returns true.
    if (c.endPropUndo(false)) c.Redraw();
}

void mnSelectRegionAdd_Click(EditContext& c) {
    QString name;
    // Only a cancel or a recorded name ends the loop. An empty answer asks again, and after a name
    // that is in use the dialog reopens with the name as RecordSelectionRegion changed it, because
    // that name is passed by reference.
    for (;;) {
        if (!AskText(c, QStringLiteral("名前を入力"), name)) break;
        if (name.isEmpty()) continue;
        if (RecordSelectionRegion(c, name)) break;
        MessageRequest used;
        used.text = GetMessage(QStringLiteral("'{1}'は既に使われています。"), MessageArg::userText(name));
        c.messageBox().show(used);
    }
    // The notes are redrawn on every exit, a cancel included.
    c.DrawNotes();
}

bool RecordSelectionRegion(EditContext& c, QString& name) {
    // The name is made safe before the duplicate check, so typed names that differ only in
    // replaced characters count as one name.
    name = SafeFreeText(name, FreeTextUse::RegionName);
    Song& s = c.editedSong();
    // Only $region values are searched, so a name left only on a $region_end counts as free.
    for (const QString& ext : s.NoteExt)
        if (HoldsRegionName(GetNoteOption(ext, kRegion), name)) return false;

    const NoteRange r = c.selectedRange();
    // An empty or reversed range writes nothing but still returns true, which ends the caller's
    // dialog loop.
    if (r.empty || r.first > r.last) return true;
    // When first equals last, the same note is serialized twice on each side and both markers land
    // on it.
    const QString undo = s.SerializeNote(QStringLiteral("PROP"), r.first) + RecordLineEnd() +
                         s.SerializeNote(QStringLiteral("PROP"), r.last);
    SetNoteOption(s.NoteExt[r.first], kRegion, withName(GetNoteOption(s.NoteExt.at(r.first), kRegion), name));
    SetNoteOption(s.NoteExt[r.last], kRegionEnd, withName(GetNoteOption(s.NoteExt.at(r.last), kRegionEnd), name));
    const QString redo = s.SerializeNote(QStringLiteral("PROP"), r.first) + RecordLineEnd() +
                         s.SerializeNote(QStringLiteral("PROP"), r.last);
    // Equal texts mean nothing changed, so no step is pushed and the modified flag is left as it
    // was.
    if (redo != undo) {
        c.pushUndo(undo, redo, QStringLiteral("選択範囲の記録"));
        c.setModified(true);
    }
    return true;
}

void mnSelectRegionDel_Click(EditContext& c) {
    const QString name = FindSelectionRegion(c.editedSong(), c.selStart(), c.selEnd());
    if (name.isEmpty()) return;
    DeleteNamedRegion(c, name);
    c.Redraw();
}

void DeleteNamedRegion(EditContext& c, const QString& name) {
    Song& s = c.editedSong();
    // The lines of the notes before any change, by note, so that a region of one note gives one line.
    QMap<qint32, QString> before;
    qint32 start = -1;
    // The start < 0 condition stops the scan at the first note that starts the name; later starts
    // of the same name keep it.
    for (qint32 i = 0; i < s.noteCount() && start < 0; ++i) {
        const QString value = GetNoteOption(s.NoteExt.at(i), kRegion);
        if (!HoldsRegionName(value, name)) continue;
        start = i;
        before.insert(i, s.SerializeNote(QStringLiteral("PROP"), i));
        SetNoteOption(s.NoteExt[i], kRegion, withoutName(value, name));
    }
    // The end is searched from that start, or from note 0 when no start was found, and the break
    // removes only the first matching end.
    for (qint32 i = std::max(start, 0); i < s.noteCount(); ++i) {
        const QString value = GetNoteOption(s.NoteExt.at(i), kRegionEnd);
        if (!HoldsRegionName(value, name)) continue;
        if (!before.contains(i)) before.insert(i, s.SerializeNote(QStringLiteral("PROP"), i));
        SetNoteOption(s.NoteExt[i], kRegionEnd, withoutName(value, name));
        break;
    }
    QStringList undo, redo;
    // QMap iterates by key, so undo and redo list the touched notes in note order, one line per
    // note.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        undo << it.value();
        redo << s.SerializeNote(QStringLiteral("PROP"), it.key());
    }
    // Both lists are empty when the name was on no note, and then no step is pushed.
    if (undo == redo) return;
    c.pushUndo(undo.join(RecordLineEnd()), redo.join(RecordLineEnd()), QStringLiteral("範囲名を削除"));
    c.setModified(true);
}

void registerRegionCommands(CommandRegistry& registry) {
    addEditCommand(registry, QStringLiteral("mnLabelDel"), mnLabelDel_Click);
    addEditCommand(registry, QStringLiteral("mnSelectRegionAdd"), mnSelectRegionAdd_Click);
    addEditCommand(registry, QStringLiteral("mnSelectRegionDel"), mnSelectRegionDel_Click);
}

}  // namespace tova
