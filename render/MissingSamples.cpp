/*
 * Gathers what a render left out, one note plan at a time, and turns it into the finish message.
 * add() skips rests and keeps each left-out option key once, in order of first use. It also counts
 * every note without a sample, keeping each note's lyric once. text() writes one sentence for each
 * tally that is not empty and joins them with newlines.
 */
#include "render/MissingSamples.h"

#include "core/MessageTable.h"
#include "render/RenderNotePlan.h"
#include "song/Song.h"

namespace tova {

namespace {

// The first names, each in double quotes, joined by ", ", and "…" when there are more.
QString shownList(const QStringList& names) {
    // Example: twelve distinct names show the first ten in quotes, then ", …"; ten or fewer show
    // them all with no ellipsis.
    QStringList shown = names.mid(0, MissingSamples::kShownLyrics);
    for (QString& name : shown) name = u'"' + name + u'"';
    QString list = shown.join(QStringLiteral(", "));
    if (names.size() > MissingSamples::kShownLyrics) list += QStringLiteral(", …");
    return list;
}

}  // namespace

void MissingSamples::add(const Song& song, const RenderNotePlan& plan) {
    if (plan.rest) return;
    for (const QString& key : plan.leftOutVariables)
        if (!leftOut_.contains(key)) leftOut_.append(key);
    for (const QString& key : plan.leftOutValueVariables)
        if (!leftOutValues_.contains(key)) leftOutValues_.append(key);
    if (!plan.noSample) return;
    ++count_;
    // Every note without a sample is counted, but its lyric is listed once; an index past the
    // lyrics gives an empty lyric.
    const QString lyric = song.Lyrics.value(plan.index);
    if (!lyrics_.contains(lyric)) lyrics_.append(lyric);
}

QString MissingSamples::text() const {
    QStringList said;
    if (count_ > 0)
        said << GetMessage(QStringLiteral("音声ファイルのないノートが{1}個あり、無音になりました: {2}"), QString::number(count_),
                           MessageArg::userText(shownList(lyrics_)));
    if (!leftOut_.isEmpty())
        said << GetMessage(QStringLiteral("wavファイルの生成に使えない名前のオプションを除いて生成しました（プロジェクトには残っています）: {1}"),
                           MessageArg::userText(shownList(leftOut_)));
    if (!leftOutValues_.isEmpty())
        said << GetMessage(QStringLiteral("wavファイルの生成に使えない値のオプションを除いて生成しました（プロジェクトには残っています）: {1}"),
                           MessageArg::userText(shownList(leftOutValues_)));
    return said.join(u'\n');
}

}  // namespace tova
