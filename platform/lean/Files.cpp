#include "platform/lean/Files.h"

#include "platform/lean/InPlaceJournal.h"
#include "platform/lean/OwnedLocale.h"
#include "platform/lean/Utf.h"
#include "platform/lean/WorkStop.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

namespace tova::lean {
namespace {

locale_t unicodeLocale() {
    static const OwnedLocale l([] {
        locale_t u = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        return u ? u : newlocale(LC_CTYPE_MASK, "C", locale_t(nullptr));
    }());
    return l.get();
}

bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

char32_t foldedAscii(char c) { return c >= 'A' && c <= 'Z' ? char32_t(c + 32) : char32_t(c); }

std::u32string folded(std::string_view name) {
    if (isAscii(name)) {
        std::u32string out(name.size(), U'\0');
        for (std::size_t i = 0; i < name.size(); ++i) out[i] = foldedAscii(name[i]);
        return out;
    }
    const std::u16string u = toUtf16(name);
    std::u32string out;
    out.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
        out += c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + 32 : c) : char32_t(towlower_l(wint_t(c), unicodeLocale()));
    }
    return out;
}

bool existsAsWritten(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

char32_t foldedUnit(char16_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? char32_t(c + 32) : char32_t(c);
    return char32_t(towlower_l(wint_t(c), unicodeLocale()));
}

// Matcher on UTF-16 units, case-folded. On a mismatch it goes back only to the last "*" and lets it
// take one more character, so the work stays proportional to name length times pattern length even
// for patterns with many stars.
bool matchName(const std::u16string& n, const std::u16string& p) {
    std::size_t i = 0, j = 0, resume = 0;
    std::size_t star = std::u16string::npos;
    while (i < n.size()) {
        if (j < p.size() && p[j] == u'*') {
            star = j++;
            resume = i;
        } else if (j < p.size() && (p[j] == u'?' || p[j] == n[i] || foldedUnit(p[j]) == foldedUnit(n[i]))) {
            ++i;
            ++j;
        } else if (star != std::u16string::npos) {
            j = star + 1;
            i = ++resume;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == u'*') ++j;
    return j == p.size();
}

// Whether a folder entry is a folder (a link counts as what it points to); a look at the entry goes
// through `stop` when there is one.
bool isFolderEntry(int folder, const dirent& entry, WorkStop* stop = nullptr) {
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat st {};
    return systemCall(stop, [&] { return ::fstatat(folder, entry.d_name, &st, 0); }) == 0 && S_ISDIR(st.st_mode);
}

// The entry of a folder whose name equals `name` without regard to case, the first in
// case-insensitive name order when several do; empty when none does.
std::string firstMatchInFolder(const std::string& folder, const std::string& name) {
    std::string best;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return best;
    const std::u32string wanted = folded(name);
    // Most names are ASCII: those are compared in place, without folding them whole.
    auto matches = [&wanted](std::string_view raw) {
        if (!isAscii(raw)) return folded(raw) == wanted;
        if (raw.size() != wanted.size()) return false;
        for (std::size_t i = 0; i < raw.size(); ++i)
            if (foldedAscii(raw[i]) != wanted[i]) return false;
        return true;
    };
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
        if (!matches(raw)) continue;
        if (best.empty() || Files::compareFolded(raw, best) < 0 ||
            (Files::compareFolded(raw, best) == 0 && std::string_view(raw) < best))
            best = raw;
    }
    ::closedir(dir);
    return best;
}

}  // namespace

std::u32string Files::foldedName(std::string_view name) { return folded(name); }

int Files::compareFolded(std::string_view a, std::string_view b) {
    const std::u32string x = folded(a), y = folded(b);
    return x.compare(y);
}

namespace {

// An ASCII character that is no letter: a digit, a mark such as "_" or ".", a blank.
bool isAsciiNonLetter(char c) {
    const auto u = static_cast<unsigned char>(c);
    const unsigned lower = u | 0x20u;
    return u < 0x80 && !(lower >= 'a' && lower <= 'z');
}

}  // namespace

bool Files::mayFoldAlike(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && !isAsciiNonLetter(a[i])) ++i;
        while (j < b.size() && !isAsciiNonLetter(b[j])) ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (a[i] != b[j]) return false;
        ++i;
        ++j;
    }
}

std::string_view Files::leadingNonLetters(std::string_view name) {
    std::size_t n = 0;
    while (n < name.size() && isAsciiNonLetter(name[n])) ++n;
    return name.substr(0, n);
}

namespace {

// Files::sortFolded; false, the names as they were, when `stop` ends it first.
bool sortFoldedUnlessStopped(std::vector<std::string>& names, const WorkStop* stop) {
    // Each name is folded once: folding inside the comparison would fold every name log n times, and a
    // folder of tens of thousands of samples is listed several times when a bank is opened.
    std::vector<std::u32string> keys;
    keys.reserve(names.size());
    for (const std::string& n : names) {
        if (stopped(stop)) return false;
        keys.push_back(folded(n));
    }
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = keys[a].compare(keys[b]);
        return c != 0 ? c < 0 : names[a] < names[b];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const std::size_t i : order) sorted.push_back(std::move(names[i]));
    names.swap(sorted);
    return true;
}

}  // namespace

void Files::sortFolded(std::vector<std::string>& names) { sortFoldedUnlessStopped(names, nullptr); }

bool Files::isFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Files::wildcardMatch with the pattern in UTF-16.
bool wildcardMatch16(std::string_view name, const std::u16string& p) {
    std::u16string n = toUtf16(name);
    if (matchName(n, p)) return true;
    // A name without a dot matches as if it ended in "." ("*.*" and "name." both match "name").
    if (n.find(u'.') != std::u16string::npos) return false;
    n += u'.';
    return matchName(n, p);
}

}  // namespace

bool Files::wildcardMatch(std::string_view name, std::string_view pattern) {
    return wildcardMatch16(name, toUtf16(pattern));
}

namespace {

// Opens a folder for listing as Files::resolve finds it: a folder there as written resolves to itself,
// so it is opened without a look first; only a path that is not there so, or that holds "\", is
// resolved. Each opening goes through `stop` when there is one; nothing is open once it has stopped.
DIR* openListing(const std::string& folder, WorkStop* stop = nullptr) {
    const auto open = [stop](const std::string& path) {
        DIR* d = systemCall(stop, [&path] { return ::opendir(path.c_str()); });
        if (d && stopped(stop)) {
            ::closedir(d);
            return static_cast<DIR*>(nullptr);
        }
        return d;
    };
    const std::string path = folder.empty() ? "." : folder;
    if (path.find('\\') != std::string::npos) return open(Files::resolve(path));
    DIR* d = open(path);
    if (d || stopped(stop) || (errno != ENOENT && errno != ENOTDIR)) return d;
    const std::string resolved = Files::resolve(path);
    return resolved == path ? nullptr : open(resolved);
}

}  // namespace

std::vector<std::string> Files::list(const std::string& folder, std::string_view pattern, bool withFolders,
                                     WorkStop* stop) {
    std::vector<std::string> out;
    DIR* d = openListing(folder, stop);
    if (!d) return out;
    const std::u16string p = toUtf16(pattern);
    // The folder is read once; only entries whose kind the folder does not tell are looked at. A stop
    // is seen after every entry read or looked at.
    for (;;) {
        const dirent* entry = systemCall(stop, [d] { return ::readdir(d); });
        if (!entry || stopped(stop)) break;
        if (entry->d_name[0] == '.') continue;  // hidden on this system, and "." and ".."
        if (!wildcardMatch16(entry->d_name, p)) continue;
        const bool folderEntry = !withFolders && isFolderEntry(::dirfd(d), *entry, stop);
        if (stopped(stop)) break;
        if (!folderEntry) out.emplace_back(entry->d_name);
    }
    ::closedir(d);
    if (stopped(stop)) return {};
    if (withFolders && pattern.find('*') != std::string_view::npos)
        for (const char* dot : {".", ".."})
            if (wildcardMatch(dot, pattern)) out.emplace_back(dot);
    if (!sortFoldedUnlessStopped(out, stop)) return {};
    return out;
}

std::vector<Files::Entry> Files::entries(const std::string& folder) {
    std::vector<Entry> out;
    DIR* d = openListing(folder);
    if (!d) return out;
    const std::u16string all = u"*.*";
    while (const dirent* entry = ::readdir(d)) {
        if (entry->d_name[0] == '.') continue;
        if (!wildcardMatch16(entry->d_name, all)) continue;
        out.push_back({entry->d_name, isFolderEntry(::dirfd(d), *entry)});
    }
    ::closedir(d);
    // In list's order: without regard to case, names equal so in their byte order.
    std::vector<std::u32string> keys;
    keys.reserve(out.size());
    for (const Entry& e : out) keys.push_back(folded(e.name));
    std::vector<std::size_t> order(out.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const int c = keys[x].compare(keys[y]);
        return c != 0 ? c < 0 : out[x].name < out[y].name;
    });
    std::vector<Entry> sorted;
    sorted.reserve(out.size());
    for (const std::size_t i : order) sorted.push_back(std::move(out[i]));
    return sorted;
}

std::vector<std::vector<std::string>> Files::listEach(const std::string& folder,
                                                     const std::vector<std::string_view>& patterns) {
    std::vector<std::vector<std::string>> out(patterns.size());
    DIR* d = openListing(folder);
    if (!d) return out;
    std::vector<std::u16string> p;
    for (const std::string_view pattern : patterns) p.push_back(toUtf16(pattern));
    while (const dirent* entry = ::readdir(d)) {
        if (entry->d_name[0] == '.') continue;
        // As wildcardMatch16 matches, with the name turned into UTF-16 once for every pattern.
        std::u16string n = toUtf16(entry->d_name);
        const bool dotless = n.find(u'.') == std::u16string::npos;
        std::u16string dotted;
        if (dotless) dotted = n + u'.';
        bool folderChecked = false, isFolder = false;
        for (std::size_t k = 0; k < p.size(); ++k) {
            if (!matchName(n, p[k]) && !(dotless && matchName(dotted, p[k]))) continue;
            if (!folderChecked) {
                isFolder = isFolderEntry(::dirfd(d), *entry);
                folderChecked = true;
            }
            if (!isFolder) out[k].emplace_back(entry->d_name);
        }
    }
    ::closedir(d);
    for (std::vector<std::string>& names : out) sortFolded(names);
    return out;
}

std::string Files::firstFile(const std::string& folder, const std::function<bool(std::string_view name)>& wanted) {
    DIR* d = openListing(folder);
    if (!d) return {};
    std::string found;
    while (const dirent* entry = ::readdir(d)) {
        if (entry->d_name[0] == '.') continue;
        if (!wanted(entry->d_name) || isFolderEntry(::dirfd(d), *entry)) continue;
        found = entry->d_name;
        break;
    }
    ::closedir(d);
    return found;
}

std::vector<std::string> Files::regularFileNames(const std::string& folder) {
    std::vector<std::string> out;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return out;
    while (const dirent* entry = ::readdir(d))
        if (entry->d_type == DT_REG) out.emplace_back(entry->d_name);
    ::closedir(d);
    return out;
}

std::vector<std::string> Files::subFolders(const std::string& folder) {
    std::vector<std::string> out;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    while (const dirent* entry = ::readdir(d)) {
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
        struct stat st {};
        if (::fstatat(::dirfd(d), raw, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) out.emplace_back(raw);
    }
    ::closedir(d);
    sortFolded(out);
    return out;
}

bool Files::makePath(const std::string& path) {
    if (path.empty()) return false;
    if (isFolder(path)) return true;
    const std::size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !makePath(path.substr(0, slash))) return false;
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && isFolder(path));
}

std::vector<std::string> Files::ownFolderPlaces(std::string_view name) {
    std::vector<std::string> out;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && cache[0] == '/') out.push_back(std::string(cache) + "/tova/" + std::string(name));
    else if (home && home[0] == '/') out.push_back(std::string(home) + "/.cache/tova/" + std::string(name));
    std::string root;
    for (const char* variable : {"TEMP", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        if (value && value[0] != '\0') {
            root = value;
            break;
        }
    }
    const std::string own = "/tova-" + std::string(name) + "-" + std::to_string(::geteuid());
    if (!root.empty() && root != "/tmp") out.push_back(root + own);
    out.push_back("/tmp" + own);
    return out;
}

bool Files::isPrivateFolder(const std::string& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

namespace {

bool makePrivate(const std::string& folder, int& error) {
    // The folders above are made as needed, closed to others too.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        (void)::mkdir(folder.substr(0, slash).c_str(), 0700);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return false;
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        error = EACCES;  // the name is taken by something not the user's own folder: never used
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const bool closed = fd >= 0 && ::fchmod(fd, 0700) == 0;
        if (fd >= 0) ::close(fd);
        if (!closed) {
            error = EACCES;
            return false;
        }
    }
    return true;
}

}  // namespace

std::string Files::ownFolder(std::string_view name, bool make, int* error) {
    int first = 0;
    for (const std::string& f : ownFolderPlaces(name)) {
        int e = 0;
        if (make ? makePrivate(f, e) : isPrivateFolder(f)) return f;
        if (first == 0) first = e ? e : ENOENT;
    }
    if (error) *error = first ? first : EACCES;
    return std::string();
}

std::string Files::cleanPath(const std::string& path) {
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> kept;
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(from, slash - from);
        from = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == ".." && !kept.empty() && kept.back() != "..") {
            kept.pop_back();
            continue;
        }
        if (part == ".." && absolute) continue;
        kept.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t k = 0; k < kept.size(); ++k) out += (k ? "/" : "") + kept[k];
    return out.empty() ? "." : out;
}

std::string Files::currentFolder() {
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string Files::resolve(std::string_view path) { return resolveWith(path, firstMatchInFolder); }

std::string Files::resolveWith(std::string_view path, const FirstMatch& firstMatch) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || existsAsWritten(p)) return p;
    const bool absolute = p.front() == '/';
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t slash = p.find('/', from);
        parts.push_back(p.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    std::string cur = absolute ? "/" : "";
    for (std::size_t k = absolute ? 1 : 0; k < parts.size(); ++k) {
        const std::string& comp = parts[k];
        const std::string candidate = cur.empty() ? comp : join(cur, comp);
        if (comp.empty() || comp == "." || comp == ".." || existsAsWritten(candidate)) {
            if (!comp.empty()) cur = candidate;
            continue;
        }
        const std::string found = firstMatch(cur.empty() ? "." : cur, comp);
        if (found.empty()) {
            // The rest is kept as written.
            std::string rest;
            for (std::size_t r = k; r < parts.size(); ++r) rest += (r > k ? "/" : "") + parts[r];
            return cur.empty() ? rest : join(cur, rest);
        }
        cur = cur.empty() ? found : join(cur, found);
    }
    if (p.back() == '/' && (cur.empty() || cur.back() != '/')) cur += '/';
    return cur;
}

std::string Files::resolveOutput(std::string_view path) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    const std::size_t slash = p.rfind('/');
    if (slash == std::string::npos || slash + 1 == p.size()) return p;
    if (slash == 0) return p;  // a name in the root folder
    const std::string folder = p.substr(0, slash);
    if (existsAsWritten(folder)) return p;
    return join(resolve(folder), p.substr(slash + 1));
}

int Files::openResolved(std::string_view path, int flags, unsigned mode, std::string* opened) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    // A path that can be opened as written resolves to itself.
    int fd = ::open(p.c_str(), flags & ~O_CREAT, mode_t(mode));
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        const int error = errno;
        std::string resolved = resolve(p);
        if (resolved != p || (flags & O_CREAT) != 0) {
            p = std::move(resolved);
            fd = ::open(p.c_str(), flags, mode_t(mode));
        } else {
            errno = error;
        }
    }
    if (opened) *opened = std::move(p);
    return fd;
}

bool Files::exists(std::string_view path) { return !path.empty() && existsAsWritten(std::string(path)); }

bool Files::isFile(std::string_view path) {
    if (path.empty()) return false;
    struct stat st {};
    return ::stat(resolve(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Files::State Files::stateOf(const std::string& path) {
    State state;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return state;
    state.exists = true;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.size = st.st_size;
    state.seconds = st.st_mtim.tv_sec;
    state.nanoseconds = st.st_mtim.tv_nsec;
    return state;
}

bool Files::read(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) bytes.reserve(std::size_t(st.st_size));
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        bytes.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return ok;
}

std::string Files::lastError() { return std::strerror(errno); }

namespace {

// The file a path names when it is a link (written through, as the target gets the new content):
// a link to a link is followed to the end of the chain, so that no link in it is replaced by a file.
// A link that leads to something its text does not name (the system's names of open descriptors,
// "/proc/self/fd/1" -> "pipe:[…]") is kept as it is: the system opens what it stands for.
std::string linkTarget(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        char resolved[4096];
        const ssize_t length = ::readlink(current.c_str(), resolved, sizeof resolved - 1);
        if (length <= 0) return current;
        resolved[length] = '\0';
        std::string next;
        if (resolved[0] == '/') {
            next = resolved;
        } else {
            const std::size_t slash = current.rfind('/');
            next = current.substr(0, slash == std::string::npos ? 0 : slash + 1) + resolved;
        }
        struct stat st {};
        if (::stat(current.c_str(), &st) == 0 && ::lstat(next.c_str(), &st) != 0) return current;
        current = std::move(next);
    }
    return current;
}

std::atomic<unsigned> temporaryCount{0};

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

bool allDigits(std::string_view s) {
    if (s.empty() || s.size() > 10) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The time (seconds since the epoch) a running process started; -1 when it cannot be told.
double processStart(long long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // The command name stands in parentheses and may hold blanks: the fields follow the last ")".
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    unsigned long long ticks = 0;
    for (int n = 3; n <= 22 && fields >> field; ++n)
        if (n == 22) ticks = std::strtoull(field.c_str(), nullptr, 10);
    if (ticks == 0) return -1;
    std::ifstream system("/proc/stat");
    long long boot = -1;
    while (std::getline(system, line))
        if (line.rfind("btime ", 0) == 0) boot = std::atoll(line.c_str() + 6);
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (boot <= 0 || hz <= 0) return -1;
    return double(boot) + double(ticks) / double(hz);
}

// The process that wrote a temporary file last modified at `written` is gone. Another process's id:
// no process has it (one of another user counts as running). This process's own id: the file was
// written before this process started, so by an earlier run given the same id (what this process
// writes is newer). Two seconds allow for the coarse boot time.
bool writerGone(long long pid, std::time_t written) {
    if (pid <= 0 || pid > 0x7fffffff) return false;
    if (pid != ::getpid()) return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    const double started = processStart(pid);
    return started > 0 && started > double(written) + 2;
}

// The longest name kept whole in temporary names: 255 bytes less the longest suffix, ".<10 digits>-<10
// digits>.tmp". Longer names give a stand-in of `kStandInHead` bytes, "~", 16 digits and an extension
// of up to `kStandInExtension` bytes.
constexpr std::size_t kLongestWholeStem = 229;
constexpr std::size_t kStandInHead = 96;
constexpr std::size_t kStandInExtension = 32;

}  // namespace

std::string Files::temporaryStem(std::string_view fileName) {
    if (fileName.size() <= kLongestWholeStem) return std::string(fileName);
    // FNV-1a: the same stand-in for the same name in every run, so that leftovers are found later.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : fileName) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) hex[std::size_t(i)] = digits[hash & 15];
    std::string_view extension;
    const std::size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && fileName.size() - dot <= kStandInExtension)
        extension = fileName.substr(dot);
    // The head ends before a letter, not inside one (a UTF-8 continuation byte does not start one).
    std::size_t head = kStandInHead;
    while (head > 0 && (static_cast<unsigned char>(fileName[head]) & 0xC0) == 0x80) --head;
    return std::string(fileName.substr(0, head)) + "~" + hex + std::string(extension);
}

bool Files::temporaryTarget(std::string_view fileName, std::string* target, long long* processId) {
    if (fileName.size() < 4 || fileName.substr(fileName.size() - 4) != ".tmp") return false;
    const std::string_view stem = fileName.substr(0, fileName.size() - 4);
    const std::size_t dash = stem.rfind('-');
    if (dash == std::string_view::npos || !allDigits(stem.substr(dash + 1))) return false;
    const std::size_t dot = stem.substr(0, dash).rfind('.');
    if (dot == std::string_view::npos || dot == 0 || !allDigits(stem.substr(dot + 1, dash - dot - 1))) return false;
    if (target) *target = std::string(stem.substr(0, dot));
    if (processId) *processId = std::atoll(std::string(stem.substr(dot + 1, dash - dot - 1)).c_str());
    return true;
}

int Files::removeLeftovers(const std::string& folder, const std::function<bool(const std::string& target)>& ours) {
    const std::string base = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return 0;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        std::string target;
        long long pid = 0;
        // Whose file it is (another running process's, an ended one's, or an earlier run's under this
        // process's own id) is told by writerGone below.
        if (temporaryTarget(e->d_name, &target, &pid) && ours(target)) names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : names) {
        long long pid = 0;
        temporaryTarget(name, nullptr, &pid);
        const std::string path = join(base, name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
        if (!writerGone(pid, st.st_mtim.tv_sec)) continue;
        // A writer holds a lock on its file until it is renamed or dropped: a file someone still writes
        // (a program of another machine on a shared folder, say) stays.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat opened {};
        const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
        const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (same && unlocked && ::unlink(path.c_str()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}

int Files::mayWrite(const std::string& path) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return 0;
    const int denied = errno;
    if (denied == EACCES || denied == EROFS || denied == ENOENT || denied == ENOTDIR) return denied;
    // Any other answer may be the check's own failure rather than the file's (a sandbox that refuses the
    // call with EPERM or ENOSYS, a file system without the check): an open for writing, which changes
    // nothing in the file, decides instead. A pipe without a reader would take the write later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) return ::close(fd), 0;
    return errno == ENXIO ? 0 : errno;
}

int Files::mayCreateIn(const std::string& folder) {
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return 0;
    const int denied = errno;
    if (denied == EACCES || denied == EROFS || denied == ENOENT || denied == ENOTDIR) return denied;
    // As in mayWrite: the check's own failure, not the folder's. Nothing is left in the folder.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) return ::close(fd), 0;
    const int error = errno;
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL ? 0 : error;
}

void Files::keepOwnerGroupAndMode(int fd, const std::string& oldPath) {
    struct stat old {};
    if (::stat(oldPath.c_str(), &old) != 0) return;
    struct stat now {};
    if (::fstat(fd, &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, uid_t(-1), old.st_gid);
    (void)::fchmod(fd, old.st_mode & 07777);
}

InPlaceFile::InPlaceFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) errorNumber_ = errno;
}

InPlaceFile::~InPlaceFile() {
    if (fd_ < 0) return;
    giveBack();
    ::close(fd_);
}

void InPlaceFile::giveBack() {
    // Nothing written yet: a file this save made longer gets its old size back, so that its content is
    // as it was. Only that: a save refused because another save of the file is running leaves the size
    // that one gives it.
    struct stat st {};
    if (fd_ >= 0 && !written_ && oldSize_ >= 0 && size_ > oldSize_ && ::fstat(fd_, &st) == 0 && st.st_size == size_)
        (void)::ftruncate(fd_, oldSize_);
}

bool InPlaceFile::failed(int number) {
    errorNumber_ = number;
    return false;
}

bool InPlaceFile::reserve(std::int64_t size) {
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return failed(errno);
    oldSize_ = st.st_size;
    // A file-size limit stops writes beyond it even inside an existing file (a file that grows meets
    // it in the allocation below).
    rlimit limit {};
    if (size <= oldSize_ && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        size > std::int64_t(limit.rlim_cur))
        return failed(EFBIG);
    const auto giveBack = [this] {
        struct stat now {};
        if (::fstat(fd_, &now) == 0 && now.st_size != oldSize_) (void)::ftruncate(fd_, oldSize_);
    };
    if (size > 0) {
        // Every block up to the new size, holes of the old file too, is allocated; the file grows to
        // the new size when that is larger.
        int r;
        while ((r = ::fallocate(fd_, 0, 0, size)) != 0 && errno == EINTR) {}
        if (r != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
            const int error = errno;
            giveBack();
            return failed(error);
        }
        if (r != 0 && size > oldSize_) {
            // A file system that allocates no blocks ahead: the file grows by zeros written past its end.
            static const char zeros[65536] = {};
            for (std::int64_t at = oldSize_; at < size;) {
                const ssize_t n = ::pwrite(fd_, zeros, std::size_t(std::min<std::int64_t>(size - at, sizeof zeros)), at);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    const int error = n < 0 ? errno : ENOSPC;
                    giveBack();
                    return failed(error);
                }
                at += n;
            }
        }
    }
    size_ = size;
    return true;
}

bool InPlaceFile::write(std::int64_t offset, const char* data, std::size_t size) {
    if (fd_ < 0 || size_ < 0) return failed(EBADF);
    written_ = true;
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failed(n < 0 ? errno : ENOSPC);
        data += n;
        offset += n;
        size -= std::size_t(n);
    }
    return true;
}

bool InPlaceFile::finish(bool syncToDisk) {
    if (fd_ < 0 || size_ < 0) return failed(EBADF);
    written_ = true;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return failed(errno);
    if (st.st_size != size_ && ::ftruncate(fd_, size_) != 0) return failed(errno);
    if (syncToDisk && ::fdatasync(fd_) != 0 && errno != EINVAL) return failed(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && errno != EINTR) return failed(errno);
    return true;
}

InPlaceFile::Hook& InPlaceFile::testHook() {
    static Hook hook;
    return hook;
}

bool InPlaceFile::save(std::string_view content, bool syncToDisk) {
    return saveAll({this}, {content}, syncToDisk);
}

bool InPlaceFile::saveAll(const std::vector<InPlaceFile*>& files, const std::vector<std::string_view>& contents,
                          bool syncToDisk, std::size_t* failed) {
    const auto failAt = [&](std::size_t i, int number) {
        if (failed) *failed = i;
        if (number) files[i]->errorNumber_ = number;
        return false;
    };
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i]->fd_ < 0) return failAt(i, files[i]->errorNumber_ ? 0 : EBADF);
    // A file named twice (through a link, say) ends with the content written last: a file that a later
    // one of the set names too is neither given room nor written, so that it never holds a content the
    // save does not end with.
    std::vector<bool> later(files.size(), false);
    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat a {}, b {};
        for (std::size_t k = i + 1; k < files.size() && !later[i]; ++k)
            later[i] = ::fstat(files[i]->fd_, &a) == 0 && ::fstat(files[k]->fd_, &b) == 0 && a.st_dev == b.st_dev &&
                       a.st_ino == b.st_ino;
    }
    // 1. Room inside the old size of each file: it changes no byte, and a full disk or a file-size
    // limit meets it with the file as it was.
    std::vector<bool> grows(files.size(), false);
    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat st {};
        if (::fstat(files[i]->fd_, &st) != 0) return failAt(i, errno);
        grows[i] = std::int64_t(contents[i].size()) > std::int64_t(st.st_size);
        if (!grows[i] && !later[i] && !files[i]->reserve(std::int64_t(contents[i].size()))) return failAt(i, 0);
    }
    // 2. The new contents kept aside: from here on a kill is settled by finishing the save, or, while
    // no file holds a changed byte yet, by leaving the files as they are with the contents put where the
    // user is told to find them. Where nothing can be kept (no private folder can be made for it, or a
    // file the user may write but not read, whose old content no record can describe) the files are
    // written without, as a save that cannot be made safe against a kill still beats one refused.
    InPlaceJournal journal;
    std::vector<InPlaceJournal::Target> targets;
    bool keepable = !InPlaceJournal::folder(true).empty();
    for (std::size_t i = 0; i < files.size(); ++i) {
        targets.push_back({files[i]->path_, files[i]->fd_, contents[i]});
        keepable = keepable && (::faccessat(AT_FDCWD, files[i]->path_.c_str(), R_OK, AT_EACCESS) == 0 || errno != EACCES);
    }
    if (keepable && !journal.keep(targets, syncToDisk)) return failAt(0, journal.errorNumber());
    // 3. Room in every file that grows, so that a full disk or a file-size limit fails with every file
    // as it was.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!grows[i] || later[i] || files[i]->reserve(std::int64_t(contents[i].size()))) continue;
        for (std::size_t k = 0; k < i; ++k) files[k]->giveBack();
        journal.abandon();
        return failAt(i, 0);
    }
    // 4. The contents, each from its first byte that differs from the old one. A failure here leaves
    // the records: the next settle finishes what was begun.
    for (std::size_t i = 0; i < files.size(); ++i) {
        InPlaceFile& file = *files[i];
        if (later[i]) {
            file.written_ = true;  // nothing of its own to give back: a later one of the set writes it
            continue;
        }
        const std::size_t from = keepable ? std::min(journal.unchanged()[i], contents[i].size()) : 0;
        if (const Hook& hook = testHook()) hook(file.path_);
        if (!file.write(std::int64_t(from), contents[i].data() + from, contents[i].size() - from) ||
            !file.finish(syncToDisk))
            return failAt(i, 0);
    }
    journal.done();
    return true;
}

namespace {

// The folder as the system finds it, with every link in it followed; false when it cannot be told
// (`error` says why).
bool realFolder(const std::string& folder, std::string& real, int& error) {
    char* found = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (!found) return error = errno, false;
    real = found;
    std::free(found);
    return true;
}

// `real` is `root` or lies below it (both as realFolder gives them).
bool liesWithin(const std::string& real, const std::string& root) {
    if (real.size() < root.size() || real.compare(0, root.size(), root) != 0) return false;
    return real.size() == root.size() || root.back() == '/' || real[root.size()] == '/';
}

}  // namespace

Files::Placement Files::placeInside(const std::string& path, const std::string& folder) {
    Placement place;
    std::string root, here;
    int error = 0;
    if (!realFolder(folder, root, error)) {
        place.error = error;
        return place;
    }
    if (!realFolder(folderOf(path), here, error)) {
        // A folder that is not there: the write fails for that reason, as any write would.
        if (error == ENOENT || error == ENOTDIR) place.path = path;
        else place.error = error;
        return place;
    }
    if (!liesWithin(here, root)) {
        place.error = kLeadsOutside;
        return place;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        place.path = path;
        return place;
    }
    // The end of the chain is written through when it lies inside the tree (and is no link itself, as
    // the end of a loop is).
    const std::string end = linkTarget(path);
    std::string endFolder;
    if (::lstat(end.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        place.replacesLink = true;
    } else if (!realFolder(folderOf(end), endFolder, error) || !liesWithin(endFolder, root)) {
        place.replacesLink = true;
    }
    place.path = place.replacesLink ? path : end;
    return place;
}

AtomicFile::AtomicFile(const std::string& path, Leftovers leftovers) : AtomicFile(path, leftovers, std::string()) {}

AtomicFile::AtomicFile(const std::string& path, Leftovers leftovers, const std::string& insideOf) {
    if (insideOf.empty()) {
        target_ = linkTarget(path);
    } else {
        const Files::Placement place = Files::placeInside(path, insideOf);
        if (place.path.empty()) {
            errorNumber_ = place.error;
            error_ = "cannot write " + path + ": " +
                     (place.error == Files::kLeadsOutside ? std::string("its folder lies outside ") + insideOf
                                                          : std::string(std::strerror(place.error)));
            return;
        }
        target_ = place.path;
        replacesLink_ = place.replacesLink;
    }
    // Only a regular file is replaced. A folder is refused, and so is a disk (a block device: a save
    // typed over one must not overwrite it); anything else of that name (a device such as /dev/null,
    // a pipe) is written into as it stands, never replaced by a file, and a pipe without a reader
    // fails at once instead of waiting.
    // A link out of the tree is replaced as it stands: what it names is neither looked at nor written.
    struct stat standing {};
    const bool exists = !replacesLink_ && ::stat(target_.c_str(), &standing) == 0;
    if (exists && !S_ISREG(standing.st_mode)) {
        if (S_ISDIR(standing.st_mode)) {
            errorNumber_ = EISDIR;
        } else if (S_ISBLK(standing.st_mode)) {
            errorNumber_ = EPERM;
        } else {
            fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (fd_ >= 0) {
                // Opened without waiting; the writes wait for the reader as usual, so that more than
                // a pipe holds at once goes through.
                const int flags = ::fcntl(fd_, F_GETFL);
                if (flags >= 0) (void)::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
                direct_ = true;
                return;
            }
            errorNumber_ = errno;
        }
        error_ = "cannot write " + path + ": " + std::strerror(errorNumber_);
        return;
    }
    // A file the user may not write (made read-only on purpose) stays as it is, though its folder
    // would let it be replaced.
    if (exists) {
        if (const int denied = Files::mayWrite(target_)) {
            errorNumber_ = denied;
            error_ = "cannot write " + path + ": " + std::strerror(denied);
            return;
        }
    }
    const std::size_t slash = target_.rfind('/');
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    const std::string stem = Files::temporaryStem(name);
    // A name of up to about 245 bytes may also have leftovers under its whole name, as temporary files
    // were named before long names took a stand-in.
    if (leftovers == Leftovers::Remove)
        Files::removeLeftovers(folderOf(target_), [&](const std::string& target) { return target == stem || target == name; });
    // A new name beside the target, created here and now (mode 0666 less the umask, or the old file's).
    // It is opened for reading too, so that its content can go into the file itself should the folder
    // refuse the rename.
    const std::string prefix = target_.substr(0, slash == std::string::npos ? 0 : slash + 1) + stem;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = prefix + "." + std::to_string(::getpid()) + "-" + std::to_string(temporaryCount++) + ".tmp";
        fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        errorNumber_ = errno;
        // A folder that takes no new file: a file the user may write is written into itself.
        if (exists && (errorNumber_ == EACCES || errorNumber_ == EPERM)) {
            inPlace_ = std::make_unique<InPlaceFile>(target_);
            if (inPlace_->isOpen()) {
                errorNumber_ = 0;
                return;
            }
            errorNumber_ = inPlace_->errorNumber();
            inPlace_.reset();
        }
        error_ = "cannot create " + path + ": " + std::strerror(errorNumber_);
        return;
    }
    pending_ = true;
    // Held until the file is renamed or dropped (and released by the system when the process dies).
    // A file system without locks writes all the same.
    (void)::flock(fd_, LOCK_EX | LOCK_NB);
    if (!replacesLink_) Files::keepOwnerGroupAndMode(fd_, target_);
}

AtomicFile::~AtomicFile() { cancel(); }

void AtomicFile::cancel() {
    if (pending_) ::unlink(temporary_.c_str());
    pending_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    inPlace_.reset();
    held_.clear();
    held_.shrink_to_fit();
}

namespace {

// write(2) that gives EPIPE for a pipe without a reader instead of ending the process by SIGPIPE: the
// signal is held back for this thread during the write, and one raised by it is taken away unseen.
ssize_t writeWithoutPipeSignal(int fd, const char* data, std::size_t size) {
    sigset_t pipeSignal, old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    // A SIGPIPE already waiting belongs to someone else and is left alone.
    const bool waiting = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    const ssize_t n = ::write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE && !waiting) {
        const timespec none{0, 0};
        while (::sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {}
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return n;
}

}  // namespace

std::string Files::errorText(int number) {
    if (number == kLeadsOutside) return "its folder lies outside the tree it is written in";
    if (number == kSaveRunning) return "another save of this file is running";
    if ((number & kInJournalFolder) != 0)
        return "the folder the new content is kept in (" + InPlaceJournal::folder(false) +
               "): " + std::strerror(number & ~kInJournalFolder);
    return std::strerror(number);
}

bool AtomicFile::fail(int number) {
    errorNumber_ = number;
    error_ = "cannot write " + target_ + ": " + Files::errorText(number);
    cancel();
    return false;
}

bool AtomicFile::write(const char* data, std::size_t size) {
    if (inPlace_) {
        held_.append(data, size);
        return true;
    }
    while (fd_ >= 0 && size > 0) {
        // Only what stands at the name (a pipe) can raise SIGPIPE; a file of our own cannot.
        const ssize_t n = direct_ ? writeWithoutPipeSignal(fd_, data, size) : ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing without an error is a full device too.
        if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
        data += n;
        size -= std::size_t(n);
    }
    return fd_ >= 0;
}

bool AtomicFile::commitInPlace(bool syncToDisk) {
    InPlaceFile& file = *inPlace_;
    if (!file.save(held_, syncToDisk)) return fail(file.errorNumber());
    cancel();
    return true;
}

bool AtomicFile::commit(bool syncToDisk) {
    if (inPlace_) return commitInPlace(syncToDisk);
    if (fd_ < 0) {
        if (errorNumber_ == 0) errorNumber_ = EBADF;
        return false;
    }
    // A file system that cannot sync (EINVAL) keeps what it has; a device that reports an error on
    // the sync has lost what was written.
    if (direct_) {
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0 && errno != EINTR) return fail(errno);
        return true;
    }
    if (syncToDisk && ::fdatasync(fd_) != 0 && errno != EINVAL) return fail(errno);
    // The close is checked before the rename (a network file system reports late write errors
    // there), with a second descriptor holding the lock until the file has its name, so that no
    // cleaner takes it for a leftover in between.
    const int lock = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);  // not handed to programs started meanwhile
    const int closed = ::close(fd_);
    const int closeError = errno;
    fd_ = lock;
    if (closed != 0 && closeError != EINTR) return fail(closeError);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        // A folder that lets no file of another owner be replaced (a shared folder with the sticky
        // bit): a file the user may write takes the new content into itself.
        if ((error == EPERM || error == EACCES) && fd_ >= 0 && !replacesLink_ && Files::mayWrite(target_) == 0) {
            struct stat st {};
            std::string content;
            if (::fstat(fd_, &st) == 0) content.resize(std::size_t(st.st_size));
            std::size_t got = 0;
            while (got < content.size()) {
                const ssize_t n = ::pread(fd_, content.data() + got, content.size() - got, off_t(got));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += std::size_t(n);
            }
            if (got == content.size()) {
                auto inPlace = std::make_unique<InPlaceFile>(target_);
                if (!inPlace->isOpen()) return fail(inPlace->errorNumber());
                cancel();
                inPlace_ = std::move(inPlace);
                held_ = std::move(content);
                return commitInPlace(syncToDisk);
            }
        }
        return fail(error);
    }
    pending_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (syncToDisk) {
        // The rename itself reaches the disk with the folder.
        const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            (void)::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

bool Files::writeAtomically(const std::string& path, std::string_view bytes, std::string* error, bool syncToDisk) {
    AtomicFile file(path);
    const bool done = file.write(bytes.data(), bytes.size()) && file.commit(syncToDisk);
    if (!done && error) *error = file.error();
    return done;
}

bool Files::copy(const std::string& from, const std::string& to) {
    std::string bytes;
    return read(from, bytes) && writeAtomically(to, bytes, nullptr, false);
}

}  // namespace tova::lean
