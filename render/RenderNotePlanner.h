#pragma once

#include "render/RenderNotePlan.h"
#include "render/RenderNoteTiming.h"
#include "song/FileLengths.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace tova {

class MissingSampleMarks;
class Song;

// Walks the notes of a render range and works out each note's values (RenderNotePlan): the running
// tempo, the note and next-note timing, the sample and oto entry, velocity, pre-utterance and overlap
// fitted to the previous note, the required and sounding lengths, the envelope, the pitch curve, the
// flags and the cache file name. The voice bank's oto table and prefix map must be loaded.
//
// A note is worked out with the song's lengths as its project file holds them (whole file ticks carried
// from the song's first note, song/FileLengths.h), and tool 1's length of it carried from the first note
// planned (RenderNotePlan::ticks and fileTicks). Planning a note up to note i costs one step a note from
// the song's first note on, as finding the tempo in force there does.
//
// Planning a note changes the song the way rendering it does: with the song's mode-2 switch on its
// mode-2 pitch curve is computed first, and its `expression` and `pitches` options are consumed; with
// CheckVoiceFile on its missing-sample mark is cleared or set. The song's lengths are its own again
// when Plan returns (while it works they are those of the file).
class RenderNotePlanner {
public:
    // A walk that starts at note `first`: the tempo in force before it and the length of the note
    // before it (the first note of the song has none).
    RenderNotePlanner(Song& song, qint32 first, MissingSampleMarks* marks);

    // The tempo in force before the next note to plan.
    float tempo() const { return tempo_; }

    // The values of note i; notes must be planned in order from `first` on.
    RenderNotePlan Plan(qint32 i);

    // A note's length in ms at a tempo, rounded to the microsecond (1920 internal ticks a beat).
    static float NoteLengthMs(qint32 ticks, float tempo);

private:
    // The plan of note i with the song's lengths those of its file.
    RenderNotePlan plan(qint32 i);
    // The file's lengths of the song's notes up to note `last` in `fileLengths_`.
    void carryTo(qint32 last);

    // Whether a sample file of the voice folder exists (the name may hold a sub-folder written with
    // "\"). Each file is looked at once in a walk: the notes of a song use a few samples many times.
    bool sampleExists(const QString& voiceDir, const QString& name, const QString& extension);

    // The extension of an existing sample as the tools get it: as the oto record spells it ("a.WAV" for
    // the name "a", the extension ".wav" and the record "a.WAV"); for a sample no record names, as the
    // file is spelled on disk (looked at once a walk).
    QString spelledExtension(const QString& voiceDir, const QString& name, const QString& extension,
                             const QString& otoFile);

    Song& song_;
    MissingSampleMarks* marks_;
    RenderNoteTiming timing_;
    float tempo_ = 0;
    float nextTempo_ = 0;
    float prevLength_ = 0;
    QList<qint32> fileLengths_;  // the song's lengths, those before carried_ as its project file holds them
    qint32 carried_ = 0;
    FileLengths songCarry_;      // from the song's first note
    FileLengths rangeCarry_;     // from the first note planned
    // The ms by which tool 1's length of the note planned last falls below 0 where it is carried otherwise
    // than the song's: added to the next sung note's overlap (see Plan).
    float shortfall_ = 0;
    QHash<QString, bool> sampleFiles_;  // sample path -> exists, for this walk
    QHash<QString, QString> spelledExtensions_;  // sample path -> extension as on disk, for this walk (no record)
};

}  // namespace tova
