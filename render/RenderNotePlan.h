#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tova {

// The working values of one note of a render, as the render batch writer and the in-process renderer
// both use them. Times are milliseconds.
//
// A note's plan is the same whether the render starts at the song's first note or at a later one up to
// the note (a played selection against the whole song: the same lines, tool 2 arguments and cache name),
// with two exceptions. Tool 1's length (`fileTicks`, `toolShift`), carried from the render's first note,
// may differ by a file tick where the song's lengths before the note are not whole file ticks; so may the
// overlap in its envelope (`env`) after a piece whose length then comes out below 0 (see
// RenderNotePlanner::Plan). And a note whose options hold "tempo=" ahead of its own `tempo` entry or
// without one (a key that ends in "tempo", a label "tempo=75") sets the running tempo of a render that
// passes it to the number after that text, while a render that starts after it starts from the tempo the
// notes' `tempo` entries give.
struct RenderNotePlan {
    qint32 index = 0;
    bool rest = false;
    float tempoBefore = 0;  // the tempo in force before the note
    float tempo = 0;        // the running tempo at the note (its own `tempo` option applied)
    // The note's length in internal ticks as the song's project file holds it: whole file ticks carried
    // from the song's first note (song/FileLengths.h), the song's own length when that is whole ticks. Every
    // time of the plan (and so every value tool 2 is given) is of this length, so a song renders the same
    // before and after it is saved and opened again, from wherever the render starts.
    qint32 ticks = 0;
    // The length tool 1 is given, in file ticks: whole file ticks carried from the render's first note,
    // so that each note of the output starts and ends within half a file tick of where the song plays it,
    // counted from the render's start. The same as `ticks` / 4 for a render from the song's first note.
    qint64 fileTicks = 0;
    // The ms by which tool 1's length (fileTicks) differs from `length`: added where tool 1 is given a
    // length in ms (the old time form, `$patch` and `$direct` notes). 0 for a render from the first note.
    float toolShift = 0;
    float length = 0;       // the note's length (of `ticks`)
    float nextPre = 0;      // the next note's pre-utterance and overlap (0 after the last note)
    float nextOvl = 0;

    // Sung notes only.
    QString name;        // the sample: its file name without extension, sub-folder kept
    QString sampleExt;   // ".wav" or ".aiff", spelled as the oto record spells it (else as the file on disk)
    bool noSample = false;  // no sample file exists for the note: it renders silent
    double offset = 0;   // the oto entry's offset, consonant and cutoff
    double consonant = 0;
    double cutoff = 0;
    QString intensity;   // "100" when the note gives none
    QString modulation;
    float velocity = 100;
    float pre = 0;       // pre-utterance, overlap and start point after the velocity factor and fitting
    float ovl = 0;
    float stp = 0;
    float required = 0;   // the length tool 2 renders: a multiple of 50 with at least 50 to spare
    double sounding = 0;  // pre + length - next pre-utterance + next overlap
    QString env;          // the envelope fitted to the sounding length, its overlap (tool 1's) filled in
    QString pitchText;    // as tool 2 gets it in the batch (compact only while EncodePitchData is on)
    QString expression;   // the encoded expression curve, or ""
    QString flags;        // the note's flags, the project flags after them, "E"/"e" written "/E"/"/e"
    QStringList userVariables;  // the option entries whose key begins with "@" the render carries, in list order
    QStringList leftOutVariables;  // the keys ("@name") of those whose name it cannot carry: left out of the render
    QStringList leftOutValueVariables;  // the keys of those whose value it cannot carry: left out likewise
    QString patch;        // the `$patch` option
    bool direct = false;  // a non-empty `$direct` option
    QString noteName;     // "C4" style
    QString cacheFileName;  // with the render cache on: the note's cache file name (no folder)

    // The sample's path in the voice folder.
    QString samplePath(const QString& voiceDir) const;
    // The sample as tool 2 is given it on every road: the voice folder, "\" and the sample's name in the
    // bank, as the render batch writes it. Tool 2 takes the part before the first "\" as the bank's
    // folder, out of which the frequency tables it writes never lead.
    QString toolSamplePath(const QString& voiceDir) const;
    // The wave a `$patch` note plays: the option's file in the project's folder, or "R.wav" (silence)
    // when there is no such file, the option names a place outside that folder, or the song has never
    // been saved (it has no folder).
    QString patchPath(const QString& projectPath) const;
    // The velocity as tool 2 gets it, and tool 2's arguments from input to pitch text as the render batch
    // passes them; the cache file name's digest is made of these.
    QStringList tool2Arguments(const QString& voiceDir) const;
    // The cache file name (no folder) of a sung note's rendering: its index, sample, note name, required
    // length and the digest of tool 2's arguments.
    QString cacheName(const QString& voiceDir) const;
};

}  // namespace tova
