#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tova {

struct RenderNotePlan;
class Song;

// What one render left out, for its finish message: the sung notes that found no sample file (a lyric
// the voice bank lacks, a prefix-map suffix it lacks), which come out silent, and the note options the
// render could not carry as batch variables, for their names or for their values, which it did without
// (the song keeps them).
class MissingSamples {
public:
    // Counts the plans that have no sample and notes their left-out options; `song` gives the lyrics as
    // the user wrote them.
    void add(const Song& song, const RenderNotePlan& plan);
    void clear() {
        count_ = 0;
        lyrics_.clear();
        leftOut_.clear();
        leftOutValues_.clear();
    }

    qint32 count() const { return count_; }
    const QStringList& lyrics() const { return lyrics_; }
    const QStringList& leftOutOptions() const { return leftOut_; }
    // "" when every note had its sample and every option was carried; else a sentence naming the count
    // and the first distinct lyrics, one naming each option left out for its name once (its key), and
    // one naming each option left out for its value once.
    QString text() const;

    // Distinct lyrics named in the text before "…".
    static constexpr qsizetype kShownLyrics = 10;

private:
    qint32 count_ = 0;
    QStringList lyrics_;  // distinct, in order of first use
    QStringList leftOut_;  // option keys, distinct, in order of first use
    QStringList leftOutValues_;  // likewise, of the options left out for their values
};

}  // namespace tova
