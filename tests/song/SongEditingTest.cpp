/*
 * Tests how Song edits its notes. The tests cover a new song's defaults, removing a range of
 * notes, inserting notes with defaults taken from the global settings, and transposing the
 * selection with undo and redo. Most tests attach a FakeSongHost so they can count note redraws
 * and read the lyric or undo caption the song reports. They also use fillSong to create notes
 * named n0, n1 and so on. Tests that change settings hold a SettingsGuard for their whole body.
 */
#include "SongFakes.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

using namespace tova;
using namespace tova::test;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(SongEditing, NewSongStartsEmpty) {
    Song song;
    EXPECT_EQ(song.noteCount(), 0);
    // Even with no notes, the song keeps one entry in its per-note lists.
    EXPECT_EQ(song.Lengths.size(), 1);
    EXPECT_EQ(song.OutFile, u"newfile.wav"_s);
    EXPECT_FLOAT_EQ(song.Tempo, 120.0f);
    EXPECT_FALSE(song.IsModified);
    EXPECT_EQ(song.UndoPos, 0);
}

// One RemoveNotes scenario: fill count notes, set the selection, remove first..last, then check
// the remaining lyrics, the new selection and the modified flag.
struct RemoveCase {
    const char* name;
    qint32 count, first, last, selStart, selEnd;
    QStringList lyrics;  // expected
    qint32 newStart, newEnd;
    bool modified;
};

TEST(SongEditing, RemoveNotesMovesNotesAndSelection) {
    // Removing notes 1..2 of five moves a selection of 3..4 down by two, to 1..2. When the
    // selection is lost it becomes the new note count plus one, as in the last case: 4 + 1 = 5.
    // Ranges that remove nothing leave the song unmodified.
    const RemoveCase cases[] = {
        {"middle, selection after", 5, 1, 2, 3, 4, {u"n0"_s, u"n3"_s, u"n4"_s}, 1, 2, true},
        {"selection inside", 5, 1, 3, 2, 3, {u"n0"_s, u"n4"_s}, 3, 3, true},  // start 1 > end 0: none (count + 1)
        {"start inside, end after", 5, 1, 2, 2, 4, {u"n0"_s, u"n3"_s, u"n4"_s}, 1, 2, true},
        {"last beyond the song is clamped", 4, 2, 99, 0, 1, {u"n0"_s, u"n1"_s}, 0, 1, true},
        {"first at the note count", 3, 3, 3, 3, 3, {u"n0"_s, u"n1"_s, u"n2"_s}, 3, 3, false},
        {"first after last", 3, 2, 1, 3, 3, {u"n0"_s, u"n1"_s, u"n2"_s}, 3, 3, false},
        {"everything", 3, 0, 2, 3, 3, {}, 0, 0, true},
        {"the only note", 1, 0, 0, 1, 1, {}, 0, 0, true},
        {"reversed selection is lost", 5, 4, 4, 3, 1, {u"n0"_s, u"n1"_s, u"n2"_s, u"n3"_s}, 5, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        FakeSongHost host(song);
        song.attach(&host, nullptr);
        fillSong(song, c.count);
        song.SelStart = c.selStart;
        song.SelEnd = c.selEnd;
        song.RemoveNotes(c.first, c.last, false);
        EXPECT_EQ(song.Lyrics, c.lyrics);
        // NoteExt and Lengths stay as long as the lyrics list, but never shorter than one entry.
        EXPECT_EQ(song.NoteExt.size(), std::max<qsizetype>(c.lyrics.size(), 1));
        EXPECT_EQ(song.Lengths.size(), song.NoteExt.size());
        EXPECT_EQ(song.SelStart, c.newStart);
        EXPECT_EQ(song.SelEnd, c.newEnd);
        EXPECT_EQ(song.IsModified, c.modified);
        EXPECT_EQ(host.noteDraws, 0);
        // Removing every note leaves a single placeholder: a length of zero and an empty extension
        // string.
        if (c.lyrics.isEmpty()) {
            EXPECT_EQ(song.Lengths, QList<qint32>{0});
            EXPECT_EQ(song.NoteExt, QStringList{QString()});
        }
    }
    Song song;
    fillSong(song, 2);
    // A negative first index is rejected before anything is removed.
    EXPECT_THROW(song.RemoveNotes(-1, 0, false), InvalidCallError);
    EXPECT_EQ(song.noteCount(), 2);
}

TEST(SongEditing, InsertNotesGivesTheDefaultsOfNewNotes) {
    SettingsGuard guard;
    Settings& set = settings();
    set.DefaultVolume = 80;
    set.DefaultModulation = 10;
    set.DefaultFlags = u"g-3"_s;
    set.DefaultEnv = u"0,10,30,0,90,90,0"_s;
    set.Mode2 = false;

    Song song;
    FakeSongHost host(song);
    song.attach(&host, nullptr);
    fillSong(song, 2);

    // pos is passed by reference and receives the index where the note was actually placed.
    qint32 pos = 99;  // clamped to the note count
    EXPECT_EQ(song.InsertNotes(pos, 960, u"か"_s, -4, true), 0);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(song.Lyrics[2], u"か"_s);
    EXPECT_EQ(song.Lengths[2], 960);
    // The key -4 is below the allowed range and is raised to 0.
    EXPECT_EQ(song.NoteNums[2], 0);
    // The fields are separated by tabs: volume, modulation, an empty field, the flags, and then
    // the envelope with its commas replaced by spaces.
    EXPECT_EQ(song.NoteExt[2], u"7:3:\t80\t10\t\tg-3\tenv=0 10 30 0 90 90 0"_s);
    EXPECT_EQ(host.lyricsApplied, QStringList{u"か"_s});
    EXPECT_TRUE(song.IsModified);
    EXPECT_EQ(host.noteDraws, 1);

    pos = 0;  // a rest takes no defaults
    song.InsertNotes(pos, 480, u"R"_s, 36, false);
    EXPECT_EQ(song.Lyrics, QStringList({u"R"_s, u"n0"_s, u"n1"_s, u"か"_s}));
    EXPECT_EQ(song.NoteExt[0], u"7:3:\t\t\t\t\t"_s);

    // In an empty song the inserted note takes the placeholder slot, so Lengths holds one value
    // rather than two.
    Song empty;
    pos = 0;
    empty.InsertNotes(pos, 1920, u"あ"_s, 36, false);
    EXPECT_EQ(empty.noteCount(), 1);
    EXPECT_EQ(empty.Lengths, QList<qint32>{1920});

    // Negative positions throw even though positions that are too high are clamped.
    pos = -1;
    EXPECT_THROW(empty.InsertNotes(pos, 1, u"a"_s, 1, false), InvalidCallError);
}

TEST(SongEditing, InsertNotesInModeTwoScalesPortamentoByTheInterval) {
    SettingsGuard guard;
    Settings& set = settings();
    set.Mode2 = true;
    set.Mode2PBS = u"-40"_s;
    set.Mode2PBW = u"80"_s;
    set.Mode2VBR = u"65 180 35 20 20 0 0 0"_s;
    set.Mode2VBRExclude = 960;
    set.DefaultEnv.clear();

    Song song;
    fillSong(song, 1);  // note number 30
    qint32 pos = 1;
    // The jump from 30 to 42 is 12 semitones, a factor of 2, so -40 becomes -80 and 80 becomes
    // 160. The VBR is kept because the length of 1920 is above the exclusion of 960.
    song.InsertNotes(pos, 1920, u"あ"_s, 42, false);  // an octave above: twice the configured values
    EXPECT_EQ(GetNoteOption(song.NoteExt[1], u"PBS"_s), u"-80"_s);
    EXPECT_EQ(GetNoteOption(song.NoteExt[1], u"PBW"_s), u"160"_s);
    EXPECT_EQ(GetNoteOption(song.NoteExt[1], u"VBR"_s), u"65 180 35 20 20 0 0 0"_s);

    pos = 2;
    song.InsertNotes(pos, 960, u"い"_s, 49, false);  // 7 semitones: Int(-40 * 1.498) = -60; not above the exclusion
    EXPECT_EQ(GetNoteOption(song.NoteExt[2], u"PBS"_s), u"-60"_s);
    // 80 * 1.498 = 119.8 gives 119. Together with -59.9 giving -60, this shows the values are
    // rounded down rather than toward zero.
    EXPECT_EQ(GetNoteOption(song.NoteExt[2], u"PBW"_s), u"119"_s);
    EXPECT_EQ(GetNoteOption(song.NoteExt[2], u"VBR"_s), QString());

    pos = 0;  // no previous note: no portamento points
    song.InsertNotes(pos, 1920, u"う"_s, 30, false);
    EXPECT_EQ(GetNoteOption(song.NoteExt[0], u"PBS"_s), QString());
}

TEST(SongEditing, ChangeNoteKeysTransposesTheSelectionWithinRange) {
    Song song;
    FakeSongHost host(song);
    song.attach(&host, nullptr);
    fillSong(song, 4);
    song.NoteNums = {0, 40, 82, 50};
    // The selection from 4 to 1 is taken in order and becomes notes 1..3. Note 82 plus 2 is capped
    // at 83.
    song.SelStart = 4;  // the end at the note count is lowered to the last note
    song.SelEnd = 1;
    song.ChangeNoteKeys(2, false);
    EXPECT_EQ(song.NoteNums, QList<qint32>({0, 42, 83, 52}));
    EXPECT_EQ(song.UndoPos, 1);
    EXPECT_EQ(song.RedoTexts[0], u"KEY\t2\t1\t3"_s);
    // The undo record reverses the offset and also stores the properties of note 2. Reversing the
    // offset alone would turn the capped 83 into 81 instead of 82.
    EXPECT_TRUE(song.UndoTexts[0].startsWith(u"KEY\t-2\t1\t3\r\nPROP\t2\t"_s));
    EXPECT_EQ(song.UndoCaptions[0], u"キーの変更"_s);
    // The host receives the caption with the undo menu suffix added.
    EXPECT_EQ(host.undoCaption, u"キーの変更を元に戻す(&U)"_s);
    EXPECT_TRUE(song.IsModified);
    EXPECT_EQ(host.noteDraws, 1);

    EXPECT_TRUE(song.Undo());  // the clamped note comes back to where it was
    EXPECT_EQ(song.NoteNums, QList<qint32>({0, 40, 82, 50}));
    EXPECT_EQ(song.SelStart, 4);
    EXPECT_EQ(song.SelEnd, 1);
    EXPECT_TRUE(song.Redo());
    EXPECT_EQ(song.NoteNums, QList<qint32>({0, 42, 83, 52}));

    song.SelStart = song.SelEnd = 0;
    // Note 0 minus 5 stays at 0. Passing true makes the change without adding an undo entry.
    song.ChangeNoteKeys(-5, true);  // no record
    EXPECT_EQ(song.NoteNums[0], 0);
    EXPECT_EQ(song.UndoPos, 1);

    song.SelStart = song.SelEnd = 4;  // nothing selected
    const int draws = host.noteDraws;
    song.ChangeNoteKeys(1, false);
    EXPECT_EQ(song.UndoPos, 1);
    EXPECT_EQ(host.noteDraws, draws);
}

// Notes anywhere, also outside 0..83 (a project or an import can hold such notes: the file's NoteNum 21 is
// -3 here), moved by offsets that reach past either end: undo gives back every note exactly, and redo the
// transposed song again.
TEST(SongEditing, UndoOfATranspositionRestoresEveryNote) {
    const QList<qint32> before{-3, 0, 21, 83, 90};
    const qint32 offsets[] = {3, -3, 10, -10, 83, -83, 100, -100, 1, -1};
    for (const qint32 offset : offsets) {
        SCOPED_TRACE(offset);
        Song song;
        FakeSongHost host(song);
        song.attach(&host, nullptr);
        fillSong(song, 5);
        song.NoteNums = before;
        song.SelStart = 0;
        song.SelEnd = 4;
        song.ChangeNoteKeys(offset, false);
        // With an offset of 3, for example, -3 becomes 0 and both 83 and 90 become 83. Undo
        // therefore has to restore the stored values rather than subtract 3.
        const QList<qint32> after = song.NoteNums;
        for (const qint32 n : after) {
            EXPECT_GE(n, 0);
            EXPECT_LE(n, 83);
        }
        ASSERT_TRUE(song.Undo());
        EXPECT_EQ(song.NoteNums, before);
        ASSERT_TRUE(song.Redo());
        EXPECT_EQ(song.NoteNums, after);
        // A second undo checks that redo left the undo entry able to be applied again.
        ASSERT_TRUE(song.Undo());
        EXPECT_EQ(song.NoteNums, before);
    }
}

}  // namespace
