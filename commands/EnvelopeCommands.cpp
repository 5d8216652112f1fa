/*
 * Sets note envelopes in two ways: the reset writes the default "env" option on each selected
 * note, and the cross-fade pass fits an envelope between each adjacent pair of sounding notes. The
 * fit uses the overlap from the note-timing routine at the running tempo. Both handlers compare
 * each note's PROP record before and after the edit and keep only the changed records as undo and
 * redo lines. They push one undo step, mark the song modified and redraw; when nothing changed,
 * they push no step. EditEnvelopeText edits an extension string directly, and the registry maps
 * five names onto the handlers.
 */
#include "commands/EnvelopeCommands.h"

#include "commands/CommandFrame.h"
#include "commands/CommandRegistry.h"
#include "commands/EditContext.h"
#include "core/Settings.h"
#include "platform/Vb.h"
#include "render/CrossFade.h"
#include "render/NoteTiming.h"
#include "song/NoteExtension.h"
#include "song/Song.h"

namespace tova {

namespace {

const QString kEnv = QStringLiteral("env");

}  // namespace

void mnResetEnvelop_Click(EditContext& c) {
    const NoteRange r = c.selectedRange();
    if (r.empty) return;
    Song& s = c.editedSong();
    QString undo, redo;
    // Notes already holding the default give equal records and add no lines, so a selection of
    // such notes makes no undo step.
    for (qint32 i = r.first; i <= r.last; ++i) {
        const QString before = s.SerializeNote(QStringLiteral("PROP"), i);
        SetNoteOption(s.NoteExt[i], kEnv, settings().DefaultEnv);
        const QString after = s.SerializeNote(QStringLiteral("PROP"), i);
        if (before != after) {
            undo += before + RecordLineEnd();
            redo += after + RecordLineEnd();
        }
    }
    if (undo.isEmpty()) return;
    c.pushUndo(undo, redo, QStringLiteral("エンベロープのリセット"));
    c.setModified(true);
    c.Redraw();
}

void ApplyCrossFadeEnvelope(EditContext& c, bool longForm) {
    NoteRange r = c.selectedRange();
    if (r.empty) return;
    // Note 0 has no earlier note to pair with, so the sweep starts at 1 and each i pairs note i -
    // 1 with note i.
    if (r.first <= 0) r.first = 1;
    Song& s = c.editedSong();
    // For example, with only note 0 selected, first becomes 1 and last stays 0.
    if (r.first > r.last) return;  // only note 0: no pair

    // The running tempo starts at the note before the first pair.
    float tempo = TempoAt(c, r.first - 1);
    QStringList before;
    // The snapshot covers first - 1..last, so note i is at before[i - first + 1]; with first = 3,
    // note 2 is before[0].
    for (qint32 i = r.first - 1; i <= r.last; ++i) before << s.SerializeNote(QStringLiteral("PROP"), i);
    for (qint32 i = r.first; i <= r.last; ++i) {
        const QString own = GetNoteOption(s.NoteExt.at(i - 1), QStringLiteral("tempo"));
        // A note's own "tempo" option replaces the running tempo for its pair and for every later
        // pair.
        if (!own.isEmpty()) tempo = float(Vb::Val(own));
        // A rest on either side leaves the pair without a cross-fade.
        if (IsRestLyric(s.Lyrics.at(i)) || IsRestLyric(s.Lyrics.at(i - 1))) continue;
        float pre = 0, overlap = 0, stp = 0;
        GetNoteStartTime(tempo, s, i, pre, overlap, stp);
        // The envelope goes on the earlier note i - 1, shaped by the overlap computed for note i.
        SetCrossFadeEnvelope(i - 1, s.NoteExt, overlap, longForm);
    }
    QString undo, redo;
    QList<qint32> changed;
    for (qint32 i = r.first - 1; i <= r.last; ++i) {
        const QString after = s.SerializeNote(QStringLiteral("PROP"), i);
        if (after == before.at(i - r.first + 1)) continue;
        undo += before.at(i - r.first + 1) + RecordLineEnd();
        redo += after + RecordLineEnd();
        changed << i;
    }
    // Cached renderings of changed notes are dropped before the empty check; with no change the
    // list is empty.
    c.deleteCachedNotes(changed);
    if (undo.isEmpty()) return;
    c.pushUndo(undo, redo, QStringLiteral("クロスフェードのエンベロープ"));
    c.setModified(true);
    c.Redraw();
}

// Every "env=" entry in the options field is replaced. An empty env blanks those entries, leaving
// empty slots in the join. When no entry exists, one is appended.
void EditEnvelopeText(QString& ext, const QString& env, const QString& pre, const QString& overlap) {
    QStringList fields = SplitNoteExt(ext);
    QStringList entries = fields.at(ExtOptions).split(OptionSeparator());
    bool found = false;
    for (QString& e : entries) {
        if (!e.startsWith(QStringLiteral("env="))) continue;
        e = env.isEmpty() ? QString() : QStringLiteral("env=") + env;
        found = true;
    }
    if (!found && !env.isEmpty()) {
        // Splitting an empty options field yields one empty entry, which is cleared so the new
        // entry has no separator before it.
        if (fields.at(ExtOptions).isEmpty()) entries.clear();
        entries << QStringLiteral("env=") + env;
    }
    fields[ExtOptions] = entries.join(OptionSeparator());
    ext = JoinNoteExt(fields);
    // The velocity part of field 0 stays: only pre-utterance and overlap are the caller's.
    SetNotePreOverlap(ext, pre, overlap);
}

// The short and long forms differ only in the longForm flag; the two "cmd" handlers route to these
// same two.
void mnCrossFadeEnv_Click(EditContext& context) { ApplyCrossFadeEnvelope(context, false); }

void mnCrossFadeEnv14_Click(EditContext& context) { ApplyCrossFadeEnvelope(context, true); }

void cmdCrossFadeEnv_Click(EditContext& context) { mnCrossFadeEnv_Click(context); }

void cmdCrossFadeEnv2_Click(EditContext& context) { mnCrossFadeEnv14_Click(context); }

void registerEnvelopeCommands(CommandRegistry& registry) {
    addEditCommand(registry, QStringLiteral("mnResetEnvelop"), mnResetEnvelop_Click);
    addEditCommand(registry, QStringLiteral("mnCrossFadeEnv"), mnCrossFadeEnv_Click);
    addEditCommand(registry, QStringLiteral("mnCrossFadeEnv14"), mnCrossFadeEnv14_Click);
    addEditCommand(registry, QStringLiteral("cmdCrossFadeEnv"), cmdCrossFadeEnv_Click);
    addEditCommand(registry, QStringLiteral("cmdCrossFadeEnv2"), cmdCrossFadeEnv2_Click);
}

}  // namespace tova
