/*
 * Opens the pitch editor, the pitch-control dialog and the note property dialog for the current
 * selection, and registers the two menu commands that lead to them. Each edit follows the same
 * steps. The affected notes are serialized as "PROP" text before the dialog opens and again after
 * OK, and the two texts become one undo step. Then the song is marked modified, the notes' cached
 * renderings are dropped and the view is redrawn. The dialogs come through NoteDialogsPort,
 * obtained per context from the factory given at registration, so a scripted fake can stand in for
 * the forms.
 */
#include "editors/PitchCommands.h"

#include "commands/CommandRegistry.h"
#include "commands/EditContext.h"
#include "commands/MoveCommands.h"
#include "editors/NoteDialogsPort.h"
#include "editors/NotePropertyCommands.h"
#include "render/CurrentRenderings.h"
#include "render/NoteRenderParams.h"
#include "song/NoteCache.h"
#include "song/Song.h"

namespace tova {

void EditPitchInForm2(EditContext& context, NoteDialogsPort& dialogs) {
    const NoteRange r = context.selectedRange();
    if (r.empty) return;
    Song& song = context.editedSong();
    const qint32 note = r.first;
    float tempo = song.Tempo;
    // For note 0 the song's own tempo stays. For any other note, FindTempoAt looks from the
    // previous note, which gives the editor the tempo in force before the note.
    if (note > 0) FindTempoAt(song, note - 1, tempo);
    const QString before = song.SerializeNote(QStringLiteral("PROP"), note);
    // The editor shows the note's rendering: one whose removal is still under way goes now, and only a
    // rendering of the name a render gives the note now is its own (another was made of the note as it
    // was before a change whose removal never ran).
    if (NoteCache* cache = context.renderCache()) cache->FinishDeletionOf(song.CacheDir, note);
    const QString cacheWave = FindCurrentNoteCacheFile(song, note);
    if (!dialogs.ShowPitchEditor(tempo, song.VoiceDir, cacheWave, note, song, context.ownerWindow())) return;
    const QString after = song.SerializeNote(QStringLiteral("PROP"), note);
    // If OK left the note's text unchanged, no undo step is pushed and the cached rendering is
    // kept.
    if (after == before) return;
    context.deleteCachedNotes(note, note);
    context.pushUndo(before, after, QStringLiteral("ピッチの編集"));
    context.setModified(true);
    context.Redraw();
}

void EditPitchControl(EditContext& context, NoteDialogsPort& dialogs) {
    const NoteRange r = context.selectedRange();
    if (r.empty) return;
    Song& song = context.editedSong();
    const QString before = song.SerializeNoteRange(QStringLiteral("PROP"), r.first, r.last);
    // There is no before/after comparison here, so every OK pushes an undo step and drops the
    // range's renderings.
    if (!dialogs.ShowPitchControl(r.first, r.last, song, song.Tempo, context.ownerWindow())) return;
    const QString after = song.SerializeNoteRange(QStringLiteral("PROP"), r.first, r.last);
    context.pushUndo(before, after, QStringLiteral("ピッチコントロール"));
    context.setModified(true);
    context.deleteCachedNotes(r.first, r.last);
    context.Redraw();
}

void mnTonePitch_Click(EditContext& context, NoteDialogsPort& dialogs) {
    const NoteRange r = context.selectedRange();
    if (r.empty) return;
    const Song& song = context.editedSong();
    // Whether one note is selected is judged by selStart and selEnd, not by the range.
    const bool single = context.selStart() == context.selEnd();
    if (single && IsRestLyric(song.Lyrics.at(r.first))) return;
    if (context.mode2())
        EditPitchControl(context, dialogs);
    else if (song.noteCount() > 0 && single)
        EditPitchInForm2(context, dialogs);
}

// When a single rest is selected, the note-length command runs on it instead of the property
// dialog. Any other selection opens the property dialog.
void mnPropRange_Click(EditContext& context, NoteDialogsPort& dialogs) {
    const NoteRange r = context.selectedRange();
    if (context.editedSong().noteCount() == 0 || r.empty) return;
    const qint32 start = context.selStart();
    context.setRulerNote(start);
    if (context.selStart() == context.selEnd() && IsRestLyric(context.editedSong().Lyrics.at(start))) {
        context.setCurNote(start);
        mnNoteLength_Click(context);
        return;
    }
    mnToneProp_Click(context, dialogs);
}

// The dialogs factory is kept by each registered command and asked for a port with the running
// context.
void registerPitchCommands(CommandRegistry& registry, std::function<NoteDialogsPort*(EditContext&)> dialogs) {
    addNoteDialogCommand(registry, QStringLiteral("mnTonePitch"), QStringLiteral("ピッチの編集"), mnTonePitch_Click, dialogs);
    addNoteDialogCommand(registry, QStringLiteral("mnPropRange"), QStringLiteral("音符のプロパティ"), mnPropRange_Click, dialogs);
}

}  // namespace tova
