/*
 * Builds the shared rules of the edit context on its virtual members. Selection ends live on the
 * edited song, and range commands read them through a clamped range. Cache deletion by range
 * expands to a list so the cache folder is looked at once. The property undo frame needs
 * beginPropUndo before endPropUndo: the first snapshots a range on the song, the second closes it
 * and can drop that range's renderings.
 */
#include "commands/EditContext.h"

#include "core/Mci.h"
#include "core/MessageTable.h"
#include "platform/Ports.h"
#include "song/NoteCache.h"
#include "song/Song.h"

#include <algorithm>

namespace tova {

qint32 EditContext::selStart() const { return editedSong().SelStart; }
qint32 EditContext::selEnd() const { return editedSong().SelEnd; }

void EditContext::setSelection(qint32 start, qint32 end) {
    editedSong().SelStart = start;
    editedSong().SelEnd = end;
}

// Orders the ends and cuts last to the final note: with 10 notes and ends 12 and 3, the range is
// 3..9 and not empty; with both ends at 10, first is 10, so empty.
NoteRange EditContext::selectedRange() const {
    const Song& s = editedSong();
    const qint32 count = s.noteCount();
    NoteRange r;
    r.first = std::min(s.SelStart, s.SelEnd);
    r.last = std::max(s.SelStart, s.SelEnd);
    r.empty = r.first >= count || r.first < 0;
    if (r.last > count - 1) r.last = count - 1;
    return r;
}

void EditContext::Redraw() {
    DrawBackground();
    DrawNotes();
}

// Nothing happens without a cache or when first exceeds last.
void EditContext::deleteCachedNotes(qint32 first, qint32 last) {
    if (!renderCache() || first > last) return;
    QList<qint32> notes;
    notes.reserve(qsizetype(last) - first + 1);
    for (qint32 i = first; i <= last; ++i) notes << i;
    deleteCachedNotes(notes);
}

void EditContext::deleteCachedNotes(const QList<qint32>& notes) {
    NoteCache* cache = renderCache();
    if (!cache || notes.isEmpty()) return;
    cache->DeleteCacheFilesOfNotes(editedSong().CacheDir, notes);
}

void EditContext::beginPropUndo(qint32 first, qint32 last, const QString& caption) {
    editedSong().BeginPropUndo(first, last, GetMessage(caption));
}

// The snapshot's range is read before EndPropUndo runs, so the deleted renderings are those of the
// range the snapshot began with.
bool EditContext::endPropUndo(bool dropCache) {
    const qint32 first = editedSong().PropUndoFrom;
    const qint32 last = editedSong().PropUndoTo;
    const bool changed = editedSong().EndPropUndo();
    if (changed && dropCache) deleteCachedNotes(first, last);
    return changed;
}

void EditContext::pushUndo(const QString& undoText, const QString& redoText, const QString& caption) {
    editedSong().PushUndoRecord(undoText, redoText, GetMessage(caption));
}

void EditContext::setModified(bool modified) { editedSong().SetModified(modified); }

MessageBoxPort& EditContext::messageBox() { return Ports::messageBox(); }
InputBoxPort& EditContext::inputBox() { return Ports::inputBox(); }
FileDialogPort& EditContext::fileDialog() { return Ports::fileDialog(); }
PopupMenuPort& EditContext::popupMenu() { return Ports::popupMenu(); }
ClipboardPort& EditContext::clipboard() { return Ports::clipboard(); }
void EditContext::playSoundAsync(const QString& path) { PlaySoundAsync(path); }

}  // namespace tova
