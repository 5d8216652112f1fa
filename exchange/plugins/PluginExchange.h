#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tova {

struct NoteArrays;

// The plug-in exchange file: the text handed to a plug-in and the rules that apply what it returns.
//
// Sent (CR LF lines): "[#SETTING]", "Tempo=" (the tempo at the first selected note, "0.00"),
// "VoiceDir=", "CacheDir="; the note before the selection as section "PREV" (unless the selection
// starts at note 0); each selected note as a section named by its index in four digits; the note after
// the selection as "NEXT" (when there is one). No "[#TRACKEND]". Each section's "Length=" is in whole
// file ticks carried from the first section sent (song/FileLengths.h), so every note sent starts and
// ends within half a file tick of where the song plays it.
//
// Returned: the text cut at every "[#" that begins a line (one inside a value is text), the pieces
// handled in order from a cursor at the first selected note: "DELETE" deletes the note at the cursor,
// "PREV" and "NEXT" set the notes around the selection, "SETTING" is ignored, "INSERT" inserts a note
// at the cursor, a piece whose first four characters form a number sets the note at the cursor (and
// inserts one past the selection's end); each of the last two moves the cursor on. Anything else is
// skipped.

// `songTempo` is the song's own tempo (before any note's), from which the tempo in force before the
// first section sent is found.
QString BuildPluginExchangeText(const NoteArrays& notes, float songTempo, qint32 first, qint32 last, float tempo,
                                const QString& voiceDir, const QString& cacheDir);

// The "Length=" the exchange text gives the notes from..to it sends (the note before the selection when
// there is one, the selected notes, the note after them when there is one), in that order.
struct PluginSentLengths {
    qint32 from = 0;
    QList<qint64> lengths;
    // What was sent for note i, or -1 when it was not sent.
    qint64 of(qint32 i) const { return i >= from && i - from < lengths.size() ? lengths.at(i - from) : -1; }
};
PluginSentLengths PluginExchangeLengths(const NoteArrays& notes, float songTempo, qint32 first, qint32 last);

// A returned text made safe to apply: every control character other than CR and LF is removed (a TAB
// inside a lyric or flags would split the note's fields).
QString SanitizePluginReply(const QString& reply);

// Applies a returned text to the notes (the selection first..last, first <= last; `songTempo` as for
// BuildPluginExchangeText). On return `last` is the index of the last note of the changed range (first -
// 1 when every note was deleted). Works in one pass over the song whatever the number of sections. A
// note sent keeps its own length (internal ticks, which the file's whole ticks need not hold) plus what
// the plug-in changed of it, the "Length=" returned less the one sent (at least one tick is left): a
// reply that changes a lyric moves no note, and one that changes a length moves the notes after it by
// that change alone. An inserted note's length is taken as written. A note left without a length gets
// 60 ticks, as a project file's note does. Every "@" and "$" option with a value is taken whatever its name; the
// key of a variable the render will not carry (song/ReservedNoteVariables.h) is added to `unrendered`
// when given. A note's tempo beyond what a song takes is held to it and said in `held` (when given),
// with the values found and used.
void ApplyPluginReply(const QString& reply, qint32 first, qint32& last, NoteArrays& notes, float songTempo,
                      QStringList* unrendered = nullptr, QStringList* held = nullptr);

}  // namespace tova
