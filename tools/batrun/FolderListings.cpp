#include "tools/batrun/FolderListings.h"

#include "platform/lean/Files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

namespace tova {
namespace {

using Files = lean::Files;

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The folder and name of a path ("" and the path when it has no "/").
void split(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.assign(1, '.');
        name = path;
        return;
    }
    folder.assign(path, 0, slash == 0 ? 1 : slash);
    name.assign(path, slash + 1, std::string::npos);
}

bool startsWith(const std::u32string& text, const std::u32string& start) {
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

std::size_t nameHash(std::string_view name) { return std::hash<std::string_view>{}(name); }

// The digits a name begins with ("12" of "12_a.wav", "" of "a.wav").
std::string_view leadingDigits(std::string_view name) {
    std::size_t n = 0;
    while (n < name.size() && name[n] >= '0' && name[n] <= '9') ++n;
    return name.substr(0, n);
}

// The smallest power of two of at least 16 slots that is at least `wanted` and twice `count`.
std::size_t slotsFor(std::size_t wanted, std::size_t count) {
    std::size_t size = 16;
    while (size < wanted || size < count * 2 + 2) size *= 2;
    return size;
}

}  // namespace

void FolderListings::Listing::add(std::string_view name, bool folder, bool unconfirmed) {
    if (name.size() > 0xFFFF) return;  // no such name can be on disk
    Entry entry;
    entry.at = std::uint32_t(names.size());
    entry.size = std::uint16_t(name.size());
    entry.folder = folder;
    entry.unconfirmed = unconfirmed;
    entries.push_back(entry);
    names += name;
    const auto at = std::uint32_t(entries.size() - 1);
    if (!table.empty()) place(at);
    if (!groups.empty()) group(at);
}

// The slot where the name at `at` would stand if no other name were in the way.
std::size_t FolderListings::Listing::home(std::uint32_t at) const {
    return nameHash(name(entries[at])) & (table.size() - 1);
}

// Puts the entry at `at` into the table, which grows to keep at least half of its slots empty.
void FolderListings::Listing::place(std::uint32_t at) {
    if (entries.size() * 2 > table.size()) return placeAll(table.size() * 2);
    const std::size_t mask = table.size() - 1;
    std::size_t i = home(at);
    while (table[i] != 0) i = (i + 1) & mask;
    table[i] = at + 1;
}

void FolderListings::Listing::placeAll(std::size_t slotCount) {
    table.assign(slotsFor(slotCount, entries.size()), 0);
    const std::size_t mask = table.size() - 1;
    for (std::uint32_t at = 0; at < entries.size(); ++at) {
        if (entries[at].removed) continue;
        std::size_t i = home(at);
        while (table[i] != 0) i = (i + 1) & mask;
        table[i] = at + 1;
    }
}

std::uint32_t FolderListings::Listing::placeOf(std::string_view wanted) {
    // Placing a name in the table (its hash, a write to memory not yet touched) costs about as much as
    // comparing it with sixteen others: the names are looked through until that would have placed them.
    constexpr std::size_t kLooksPerPlacing = 16;
    if (table.empty() && lookedThrough + entries.size() <= kLooksPerPlacing * entries.size()) {
        lookedThrough += entries.size();
        for (std::uint32_t at = 0; at < entries.size(); ++at)
            if (entries[at].size == wanted.size() && !entries[at].removed && name(entries[at]) == wanted) return at;
        return kNowhere;
    }
    if (table.empty()) placeAll(0);
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = nameHash(wanted) & mask; table[i] != 0; i = (i + 1) & mask)
        if (name(entries[table[i] - 1]) == wanted) return table[i] - 1;
    return kNowhere;
}

// The slot that holds the entry at `at` (which the table holds).
std::size_t FolderListings::Listing::slotOf(std::uint32_t at) const {
    const std::size_t mask = table.size() - 1;
    std::size_t i = home(at);
    while (table[i] != at + 1) i = (i + 1) & mask;
    return i;
}

void FolderListings::Listing::remove(std::uint32_t at) {
    entries[at].removed = true;
    if (table.empty()) return;
    // The slot is emptied and the slots after it in its run move back where their names let them, so
    // that every name stays reachable from its own slot without marks left behind.
    const std::size_t mask = table.size() - 1;
    std::size_t hole = slotOf(at);
    table[hole] = 0;
    for (std::size_t j = (hole + 1) & mask; table[j] != 0; j = (j + 1) & mask) {
        const std::size_t from = home(table[j] - 1);
        // The slot at j stays when its home lies cyclically after the hole and up to j.
        const bool stays = hole < j ? (from > hole && from <= j) : (from > hole || from <= j);
        if (stays) continue;
        table[hole] = table[j];
        table[j] = 0;
        hole = j;
    }
}

// The slot of the group of names beginning with `digits`, or the empty slot where it would go.
std::size_t FolderListings::Listing::groupSlot(std::string_view digits) const {
    const std::size_t mask = groups.size() - 1;
    std::size_t i = nameHash(digits) & mask;
    while (groups[i] != 0 && leadingDigits(name(entries[groups[i] - 1])) != digits) i = (i + 1) & mask;
    return i;
}

// Puts the entry at `at` at the head of its group; the table of groups keeps at least half of its
// slots empty (there are no more groups than names).
void FolderListings::Listing::group(std::uint32_t at) {
    if (entries.size() * 2 > groups.size()) return groupAll(groups.size() * 2);
    const std::size_t slot = groupSlot(leadingDigits(name(entries[at])));
    nextInGroup.resize(entries.size(), kNowhere);
    nextInGroup[at] = groups[slot] == 0 ? kNowhere : groups[slot] - 1;
    groups[slot] = at + 1;
}

void FolderListings::Listing::groupAll(std::size_t slotCount) {
    groups.assign(slotsFor(slotCount, entries.size()), 0);
    nextInGroup.reserve(entries.capacity());
    nextInGroup.assign(entries.size(), kNowhere);
    for (std::uint32_t at = 0; at < entries.size(); ++at) {
        const std::size_t slot = groupSlot(leadingDigits(name(entries[at])));
        nextInGroup[at] = groups[slot] == 0 ? kNowhere : groups[slot] - 1;
        groups[slot] = at + 1;
    }
}

void FolderListings::Listing::each(bool grouped, std::string_view digits, const std::function<void(Entry&)>& visit) {
    if (!grouped) {
        for (Entry& entry : entries)
            if (!entry.removed) visit(entry);
        return;
    }
    if (groups.empty()) groupAll(0);
    const std::uint32_t first = groups[groupSlot(digits)];
    for (std::uint32_t at = first == 0 ? kNowhere : first - 1; at != kNowhere; at = nextInGroup[at])
        if (!entries[at].removed) visit(entries[at]);
}

// A folder's path without a closing "/": "a/b/" and "a/b" are one folder, read once.
std::string FolderListings::key(const std::string& folder) {
    std::string k = folder;
    while (k.size() > 1 && k.back() == '/') k.pop_back();
    return k;
}

FolderListings::Listing* FolderListings::listing(const std::string& given) {
    const std::string folder = key(given);
    const auto known = listings_.find(folder);
    if (known != listings_.end()) return &known->second;
    if (beforeRead_) beforeRead_(folder);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return nullptr;
    Listing entries;
    // Room for every name at once: the folder's size on disk is at least what its names take on most
    // file systems (room not used is never touched), so the names are not copied again as they come.
    struct stat folderState {};
    if (::fstat(::dirfd(d), &folderState) == 0 && folderState.st_size > 0) {
        const std::size_t room = std::size_t(std::min<off_t>(folderState.st_size, off_t(1) << 28));
        entries.names.reserve(room);
        entries.entries.reserve(room / 12);  // an entry on disk takes at least 12 bytes
    }
    while (const dirent* e = ::readdir(d)) {
        const char* raw = e->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
        bool isFolder = e->d_type == DT_DIR;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = ::fstatat(::dirfd(d), raw, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries.add(raw, isFolder, false);
    }
    ::closedir(d);
    return &listings_.emplace(folder, std::move(entries)).first->second;
}

bool FolderListings::present(const std::string& folder, std::string_view name, Entry& entry) {
    if (!entry.unconfirmed) return true;
    struct stat st {};
    if (::stat(join(folder, std::string(name)).c_str(), &st) != 0) return false;
    entry.unconfirmed = false;
    entry.folder = S_ISDIR(st.st_mode);
    return true;
}

std::string FolderListings::firstMatch(const std::string& folder, const std::string& name) {
    Listing* entries = listing(folder);
    if (!entries) return {};
    std::string best;
    // Names equal without regard to case fold alike: the first in byte order is the first in
    // case-insensitive name order among them.
    std::u32string key;
    const std::string_view lead = Files::leadingNonLetters(name);
    entries->each(true, leadingDigits(name), [&](Entry& entry) {
        const std::string_view entryName = entries->name(entry);
        if (!entryName.starts_with(lead) || !Files::mayFoldAlike(entryName, name)) return;
        if (key.empty()) key = Files::foldedName(name);
        if (Files::foldedName(entryName) != key) return;
        if (present(folder, entryName, entry) && (best.empty() || entryName < best)) best = entryName;
    });
    return best;
}

std::string FolderListings::resolve(std::string_view path) {
    return Files::resolveWith(path, [this](const std::string& folder, const std::string& name) {
        return firstMatch(folder, name);
    });
}

std::vector<std::string> FolderListings::list(const std::string& folder, std::string_view pattern, bool withFolders) {
    const std::string path = folder.empty() ? "." : resolve(folder);
    std::vector<std::string> out;
    Listing* entries = listing(path);
    if (!entries) return out;
    // Only the names that start as the pattern does before its first wildcard can match; a trailing
    // "." of that start is left out ("name." matches "name").
    std::string literal(pattern.substr(0, std::min(pattern.find_first_of("*?"), pattern.size())));
    while (!literal.empty() && literal.back() == '.') literal.pop_back();
    const std::u32string start = Files::foldedName(literal);
    const std::string_view lead = Files::leadingNonLetters(literal);
    // Where the start holds something other than digits after its first ones, the names that match
    // begin with just those digits.
    const std::string_view digits = leadingDigits(literal);
    entries->each(digits.size() < literal.size(), digits, [&](Entry& entry) {
        const std::string_view entryName = entries->name(entry);
        if (!entryName.starts_with(lead)) return;
        if (entryName[0] == '.') return;  // hidden on this system
        if (!startsWith(Files::foldedName(entryName), start)) return;
        if (!Files::wildcardMatch(entryName, pattern)) return;
        if (!present(path, entryName, entry)) return;
        if (!withFolders && entry.folder) return;
        out.emplace_back(entryName);
    });
    if (withFolders && pattern.find('*') != std::string_view::npos)
        for (const char* dot : {".", ".."})
            if (Files::wildcardMatch(dot, pattern)) out.emplace_back(dot);
    Files::sortFolded(out);
    return out;
}

void FolderListings::added(const std::string& path) {
    std::string folder, name;
    split(path, folder, name);
    const auto known = listings_.find(key(folder));
    if (known == listings_.end() || name.empty()) return;
    Listing& l = known->second;
    if (l.placeOf(name) != Listing::kNowhere) return;
    l.add(name, false, true);
}

void FolderListings::removed(const std::string& path) {
    std::string folder, name;
    split(path, folder, name);
    const auto known = listings_.find(key(folder));
    if (known == listings_.end()) return;
    Listing& l = known->second;
    const std::uint32_t at = l.placeOf(name);
    if (at != Listing::kNowhere) l.remove(at);
}

void FolderListings::forget(const std::string& folder) { listings_.erase(key(folder)); }

}  // namespace tova
