#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tova::lean {

class WorkStop;

// The file-system layer of the tools, without Qt: paths are UTF-8 bytes as the system takes them.
// Names from voice banks and projects made on Windows hold "\" and spell letter case loosely;
// `resolve` gives the path that exists on disk, as tova::FileSystem does for the editor.
class Files {
public:
    // "\" becomes "/"; when the path does not exist as written, each component is looked up without
    // regard to letter case (the first match in case-insensitive name order wins). Components that
    // cannot be found are kept as written.
    static std::string resolve(std::string_view path);
    // The first entry of a folder whose name equals a name without regard to case ("" when none).
    using FirstMatch = std::function<std::string(const std::string& folder, const std::string& name)>;
    // As `resolve`, with the case-free lookup of a component in its folder made by `firstMatch`
    // (for callers that keep their own listings of folders).
    static std::string resolveWith(std::string_view path, const FirstMatch& firstMatch);
    // The path at which to create or replace a file: "\" becomes "/", the folder is found as `resolve`
    // finds it, and the name is used as written. No case-free search of the folder's entries is made
    // for a file that is about to be made, so writing many files into one folder stays linear.
    static std::string resolveOutput(std::string_view path);
    static bool exists(std::string_view path);  // as written: file or folder
    // Opens the file `resolve` gives for a path, with open(2)'s flags and mode, without looking twice
    // in the usual case: the path as written ("\" read as "/") is opened first, and only when that
    // finds nothing (ENOENT, ENOTDIR) is the path resolved and opened. With O_CREAT the file is created
    // only at the resolved path, so a file that exists under another letter case is used, not a second
    // one made. Answers the descriptor, or -1 with errno set; `opened` gets the path opened (or the
    // last one tried).
    static int openResolved(std::string_view path, int flags, unsigned mode = 0666, std::string* opened = nullptr);
    static bool isFile(std::string_view path);  // after resolve: a regular file (or a link to one)

    // What identifies the state of a file: a change of content through the system changes one of them.
    struct State {
        bool exists = false;
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, seconds = 0, nanoseconds = 0;
        bool operator==(const State&) const = default;
    };
    static State stateOf(const std::string& path);

    // The whole content of a regular file as written (no resolve); false when it cannot be read.
    static bool read(const std::string& path, std::string& bytes);
    // Writes `bytes` to a temporary file beside `path` and renames it over `path`, so a reader never
    // sees a half-written file. False (with the reason in `error`) on any failure, nothing changed then.
    // `syncToDisk` has the content reach the disk before the rename, so that a crash leaves the old or
    // the new file whole.
    static bool writeAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                                bool syncToDisk = true);
    // Copies a file byte for byte (over any file `to`, replaced as `writeAtomically` replaces it); false
    // on any failure, `to` unchanged then.
    static bool copy(const std::string& from, const std::string& to);

    // The part of a file name that the names of its temporary files begin with: the name itself, or for
    // a name too long to take a suffix within the system's 255 bytes a short stand-in of it (its first
    // bytes, "~", 16 hexadecimal digits of a hash of the whole name, and its extension when that is
    // short), so that "<stem>.<process id>-<count>.tmp" and "<stem>.tova-new" always fit.
    static std::string temporaryStem(std::string_view fileName);
    // The stem (see temporaryStem) a temporary file of AtomicFile stands for ("out.wav" for
    // "out.wav.123-0.tmp") and the id of the process that wrote it; false when the name is not of that
    // form.
    static bool temporaryTarget(std::string_view fileName, std::string* target = nullptr, long long* processId = nullptr);
    // Removes the temporary files AtomicFile left in a folder for the stems `ours` accepts, once the
    // process that wrote each is gone: only regular files of exactly that form that belong to this user
    // and that no one holds open for writing (the writer keeps a lock on its file), whose process id
    // names no running process. A file under the id of another running process is never removed, however
    // old it is (a file copied with its time kept is as old as its copy). One under this process's own id
    // is removed when it was last written before this process started: only an earlier run given the
    // same id (a sandbox gives the same id at every start) can have written it, as everything this
    // process writes is newer and locked. Answers the number removed.
    static int removeLeftovers(const std::string& folder, const std::function<bool(const std::string& target)>& ours);

    // 0 when the running user may open an existing file for writing, as the system's own open would
    // decide it (its mode, its access lists, a read-only disk; the administrator may write any file),
    // else the error number that open would give.
    static int mayWrite(const std::string& path);
    // The same for a new file in `folder`: 0 when the running user may make one there (write and search
    // rights, a disk that takes writes), else the error number that making it would give. Where the
    // system refuses the check itself, a file made there without a name (gone with its descriptor)
    // decides; a file system that cannot make one answers 0, and the write that follows says the rest.
    static int mayCreateIn(const std::string& folder);
    // The one rule for what a file that replaces another keeps of it, applied to the new file's open
    // descriptor: the old file's owner where the system lets it be given, else its group where that may
    // be given (a group the user belongs to), then its mode (after the owner, as a change of owner clears
    // set-id bits). Nothing is done when the old file cannot be looked at.
    static void keepOwnerGroupAndMode(int fd, const std::string& oldPath);

    // The text of the last system error.
    static std::string lastError();

    // A UTF-8 name case-folded by code point: names equal without regard to case fold alike, and
    // compareFolded orders names as their folded forms do.
    static std::u32string foldedName(std::string_view name);
    // Letter-case-free comparison of two UTF-8 names (case folding by code point): <0, 0, >0.
    static int compareFolded(std::string_view a, std::string_view b);
    // Sorts names without regard to case (names equal so in their byte order).
    static void sortFolded(std::vector<std::string>& names);
    // Whether two names may be equal without regard to case, told without folding them: they hold the
    // same ASCII characters that are no letters (digits, marks, blanks), in the same order. Folding
    // turns each character into one character, a letter into a letter, and leaves every other ASCII
    // character as it is, so names equal without regard to case hold the same ones; in a cache folder,
    // whose names begin with a note's index, this rules out nearly every other name.
    static bool mayFoldAlike(std::string_view a, std::string_view b);
    // The ASCII characters that are no letters at the start of a name ("12_" of "12_a"): for the same
    // reason every name whose folded form begins as this name's does begins with them, as they are.
    static std::string_view leadingNonLetters(std::string_view name);

    static bool isFolder(const std::string& path);  // as written; a link counts as what it points to

    // Windows find-file matching of one name against a pattern with "*" and "?", without regard to
    // letter case; "*.*" also matches a name without a dot, and "name." matches "name".
    static bool wildcardMatch(std::string_view name, std::string_view pattern);
    // Entry names of a folder (resolved) that match the pattern, sorted without regard to case.
    // `withFolders` includes sub-folders (and "." and ".." when a pattern with "*" matches them).
    // Hidden entries (names starting with ".") are left out otherwise. With a `stop`, each call of the
    // system is made through it and the listing ends at once when it is stopped, giving no names.
    static std::vector<std::string> list(const std::string& folder, std::string_view pattern, bool withFolders,
                                         WorkStop* stop = nullptr);
    // The entries of a folder (resolved) that list(folder, "*.*", true) gives, without "." and "..",
    // each with whether it is a folder or a link to one, from one read of the folder: only links and
    // entries of a kind the folder does not tell are looked at.
    struct Entry {
        std::string name;
        bool folder = false;
    };
    static std::vector<Entry> entries(const std::string& folder);
    // What list(folder, pattern, false) gives for each of the patterns, from one read of the folder.
    static std::vector<std::vector<std::string>> listEach(const std::string& folder,
                                                          const std::vector<std::string_view>& patterns);
    // The first entry of a folder (resolved) in the folder's own order that `wanted` accepts and that is
    // no folder, hidden entries left out (as `list` leaves them out); the folder is read no further.
    // "" when none is, or the folder cannot be read. For a question one file answers ("is there any?").
    static std::string firstFile(const std::string& folder, const std::function<bool(std::string_view name)>& wanted);
    // The names of a folder's entries (as written, hidden ones too) that the folder itself tells are
    // regular files, in folder order: one read of the folder, no look at each entry, so links and
    // entries of a kind the folder does not tell are left out. None when the folder cannot be read.
    static std::vector<std::string> regularFileNames(const std::string& folder);
    // The sub-folders of a folder (hidden ones too, links to folders not), sorted without regard to case.
    static std::vector<std::string> subFolders(const std::string& folder);
    // Makes a folder with its parents; false when it cannot be made.
    static bool makePath(const std::string& path);

    // The places of a folder the program keeps for itself under `name`, in the order they are tried:
    // "$XDG_CACHE_HOME/tova/<name>" (or "$HOME/.cache/tova/<name>"), then "tova-<name>-<user id>" in the
    // temporary root ($TEMP, else $TMPDIR) and in /tmp.
    static std::vector<std::string> ownFolderPlaces(std::string_view name);
    // Whether `folder` is a real folder (no link) of the running user closed to everyone else: what is
    // found in it can only be the user's.
    static bool isPrivateFolder(const std::string& folder);
    // The first of ownFolderPlaces(name) that is (or, with `make`, can be made) a private folder of the
    // user (mode 0700, owner checked; a name taken by anything else is never used); "" with `error` set
    // (the first place's reason) when none is.
    static std::string ownFolder(std::string_view name, bool make, int* error = nullptr);

    // Where a write into a folder tree that came from elsewhere (a voice bank: archives and clones keep
    // symbolic links) puts a file, so that it stays a file of that tree and nothing outside it is
    // written or made. `folder` is the tree's root. The file's own folder must lie inside the tree as
    // the system finds it (a sub-folder that is a link out of the tree is not written into): otherwise
    // `path` is empty and `error` is kLeadsOutside. A link at the file's name whose chain ends inside
    // the tree is written through to its end, as an unconfined write does; one that leads out of the
    // tree, to a name that does not exist outside it, or in a loop, is replaced by a file of the tree
    // itself (`replacesLink`): the file it names keeps its bytes, and no file is made there.
    struct Placement {
        std::string path;
        bool replacesLink = false;
        int error = 0;
    };
    static Placement placeInside(const std::string& path, const std::string& folder);
    // The error number of a write refused because its folder leads out of the tree it was confined to;
    // no system error has it.
    static constexpr int kLeadsOutside = 0x10000;
    // The error number of a save into a file itself refused because another save of that file (of this
    // or another program) is running now.
    static constexpr int kSaveRunning = 0x10001;
    // Added to the system's error number of a failure in the folder where a save into a file itself
    // keeps the new content until it ends (InPlaceJournal::folder), not in the file saved.
    static constexpr int kInJournalFolder = 0x20000;
    // The words of an error number, program-specific ones included (for the tools' messages).
    static std::string errorText(int number);

    // "a//b/./c/../d" -> "a/b/d": no empty, "." or ".." components where they can be removed.
    static std::string cleanPath(const std::string& path);
    static std::string currentFolder();
};

// A new content written into an existing file itself, for a file that cannot be replaced because its
// folder takes no new file. Room for the whole new content is taken before any byte changes (`reserve`:
// the file grows to the new size with its blocks allocated), so that a full disk or a file-size limit
// fails there with the file as it was. The file keeps its owner, group, mode and links.
// A whole save (`save`, `saveAll`) first keeps the new content aside (InPlaceJournal), so that a program
// killed at any moment of it leaves the file old or new once it is next settled, never part of each
// (a file it had not yet changed stays old, and the user is told where the new content is kept); room
// inside the old size is taken before that (it changes no byte), and the content is written from its
// first byte that differs from the old one.
// Where nothing can be kept aside (no private folder can be made for it, or a file the user may write
// but not read) the file is written all the same, without that safeguard.
class InPlaceFile {
public:
    explicit InPlaceFile(const std::string& path);  // opened for writing, nothing truncated
    ~InPlaceFile();  // gives back what an unwritten `reserve` added, and closes
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The whole new content as one save: kept aside, room taken, written, cut to size, synced when asked,
    // and closed. False with `errorNumber` set; before the first byte changed (the journal, the room)
    // the file is as it was, and a failure while writing is finished at the next settle.
    bool save(std::string_view content, bool syncToDisk);
    // The same for several files as one save: every content is kept aside and room taken in every file
    // before any of them changes, and the files are written in turn; a kill at any moment leaves all
    // old or all new once settled. False with `failed` set to the index of the file whose `errorNumber`
    // tells why.
    static bool saveAll(const std::vector<InPlaceFile*>& files, const std::vector<std::string_view>& contents,
                        bool syncToDisk, std::size_t* failed = nullptr);
    // Room for `size` bytes; false (the file as it was) when the disk or the limits cannot give it.
    bool reserve(std::int64_t size);
    // Writes at an offset below the reserved size.
    bool write(std::int64_t offset, const char* data, std::size_t size);
    // Cuts the file to the reserved size, has it reach the disk when asked, and closes it.
    bool finish(bool syncToDisk);
    int errorNumber() const { return errorNumber_; }

    // Set by tests only: called with the path of each file of a save just before its content is written
    // (its new content kept aside, its room taken).
    using Hook = std::function<void(const std::string& path)>;
    static Hook& testHook();

private:
    bool failed(int number);
    void giveBack();
    std::string path_;
    int fd_ = -1;
    std::int64_t oldSize_ = -1, size_ = -1;  // set by a reserve
    bool written_ = false;
    int errorNumber_ = 0;
};

// A file written under a temporary name beside its path, "<stem>.<process id>-<count>.tmp" (see
// Files::temporaryStem), and put in place whole by `commit`; dropped when it goes without one. Every
// write, the sync, the close and the rename are checked: on any failure the old file stays as it was
// and `errorNumber` tells why. The temporary file is locked while it is written, so that a cleaner can
// tell it from one a killed process left. The new file keeps the old one's owner, group and mode
// (Files::keepOwnerGroupAndMode). A link is written through to the end of its chain. Only a regular
// file is replaced: a folder is refused, and a device or pipe of that name is written into as it
// stands.
// An existing file is written only when the running user may open it for writing (a read-only file is
// refused, though its folder would let it be replaced). Where its folder takes no new file, or will not
// let it be replaced (a shared folder of which others own the files), the content is held and written
// into the file itself at `commit` (InPlaceFile::save: kept aside in the journal folder until it ends),
// leaving no other file beside it.
class AtomicFile {
public:
    // `Remove` first removes the temporary files killed writers left for the same target (see
    // Files::removeLeftovers); writers of many files in one folder leave that to their own cleaning.
    enum class Leftovers { Keep, Remove };
    explicit AtomicFile(const std::string& path, Leftovers leftovers = Leftovers::Keep);
    // A file of the folder tree `insideOf` (a voice bank): placed as Files::placeInside places it. A link
    // that leads out of the tree is replaced by the new file, which then keeps nothing of the file the
    // link named and is never written into that file; a folder that leads out of the tree is refused
    // (errorNumber Files::kLeadsOutside).
    AtomicFile(const std::string& path, Leftovers leftovers, const std::string& insideOf);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool isOpen() const { return fd_ >= 0 || inPlace_ != nullptr; }
    bool write(const char* data, std::size_t size);
    // `syncToDisk` has the content reach the disk before the rename, so that a crash leaves the old or
    // the new file whole. False when the file cannot be put in place (the old one stays).
    bool commit(bool syncToDisk = true);
    void cancel();
    const std::string& error() const { return error_; }
    // The system's error number of the failure `error` describes (0 when there was none).
    int errorNumber() const { return errorNumber_; }

private:
    bool fail(int number);
    bool commitInPlace(bool syncToDisk);
    std::string target_, temporary_, error_;
    std::unique_ptr<InPlaceFile> inPlace_;  // the file itself is written at the commit
    std::string held_;                      // what is written into it then
    int fd_ = -1;
    bool pending_ = false;  // the temporary file stands under its name
    bool direct_ = false;   // written into what stands at the name (no regular file: a device, a pipe)
    bool replacesLink_ = false;  // the name is a link out of the tree the file is confined to
    int errorNumber_ = 0;
};

}  // namespace tova::lean
