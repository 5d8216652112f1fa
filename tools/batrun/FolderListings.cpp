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

}  // namespace

void FolderListings::Listing::add(std::string_view name, bool folder, bool unconfirmed) {
    if (name.size() > 0xFFFF) return;  // no such name can be on disk
    entries.push_back(Entry{std::uint32_t(names.size()), std::uint16_t(name.size()), folder, unconfirmed});
    names += name;
    if (!table.empty()) place(std::uint32_t(entries.size() - 1));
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
    std::size_t size = 16;
    while (size < slotCount || size < entries.size() * 2 + 2) size *= 2;
    table.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::uint32_t at = 0; at < entries.size(); ++at) {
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
            if (entries[at].size == wanted.size() && name(entries[at]) == wanted) return at;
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
    const std::uint32_t last = std::uint32_t(entries.size() - 1);
    if (table.empty()) {
        entries[at] = entries[last];
        entries.pop_back();
        return;
    }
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
    if (at != last) {
        table[slotOf(last)] = at + 1;
        entries[at] = entries[last];
    }
    entries.pop_back();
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
    for (Entry& entry : entries->entries) {
        const std::string_view entryName = entries->name(entry);
        if (!entryName.starts_with(lead) || !Files::mayFoldAlike(entryName, name)) continue;
        if (key.empty()) key = Files::foldedName(name);
        if (Files::foldedName(entryName) != key) continue;
        if (present(folder, entryName, entry) && (best.empty() || entryName < best)) best = entryName;
    }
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
    for (Entry& entry : entries->entries) {
        const std::string_view entryName = entries->name(entry);
        if (!entryName.starts_with(lead)) continue;
        if (entryName[0] == '.') continue;  // hidden on this system
        if (!startsWith(Files::foldedName(entryName), start)) continue;
        if (!Files::wildcardMatch(entryName, pattern)) continue;
        if (!present(path, entryName, entry)) continue;
        if (!withFolders && entry.folder) continue;
        out.emplace_back(entryName);
    }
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
