#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tova::lean {

// What a save into a file itself (InPlaceFile) keeps aside, so that a program killed at any moment of
// it leaves the old or the new content, never a mix, once the file is next settled.
//
// Before the first byte of a target changes, its new content is kept whole in a private folder of the
// user (the journal folder, below) with a record that names the target (its path, device and inode),
// its old size and a digest of every 4 KiB block of its old content, and the new content's size and
// digest. The records of a set of files saved together are all written (under a first name) before
// any of them takes its name, and each names every member, in the order the save writes them: a set
// counts as started once one of its records stands (the others are then found under their first names).
//
// `settle` finishes an interrupted save: the target is written with the kept new content. It is
// written only when it is still the file the record names (same device, inode and, where the file
// system tells it, time of making; at the record's own path, another device number too, as a disk or
// share mounted again may have; a regular file reached without following a link at its name, one the
// user may write) and holds what the save can have left there: each block old, new, or (past the old
// end) zeros, in one of the sizes the save passes through. One rule decides what happens to a kept
// content: it goes only once its file holds it, or once the user has been told where it now is. A file
// that holds exactly its old content is left as it is (the save had not changed it, or the user put
// the old content back, with its time or without), and its kept content is put in the folder "kept"
// of the journal folder, under the file's name, for the user to take; so is the kept content of a file
// changed since in another way (where that folder cannot take it, it goes to "<base>.kept" in the
// journal folder itself, a name no save opens; where even that fails, it stays where it is, with its
// records, until a later settle can, and no save of that file begins meanwhile). A content the user
// was told of is never emptied, overwritten or removed: a save of a file whose earlier record a settle
// left standing puts that record's content aside and tells it before its own record takes the name.
// The words of a settle a save makes wait in a note ("<n>.told") until a program has told them, so that
// a program that ends without telling them leaves them to the next start (a save whose note cannot be
// written leaves the records as they stand, and is refused); a program showing a note holds it until it
// has, so that no other start shows it too. Such words say what is true when they are shown: the file
// being saved, found holding its old content (or part written, its kept content gone), is told as
// replaced; words naming a content under the journal's own name that has gone by then (moved or written
// by a later settle, which tells its own words, or removed by hand) are not shown, save that a file
// still waiting is told to have lost it. A content put aside is found again only under a name a settle
// gives it (its file's name, numbered, or its record's own), so that each is told under its own file's
// name. Only where the other files of its set show that the save had begun to change them, in its
// order, and had not reached this one yet is a file of old content finished with them. A file no longer
// found (renamed, moved, another file put at its name, its folder or disk away) keeps its record until
// it is found: opened where it is now (by its device and inode, or, on a disk back at another place
// under another device number, by its name and content, a content the save had changed), or its folder
// back; that is said once. A record is only read from the journal folder itself: a real folder (no
// link) owned by the user and closed to everyone else, and only records that are regular files owned
// by the user; a save in progress (its writer holds a lock on each of its files) is left alone, and so
// is every record where the system gives no lock (a running save cannot be told from a stopped one
// there). No program holds the folder itself, so that none stopped at any moment holds up another's
// save: a file a save has just made and not yet locked that the clean-up of what killed saves left
// takes away is made again by the save.
//
// The journal folder: "$XDG_CACHE_HOME/tova/saving" (or "$HOME/.cache/tova/saving"), else
// "tova-saving-<user id>" in the temporary root ($TEMP, else $TMPDIR, else /tmp), else in /tmp: the
// first that is or can be made a private folder of the user (mode 0700, owner checked).
class InPlaceJournal {
public:
    // A file about to be written into itself: its path (links already followed), the descriptor it is
    // written through, and the whole new content.
    struct Target {
        std::string path;
        int fd = -1;
        std::string_view content;
    };

    // What settling found for one target.
    struct Settled {
        enum class Kind {
            Finished,  // the interrupted save was completed: the file holds the new content
            Changed,   // the file was changed (or replaced) since: left as it is, its new content `kept`
            Failed,    // the file could not be finished (`errorNumber` says why): tried again later
            Missing,   // the file is no longer in its folder: the record waits until it is opened (said once);
                       // `errorNumber` EEXIST: another file stands at its name
            Old,       // the file holds its old content: left as it is, its new content `kept`
            Waiting,   // the file's folder is not there: the record waits for it (said once)
            Lost,      // the kept new content is gone: the file cannot be finished, and stays as it is
            Unlocked,  // no lock can be had in the journal folder: left alone until one can (said once)
            Replaced,  // the file is being saved anew before the interrupted save was written: its content `kept`
                       // ("" when it was gone)
            Unreadable // the record cannot be read (`path` is the record's): no file touched, its content `kept`
        };
        Kind kind = Kind::Finished;
        std::string path;
        int errorNumber = 0;
        // Where the save's new content is now (Changed, Old: put aside for the user; Missing, Waiting,
        // Unlocked: kept in the journal folder); "" when none.
        std::string kept;
        // Changed, Old, Replaced, Unreadable: why the new content could not be put in the kept folder
        // (`keptFolder`), 0 when it was. It is then put in the journal folder under a name of its own
        // that no save uses (`kept`); where even that fails it stays under the journal's name with every
        // record of its set, no save of the file is begun meanwhile, and the next settle tries again.
        int asideError = 0;
        std::string keptFolder;
        // The record that stays until the user has been told (see acknowledge), and its save's number.
        std::string record;
        std::uint64_t set = 0;
        // The note in the journal folder that keeps this settle's words until a program has told them
        // (a settle made by a save, which the program may end without telling); "" when none.
        std::string note;
    };

    InPlaceJournal() = default;
    // Without `done` or `abandon` after a `keep`, the records stay, so that the next settle finishes
    // the save (a write that failed half way is completed then).
    ~InPlaceJournal();
    InPlaceJournal(const InPlaceJournal&) = delete;
    InPlaceJournal& operator=(const InPlaceJournal&) = delete;

    // Keeps the new contents and records of the targets; from its success on, the save counts as
    // started. False (nothing kept, no target touched) with `errorNumber` set otherwise: a failure in
    // the journal folder is the system's number plus Files::kInJournalFolder. A record an earlier
    // interrupted save left for a target is settled first; one of a save running now fails with
    // Files::kSaveRunning. `syncToDisk` has everything kept reach the disk before the answer.
    bool keep(const std::vector<Target>& targets, bool syncToDisk);
    // After a `keep`: how many leading bytes of each target's new content equal its old content (0 for
    // a file named twice in the set), so that the save writes from the first byte that changes.
    const std::vector<std::size_t>& unchanged() const { return unchanged_; }
    // Every target holds its new content (synced when asked): the records go.
    void done();
    // No target was changed (or each was given back as it was): the records go.
    void abandon() { done(); }
    int errorNumber() const { return errorNumber_; }

    // Settles an interrupted save of the file at `path` (and of the set it belonged to).
    static std::vector<Settled> settle(const std::string& path);
    // Settles every interrupted save of the user, and removes what killed saves left before their
    // records stood.
    static std::vector<Settled> settleAll();
    // Whether any interrupted save of the user may wait to be settled (a record stands in the journal
    // folder): one look at the folder, so that a reader of many files asks `settle` of each only then.
    static bool unsettled();
    // What settles made while saving (a record an earlier interrupted save left for a file saved
    // again): taken once.
    static std::vector<Settled> takeSettledMeanwhile();
    // The user has been told where the kept contents of these settles are: their records go. (Until
    // then every settle finds them again, and tells them again.)
    static void acknowledge(const std::vector<Settled>& told);

    // The journal folder that records are written to, made when `make` (private, owner checked); ""
    // when none can be had.
    static std::string folder(bool make, int* error = nullptr);

    // The digest of a block of bytes (64 bits, not for secrecy).
    static std::uint64_t digest(const char* data, std::size_t size);

    // Set by tests only: called with the path of each file of the journal folder just opened (made by a
    // save, or found by a settle), before its lock is taken.
    using Hook = std::function<void(const std::string& file)>;
    static Hook& testHook();

private:
    struct Kept {
        std::string record, part, copy;  // paths in the journal folder
        int recordFd = -1, copyFd = -1;  // set once this save made the file (and holds its lock)
        bool named = false;              // the record stands under its name
    };
    std::vector<Kept> kept_;
    std::vector<std::size_t> unchanged_;
    int errorNumber_ = 0;
};

}  // namespace tova::lean
