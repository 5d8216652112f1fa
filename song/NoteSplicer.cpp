#include "song/NoteSplicer.h"

#include "platform/Errors.h"

#include <algorithm>
#include <utility>

namespace tova {

NoteSplicer::NoteSplicer(const NoteArrays& notes) : original_(notes) {
    if (original_.noteCount() > 0) root_ = newPiece(0, original_.noteCount(), nextPriority());
}

qint32 NoteSplicer::count() const { return total(root_); }

quint32 NoteSplicer::nextPriority() {
    // xorshift: any spread of priorities keeps the tree shallow; a fixed seed keeps runs repeatable.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return seed_;
}

qint32 NoteSplicer::newPiece(qint32 from, qint32 length, quint32 priority) {
    Piece p;
    p.priority = priority;
    p.length = length;
    p.total = length;
    p.from = from;
    pieces_.push_back(p);
    return qint32(pieces_.size() - 1);
}

void NoteSplicer::update(qint32 p) {
    Piece& piece = pieces_[std::size_t(p)];
    piece.total = total(piece.left) + piece.length + total(piece.right);
}

void NoteSplicer::split(qint32 t, qint32 k, qint32& left, qint32& right) {
    qint32 tail = -1;
    splitPieces(t, k, left, right, tail);
    // A run cut in two: its tail is a piece of its own, with a priority of its own, joined here before
    // the pieces after it. Hung where the cut fell, it would sit under pieces of lower priority, and
    // lines that cut runs again and again (removals from the end of the song back) would make the tree
    // as deep as the pieces are many.
    if (tail >= 0) right = merge(tail, right);
}

void NoteSplicer::splitPieces(qint32 t, qint32 k, qint32& left, qint32& right, qint32& tail) {
    if (t < 0) {
        left = right = -1;
        return;
    }
    // Indexes only: a piece made below may move the pieces in memory.
    const qint32 before = total(pieces_[std::size_t(t)].left);
    const qint32 length = pieces_[std::size_t(t)].length;
    qint32 a = -1, b = -1;
    if (k <= before) {
        splitPieces(pieces_[std::size_t(t)].left, k, a, b, tail);
        pieces_[std::size_t(t)].left = b;
        update(t);
        left = a;
        right = t;
    } else if (k >= before + length) {
        splitPieces(pieces_[std::size_t(t)].right, k - before - length, a, b, tail);
        pieces_[std::size_t(t)].right = a;
        update(t);
        left = t;
        right = b;
    } else {
        // The boundary falls inside a run of the original song: the run keeps its head, and its tail
        // goes to the caller (split) as a new piece.
        const qint32 cut = k - before;
        const Piece whole = pieces_[std::size_t(t)];
        tail = newPiece(whole.from + cut, whole.length - cut, nextPriority());
        pieces_[std::size_t(t)].length = cut;
        pieces_[std::size_t(t)].right = -1;
        update(t);
        left = t;
        right = whole.right;
    }
}

qint32 NoteSplicer::merge(qint32 a, qint32 b) {
    if (a < 0) return b;
    if (b < 0) return a;
    if (pieces_[std::size_t(a)].priority > pieces_[std::size_t(b)].priority) {
        const qint32 joined = merge(pieces_[std::size_t(a)].right, b);
        pieces_[std::size_t(a)].right = joined;
        update(a);
        return a;
    }
    const qint32 joined = merge(a, pieces_[std::size_t(b)].left);
    pieces_[std::size_t(b)].left = joined;
    update(b);
    return b;
}

qint32 NoteSplicer::insert(qint32 index, Note note) {
    if (index < 0 || index > count()) throw InvalidCallError();
    const qint32 given = qint32(given_.size());
    given_.push_back(std::move(note));
    finalIndex_.push_back(-1);
    qint32 a = -1, b = -1;
    split(root_, index, a, b);
    root_ = merge(merge(a, newPiece(-given - 1, 1, nextPriority())), b);
    return given;
}

void NoteSplicer::dropGiven(qint32 t) {
    std::vector<qint32> stack;
    if (t >= 0) stack.push_back(t);
    while (!stack.empty()) {
        const Piece& p = pieces_[std::size_t(stack.back())];
        stack.pop_back();
        if (p.from < 0) given_[std::size_t(-p.from - 1)] = Note();
        if (p.left >= 0) stack.push_back(p.left);
        if (p.right >= 0) stack.push_back(p.right);
    }
}

void NoteSplicer::remove(qint32 first, qint32 n) {
    if (n <= 0) return;
    if (first < 0 || qint64(first) + n > count()) throw InvalidCallError();
    qint32 a = -1, rest = -1, gone = -1, b = -1;
    split(root_, first, a, rest);
    split(rest, n, gone, b);
    dropGiven(gone);
    root_ = merge(a, b);
}

void NoteSplicer::overwrite(qint32 index, Note note) {
    if (index < 0 || index >= count()) throw InvalidCallError();
    qint32 a = -1, rest = -1, one = -1, b = -1;
    split(root_, index, a, rest);
    split(rest, 1, one, b);
    // A single note either way: a run cut down to it, or a note given here. It becomes a given note of
    // its own, so that a note given earlier no longer counts as the one given.
    Piece& p = pieces_[std::size_t(one)];
    if (p.from < 0) given_[std::size_t(-p.from - 1)] = Note();
    p.from = -qint32(given_.size()) - 1;
    given_.push_back(std::move(note));
    finalIndex_.push_back(-2);  // not a note given by insert: never reported
    root_ = merge(merge(a, one), b);
}

qint32 NoteSplicer::depth() const {
    qint32 deepest = 0;
    std::vector<std::pair<qint32, qint32>> stack;  // piece, its depth
    if (root_ >= 0) stack.emplace_back(root_, 1);
    while (!stack.empty()) {
        const auto [p, d] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, d);
        for (const qint32 child : {pieces_[std::size_t(p)].left, pieces_[std::size_t(p)].right})
            if (child >= 0) stack.emplace_back(child, d + 1);
    }
    return deepest;
}

void NoteSplicer::layOut(NoteArrays& notes) {
    const qint32 n = count();
    if (n == 0) {
        notes.makeEmpty();
        return;
    }
    NoteArrays out;
    out.Lengths.clear();
    out.NoteNums.clear();
    out.NoteExt.clear();
    out.Lengths.reserve(n);
    out.Lyrics.reserve(n);
    out.NoteNums.reserve(n);
    out.NoteExt.reserve(n);
    // In order: the left pieces, the piece, the right pieces.
    std::vector<qint32> stack;
    qint32 t = root_;
    while (t >= 0 || !stack.empty()) {
        while (t >= 0) {
            stack.push_back(t);
            t = pieces_[std::size_t(t)].left;
        }
        t = stack.back();
        stack.pop_back();
        const Piece& p = pieces_[std::size_t(t)];
        if (p.from >= 0) {
            for (qint32 i = p.from; i < p.from + p.length; ++i) {
                out.Lengths.append(original_.Lengths.at(i));
                out.Lyrics.append(original_.Lyrics.at(i));
                out.NoteNums.append(original_.NoteNums.at(i));
                out.NoteExt.append(original_.NoteExt.at(i));
            }
        } else {
            const std::size_t given = std::size_t(-p.from - 1);
            Note& note = given_[given];
            if (finalIndex_[given] == -1) finalIndex_[given] = out.Lyrics.size();
            out.Lengths.append(note.length);
            out.Lyrics.append(std::move(note.lyric));
            out.NoteNums.append(note.noteNum);
            out.NoteExt.append(std::move(note.ext));
        }
        t = p.right;
    }
    notes.Lengths = std::move(out.Lengths);
    notes.Lyrics = std::move(out.Lyrics);
    notes.NoteNums = std::move(out.NoteNums);
    notes.NoteExt = std::move(out.NoteExt);
    original_ = NoteArrays();
    pieces_.clear();
    root_ = -1;
}

}  // namespace tova
