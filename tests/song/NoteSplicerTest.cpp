// The splicer that lays out an undo record's inserted, removed and overwritten notes at once: for every
// order of lines it gives the notes that applying each line to the arrays gives, and its tree stays
// shallow, so that a line costs a few steps and the tree's routines never recurse deep.
#include "song/NoteSplicer.h"

#include <QList>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace tova;

namespace {

// The song and the splicer side by side: a note is told by its length, the song's own notes by their
// index, the notes given here by a negative number; `model` is what line-by-line application leaves.
struct Side {
    NoteArrays song;
    NoteSplicer splicer;
    std::vector<qint32> model;
    std::vector<std::pair<qint32, qint32>> given;  // number insert answered, the note's length
    qint32 next = -1;

    static NoteArrays songOf(qint32 notes) {
        NoteArrays a;
        a.resizeNotes(notes);
        for (qint32 i = 0; i < notes; ++i) a.Lengths[i] = i;
        return a;
    }
    explicit Side(qint32 notes) : song(songOf(notes)), splicer(song) {
        for (qint32 i = 0; i < notes; ++i) model.push_back(i);
    }
    qint32 count() const { return qint32(model.size()); }
    void insert(qint32 at) {
        const qint32 id = next--;
        given.emplace_back(splicer.insert(at, {id, QString(), 0, QString()}), id);
        model.insert(model.begin() + at, id);
    }
    void remove(qint32 first, qint32 n) {
        splicer.remove(first, n);
        model.erase(model.begin() + first, model.begin() + first + n);
    }
    void overwrite(qint32 at) {
        const qint32 id = next--;
        splicer.overwrite(at, {id, QString(), 0, QString()});
        model[std::size_t(at)] = id;
    }
};

}  // namespace

TEST(NoteSplicer, EveryOrderOfLinesGivesTheLineByLineNotesFromAShallowTree) {
    const qint32 n = 20000;
    std::mt19937 random(7);
    const struct {
        const char* name;
        qint32 notes;
        std::function<void(Side&)> lines;
    } cases[] = {
        {"inserts one after another (a paste's redo)", n, [](Side& s) { for (qint32 i = 0; i < n; ++i) s.insert(100 + i); }},
        {"inserts at one index", n, [](Side& s) { for (qint32 i = 0; i < n; ++i) s.insert(100); }},
        {"inserts into the empty song", 0, [](Side& s) { for (qint32 i = 0; i < n; ++i) s.insert(i); }},
        {"inserts from the end back, between the notes (a quantise's undo)", n,
         [](Side& s) { for (qint32 i = n - 1; i >= 0; --i) s.insert(i); }},
        {"inserts after every note from the start on", n, [](Side& s) { for (qint32 i = 0; i < n; ++i) s.insert(2 * i + 1); }},
        {"single removals from the start on (a rest removal's redo)", n,
         [](Side& s) { for (qint32 i = 1; i < n / 2; ++i) s.remove(i, 1); }},
        {"single removals from the end back, every other note", n,
         [](Side& s) { for (qint32 i = n / 2 - 1; i >= 0; --i) s.remove(2 * i, 1); }},
        {"single removals from the end back, every third note", n,
         [](Side& s) { for (qint32 i = n / 3 - 1; i >= 0; --i) s.remove(3 * i + 1, 1); }},
        {"removals from the end back, a note after each removed", n,
         [](Side& s) { for (qint32 i = n - 2; i >= 0; i -= 2) s.remove(i, 1), s.insert(i); }},
        {"overwrites from the end back", n, [](Side& s) { for (qint32 i = n - 1; i >= 0; i -= 2) s.overwrite(i); }},
        {"inserts, then their removal and overwrites", n,
         [](Side& s) {
             for (qint32 i = 0; i < 1000; ++i) s.insert(5000 + 3 * i);
             for (qint32 i = 999; i >= 0; i -= 2) s.remove(5000 + 3 * i, 1);
             for (qint32 i = 5000; i < 7000; i += 3) s.overwrite(i);
         }},
        {"everything removed, then inserts", n, [](Side& s) { s.remove(0, n), s.insert(0), s.insert(1), s.insert(0); }},
        {"a random mix", n,
         [&random](Side& s) {
             for (qint32 i = 0; i < n; ++i) {
                 const qint32 kind = s.count() == 0 ? 0 : qint32(random() % 3);
                 const qint32 at = qint32(random() % (s.count() + 1));
                 if (kind == 0)
                     s.insert(at);
                 else if (kind == 1)
                     s.remove(at % s.count(), std::min(qint32(1 + random() % 3), s.count() - at % s.count()));
                 else
                     s.overwrite(at % s.count());
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Side side(c.notes);
        c.lines(side);
        EXPECT_EQ(side.splicer.count(), side.count());
        EXPECT_LE(side.splicer.depth(), 64);

        NoteArrays out;
        side.splicer.layOut(out);
        ASSERT_EQ(out.noteCount(), side.count());
        EXPECT_TRUE(std::equal(side.model.begin(), side.model.end(), out.Lengths.begin()));
        // Each inserted note is found where it stands, or not at all when a later line took it.
        for (const auto& [number, id] : side.given) {
            const auto at = std::find(side.model.begin(), side.model.end(), id);
            EXPECT_EQ(side.splicer.finalIndex(number), at == side.model.end() ? -1 : qint32(at - side.model.begin()));
        }
    }
}
