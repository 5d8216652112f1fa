#include "commands/CrossFadeCommands.h"

#include "commands/CommandFrame.h"
#include "commands/CommandRegistry.h"
#include "commands/EditContext.h"
#include "commands/JobProgress.h"
#include "core/MessageTable.h"
#include "platform/MessageBoxPort.h"
#include "render/CacheFiles.h"
#include "render/CrossFade.h"
#include "render/CurrentRenderings.h"
#include "render/NoteRenderParams.h"
#include "song/NoteCache.h"
#include "song/Song.h"

#include <iterator>

namespace tova {

namespace {

// Raised while an optimisation runs: the events handled between notes may start the command again.
bool running = false;

// Gives the roll the keyboard focus when the command ends, however it ends.
struct FocusRollAtEnd {
    EditContext& c;
    ~FocusRollAtEnd() { c.focusRoll(); }
};

}  // namespace

void cmdCorrectCrossFade_Click(EditContext& c) {
    if (running) return;
    const NoteRange r = c.selectedRange();
    if (r.empty || r.first > r.last) return;
    running = true;
    struct Lower {
        ~Lower() { running = false; }
    } lower;

    Song& s = c.editedSong();
    // The renderings of the whole range from one listing of the cache folder (the run changes no file),
    // each note's only where it bears the name a render gives the note now: another was made of the
    // note as it was before a change whose removal never ran (dropped at exit, or lost with the
    // program). The names are those of the notes as the run finds them; the start points it moves are
    // not tool 2's.
    QHash<int32_t, QStringList> cacheFiles =
        CurrentRenderingsOf(NoteCacheFilesByIndex(s.CacheDir), CurrentCacheFileNames(s, r.first - 1, r.last));
    // Renderings whose removal is under way count as removed.
    if (NoteCache* cache = c.renderCache())
        for (auto it = cacheFiles.begin(); it != cacheFiles.end();)
            it = cache->DeletionPending(s.CacheDir, it.key()) ? cacheFiles.erase(it) : std::next(it);
    const QString status = GetMessage(QStringLiteral("クロスフェード最適化中"));
    QString undo, redo;
    {
        FocusRollAtEnd focus{c};
        JobProgress progress(c, r.last - r.first + 1, r.first < r.last);
        // The tempos at notes i - 2, i - 1 and i, looked up once for the first note and then carried
        // from note to note (the run changes no tempo): a note costs the same however long the song.
        float tempoBefore2 = 0, tempoBefore = 0, tempoAtNote = 0;
        qint32 walked = -1;  // the note tempoAtNote belongs to
        for (qint32 i = r.first; i <= r.last; ++i) {
            if (i == 0) continue;
            progress.UpdateProgress(status, i - r.first + 1);
            if (progress.stopRequested()) break;
            if (walked < 0) {
                tempoBefore2 = TempoAt(c, i - 2);
                tempoBefore = TempoAt(c, i - 1);
                tempoAtNote = TempoAt(c, i);
                walked = i;
            }
            while (walked < i) {
                tempoBefore2 = tempoBefore;
                tempoBefore = tempoAtNote;
                GetNoteTempo(s, ++walked, tempoAtNote);
            }
            const float tempoPrev = i >= 2 ? tempoBefore2 : tempoBefore;
            const float tempo = tempoBefore;
            const float tempoNext = tempoAtNote;
            const QString before = s.SerializeNote(QStringLiteral("PROP"), i);
            if (!OptimiseCrossFade(cacheFiles, tempoPrev, tempo, tempoNext, i - 1, s)) continue;
            const QString after = s.SerializeNote(QStringLiteral("PROP"), i);
            if (after == before) continue;  // already at its best place
            undo += before + RecordLineEnd();
            redo += after + RecordLineEnd();
        }
        if (redo != undo) {
            MessageRequest ask;
            ask.text = GetMessage(QStringLiteral("適用範囲のキャッシュを削除しますか？"));
            ask.buttons = MsgButtons::YesNo;
            ask.icon = MsgIcon::Question;
            if (c.messageBox().show(ask) == MsgResult::Yes) c.deleteCachedNotes(r.first, r.last);
            c.pushUndo(undo, redo, QStringLiteral("クロスフェード最適化"));
            c.setModified(true);
        } else {
            MessageRequest none;
            none.text = GetMessage(QStringLiteral("対象なし/最適化済み/キャッシュがありません"));
            none.icon = MsgIcon::Exclamation;
            c.messageBox().show(none);
        }
    }
}

void mnCorrectCrossFade_Click(EditContext& context) { cmdCorrectCrossFade_Click(context); }

void registerCrossFadeCommands(CommandRegistry& registry) {
    addEditCommand(registry, QStringLiteral("cmdCorrectCrossFade"), cmdCorrectCrossFade_Click);
    addEditCommand(registry, QStringLiteral("mnCorrectCrossFade"), mnCorrectCrossFade_Click);
}

}  // namespace tova
