// The lengths of a plug-in's reply. The exchange file gives each note in whole file ticks carried from
// the first note sent, so a note whose own length is not whole file ticks is sent a little longer or
// shorter than it is. What the plug-in changed is what it returned less what it was sent: the note
// gets its own length plus that change, and every note after it moves by that change alone.
#include "NoteSnapshot.h"
#include "exchange/plugins/PluginExchange.h"
#include "song/NoteExtension.h"
#include "support/SubTickSong.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test;
using namespace Qt::StringLiterals;

namespace {

// Where the line `key`=... of section `header` holds its value in `text`.
std::pair<qsizetype, qsizetype> valueSpan(const QString& text, const QString& header, const QString& key) {
    const qsizetype section = text.indexOf(u"[#"_s + header + u"]\r\n"_s);
    EXPECT_GE(section, 0) << header.toStdString();
    const qsizetype at = text.indexOf(u"\r\n"_s + key + u'=', section) + key.size() + 3;
    EXPECT_GT(at, section + key.size() + 2) << header.toStdString() << " " << key.toStdString();
    return {at, text.indexOf(u"\r\n"_s, at) - at};
}

// `text` with the value of `key` in section `header` set to `value`.
QString withValue(QString text, const QString& header, const QString& key, const QString& value) {
    const auto [at, size] = valueSpan(text, header, key);
    return text.replace(at, size, value);
}

// `text` with the "Length=" of section `header` moved by `change` file ticks.
QString withLengthChanged(const QString& text, const QString& header, qint64 change) {
    const auto [at, size] = valueSpan(text, header, u"Length"_s);
    return withValue(text, header, u"Length"_s, QString::number(text.mid(at, size).toLongLong() + change));
}

// `text` with the whole section `header` (its header line included) replaced by `by`.
QString withSection(QString text, const QString& header, const QString& by) {
    const qsizetype at = text.indexOf(u"[#"_s + header + u"]\r\n"_s);
    EXPECT_GE(at, 0) << header.toStdString();
    qsizetype end = text.indexOf(u"\r\n[#"_s, at);
    end = end < 0 ? text.size() : end + 2;
    return text.replace(at, end - at, by);
}

// The "Length=" of every section of `text`, header by header: the plug-in writing each again by itself.
QString onlyTheLengths(const QString& text) {
    QString out;
    static const QRegularExpression section(u"\\[#(\\w+)\\]\\r\\n(?:(?!\\[#)[^\\r\\n]*\\r\\n)*?Length=(\\d+)\\r\\n"_s);
    for (auto m = section.globalMatch(text); m.hasNext();) {
        const auto s = m.next();
        out += u"[#%1]\r\nLength=%2\r\n"_s.arg(s.captured(1), s.captured(2));
    }
    return out;
}

// `notes` with extension strings of six fields each, as a note read from a section has them.
NoteSnapshot sixFields(NoteSnapshot notes) {
    for (QString& ext : notes.ext) ext = SplitNoteExt(ext).join(u'\t');
    return notes;
}

// A song of whole file ticks, as the editor makes one.
void makeWholeTickSong(NoteArrays& notes) {
    notes.resizeNotes(6);
    for (qint32 i = 0; i < 6; ++i) {
        notes.Lengths[i] = 480 * (i + 1);
        notes.Lyrics[i] = QString(QChar(u'あ' + 2 * i));
        notes.NoteNums[i] = 40 + i;
    }
}

// Three notes, the second four times as fast as the first, which the file ends `lead` internal ticks
// after the song does (less than half a file tick): at the second's tempo that time is 4 × `lead` of
// its ticks.
void makeCarriedSong(NoteArrays& notes, qint32 lead, qint32 second) {
    notes.resizeNotes(3);
    notes.Lengths = {1532 - lead, second, 960};
    notes.Lyrics = {u"あ"_s, u"か"_s, u"さ"_s};
    notes.NoteNums = {33, 33, 33};
    notes.NoteExt = {QString(), u"\t\t\t\t\ttempo=480"_s, QString()};
}
// The second note of whole file ticks, 480, is sent as 478: 8 of its ticks are carried to it.
void makeCarriedSong(NoteArrays& notes) { makeCarriedSong(notes, 2, 1920); }
// The second note of one file tick, 4 internal ticks, is sent as 2: the file ends the first 1 tick early.
void makeShortCarriedSong(NoteArrays& notes) { makeCarriedSong(notes, -1, 4); }

}  // namespace

// Each row: a reply the plug-in may leave, made from the text sent, and the song it gives, made from the
// song before. The rows of replies that change no length, change a length of a song of whole file ticks,
// insert or delete notes, and lengths the reading refuses, hold as they always did; the rows marked
// (between ticks) change the length of a note the file's whole ticks do not hold.
TEST(PluginReplyLengths, ALengthChangedMovesTheSongAfterItByTheChangeAlone) {
    enum Fixture { SubTick, WholeTicks, Carried, ShortCarried };
    struct Row {
        const char* what;
        Fixture fixture;
        qint32 first, last;
        std::function<QString(const QString& sent)> reply;
        std::function<void(NoteSnapshot& song)> expected;  // none: the song as it was
        qint32 newLast;
    };
    const auto same = [](const QString& sent) { return sent; };
    const QString kInsert = u"[#INSERT]\r\nLength=300\r\nLyric=た\r\n"_s;
    const auto insertAt = [](NoteSnapshot& s, qsizetype i, qint32 length, const QString& lyric, qint32 noteNum, const QString& ext) {
        s.lengths.insert(i, length);
        s.lyrics.insert(i, lyric);
        s.noteNums.insert(i, noteNum);
        s.ext.insert(i, ext);
    };
    const auto removeAt = [](NoteSnapshot& s, qsizetype i) {
        s.lengths.removeAt(i);
        s.lyrics.removeAt(i);
        s.noteNums.removeAt(i);
        s.ext.removeAt(i);
    };
    const QList<Row> rows = {
        // Replies that change no length.
        {"the text sent", SubTick, 3, 8, same, nullptr, 8},
        {"the text sent in LF lines", SubTick, 3, 8, [](const QString& t) { return QString(t).replace(u"\r\n"_s, u"\n"_s); }, nullptr, 8},
        {"only the settings", SubTick, 3, 8, [](const QString&) { return u"[#SETTING]\r\nTempo=90\r\n"_s; }, nullptr, 8},
        {"each length as sent, alone in its section", SubTick, 3, 8, onlyTheLengths, nullptr, 8},
        {"a lyric", SubTick, 3, 8, [](const QString& t) { return withValue(t, u"0005"_s, u"Lyric"_s, u"ら"_s); },
         [](NoteSnapshot& s) { s.lyrics[5] = u"ら"_s; }, 8},
        {"the lyrics of the notes around the selection", SubTick, 3, 8,
         [](const QString& t) { return withValue(withValue(t, u"PREV"_s, u"Lyric"_s, u"P"_s), u"NEXT"_s, u"Lyric"_s, u"N"_s); },
         [](NoteSnapshot& s) { s.lyrics[2] = u"P"_s; s.lyrics[9] = u"N"_s; }, 8},
        {"a length of 0 or less, which the reading refuses", SubTick, 3, 8,
         [](const QString& t) { return withValue(withValue(t, u"0005"_s, u"Length"_s, u"0"_s), u"0006"_s, u"Length"_s, u"-5"_s); },
         nullptr, 8},
        // Notes inserted and deleted: an inserted note is as long as written.
        {"a note inserted", SubTick, 3, 8, [&](const QString& t) { return QString(t).insert(t.indexOf(u"[#0005]"_s), kInsert); },
         [&](NoteSnapshot& s) { insertAt(s, 5, 1200, u"た"_s, 33, QString()); }, 9},
        {"a note inserted after the song", SubTick, 7, 9, [&](const QString& t) { return t + kInsert; },
         [&](NoteSnapshot& s) { insertAt(s, 10, 1200, u"た"_s, 0, QString()); }, 10},
        {"a note added after the selection, as a copy of the note after it", SubTick, 3, 8,
         [](const QString& t) { return QString(t).insert(t.indexOf(u"[#NEXT]"_s), u"[#0009]\r\nLength=100\r\nLyric=x\r\n"_s); },
         [&](NoteSnapshot& s) { insertAt(s, 9, 400, u"x"_s, 33, QString(s.ext[9])); }, 9},
        {"a note deleted", SubTick, 3, 8, [](const QString& t) { return withSection(t, u"0005"_s, u"[#DELETE]\r\n"_s); },
         [&](NoteSnapshot& s) { removeAt(s, 5); }, 7},
        // A song of whole file ticks: a length changed is taken as written.
        {"a length changed, of a song of whole ticks", WholeTicks, 1, 3,
         [](const QString& t) { return withLengthChanged(withLengthChanged(t, u"0002"_s, 7), u"NEXT"_s, -3); },
         [](NoteSnapshot& s) { s.lengths[2] = 1468; s.lengths[4] = 2388; }, 3},
        // Lengths changed of notes between file ticks: the note's own length plus the change.
        {"+1 (between ticks)", SubTick, 3, 8, [](const QString& t) { return withLengthChanged(t, u"0006"_s, 1); },
         [](NoteSnapshot& s) { s.lengths[6] = 962 + 4; }, 8},
        {"-1 (between ticks)", SubTick, 3, 8, [](const QString& t) { return withLengthChanged(t, u"0005"_s, -1); },
         [](NoteSnapshot& s) { s.lengths[5] = 1529 - 4; }, 8},
        {"+40 (between ticks)", SubTick, 3, 8, [](const QString& t) { return withLengthChanged(t, u"0003"_s, 40); },
         [](NoteSnapshot& s) { s.lengths[3] = 1923 + 160; }, 8},
        {"the notes around the selection +1 and -1 (between ticks)", SubTick, 3, 8,
         [](const QString& t) { return withLengthChanged(withLengthChanged(t, u"PREV"_s, 1), u"NEXT"_s, -1); },
         [](NoteSnapshot& s) { s.lengths[2] = 1531 + 4; s.lengths[9] = 1925 - 4; }, 8},
        {"+1 after a note deleted and one inserted (between ticks)", SubTick, 3, 8,
         [&](const QString& t) { return withSection(withLengthChanged(t, u"0005"_s, 1), u"0004"_s, u"[#DELETE]\r\n"_s + kInsert); },
         [&](NoteSnapshot& s) { s.lengths[4] = 1200; s.lyrics[4] = u"た"_s; s.ext[4].clear(); s.lengths[5] = 1529 + 4; }, 8},
        {"no length, on a note of whole ticks sent with the lead carried to it", Carried, 1, 1,
         [](const QString&) { return u"[#0001]\r\nLyric=き\r\n"_s; }, [](NoteSnapshot& s) { s.lyrics[1] = u"き"_s; }, 1},
        {"+2 on a note of whole ticks sent with the lead carried to it (between ticks)", Carried, 1, 1,
         [](const QString& t) { return withLengthChanged(t, u"0001"_s, 2); },
         [](NoteSnapshot& s) { s.lengths[1] = 1920 + 8; }, 1},
        {"-1 on a note of 4 ticks sent as 2: held to the least length, 1 (between ticks)", ShortCarried, 1, 1,
         [](const QString& t) { return withLengthChanged(t, u"0001"_s, -1); }, [](NoteSnapshot& s) { s.lengths[1] = 1; }, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NoteArrays song;
        const float tempo = kSubTickSongTempo;  // every song's here
        switch (row.fixture) {
        case SubTick: MakeSubTickSong(song); break;
        case WholeTicks: makeWholeTickSong(song); break;
        case Carried: makeCarriedSong(song); break;
        case ShortCarried: makeShortCarriedSong(song); break;
        }
        NoteSnapshot expected = snapshotOf(song);
        if (row.expected) row.expected(expected);
        const QString sent = BuildPluginExchangeText(song, tempo, row.first, row.last, tempo, QString(), QString());
        qint32 last = row.last;
        ApplyPluginReply(row.reply(sent), row.first, last, song, tempo);
        EXPECT_EQ(sixFields(snapshotOf(song)), sixFields(expected));
        EXPECT_EQ(last, row.newLast);
    }
}

// Many replies, each changing the length of one note sent (the note before the selection, a selected
// one or the note after it) by 1 to 40 file ticks either way, over songs of lengths between file ticks
// and tempo changes: the note gets its own length plus the change, every other note keeps its own, so
// the song after the note moves by exactly the change.
TEST(PluginReplyLengths, EveryChangedLengthMovesTheSongAfterItByExactlyTheChange) {
    QRandomGenerator random(95);
    NoteArrays song;
    float songTempo = 120.0f;
    qint64 moved = 0, movedBeyondHalfATick = 0;
    double worstMs = 0;
    const int replies = 5000;
    for (int r = 0; r < replies; ++r) {
        if (r % 50 == 0) {  // a new song now and then
            const qint32 count = 8 + qint32(random.bounded(32));
            song.resizeNotes(count);
            songTempo = float(60 + random.bounded(180));
            for (qint32 i = 0; i < count; ++i) {
                song.Lengths[i] = 200 + qint32(random.bounded(3800));
                song.Lyrics[i] = random.bounded(5) == 0 ? u"R"_s : u"あ"_s;
                song.NoteNums[i] = 30 + qint32(random.bounded(30));
                song.NoteExt[i] = random.bounded(5) == 0 ? u"\t\t\t\t\ttempo=%1"_s.arg(40 + random.bounded(400)) : QString();
            }
        }
        const qint32 count = song.noteCount();
        const qint32 first = qint32(random.bounded(count)), last = first + qint32(random.bounded(count - first));
        const qint32 from = std::max(first - 1, 0), to = std::min(last + 1, count - 1);
        const qint32 changed = from + qint32(random.bounded(to - from + 1));
        const QString header = changed < first ? u"PREV"_s : changed > last ? u"NEXT"_s : u"%1"_s.arg(changed, 4, 10, QChar(u'0'));
        const qint64 change = (1 + random.bounded(40)) * (random.bounded(2) ? 1 : -1);
        const QString sent = BuildPluginExchangeText(song, songTempo, first, last, 100.0f, QString(), QString());

        NoteArrays after = song;
        qint32 newLast = last;
        ApplyPluginReply(withLengthChanged(sent, header, change), first, newLast, after, songTempo);
        ASSERT_EQ(newLast, last);
        ASSERT_EQ(after.noteCount(), count);
        QList<qint32> expected = song.Lengths.mid(0, count);
        expected[changed] += qint32(change * 4);
        if (after.Lengths.mid(0, count) == expected) continue;
        // How far the song after the note moved beyond the change, in ms at the note's tempo.
        const double beyond = after.Lengths[changed] - expected[changed];
        if (++moved <= 3) EXPECT_EQ(after.Lengths.mid(0, count), expected) << header.toStdString() << " " << change;
        if (std::abs(beyond) > 2) ++movedBeyondHalfATick;
        worstMs = std::max(worstMs, std::abs(beyond) * 60000.0 / 1920.0 / EntryTempos(song, songTempo)[changed]);
    }
    EXPECT_EQ(moved, 0) << moved << " of " << replies << " replies moved the song after the note other than by the change, "
                        << movedBeyondHalfATick << " by more than half a file tick, up to " << worstMs << " ms";
}
