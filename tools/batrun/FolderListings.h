#pragma once

#include "tools/batrun/LargePageAllocator.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tova {

// What the batch runner knows of the folders it looks into: a folder is read once and its names kept,
// so that looking up a name without regard to case or a pattern with a literal start ("12_*.wav")
// costs no read of a folder that grows with every note. A name as written on disk is never looked up
// here (see lean::Files::resolveWith), and the kept names are not folded as they are read: a look-up
// folds only the names that can answer it (see lean::Files::mayFoldAlike), so that a render of a
// few notes beside a cache of a hundred thousand pays for one read of the folder, not for folding and
// sorting all of its names. The runner
// applies its own changes to the kept listings (files it deletes or copies, files the tools it runs in
// process make); a program started as a process may change anything, and then every listing is read
// anew (clear). Paths are UTF-8 as the system takes them, with "/".
class FolderListings {
public:
    // Called with a folder's path before it is read from disk (the runner has the tools still writing
    // into it finish first, so the listing holds what they make).
    using BeforeRead = std::function<void(const std::string& folder)>;
    explicit FolderListings(BeforeRead beforeRead = {}) : beforeRead_(std::move(beforeRead)) {}

    // As lean::Files::resolve.
    std::string resolve(std::string_view path);
    // As lean::Files::list.
    std::vector<std::string> list(const std::string& folder, std::string_view pattern, bool withFolders);

    // A file is made (or being made) at this path: taken into a kept listing of its folder, and looked
    // at on disk when a lookup finds it, so a file that never came is not reported.
    void added(const std::string& path);
    // A file deleted at this path.
    void removed(const std::string& path);
    // The folder may have changed in ways not told: read it anew when next needed.
    void forget(const std::string& folder);
    void clear() { listings_.clear(); }

private:
    struct Entry {
        std::uint32_t at = 0;  // the name's place in the listing's names
        std::uint16_t size = 0;  // a name on disk holds at most 255 bytes
        bool folder : 1 = false;
        bool unconfirmed : 1 = false;  // told by added(), not yet seen on disk
        bool removed : 1 = false;      // told by removed()
    };
    // The names of a folder one after another in one text (a hundred thousand names are one allocation,
    // not one each), in the order read, then the names told by added(); a name told removed stays, marked
    // so. A change finds its name by looking through the names for the first few changes, and
    // from then on in a table of places open-addressed by the name's hash (no allocation a name), so
    // that a change costs the same beside any number of names, and a listing only looked up, or told of
    // the few changes of a short play, pays nothing for the table.
    // A look-up looks only at the names that begin with the digits the name or pattern begins with:
    // names equal without regard to case begin with the same digits (folding leaves digits as they are
    // and makes no digit of anything else), so in a cache folder, whose names begin with their note's
    // index, a look-up costs the same beside any number of other notes' renderings. The names are put
    // in groups by their digits at the first such look-up.
    struct Listing {
        using Places = std::vector<std::uint32_t, LargePageAllocator<std::uint32_t>>;
        std::basic_string<char, std::char_traits<char>, LargePageAllocator<char>> names;
        std::vector<Entry, LargePageAllocator<Entry>> entries;
        // Each slot is empty (0) or holds a name's place + 1; empty until the table is made.
        Places table;
        std::size_t lookedThrough = 0;  // names looked through for changes before the table was made
        // The groups of names that begin with the same digits (or with none): each slot is empty (0) or
        // holds the place + 1 of a group's last entry, from which `nextInGroup` leads to the others
        // (kNowhere ends it); empty until the first look-up by digits.
        Places groups;
        Places nextInGroup;
        std::string_view name(const Entry& e) const { return std::string_view(names).substr(e.at, e.size); }
        void add(std::string_view name, bool folder, bool unconfirmed);
        static constexpr std::uint32_t kNowhere = ~std::uint32_t(0);
        // The place of a name (kNowhere when it is not there).
        std::uint32_t placeOf(std::string_view name);
        // Takes the entry out: its name is no longer found.
        void remove(std::uint32_t place);
        // Calls `visit` with every entry there whose name may begin with `digits` and then no digit (all
        // entries when `grouped` is false).
        void each(bool grouped, std::string_view digits, const std::function<void(Entry&)>& visit);

    private:
        std::size_t home(std::uint32_t at) const;
        void place(std::uint32_t at);
        std::size_t slotOf(std::uint32_t at) const;
        void placeAll(std::size_t slotCount);
        std::size_t groupSlot(std::string_view digits) const;
        void group(std::uint32_t at);
        void groupAll(std::size_t slotCount);
    };

    static std::string key(const std::string& folder);
    Listing* listing(const std::string& folder);
    // Whether an entry is there: entries told by added() are looked at on disk until found.
    static bool present(const std::string& folder, std::string_view name, Entry& entry);
    std::string firstMatch(const std::string& folder, const std::string& name);

    BeforeRead beforeRead_;
    std::map<std::string, Listing> listings_;
};

}  // namespace tova
