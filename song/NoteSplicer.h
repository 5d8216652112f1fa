#pragma once

#include "song/NoteArrays.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace tova {

// Many insertions, removals and overwrites of notes, each at an index of the song as the ones before
// it leave it, laid out into the four note arrays once at the end. An undo record that puts back or
// takes out thousands of notes one line at a time would otherwise move every later note in four
// arrays at every line; here a line costs the logarithm of the lines before it, and the lay-out the
// size of the song.
//
// The song is held as a sequence of pieces: runs of its notes as they were, and notes given here. The
// pieces sit in a tree ordered by position (a treap keyed by the count of notes before each piece), so
// that finding an index, splitting a run there and joining the parts again takes a few steps whatever
// the song's size.
class NoteSplicer {
public:
    struct Note {
        qint32 length = 0;
        QString lyric;
        qint32 noteNum = 0;
        QString ext;
    };

    // The song as it stands; its arrays are shared, not copied, until the lay-out.
    explicit NoteSplicer(const NoteArrays& notes);

    qint32 count() const;
    // Puts a note before `index` (0 to count); later notes move up by one. Answers the note's number
    // among the notes given here, by which finalIndex finds it after the lay-out.
    qint32 insert(qint32 index, Note note);
    // Takes out `n` notes from `first` on (all within the notes).
    void remove(qint32 first, qint32 n);
    // Replaces the note at `index` with the given values.
    void overwrite(qint32 index, Note note);

    // Writes the notes as they now stand into `notes` (the empty song when none is left).
    void layOut(NoteArrays& notes);
    // Where the note `insert` numbered `given` stands after the lay-out: -1 when it was removed since,
    // or overwritten (it is then no longer the note given).
    qint32 finalIndex(qint32 given) const { return finalIndex_.at(std::size_t(given)); }
    // The most pieces on one path down the tree (0 for none): a line costs about this many steps, and
    // the tree's routines recurse as deep. It stays near a few times the logarithm of the pieces,
    // whatever the order of the lines.
    qint32 depth() const;

private:
    // A piece: `length` notes of the original song from `from` on, or (from < 0) the one given note
    // number -from - 1.
    struct Piece {
        qint32 left = -1, right = -1;
        quint32 priority = 0;
        qint32 total = 0;  // notes in this piece and the pieces under it
        qint32 length = 0;
        qint32 from = 0;
    };

    qint32 total(qint32 p) const { return p < 0 ? 0 : pieces_[std::size_t(p)].total; }
    void update(qint32 p);
    qint32 newPiece(qint32 from, qint32 length, quint32 priority);
    quint32 nextPriority();
    // The first `k` notes of tree `t` in `left`, the rest in `right`; a run that holds the boundary is
    // cut in two.
    void split(qint32 t, qint32 k, qint32& left, qint32& right);
    // The same, a cut run's tail handed back in `tail` (not yet in either tree).
    void splitPieces(qint32 t, qint32 k, qint32& left, qint32& right, qint32& tail);
    qint32 merge(qint32 a, qint32 b);
    // The given notes of a tree that leaves the song: they have no final index.
    void dropGiven(qint32 t);

    NoteArrays original_;
    std::vector<Piece> pieces_;
    std::vector<Note> given_;
    std::vector<qint32> finalIndex_;
    qint32 root_ = -1;
    quint32 seed_ = 0x9E3779B9u;
};

}  // namespace tova
