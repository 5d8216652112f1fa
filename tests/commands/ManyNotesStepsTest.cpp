// Steps that put back or take out many notes at once: applying an undo record's runs of "INS" and
// "DEL" lines together gives exactly what applying its lines one at a time gives, and quantise and
// rest removal, which remove their notes together, write the records and leave the songs they always
// did.
#include "EditCommandsFixture.h"
#include "commands/ClipboardCommands.h"
#include "commands/MoveCommands.h"
#include "song/FreeText.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <functional>

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test;
using namespace Qt::StringLiterals;

namespace {

// A window as the song sees it: lyrics pass the lyric rule and the sample's timing goes into the note
// (as the main window does), and everything asked of it is kept for comparing.
class RecordingHost : public SongHost {
public:
    explicit RecordingHost(Song& song) : song_(song) {}
    void UpdateCaption() override {}
    void DrawBackground() override {}
    void DrawNotes() override {}
    void ApplyLyricText(qint32 index, const QString& text) override {
        // The note by its values (its index is where it stands when the window is asked).
        applied << text + u' ' + QString::number(song_.NoteNums.at(index)) + u' ' +
                       QString::number(song_.Lengths.at(index)) + u' ' + song_.NoteExt.at(index);
        SetNotePreOverlap(song_.NoteExt[index], u"7"_s, u"3"_s);
        song_.Lyrics[index] = SafeFreeText(text, FreeTextUse::Lyric);
        song_.SetModified(true);
    }
    void SetLyricQueueText(const QString& text) override { lyricQueue = text; }
    void SetUndoMenuCaption(const QString& caption) override { undoCaption = caption; }
    void SetUndoMenuEnabled(bool) override {}
    void SetRedoMenuCaption(const QString& caption) override { redoCaption = caption; }
    void SetRedoMenuEnabled(bool) override {}
    // What the roll's geometry keeps: the fewest notes any trim left (one empty record for none).
    void TrimNoteGeometry(qint32 count) override { geometry = std::min(geometry, std::max(count, 1)); }

    QStringList applied;
    QString lyricQueue, undoCaption, redoCaption;
    qint32 geometry = INT_MAX;

private:
    Song& song_;
};

class RecordingCache : public NoteCache {
public:
    void DeleteNoteCacheFiles(const QString&, qint32 index) override { deleted << index; }
    QList<qint32> deleted;
};

// Applying a record one line at a time, each line on the arrays as the lines before left them: the
// song's own primitives, as undo and redo always applied records.
void applyOneAtATime(Song& s, const QString& text) {
    const auto number = [](const QString& t) { return t.toInt(); };
    const qint32 selStart = s.SelStart, selEnd = s.SelEnd;
    bool seenInsert = false;
    QList<qint32> changed;
    for (const QString& line : text.split(u"\r\n"_s)) {
        QStringList f = line.split(u'\t');
        f.resize(11);
        const QString ext = f.mid(5, 6).join(u'\t');
        if (f[0] == u"DEL") {
            s.RemoveNotes(number(f[1]), number(f[2]), false);
        } else if (f[0] == u"INS") {
            qint32 index = number(f[1]);
            s.InsertNotes(index, number(f[2]), f[3], number(f[4]), false);
            s.NoteNums[index] = number(f[4]);
            s.NoteExt[index] = ext;
            if (!seenInsert) s.SelStart = index;
            seenInsert = true;
            s.SelEnd = index;
        } else if (f[0] == u"PROP") {
            const qint32 index = number(f[1]);
            s.Lengths[index] = number(f[2]);
            s.Lyrics[index] = f[3];
            s.NoteNums[index] = number(f[4]);
            s.NoteExt[index] = ext;
            changed << index;
        } else if (f[0] == u"KEY") {
            s.SelStart = number(f[2]);
            s.SelEnd = number(f[3]);
            s.ChangeNoteKeys(number(f[1]), true);
            s.SelStart = selStart;
            s.SelEnd = selEnd;
        } else if (f[0] == u"LYRIC") {
            s.host()->SetLyricQueueText(f[1]);
        }
    }
    if (!changed.isEmpty()) s.cache()->DeleteCacheFilesOfNotes(s.CacheDir, changed);
    s.SetModified(s.SavedUndoPos != s.UndoPos);
}

// One song with its own window and cache.
struct Side {
    Song song;
    RecordingHost host{song};
    RecordingCache cache;
    Side() { song.attach(&host, &cache); }
    explicit Side(const Song& from) : song(from) { song.attach(&host, &cache); }
};

// Two copies of a song: `fast` applies records as undo and redo do, `slow` one line at a time.
struct Pair {
    Side fast, slow;
    explicit Pair(const Song& from) : fast(from), slow(from) {}

    void undo() {
        ASSERT_TRUE(fast.song.Undo());
        applyOneAtATime(slow.song, slow.song.UpdateUndoMenuAfterUndo());
    }
    void redo() {
        ASSERT_TRUE(fast.song.Redo());
        applyOneAtATime(slow.song, slow.song.UpdateUndoMenuAfterRedo());
    }
    void apply(const QString& record) {
        fast.song.ApplyUndoRecord(record);
        applyOneAtATime(slow.song, record);
    }
    // `windowCalls`: the window was asked the same; a record that removes or overwrites a note it has
    // just inserted asks it less (about a note that the record then takes back).
    void expectSame(const std::string& where, bool windowCalls = true) const {
        SCOPED_TRACE(where);
        const Song& a = fast.song;
        const Song& b = slow.song;
        EXPECT_EQ(a.Lengths, b.Lengths);
        EXPECT_EQ(a.Lyrics, b.Lyrics);
        EXPECT_EQ(a.NoteNums, b.NoteNums);
        EXPECT_EQ(a.NoteExt, b.NoteExt);
        EXPECT_EQ(a.SelStart, b.SelStart);
        EXPECT_EQ(a.SelEnd, b.SelEnd);
        EXPECT_EQ(a.IsModified, b.IsModified);
        EXPECT_EQ(a.WasModified, b.WasModified);
        EXPECT_EQ(a.UndoPos, b.UndoPos);
        EXPECT_EQ(a.SavedUndoPos, b.SavedUndoPos);
        EXPECT_EQ(a.UndoTexts, b.UndoTexts);
        EXPECT_EQ(a.RedoTexts, b.RedoTexts);
        EXPECT_EQ(a.UndoCaptions, b.UndoCaptions);
        if (windowCalls) EXPECT_EQ(fast.host.applied, slow.host.applied);
        EXPECT_EQ(fast.host.geometry, slow.host.geometry);
        EXPECT_EQ(fast.host.lyricQueue, slow.host.lyricQueue);
        EXPECT_EQ(fast.host.undoCaption, slow.host.undoCaption);
        EXPECT_EQ(fast.host.redoCaption, slow.host.redoCaption);
        EXPECT_EQ(fast.cache.deleted, slow.cache.deleted);
    }
};

// `count` notes that tell one another apart, a short rest after every fifth sung note, a negative
// note number on some (records keep it exactly), and lyrics the lyric rule changes on some.
void fillSong(Song& s, qint32 count) {
    s.makeEmpty();
    s.resizeNotes(count);
    for (qint32 i = 0; i < count; ++i) {
        const bool rest = i % 6 == 5;
        s.Lengths[i] = rest ? 80 : 1920 + (i % 7) * 10;
        s.Lyrics[i] = rest ? u"R"_s : i % 11 == 3 ? u"a\\nb"_s : QString(QChar(u'あ' + i % 40));
        s.NoteNums[i] = i % 13 == 4 ? -3 : 30 + i % 24;
        s.NoteExt[i] = u"10:5:100\t100\t0\t\tg-%1\tlabel=L%1"_s.arg(i);
    }
    s.SelStart = s.SelEnd = count;
    s.ResetUndoHistory();
    s.SetModified(false);
}

// Runs a command on an edit context over a copy of `song` and hands back the song it leaves, with
// its history.
Song afterCommand(const Song& song, const std::function<void(EditFixture&)>& command) {
    EditFixture f;
    f.c.s = song;
    f.c.s.attach(&f.host, &f.c.cache);
    command(f);
    Song out = f.c.s;
    out.attach(nullptr, nullptr);
    return out;
}

const qint32 kNotes = 3000;

}  // namespace

// Whole-song steps: a delete's undo and redo and a paste's redo and undo at the start, in the middle and
// at the end of the song, quantise and rest removal over a select-all and over a part, each undone and
// redone twice.
TEST(ManyNotesRecords, CommandStepsApplyAsLineByLine) {
    Song song;
    fillSong(song, kNotes);
    const auto select = [](EditFixture& f, qint32 a, qint32 b) { f.c.setSelection(a, b); };
    const auto answer = [](EditFixture& f, const QString& text) { f.ports.inputBox.answers.enqueue({true, text}); };
    const struct {
        const char* name;
        std::function<void(EditFixture&)> command;
    } steps[] = {
        {"delete at the start", [&](EditFixture& f) { select(f, 0, 999), mnDelete_Click(f.c); }},
        {"delete in the middle", [&](EditFixture& f) { select(f, 1000, 1999), mnDelete_Click(f.c); }},
        {"delete at the end", [&](EditFixture& f) { select(f, 2000, kNotes - 1), mnDelete_Click(f.c); }},
        {"delete everything", [&](EditFixture& f) { select(f, 0, kNotes - 1), mnDelete_Click(f.c); }},
        {"paste of the song at the start", [&](EditFixture& f) {
             select(f, 0, kNotes - 1), mnCopy_Click(f.c), select(f, 0, 0), mnPaste_Click(f.c);
         }},
        {"paste of a part in the middle", [&](EditFixture& f) {
             select(f, 10, 1209), mnCopy_Click(f.c), select(f, 1500, 1500), mnPaste_Click(f.c);
         }},
        {"paste at the end", [&](EditFixture& f) {
             select(f, 0, 999), mnCopy_Click(f.c), select(f, kNotes - 1, kNotes - 1), mnPaste_Click(f.c);
         }},
        {"quantise over a select-all", [&](EditFixture& f) {
             select(f, 0, kNotes - 1), answer(f, u"960"_s), mnQuontize_Click(f.c);
         }},
        {"quantise over a part", [&](EditFixture& f) {
             select(f, 700, 2100), answer(f, u"240"_s), mnQuontize_Click(f.c);
         }},
        {"rest removal over a select-all", [&](EditFixture& f) {
             select(f, 0, kNotes - 1), answer(f, u"20"_s), mnRemoveR_Click(f.c);
         }},
        {"rest removal over a part", [&](EditFixture& f) {
             select(f, 1203, 2500), answer(f, u"20"_s), mnRemoveR_Click(f.c);
         }},
    };
    for (const auto& step : steps) {
        const Song done = afterCommand(song, step.command);
        ASSERT_EQ(done.UndoPos, 1) << step.name;
        Pair pair(done);
        for (int round = 0; round < 2; ++round) {
            pair.undo();
            pair.expectSame(std::string(step.name) + ", undo");
            pair.redo();
            pair.expectSame(std::string(step.name) + ", redo");
        }
        // The step's own result is what its redo gives.
        EXPECT_EQ(pair.fast.song.Lengths, done.Lengths) << step.name;
        EXPECT_EQ(pair.fast.song.NoteExt, done.NoteExt) << step.name;
    }
}

// Records no command writes, for the orders of lines a record may hold: inserts at one index (each
// before the last), inserts then removals that take some of them back, an inserted note overwritten,
// a transposition between inserts, removals past the end, a song emptied and filled again, an empty
// song filled, and a saved position that the step leaves or comes back to.
TEST(ManyNotesRecords, HandWrittenRecordsApplyAsLineByLine) {
    const auto ins = [](qint32 index, const QString& lyric, qint32 noteNum = 40) {
        return u"INS\t%1\t480\t%2\t%3\t1:2:100\t90\t0\t\tB5\tlabel=%2\r\n"_s.arg(index).arg(lyric).arg(noteNum);
    };
    const auto prop = [](qint32 index, const QString& lyric) {
        return u"PROP\t%1\t960\t%2\t41\t::\t\t\t\t\t\r\n"_s.arg(index).arg(lyric);
    };
    const auto del = [](qint32 a, qint32 b) { return u"DEL\t%1\t%2\r\n"_s.arg(a).arg(b); };
    const struct {
        const char* name;
        qint32 notes;
        QString record;
        bool windowCalls = true;
    } cases[] = {
        {"inserts at one index", 20, ins(5, u"x"_s) + ins(5, u"y"_s) + ins(5, u"z"_s) + ins(0, u"w"_s)},
        {"inserts then removals over them and after them", 20,
         ins(3, u"a"_s) + ins(4, u"b"_s) + ins(5, u"c"_s) + del(4, 8) + ins(18, u"d"_s) + del(0, 0), false},
        {"an inserted note overwritten", 10, ins(2, u"a"_s) + ins(3, u"b"_s) + prop(2, u"p"_s) + prop(7, u"q"_s), false},
        {"a transposition between inserts", 10,
         ins(1, u"a"_s, 80) + u"KEY\t5\t0\t3\r\n"_s + ins(2, u"b"_s) + prop(0, u"c"_s)},
        {"removals past the end and of nothing", 10, del(8, 50) + del(30, 40) + del(3, 1) + ins(8, u"e"_s)},
        {"a song emptied and filled again", 10, del(0, 9) + ins(0, u"a"_s) + ins(1, u"b"_s) + u"LYRIC\tあい\r\n"_s},
        {"a song emptied", 10, ins(0, u"a"_s) + del(0, 10), false},
        {"an empty song filled", 0, ins(0, u"a"_s, -2) + ins(0, u"b"_s) + ins(2, u"c\\nd"_s)},
        {"only overwrites", 10, prop(3, u"a"_s) + prop(9, u"b"_s)},
    };
    for (const auto& c : cases) {
        for (const bool saved : {false, true}) {
            Song song;
            fillSong(song, c.notes);
            song.SelStart = 2;
            song.SelEnd = std::max(c.notes - 3, 2);
            // A history position that equals the saved one, or not.
            song.PushUndoRecord(u"LYRIC\tu"_s, u"LYRIC\tr"_s, u"step"_s);
            if (saved) song.SetModified(false);
            Pair pair(song);
            pair.apply(c.record);
            pair.expectSame(std::string(c.name) + (saved ? ", at the saved position" : ""), c.windowCalls);
        }
    }
}

namespace {

// A record in short: per line its kind, index, length and lyric, and the label that names the note.
QString brief(const QString& record) {
    QStringList out;
    for (const QString& line : record.split(u"\r\n"_s, Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        out << (f.size() > 4 ? QStringList{f[0], f[1], f[2], f[3], f.value(10)}.join(u' ') : f.join(u' '));
    }
    return out.join(u" | ");
}

}  // namespace

// Quantise and rest removal leave the songs, selections, flags and records they always did: the
// records name each note by the index it has in the song as the step leaves it up to that note.
TEST(ManyNotesRecords, QuantiseAndRestRemovalWriteTheirRecordsAsBefore) {
    const struct {
        const char* name;
        const char16_t* command;
        QList<qint32> lengths;
        qint32 first, last;
        const char16_t* answer;
        const char16_t *lyrics, *notes, *undo, *redo;
        qint32 selStart, selEnd;
    } cases[] = {
        {"quantise removing at the start, in the middle and at the end", u"mnQuontize",
         {100, 100, 500, 100, 470, 100, 100}, 0, 6, u"120", u"c e", u"480 480",
         u"INS 2 100 g label=n6 | INS 2 100 f label=n5 | PROP 1 470 e label=n4 | INS 1 100 d label=n3 | "
         u"PROP 0 500 c label=n2 | INS 0 100 b label=n1 | INS 0 100 a label=n0",
         u"DEL 0 0 | DEL 0 0 | PROP 0 480 c label=n2 | DEL 1 1 | PROP 1 480 e label=n4 | DEL 2 2 | DEL 2 2", 0, 1},
        {"quantise of a part, carrying", u"mnQuontize", {500, 460, 100, 1000, 100, 470, 480}, 1, 5, u"120",
         u"a b d f g", u"500 480 960 480 480",
         u"PROP 3 470 f label=n5 | INS 3 100 e label=n4 | PROP 2 1000 d label=n3 | INS 2 100 c label=n2 | "
         u"PROP 1 460 b label=n1",
         u"PROP 1 480 b label=n1 | DEL 2 2 | PROP 2 960 d label=n3 | DEL 3 3 | PROP 3 480 f label=n5", 1, 3},
        {"quantise removing every note", u"mnQuontize", {100, 100, 100}, 0, 2, u"120", u"", u"",
         u"INS 0 100 c label=n2 | INS 0 100 b label=n1 | INS 0 100 a label=n0", u"DEL 0 0 | DEL 0 0 | DEL 0 0", 0, -1},
        {"rest removal of rests in a row and at the end", u"mnRemoveR", {480, 80, 80, 480, 80, 480, 40}, 0, 6,
         u"20", u"a R d f", u"560 80 560 520",
         u"INS 4 40 R label=n6 | PROP 3 480 f label=n5 | INS 3 80 R label=n4 | PROP 2 480 d label=n3 | "
         u"INS 1 80 R label=n1 | PROP 0 480 a label=n0",
         u"PROP 0 560 a label=n0 | DEL 1 1 | PROP 2 560 d label=n3 | DEL 3 3 | PROP 3 520 f label=n5 | DEL 4 4", 0, 3},
        {"rest removal of a part", u"mnRemoveR", {480, 80, 480, 80, 480, 80, 480}, 2, 6, u"20", u"a R c e g",
         u"480 80 560 560 480",
         u"INS 4 80 R label=n5 | PROP 3 480 e label=n4 | INS 3 80 R label=n3 | PROP 2 480 c label=n2",
         u"PROP 2 560 c label=n2 | DEL 3 3 | PROP 3 560 e label=n4 | DEL 4 4", 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        QStringList lyrics;
        for (qsizetype i = 0; i < c.lengths.size(); ++i)
            lyrics << (c.lengths[i] < 100 ? u"R"_s : QString(QChar(char16_t(u'a' + i))));  // short ones are rests
        f.setNotes(lyrics, c.lengths, QList<qint32>(c.lengths.size(), 40));
        f.c.setSelection(c.first, c.last);
        f.ports.inputBox.answers.enqueue({true, QString::fromUtf16(c.answer)});
        CommandRegistry registry;
        registerMoveCommands(registry);
        ASSERT_TRUE(registry.run(QString::fromUtf16(c.command), f.c));
        QStringList lengths;
        for (qint32 v : f.c.s.Lengths.mid(0, f.c.s.noteCount())) lengths << QString::number(v);
        const auto text = [](const QString& t) { return t.toStdString(); };
        EXPECT_EQ(text(f.c.s.Lyrics.join(u' ')), text(QString::fromUtf16(c.lyrics)));
        EXPECT_EQ(text(lengths.join(u' ')), text(QString::fromUtf16(c.notes)));
        ASSERT_EQ(f.c.s.UndoPos, 1);
        EXPECT_EQ(text(brief(f.c.s.UndoTexts[0])), text(QString::fromUtf16(c.undo)));
        EXPECT_EQ(text(brief(f.c.s.RedoTexts[0])), text(QString::fromUtf16(c.redo)));
        EXPECT_EQ(f.c.s.SelStart, c.selStart);
        EXPECT_EQ(f.c.s.SelEnd, c.selEnd);
        EXPECT_TRUE(f.c.s.IsModified);
        EXPECT_FALSE(f.c.s.WasModified);
    }
}
