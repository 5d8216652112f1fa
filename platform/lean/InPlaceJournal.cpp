#include "platform/lean/InPlaceJournal.h"

#include "platform/lean/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace tova::lean {
namespace {

constexpr std::size_t kBlock = 4096;
constexpr const char* kFirstLine = "tova in-place save 1";
constexpr off_t kLongestRecord = off_t(64) << 20;

// ---- text of a record

std::string hex64(std::uint64_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[std::size_t(i)] = digits[v & 15];
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool parseHex64(std::string_view text, std::uint64_t& v) {
    if (text.size() != 16) return false;
    v = 0;
    for (const char c : text) {
        const int d = hexDigit(c);
        if (d < 0) return false;
        v = (v << 4) | std::uint64_t(d);
    }
    return true;
}

std::string hexBytes(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        out += digits[(static_cast<unsigned char>(c) >> 4) & 15];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

bool parseHexBytes(std::string_view text, std::string& bytes) {
    if (text.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes += char((hi << 4) | lo);
    }
    return true;
}

bool parseSize(std::string_view text, std::int64_t& v) {
    if (text.empty() || text.size() > 18) return false;
    v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

struct Member {
    std::uint64_t device = 0, inode = 0;
};

// When a file was made, where the file system tells it: a file made later under a freed inode number
// is told from the one saved.
struct Birth {
    bool known = false;
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    bool operator==(const Birth&) const = default;
};

Birth birthOf(int fd) {
    Birth b;
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME) != 0 &&
        sx.stx_btime.tv_sec >= 0) {
        b.known = true;
        b.seconds = sx.stx_btime.tv_sec;
        b.nanoseconds = sx.stx_btime.tv_nsec;
    }
    return b;
}

// One record: a target of a save and the set it belongs to.
struct Record {
    std::uint64_t set = 0;
    std::vector<Member> members;
    std::string path;
    Member file;
    Birth born;
    std::int64_t oldSize = 0;
    std::vector<std::uint64_t> sums;  // of each block of the old content
    bool hasTail = false;
    std::uint64_t tail = 0;  // of the old bytes after the new end, in the block the new content ends in
    std::int64_t newSize = 0;
    std::uint64_t newDigest = 0;
};

std::string recordText(const Record& r) {
    std::string t = std::string(kFirstLine) + "\nset " + hex64(r.set) + "\n";
    for (const Member& m : r.members) t += "member " + hex64(m.device) + " " + hex64(m.inode) + "\n";
    t += "path " + hexBytes(r.path) + "\n";
    t += "file " + hex64(r.file.device) + " " + hex64(r.file.inode) + "\n";
    t += "born " + (r.born.known ? std::to_string(r.born.seconds) + " " + std::to_string(r.born.nanoseconds) : std::string("-")) + "\n";
    t += "old " + std::to_string(r.oldSize) + "\nsums ";
    for (const std::uint64_t s : r.sums) t += hex64(s);
    t += "\ntail " + (r.hasTail ? hex64(r.tail) : std::string("-")) + "\n";
    t += "new " + std::to_string(r.newSize) + " " + hex64(r.newDigest) + "\nend\n";
    return t;
}

// The words of a line after its key; false when the line does not start with the key.
bool field(std::string_view line, std::string_view key, std::string_view& rest) {
    if (line.size() < key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != ' ') return false;
    rest = line.substr(key.size() + 1);
    return true;
}

// "<seconds> <nanoseconds>", both not negative.
bool parseTime(std::string_view text, std::int64_t& seconds, std::uint32_t& nanoseconds) {
    const std::size_t blank = text.find(' ');
    std::int64_t n = 0;
    if (blank == std::string_view::npos || !parseSize(text.substr(0, blank), seconds) ||
        !parseSize(text.substr(blank + 1), n) || n >= 1000000000)
        return false;
    nanoseconds = std::uint32_t(n);
    return true;
}

bool parsePair(std::string_view text, Member& m) {
    return text.size() == 33 && text[16] == ' ' && parseHex64(text.substr(0, 16), m.device) &&
           parseHex64(text.substr(17), m.inode);
}

bool parseRecord(std::string_view text, Record& r) {
    std::vector<std::string_view> lines;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) return false;  // a record ends with a line end
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    std::size_t i = 0;
    const auto next = [&]() -> std::string_view { return i < lines.size() ? lines[i++] : std::string_view("\x01"); };
    std::string_view rest;
    if (next() != kFirstLine) return false;
    if (!field(next(), "set", rest) || !parseHex64(rest, r.set)) return false;
    while (i < lines.size() && field(lines[i], "member", rest)) {
        Member m;
        if (!parsePair(rest, m)) return false;
        r.members.push_back(m);
        ++i;
    }
    if (r.members.empty()) return false;
    if (!field(next(), "path", rest) || !parseHexBytes(rest, r.path) || r.path.empty() || r.path[0] != '/' ||
        r.path.find('\0') != std::string::npos)
        return false;
    if (!field(next(), "file", rest) || !parsePair(rest, r.file)) return false;
    if (!field(next(), "born", rest)) return false;
    if (rest != "-") {
        if (!parseTime(rest, r.born.seconds, r.born.nanoseconds)) return false;
        r.born.known = true;
    }
    // The file's time of last change, which records of an earlier version hold: not needed to settle.
    if (i < lines.size() && field(lines[i], "time", rest)) {
        std::int64_t seconds = 0;
        std::uint32_t nanoseconds = 0;
        if (!parseTime(rest, seconds, nanoseconds)) return false;
        ++i;
    }
    if (!field(next(), "old", rest) || !parseSize(rest, r.oldSize)) return false;
    const std::string_view sumsLine = next();
    if (sumsLine != "sums" && !field(sumsLine, "sums", rest)) return false;
    if (sumsLine == "sums") rest = {};
    const std::size_t blocks = std::size_t((r.oldSize + std::int64_t(kBlock) - 1) / std::int64_t(kBlock));
    if (rest.size() != blocks * 16) return false;
    r.sums.resize(blocks);
    for (std::size_t b = 0; b < blocks; ++b)
        if (!parseHex64(rest.substr(b * 16, 16), r.sums[b])) return false;
    if (!field(next(), "tail", rest)) return false;
    r.hasTail = rest != "-";
    if (r.hasTail && !parseHex64(rest, r.tail)) return false;
    if (!field(next(), "new", rest) || rest.size() < 18 || rest[rest.size() - 17] != ' ' ||
        !parseSize(rest.substr(0, rest.size() - 17), r.newSize) || !parseHex64(rest.substr(rest.size() - 16), r.newDigest))
        return false;
    if (next() != "end" || i != lines.size()) return false;
    return std::any_of(r.members.begin(), r.members.end(),
                       [&](const Member& m) { return m.device == r.file.device && m.inode == r.file.inode; });
}

// ---- files

std::string baseName(std::uint64_t device, std::uint64_t inode) { return hex64(device) + "-" + hex64(inode); }

// A record, a record being written, the kept new content, and the mark that the user was told that the
// record waits for its file's folder. A content put aside in the journal folder itself (where the kept
// folder cannot take it) and the words of a settle not told yet end in names of their own, which no save
// opens and no clean-up removes.
const std::string kRecord = ".rec", kPart = ".rec.part", kCopy = ".new", kWait = ".wait", kAside = ".kept",
                  kNote = ".told";

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Every name a folder holds ("." and ".." too), in the folder's own order; none when it cannot be read.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    return names;
}

int writeAt(int fd, const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        data += n;
        offset += n;
        size -= std::size_t(n);
    }
    return 0;
}

// The whole content behind a descriptor; false on a failed read or more than `limit` bytes.
bool readWhole(int fd, std::string& bytes, off_t limit = -1) {
    bytes.clear();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (limit >= 0 && st.st_size > limit)) return false;
    bytes.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    // A file that grew meanwhile is read to its end.
    char more[65536];
    for (;;) {
        const ssize_t n = ::pread(fd, more, sizeof more, off_t(bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(more, std::size_t(n));
        if (limit >= 0 && off_t(bytes.size()) > limit) return false;
    }
}

// Empties a file left by a killed save. A new file is left alone: cutting even an empty file has some
// file systems write it out at its close, which a save that syncs nothing should not wait for.
bool emptied(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    return st.st_size == 0 || ::ftruncate(fd, 0) == 0;
}

int syncData(int fd) { return ::fdatasync(fd) != 0 && errno != EINVAL ? errno : 0; }

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// A file of the journal folder opened as the user's own: a regular file (not reached through a link)
// owned by the user, locked without waiting, and still standing under its name once locked. -1 when it
// is not that; `busy` tells that another holds the lock. Where the system gives no lock at all (a
// network home without a lock daemon answers ENOLCK), a file found there (`noLock` given) is not had
// either, as it may be a running save's, and `noLock` tells so; a file a save makes is used unlocked.
int openOwn(const std::string& path, int flags, bool* busy = nullptr, bool* noLock = nullptr) {
    if (busy) *busy = false;
    if (noLock) *noLock = false;
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    if (const InPlaceJournal::Hook& hook = InPlaceJournal::testHook()) hook(path);
    int r;
    while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    if (r != 0 && errno == EWOULDBLOCK) {
        if (busy) *busy = true;
        ::close(fd);
        errno = EBUSY;
        return -1;
    }
    if (r != 0 && noLock) {
        const int e = errno;
        *noLock = true;
        ::close(fd);
        errno = e;
        return -1;
    }
    // Opened just before another program took it away (a settle that has ended since, or the clean-up
    // of what killed saves left): the lock holds a file no longer in the folder, and the name may
    // already be a later save's.
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino) {
        ::close(fd);
        errno = ENOENT;
        return -1;
    }
    return fd;
}

// A file a save makes in the journal folder, made and locked as openOwn does. No lock is held on the
// folder meanwhile, so that nothing another program does there holds a save up: a file that another
// program's clean-up took away before it was locked is made again, and one that another program holds
// (the clean-up looking at it) is tried again for a moment. `busy` tells that it stayed held (another
// save of the same file is running, or a program stopped while it looked at the file).
int makeOwn(const std::string& path, bool* busy) {
    constexpr int kTries = 50;
    for (int attempt = 0;; ++attempt) {
        const int fd = openOwn(path, O_RDWR | O_CREAT, busy);
        if (fd >= 0 || attempt + 1 == kTries || (errno != ENOENT && errno != EBUSY)) return fd;
        if (errno == EBUSY) ::usleep(2000);
    }
}

// Removes a file of the journal folder that no one holds. A running save holds its files; one it has
// made and not yet locked, taken away so, it makes again (makeOwn). Where no lock can be had at all, a
// running save's file looks the same as a killed one's: it stays.
void removeUnheld(const std::string& path) {
    bool busy = false, noLock = false;
    const int fd = openOwn(path, O_RDONLY, &busy, &noLock);
    if (fd < 0) return;
    ::unlink(path.c_str());
    ::close(fd);
}

// ---- the folder

// ---- settling

std::mutex meanwhileLock;
std::vector<InPlaceJournal::Settled>& meanwhile() {
    static std::vector<InPlaceJournal::Settled> list;
    return list;
}

bool allZero(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] != '\0') return false;
    return true;
}

bool sameBytes(const std::string& a, std::size_t from, std::size_t to, const std::string& b) {
    return to <= a.size() && to <= b.size() && std::memcmp(a.data() + from, b.data() + from, to - from) == 0;
}

// True when `now` is what the save of `r` can have left: a size the save passes through (the old one,
// the new one, or from the old one up to the larger of the two while room is taken, which a file
// system that allocates none ahead gives by zeros written past the old end; or the old one and a byte,
// the mark an earlier version made before writing a file that does not grow), and every block new, old
// followed by zeros past the old end (room taken, or that mark), zeros past the old end, or, in the
// block the new content ends in, new up to its end followed by the old rest (a content that shrinks,
// not yet cut) and zeros past the old end (that mark after a content of the old size). Without `fresh`
// (""), the old blocks only: a file the save has given room and not yet written is one of them, up to
// the record's new size, so that the files of a set written after it are known not to be reached.
bool leftBySave(const Record& r, const std::string& now, const std::string& fresh) {
    const std::size_t s = now.size(), o = std::size_t(r.oldSize), n = fresh.size();
    if (s != n && s != o + 1 && (s < o || s > std::max(o, std::size_t(r.newSize)))) return false;
    for (std::size_t start = 0; start < s; start += kBlock) {
        const std::size_t end = std::min(start + kBlock, s), b = start / kBlock;
        if (end <= n && sameBytes(now, start, end, fresh)) continue;
        // The old bytes of this block, and the zeros that may follow them.
        const std::size_t oldEnd = std::max(start, std::min(start + kBlock, o));
        if (end < oldEnd || !allZero(now.data() + oldEnd, end - oldEnd)) return false;
        if (start == oldEnd) continue;  // wholly past the old end: zeros
        if (InPlaceJournal::digest(now.data() + start, oldEnd - start) == r.sums[b]) continue;
        // The block the new content ends in: new up to its end, then what is left of the old block.
        if (start < n && n < end && sameBytes(now, start, n, fresh) &&
            (n >= oldEnd || (r.hasTail && InPlaceJournal::digest(now.data() + n, oldEnd - n) == r.tail)))
            continue;
        return false;
    }
    return true;
}

// How many leading bytes two contents share: block by block, then byte by byte in the first block that
// differs.
std::size_t leadingSame(std::string_view a, std::string_view b) {
    const std::size_t both = std::min(a.size(), b.size());
    std::size_t same = 0;
    while (same + kBlock <= both && std::memcmp(a.data() + same, b.data() + same, kBlock) == 0) same += kBlock;
    while (same < both && a[same] == b[same]) ++same;
    return same;
}

// Writes the new content into the file that holds `now`, room first where it grows. Only from the
// first byte that differs: a settle stopped or failed before that leaves the file as it found it, its
// time of last change too, so that a file still holding its old content is never taken later for one
// the user put back.
int writeWhole(int fd, const std::string& content, const std::string& now) {
    if (content.size() > now.size()) {
        int r;
        while ((r = ::fallocate(fd, 0, 0, off_t(content.size()))) != 0 && errno == EINTR) {}
        if (r != 0 && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    }
    const std::size_t same = leadingSame(content, now);
    if (const int e = writeAt(fd, content.data() + same, content.size() - same, off_t(same))) return e;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (st.st_size != off_t(content.size()) && ::ftruncate(fd, off_t(content.size())) != 0) return errno;
    return syncData(fd);
}

struct Open {
    std::string name;  // base name in the folder
    Record record;
    int fd = -1;
};

void closeAll(std::vector<Open>& opened) {
    for (Open& o : opened)
        if (o.fd >= 0) ::close(o.fd);
    opened.clear();
}

// Whether the folder a file was saved in is not there: its path finds nothing, or finds a folder of
// another device than the file's (the empty mount point of a disk or share not mounted now).
bool folderAway(const std::string& path, std::uint64_t device) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    return ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || std::uint64_t(st.st_dev) != device;
}

// Opens a file to settle it, for writing, or only for reading where writing it is refused (a file made
// read-only since: one holding its old content is left as it is without a write); `refused` says why
// writing was refused, 0 when it may be written.
int openToSettle(const std::string& path, int& refused) {
    constexpr int kOpen = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    refused = 0;
    const int fd = ::open(path.c_str(), O_RDWR | kOpen);
    if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return fd;
    const int e = errno;
    const int reading = ::open(path.c_str(), O_RDONLY | kOpen);
    if (reading >= 0) refused = e;
    else errno = e;
    return reading;
}

// Opens the file of a record to settle it: at its own path, without following a link at its name, or
// where its path finds nothing, at `at` (where it was found now, when it was looked for by its path).
// The descriptor (-1 with errno set), in `path` where the file was found, and in `refused` why it may
// not be written (see openToSettle).
int openTarget(const Record& r, const std::string& at, std::string& path, int& refused) {
    path = r.path;
    int fd = openToSettle(path, refused);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR) && !at.empty() && at != r.path) {
        const int e = errno;
        fd = openToSettle(at, refused);
        if (fd >= 0) path = at;
        else errno = e;
    }
    return fd;
}

// Where a file of a set is now when another file of it, saved at `was`, was found at `now`: the
// folders the two paths do not share moved alike (the set's folder renamed). "" when `path` does not
// lie in the moved folder. Only a guess: the file found there must still be the one saved.
std::string movedPath(const std::string& path, const std::string& was, const std::string& now) {
    if (now.empty() || was == now) return std::string();
    std::size_t same = 0;  // the length of the tail the two paths share, from a "/"
    for (std::size_t k = 1; k <= std::min(was.size(), now.size()) && was[was.size() - k] == now[now.size() - k]; ++k)
        if (was[was.size() - k] == '/') same = k;
    if (same == 0) return std::string();
    const std::string from = was.substr(0, was.size() - same), to = now.substr(0, now.size() - same);
    if (path.size() <= from.size() || path.compare(0, from.size(), from) != 0 || path[from.size()] != '/')
        return std::string();
    return to + path.substr(from.size());
}

// Whether an open file, found at `path`, is the very file a record names: a regular file of its device
// and inode and, where the file system tells it, its time of making. A disk or share mounted again may
// come back under another device number (plugged in after another one, mounted in another order at a
// restart): at the record's own path, a file of the same inode and time of making is still the one saved
// (and is written only when it holds what the save can have left).
bool sameFile(int fd, const Record& r, const std::string& path, struct stat& st) {
    const Birth born = birthOf(fd);
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
           (std::uint64_t(st.st_dev) == r.file.device || path == r.path) && std::uint64_t(st.st_ino) == r.file.inode &&
           !(r.born.known && born.known && !(born == r.born));
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads a record of the journal folder without its lock (to name its file when no lock can be had, or
// to match a file found elsewhere): a regular file of the user, parsed. False when it is not that.
bool peekRecord(const std::string& file, Record& r) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    std::string text;
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                      readWhole(fd, text, kLongestRecord);
    ::close(fd);
    return read && parseRecord(text, r);
}

// Where settles put a kept content the user is told to find: "kept" in the journal folder.
std::string keptFolder(const std::string& folder) { return folder + "/kept"; }

// A name and its extension, as a free name is numbered between them: the extension from the last "."
// on, none for a name without one or starting with its only one.
std::pair<std::string, std::string> stemAndExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string::npos) return {name, std::string()};
    return {name.substr(0, dot), name.substr(dot)};
}

// Whether `name` is `first` or one of its numbered forms, "<stem> (<n>)<extension>" (moveToFreeName).
bool numberedFrom(const std::string& name, const std::string& first) {
    if (name == first) return true;
    const auto [stem, extension] = stemAndExtension(first);
    const std::string head = stem + " (", tail = ")" + extension;
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 || !name.ends_with(tail))
        return false;
    const std::string number = name.substr(head.size(), name.size() - head.size() - tail.size());
    return number.size() <= 4 && number[0] >= '1' && number[0] <= '9' &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A kept content a settle has already put aside (the user not told yet, as the program was stopped
// first): the first file of the record's new size and digest under a name a settle gives its content
// (keepAside: its file's name in the kept folder, or the record's own, numbered or not). A content
// of the same bytes that another file's stopped save meant to write is that file's, and told under
// its name. Its path ("" when none), and its bytes in `bytes`.
std::string findKept(const std::string& folder, const std::string& base, const Record& r, std::string& bytes) {
    const std::string name = fileNameOf(r.path), shorter = base + stemAndExtension(name).second;
    std::vector<std::string> files;
    for (const std::string& dir : {keptFolder(folder), folder}) {
        std::vector<std::string> names = namesIn(dir);
        std::sort(names.begin(), names.end());
        for (const std::string& n : names)
            if (dir == folder ? numberedFrom(n, base + kAside) : numberedFrom(n, name) || numberedFrom(n, shorter))
                files.push_back(dir + "/" + n);
    }
    for (const std::string& file : files) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            std::int64_t(st.st_size) != r.newSize)
            continue;
        const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        const bool same = readWhole(fd, bytes) && std::int64_t(bytes.size()) == r.newSize &&
                          InPlaceJournal::digest(bytes.data(), bytes.size()) == r.newDigest;
        ::close(fd);
        if (same) return file;
    }
    bytes.clear();
    return std::string();
}

// Moves a file to a free name in `dir`: `name`, else (when `numbered`) "<stem> (2)<extension>" and so
// on, else, for a name too long to take a number, `shorter`. Its path, or "" with errno set.
std::string moveToFreeName(const std::string& copy, const std::string& dir, std::string name, const std::string& shorter,
                           bool numbered = true) {
    for (int n = 1; n < (numbered ? 10000 : 2); ++n) {
        const auto [stem, extension] = stemAndExtension(name);
        const std::string target = dir + "/" + (n == 1 ? name : stem + " (" + std::to_string(n) + ")" + extension);
        int moved = ::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot refuse to replace: the name is looked at first.
            struct stat st {};
            if (::lstat(target.c_str(), &st) == 0) continue;
            moved = ::rename(copy.c_str(), target.c_str());
        }
        if (moved == 0) return target;
        if (errno == ENAMETOOLONG && name != shorter) {
            name = shorter;
            n = 0;
            continue;
        }
        if (errno != EEXIST) return std::string();
    }
    errno = EEXIST;
    return std::string();
}

// Moves a record's kept content from the journal's own name into the kept folder, under its file's own
// name (numbered when that is taken; the journal's own name when too long), for the user to take. Where
// the kept folder cannot take it (`asideError` says why; 0 when it did), it goes to a name of its own in
// the journal folder ("<base>.kept"), which no later save of the file opens. Its path, or "" with errno
// set when neither takes it (it then stays under the journal's name). `own`: the content of a record
// that cannot be read goes under that very name instead ("<own>.new" in the kept folder, "<own>.kept" in
// the journal folder), never a numbered one, so that a start stopped before it told finds it there again.
std::string keepAside(const std::string& folder, const std::string& base, const Record& r, int& asideError,
                      const std::string& own = std::string()) {
    const std::string copy = folder + "/" + base + kCopy, dir = keptFolder(folder);
    const std::string name = own.empty() ? fileNameOf(r.path) : own + kCopy, aside = (own.empty() ? base : own) + kAside;
    const std::string extension = stemAndExtension(name).second;
    std::string target;
    if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST)
        target = moveToFreeName(copy, dir, name, own.empty() ? base + extension : name, own.empty());
    asideError = target.empty() ? (errno ? errno : EIO) : 0;
    if (target.empty() && asideError != ENOENT) target = moveToFreeName(copy, folder, aside, aside, own.empty());
    if (target.empty()) {
        errno = asideError;
        return target;
    }
    if (asideError == 0) syncFolder(dir);
    syncFolder(folder);
    return target;
}

// The name the content of a record that cannot be read is put aside under: the record's base and a
// number of the record file itself (its inode and time of making), which the content of no other record
// takes, so that a settle stopped before it told finds that very content again (see keepAside).
std::string unreadableName(int recordFd, const std::string& base) {
    struct stat st {};
    (void)::fstat(recordFd, &st);
    const Birth born = birthOf(recordFd);
    const std::string id = std::to_string(st.st_ino) + "/" +
                           (born.known ? std::to_string(born.seconds) + "." + std::to_string(born.nanoseconds)
                                       : std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec));
    return base + "-" + hex64(InPlaceJournal::digest(id.data(), id.size()));
}

// What a settle finds a file of a set holding.
enum class State {
    New,        // exactly its new content
    Old,        // exactly its old content
    Untouched,  // its old blocks, with room taken past the old end (or the mark of an earlier version)
    Partial,    // part new, part as the save found it
    Lost,       // written by the save, and its kept content is gone
    Changed,    // changed since in another way, or another file at its name
    Absent,     // not found (its folder away, or the file no longer there)
    Failed      // could not be read
};

// One file of a set being settled.
struct Look {
    State state = State::Failed;
    std::string path;   // where the file was found
    int fd = -1;        // open for writing (or only for reading, see `refused`), when found
    int refused = 0;    // why it may not be written (made read-only since), 0 when it may
    int error = 0;      // why it could not be read, or could not be found
    std::string now;    // what it holds
    std::string fresh;  // its kept new content (when `freshKnown`)
    bool freshKnown = false;
    bool gone = false;   // without `freshKnown`: the kept content is gone for good (not merely unread)
    std::string keptAt;  // where the kept content is already, when a settle put it aside before
};

// The file a record names (its device and inode) under another name in the folder of the record's path;
// "" when none is there.
std::string renamedWithin(const Record& r) {
    const std::size_t slash = r.path.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : r.path.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return std::string();
    std::string found;
    for (const std::string& name : namesIn(folder)) {
        struct stat st {};
        if (name != "." && name != ".." && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            std::uint64_t(st.st_dev) == r.file.device && std::uint64_t(st.st_ino) == r.file.inode) {
            found = (folder == "/" ? std::string() : folder) + "/" + name;
            break;
        }
    }
    ::close(dir);
    return found;
}

// Looks at the file of one record. `byContent`: the file was matched by its name and content (found on
// a disk back at another place under another device number), not by its device and inode.
Look lookAt(const std::string& folder, const std::string& base, const Record& r, const std::string& at, bool byContent) {
    Look l;
    // The kept content: under the journal's name, or already in the kept folder.
    errno = 0;
    bool noLock = false;
    const int copy = openOwn(folder + "/" + base + kCopy, O_RDONLY, nullptr, &noLock);
    int copyError = copy < 0 ? errno : 0;
    const bool read = copy >= 0 && readWhole(copy, l.fresh);
    if (copy >= 0 && !read) copyError = errno ? errno : EIO;
    if (copy >= 0) ::close(copy);
    l.freshKnown = read && std::int64_t(l.fresh.size()) == r.newSize &&
                   InPlaceJournal::digest(l.fresh.data(), l.fresh.size()) == r.newDigest;
    if (copy < 0 && copyError == ENOENT) {
        l.keptAt = findKept(folder, base, r, l.fresh);
        l.freshKnown = !l.keptAt.empty();
    }
    // A kept content that is gone (or not the one the record names) never comes back; one that could
    // not be read is tried again.
    l.gone = read || copyError == ENOENT || copyError == EPERM || copyError == ELOOP;
    if (!l.freshKnown && !l.gone) l.error = copyError;
    // The file.
    l.fd = openTarget(r, at, l.path, l.refused);
    if (l.fd < 0) {
        l.error = errno;
        l.state = l.error == ENOENT || l.error == ENOTDIR ? State::Absent
                  : l.error == ELOOP || l.error == ENXIO   ? State::Changed  // a link or no file at the name
                                                          : State::Failed;
        return l;
    }
    struct stat st {};
    if (byContent ? ::fstat(l.fd, &st) != 0 || !S_ISREG(st.st_mode) : !sameFile(l.fd, r, l.path, st)) {
        ::close(l.fd);
        l.fd = -1;
        // Another file at the name: the one saved may have been renamed or moved aside (a backup put in
        // its place), and be where it was opened now (`at`), or found in its folder. There it is settled,
        // and named.
        const std::string aside = byContent ? std::string() : at.empty() ? renamedWithin(r) : at != r.path ? at : std::string();
        if (!aside.empty()) {
            l.fd = openToSettle(aside, l.refused);
            if (l.fd >= 0 && !sameFile(l.fd, r, aside, st)) {
                ::close(l.fd);
                l.fd = -1;
            }
        }
        if (l.fd < 0 && !byContent && at.empty() && aside.empty()) {
            // Not in its folder either: moved elsewhere, or gone (which cannot be told apart). Its record
            // waits until the file is opened where it is now, as for a file no longer at its name; EEXIST
            // says that another file stands there.
            l.error = EEXIST;
            l.state = State::Absent;
            return l;
        }
        if (l.fd < 0) {
            l.state = State::Changed;
            return l;
        }
        l.path = aside;
    }
    if (!readWhole(l.fd, l.now)) {
        l.error = errno ? errno : EIO;
        l.state = State::Failed;
        return l;
    }
    const bool oldBlocks = leftBySave(r, l.now, std::string());
    if (l.freshKnown && l.now == l.fresh) l.state = State::New;
    else if (oldBlocks && std::int64_t(l.now.size()) == r.oldSize) l.state = State::Old;
    else if (oldBlocks) l.state = State::Untouched;
    else if (!l.freshKnown && l.gone) l.state = State::Lost;
    else if (!l.freshKnown) l.error = copyError, l.state = State::Failed;
    else if (leftBySave(r, l.now, l.fresh)) l.state = State::Partial;
    else l.state = State::Changed;
    return l;
}

// Whether the save, writing the files of a set in turn, had not yet reached the file at `at`: no file
// after it was written (each holds its old blocks, with room taken or not, or could not be looked at).
bool notReached(const std::vector<State>& states, std::size_t at) {
    for (std::size_t i = at + 1; i < states.size(); ++i)
        if (states[i] != State::Old && states[i] != State::Untouched && states[i] != State::Absent &&
            states[i] != State::Failed)
            return false;
    return true;
}

// Removes a record and what belongs to it: its kept content (when still under the journal's name), the
// mark that the user was told it waits, and a record under its first name. The kept content and a
// record under its first name go only when no one holds them: a later save of the file that has begun
// meanwhile holds its own under the same names.
void forget(const std::string& folder, const std::string& base) {
    ::unlink((folder + "/" + base + kRecord).c_str());
    removeUnheld(folder + "/" + base + kCopy);
    ::unlink((folder + "/" + base + kWait).c_str());
    removeUnheld(folder + "/" + base + kPart);
}

// ---- notes: what a settle made by a save has to tell

// A settle that a save makes (a stopped save's record of the file saved) is told by the program only
// when it next opens a file, and the save's own record takes the place of the one that would have had
// the next start tell it. So its words are written to a note in the journal folder before any record
// of it goes, and the note stays until a program has told them (acknowledge). The program that wrote a
// note holds it locked while it still means to tell it; another program's start tells the notes no one
// holds (those of a program that ended or was killed first).
constexpr const char* kNoteFirstLine = "tova settle note 1";

std::uint64_t newSetId();

std::map<std::string, int>& heldNotes() {
    static std::map<std::string, int> notes;  // guarded by meanwhileLock
    return notes;
}

std::string noteText(const InPlaceJournal::Settled& s) {
    return std::string(kNoteFirstLine) + "\nkind " + std::to_string(int(s.kind)) + "\nerror " + std::to_string(s.errorNumber) +
           "\naside " + std::to_string(s.asideError) + "\npath " + hexBytes(s.path) + "\nkept " + hexBytes(s.kept) +
           "\nfolder " + hexBytes(s.keptFolder) + "\nend\n";
}

bool parseNote(std::string_view text, InPlaceJournal::Settled& s) {
    std::vector<std::string_view> lines;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) return false;
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    std::string_view rest;
    std::int64_t kind = 0, error = 0, aside = 0;
    if (lines.size() != 8 || lines[0] != kNoteFirstLine || !field(lines[1], "kind", rest) || !parseSize(rest, kind) ||
        kind > std::int64_t(InPlaceJournal::Settled::Kind::Unreadable) || !field(lines[2], "error", rest) ||
        !parseSize(rest, error) || !field(lines[3], "aside", rest) || !parseSize(rest, aside) ||
        !field(lines[4], "path", rest) || !parseHexBytes(rest, s.path) || s.path.empty() || !field(lines[5], "kept", rest) ||
        !parseHexBytes(rest, s.kept) || !field(lines[6], "folder", rest) || !parseHexBytes(rest, s.keptFolder) ||
        lines[7] != "end")
        return false;
    s.kind = InPlaceJournal::Settled::Kind(kind);
    s.errorNumber = int(error);
    s.asideError = int(aside);
    return true;
}

// Writes a note for each settle, whole and on the disk, before the records it tells of may go; each
// stays locked by this program until it has told it. A note that cannot be written is left out (its
// `note` stays ""), and the answer is why (0 when every note was written): the save that made the settle
// then leaves the records that still stand as they are, to tell it at the next start.
int writeNotes(const std::string& folder, std::vector<InPlaceJournal::Settled>& settled) {
    if (settled.empty()) return 0;
    int failure = 0;
    for (InPlaceJournal::Settled& s : settled) {
        const std::string path = folder + "/" + hex64(newSetId()) + kNote, text = noteText(s);
        bool busy = false;
        const int fd = makeOwn(path, &busy);
        if (fd < 0) {
            if (!failure) failure = busy ? EBUSY : errno ? errno : EIO;
            continue;
        }
        int e = writeAt(fd, text.data(), text.size(), 0);
        if (!e) e = syncData(fd);
        if (e) {
            if (!failure) failure = e;
            ::unlink(path.c_str());
            ::close(fd);
            continue;
        }
        s.note = path;
        const std::lock_guard<std::mutex> guard(meanwhileLock);
        heldNotes()[path] = fd;
    }
    syncFolder(folder);
    return failure;
}

// The notes in a folder that no program holds: each read whole, or, cut short by a kill while it was
// written (its records still stood then), removed. A note read stays locked by this program until it has
// told it (acknowledge), so that another program starting meanwhile does not tell it too.
std::vector<InPlaceJournal::Settled> untoldNotes(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<InPlaceJournal::Settled> out;
    for (const std::string& name : names) {
        if (!endsWith(name, kNote)) continue;
        const std::string path = folder + "/" + name;
        bool busy = false;
        const int fd = openOwn(path, O_RDONLY, &busy);
        if (fd < 0) continue;
        std::string text;
        InPlaceJournal::Settled s;
        if (readWhole(fd, text, kLongestRecord) && parseNote(text, s)) {
            s.note = path;
            out.push_back(std::move(s));
            const std::lock_guard<std::mutex> guard(meanwhileLock);
            heldNotes()[path] = fd;
            continue;
        }
        ::unlink(path.c_str());
        ::close(fd);
    }
    return out;
}

// Opens the record of a member of a set: under its name, or, where a save was stopped while its records
// took their names, under its first name (then given its name now, as the save would have). -1 when
// neither is the set's (its record went: the save or a settle had ended with that file).
int openMember(const std::string& folder, const std::string& base, std::uint64_t set, Record& r, bool* busy, bool* noLock) {
    for (const std::string& kind : {kRecord, kPart}) {
        const int fd = openOwn(folder + "/" + base + kind, O_RDONLY, busy, noLock);
        if (fd < 0) {
            if (*busy || *noLock) return -1;
            continue;
        }
        std::string text;
        r = Record();
        if (readWhole(fd, text, kLongestRecord) && parseRecord(text, r) && r.set == set &&
            baseName(r.file.device, r.file.inode) == base &&
            (kind == kRecord || ::renameat2(AT_FDCWD, (folder + "/" + base + kPart).c_str(), AT_FDCWD,
                                            (folder + "/" + base + kRecord).c_str(), RENAME_NOREPLACE) == 0))
            return fd;
        ::close(fd);
    }
    return -1;
}

// Says once that a record cannot be settled while no lock can be had (a running save cannot be told
// from a stopped one): its file is left as it is, and its kept content stays where it is.
std::vector<InPlaceJournal::Settled> unlockable(const std::string& folder, const std::string& name) {
    Record r;
    if (!peekRecord(folder + "/" + name + kRecord, r)) return {};
    const int mark = ::open((folder + "/" + name + kWait).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (mark < 0) return {};
    ::close(mark);
    InPlaceJournal::Settled s;
    s.kind = InPlaceJournal::Settled::Kind::Unlocked;
    s.path = r.path;
    s.errorNumber = ENOLCK;
    s.kept = folder + "/" + name + kCopy;
    return {s};
}

// Settles the save whose record `name` (a base name) stands in `folder`, with the whole set it belongs
// to. `busy`: a save in progress holds one of the set's records. `at`: where the file of that record
// was found now (its own path, without links), when it was looked for by its path; used when the
// record's own path finds nothing (the file renamed, or its folder), and the other files of the set
// are looked for in the same folder renamed alike. `byContent`: that file was matched by its name and
// content, not its device and inode (see lookAt). `noted`: a settle made by a save, whose words are
// kept in notes until told (writeNotes); it receives why a note could not be written (0 when each was).
// `hold`: the base name of a record whose descriptor, still locked, is handed in `held` (-1 when this
// settle did not open it), so that a save takes that record's place with no other program between.
// `anew`: the base names of the files that save writes anew; one of them holding its old content, or
// left part written without its kept content, is told as replaced (it will not hold what it holds now
// when the words are shown).
//
// The rule: a kept content goes only once its file holds it, or once the user has been told where it
// now is. A file that holds exactly its old content is left as it is, and its kept content is put in
// the kept folder for the user, unless the other files of the set show that the save had begun to
// change them in its order and had not yet reached this one: then it is finished with the set. A file
// changed since in another way is left as it is, its kept content put aside too. A file not found keeps
// its record until it is found (opened under its new name, or its folder back).
std::vector<InPlaceJournal::Settled> settleRecord(const std::string& folder, const std::string& name, bool* busy,
                                                  const std::string& at = std::string(), bool byContent = false,
                                                  int* noted = nullptr, const std::string& hold = std::string(),
                                                  int* held = nullptr, const std::vector<std::string>& anew = {}) {
    using Settled = InPlaceJournal::Settled;
    bool taken = false, noLock = false;
    if (held) *held = -1;
    if (busy) *busy = false;
    Record first;
    const int firstFd = openOwn(folder + "/" + name + kRecord, O_RDONLY, &taken, &noLock);
    if (firstFd < 0) {
        if (busy) *busy = taken;
        return noLock ? unlockable(folder, name) : std::vector<Settled>();
    }
    std::string text;
    if (!readWhole(firstFd, text, kLongestRecord) || !parseRecord(text, first) ||
        baseName(first.file.device, first.file.inode) != name) {
        // Not a record this program can have written whole (cut short by a power cut before it
        // reached the disk): which file it was for cannot be told, and the file is left as it is. The
        // content it kept is put where the user is told to find it (or was, by a settle stopped before
        // it told it: kept under the journal's name), and the record goes once that was told.
        Settled s;
        s.kind = Settled::Kind::Unreadable;
        s.path = folder + "/" + name + kRecord;
        struct stat st {};
        const std::string own = unreadableName(firstFd, name);
        if (::lstat((folder + "/" + name + kCopy).c_str(), &st) == 0) {
            int aside = 0;
            s.kept = keepAside(folder, name, Record(), aside, own);
            s.asideError = s.kept.empty() ? (errno ? errno : EIO) : aside;
            if (s.kept.empty()) s.kept = folder + "/" + name + kCopy;
        } else {
            for (const std::string& was : {keptFolder(folder) + "/" + own + kCopy, folder + "/" + own + kAside})
                if (s.kept.empty() && ::lstat(was.c_str(), &st) == 0) s.kept = was;
        }
        if (s.asideError != 0) s.keptFolder = keptFolder(folder);
        std::vector<Settled> out;
        if (s.kept.empty()) {
            forget(folder, name);  // nothing kept: nothing to tell
        } else {
            // Still under the journal's name (nothing else takes it): the record stays, no save of a file
            // of this number begins meanwhile, and the next settle tries again.
            if (s.kept != folder + "/" + name + kCopy) s.record = folder + "/" + name + kRecord;
            out.push_back(s);
            if (noted) *noted = writeNotes(folder, out);
        }
        if (held && name == hold) *held = firstFd;
        else ::close(firstFd);
        return out;
    }
    // The set's records, in the order the save writes their files.
    std::vector<Open> opened;
    for (const Member& m : first.members) {
        Open o;
        o.name = baseName(m.device, m.inode);
        if (o.name == name) {
            o.record = first;
            o.fd = firstFd;
        } else {
            o.fd = openMember(folder, o.name, first.set, o.record, &taken, &noLock);
            if (taken || noLock) {
                if (busy) *busy = taken;
                if (std::none_of(opened.begin(), opened.end(), [&](const Open& x) { return x.fd == firstFd; }))
                    ::close(firstFd);
                closeAll(opened);
                return noLock ? unlockable(folder, name) : std::vector<Settled>();
            }
        }
        if (o.fd >= 0) opened.push_back(std::move(o));
    }
    const auto foundAt = [&](const Open& o) {
        return o.name == name ? at : movedPath(o.record.path, first.path, at);
    };
    std::vector<Look> looks;
    std::vector<State> states;
    for (const Open& o : opened) {
        looks.push_back(lookAt(folder, o.name, o.record, foundAt(o), byContent));
        states.push_back(looks.back().state);
    }
    // Whether the save had begun to change a file: the files of a set all holding their old content were
    // not yet written by it (or were all put back since), and are left as they are. A member whose
    // record is gone tells nothing: the save removes its records only once every file is written, and
    // a settle those it resolved, while the records of files it left as they were stay until the user
    // has been told.
    bool begun = false;
    for (std::size_t i = 0; i < opened.size(); ++i) {
        const Record& r = opened[i].record;
        const bool changes = looks[i].freshKnown && !(std::int64_t(looks[i].fresh.size()) == r.oldSize &&
                                                      leftBySave(r, looks[i].fresh, std::string()));
        begun = begun || states[i] == State::Untouched || states[i] == State::Partial || states[i] == State::Lost ||
                (states[i] == State::New && changes);
    }
    // A file not found or not read leaves the set undecided: only what the save left part written is
    // finished meanwhile, and every record stays.
    const bool undecided = std::any_of(states.begin(), states.end(), [](State s) { return s == State::Absent || s == State::Failed; });
    std::vector<Settled> out;
    std::vector<bool> resolved(opened.size(), false);
    std::vector<std::string> marked;  // records said once to wait, from this settle on
    bool failed = false;
    for (std::size_t i = 0; i < opened.size(); ++i) {
        const Open& o = opened[i];
        const Record& r = o.record;
        Look& l = looks[i];
        Settled s;
        s.path = l.path;
        const auto report = [&](Settled::Kind kind, int number = 0) {
            s.kind = kind;
            s.errorNumber = number;
            failed = failed || kind == Settled::Kind::Failed;
            out.push_back(s);
        };
        const auto finish = [&] {
            const int e = l.refused ? l.refused : writeWhole(l.fd, l.fresh, l.now);
            const int closed = ::close(l.fd) != 0 && errno != EINTR ? errno : 0;
            l.fd = -1;
            report(e || closed ? Settled::Kind::Failed : Settled::Kind::Finished, e ? e : closed);
            resolved[i] = !(e || closed);
        };
        const bool savedAnew = std::find(anew.begin(), anew.end(), o.name) != anew.end();
        const auto putAside = [&](Settled::Kind kind) {
            int aside = 0;
            s.kept = l.keptAt.empty() ? keepAside(folder, o.name, r, aside) : l.keptAt;
            if (s.kept.empty()) {
                // Nothing is lost: the content stays where it is, and every record of the set with it.
                s.asideError = errno ? errno : EIO;
                s.keptFolder = keptFolder(folder);
                s.kept = folder + "/" + o.name + kCopy;
                failed = true;
                return report(kind);
            }
            if (aside != 0) {
                // In the journal folder under a name of its own: said with why the kept folder refused it.
                s.asideError = aside;
                s.keptFolder = keptFolder(folder);
            }
            // The record stays until the user has been told where the content is (acknowledge).
            s.record = folder + "/" + o.name + kRecord;
            s.set = r.set;
            report(kind == Settled::Kind::Old && savedAnew ? Settled::Kind::Replaced : kind);
        };
        switch (l.state) {
        case State::New:
            resolved[i] = true;  // the save had ended here; only its record was left
            break;
        case State::Old:
            if (undecided) break;
            if (!l.freshKnown) {
                // A file still wholly old lost nothing with its kept content; one not read is tried again.
                if (l.gone) resolved[i] = true;
                else report(Settled::Kind::Failed, l.error ? l.error : EIO);
            } else if (begun && notReached(states, i)) {
                finish();
            } else {
                putAside(Settled::Kind::Old);
            }
            break;
        case State::Untouched:
            if (l.freshKnown) {
                finish();
            } else if (!l.gone) {
                report(Settled::Kind::Failed, l.error ? l.error : EIO);
            } else {
                // Without the new content nothing can be finished; a file still wholly old lost nothing
                // (the mark of an earlier version goes).
                if (l.refused) report(Settled::Kind::Failed, l.refused);
                else if (::ftruncate(l.fd, off_t(r.oldSize)) != 0) report(Settled::Kind::Failed, errno);
                else resolved[i] = true;
            }
            break;
        case State::Partial:
            finish();
            break;
        case State::Lost:
            report(savedAnew ? Settled::Kind::Replaced : Settled::Kind::Lost);
            resolved[i] = true;
            break;
        case State::Changed:
            if (undecided) break;
            if (l.freshKnown) {
                putAside(Settled::Kind::Changed);
            } else if (!l.gone) {
                report(Settled::Kind::Failed, l.error ? l.error : EIO);
            } else {
                report(Settled::Kind::Changed, l.error);
                resolved[i] = true;
            }
            break;
        case State::Absent: {
            // Kept until the file is found (its folder back, or the file opened where it is now); the
            // user is told the first time only.
            const int mark = ::open((folder + "/" + o.name + kWait).c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (mark >= 0) ::close(mark);
            if (mark >= 0) marked.push_back(o.name);
            if (mark >= 0 || errno != EEXIST) {
                // Where its content is: none named once it is gone.
                s.kept = !l.keptAt.empty() ? l.keptAt : l.freshKnown || !l.gone ? folder + "/" + o.name + kCopy : std::string();
                report(folderAway(l.path, r.file.device) ? Settled::Kind::Waiting : Settled::Kind::Missing, l.error);
            }
            break;
        }
        case State::Failed:
            report(Settled::Kind::Failed, l.error);
            break;
        }
        if (l.fd >= 0) ::close(l.fd);
        l.fd = -1;
    }
    // The words first, where a save made this settle; then the records of the files settled go, unless
    // a file of the set is still to be found or could not be settled: then every record stays, to be
    // tried again.
    if (noted) *noted = writeNotes(folder, out);
    // A file said once to wait whose note could not be written is said again at the next start.
    if (noted && *noted)
        for (const std::string& base : marked) ::unlink((folder + "/" + base + kWait).c_str());
    if (!undecided && !failed)
        for (std::size_t i = 0; i < opened.size(); ++i)
            if (resolved[i]) forget(folder, opened[i].name);
    for (Open& o : opened)
        if (held && o.name == hold) std::swap(*held, o.fd);
    closeAll(opened);
    return out;
}

std::vector<std::string> trustedFolders() {
    std::vector<std::string> out;
    for (const std::string& f : Files::ownFolderPlaces("saving"))
        if (Files::isPrivateFolder(f) && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    return out;
}

std::atomic<unsigned> setCount{0};

std::uint64_t newSetId() {
    std::uint64_t v = 0;
    if (::getrandom(&v, sizeof v, GRND_NONBLOCK) == ssize_t(sizeof v)) return v;
    timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    const std::string seed = std::to_string(::getpid()) + "/" + std::to_string(t.tv_sec) + "/" +
                             std::to_string(t.tv_nsec) + "/" + std::to_string(setCount++);
    return InPlaceJournal::digest(seed.data(), seed.size());
}

// A record of a file about to be saved anew that its settle left standing (its set waits for a file not
// found, the file could not be finished, or no lock can be had): the new save takes its place, under the
// same names. Its kept content, unless the file holds it, is first put where the user is told to find
// it (`told`, with a note); then the record goes. The content is never emptied or overwritten: where it
// cannot be put aside the answer is why (the save is refused, nothing touched); Files::kSaveRunning where
// a running save holds the record; 0 when the save may go on. `locked`: the record's descriptor as the
// settle before left it locked (taken over; -1 when none), used while it is still the record at its name.
// `unsaved`: for a file it tells as saved anew, what the file stands as should the save not be made
// after all (its old content, or changed since); left as it is otherwise.
int supersede(const std::string& folder, const std::string& base, const std::string& path,
              std::vector<InPlaceJournal::Settled>& told, int locked, InPlaceJournal::Settled::Kind& unsaved) {
    const std::string record = folder + "/" + base + kRecord, copy = folder + "/" + base + kCopy;
    struct stat was {}, named {};
    if (locked >= 0 && (::fstat(locked, &was) != 0 || ::lstat(record.c_str(), &named) != 0 || was.st_dev != named.st_dev ||
                        was.st_ino != named.st_ino)) {
        ::close(locked);
        locked = -1;
    }
    bool held = false;
    // Where no lock can be had at all the record is taken as a stopped save's, as its settle takes it.
    const int fd = locked >= 0 ? locked : openOwn(record, O_RDONLY, &held);
    if (fd < 0) return held ? Files::kSaveRunning : 0;
    std::string text, kept, now;
    Record r;
    const bool parsed = readWhole(fd, text, kLongestRecord) && parseRecord(text, r);
    // Tells a content put aside through a note before the record that finds it goes; where the note
    // cannot be written the record stays (the answer is why), and finds the content at the next start.
    const auto note = [&](const InPlaceJournal::Settled& s) {
        if (parsed) {
            // The file as it stands now: exactly its old content, or another.
            const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            std::string now;
            const bool old = file >= 0 && readWhole(file, now, off_t(r.oldSize + 1)) && std::int64_t(now.size()) == r.oldSize &&
                             leftBySave(r, now, std::string());
            if (file >= 0) ::close(file);
            unsaved = old ? InPlaceJournal::Settled::Kind::Old : InPlaceJournal::Settled::Kind::Changed;
        }
        std::vector<InPlaceJournal::Settled> one{s};
        const int e = writeNotes(folder, one);
        told.push_back(one[0]);
        if (!e) return 0;
        ::close(fd);
        return e | Files::kInJournalFolder;
    };
    struct stat st {};
    if (::lstat(copy.c_str(), &st) == 0) {
        const int in = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        const bool readCopy = in >= 0 && readWhole(in, kept);
        if (in >= 0) ::close(in);
        const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        const bool holds = readCopy && file >= 0 && readWhole(file, now) && now == kept;
        if (file >= 0) ::close(file);
        if (!holds) {
            InPlaceJournal::Settled s;
            s.kind = InPlaceJournal::Settled::Kind::Replaced;
            s.path = path;
            s.kept = keepAside(folder, base, r, s.asideError, parsed ? std::string() : unreadableName(fd, base));
            if (s.kept.empty()) {
                const int e = errno ? errno : EIO;
                ::close(fd);
                return e | Files::kInJournalFolder;
            }
            if (s.asideError != 0) s.keptFolder = keptFolder(folder);
            if (const int e = note(s)) return e;
        }
    } else if (const std::string aside = parsed && std::none_of(told.begin(), told.end(),
                                                                 [&](const InPlaceJournal::Settled& t) { return t.record == record; })
                                             ? findKept(folder, base, r, kept)
                                             : std::string();
               !aside.empty() && std::none_of(told.begin(), told.end(), [&](const InPlaceJournal::Settled& t) { return t.kept == aside; })) {
        // Put aside already, by a save killed before it told it (its settle tells what it put aside
        // itself, and then this record's content is told): told now, before the record that finds it goes.
        InPlaceJournal::Settled s;
        s.kind = InPlaceJournal::Settled::Kind::Replaced;
        s.path = path;
        s.kept = aside;
        if (const int e = note(s)) return e;
    }
    forget(folder, base);
    ::close(fd);
    return 0;
}

// What settles tell, as it stands when told. The words of a note or of a settle a save made meanwhile
// were written when that settle was made: a file they said to wait (for its folder, to be found, or for
// locks) may have been found by this settle, which tells what it found; a content they name under the
// journal's own name may have gone since, moved aside or written into its file by a later settle (which
// tells where it is now, or that it was written: the file was found), or removed by hand. Such words are
// not told. A file still waiting, whose record stands and is named by nothing else told, is told to wait
// with its content where a settle stopped before it told it put it aside, or with its content gone.
// The note of words not told goes with the words of this settle that tell the file now, once they are
// told (a start stopped before leaves it to the next), or at once where nothing here does.
std::vector<InPlaceJournal::Settled> asTheyStand(std::vector<InPlaceJournal::Settled> told) {
    using Settled = InPlaceJournal::Settled;
    const auto waits = [](const Settled& s) {
        return s.kind == Settled::Kind::Missing || s.kind == Settled::Kind::Waiting || s.kind == Settled::Kind::Unlocked;
    };
    std::vector<std::string> folders;  // looked up only once a content named is not found
    bool looked = false;
    std::vector<Settled> gone;  // words whose notes go now
    for (std::size_t i = 0; i < told.size();) {
        Settled& s = told[i];
        // The words of this settle (no note) that tell the file as found now.
        const auto now = std::find_if(told.begin(), told.end(), [&](const Settled& t) {
            return waits(s) && !s.note.empty() && t.note.empty() && t.path == s.path && !waits(t);
        });
        const bool found = now != told.end();
        const std::size_t slash = s.kept.rfind('/');
        const bool journalName = slash != std::string::npos && endsWith(s.kept, kCopy);
        struct stat st {};
        if (!found && (!journalName || ::lstat(s.kept.c_str(), &st) == 0 || errno != ENOENT)) {
            ++i;
            continue;
        }
        if (!looked) folders = trustedFolders(), looked = true;
        if (!found && std::find(folders.begin(), folders.end(), s.kept.substr(0, slash)) == folders.end()) {
            ++i;
            continue;
        }
        // The record that named the content, and the words of this settle that tell where it is now.
        const std::string record = found ? std::string() : s.kept.substr(0, s.kept.size() - kCopy.size()) + kRecord;
        auto teller = found ? now : std::find_if(told.begin(), told.end(), [&](const Settled& t) {
            return t.record == record && t.note.empty();
        });
        const bool toldElse = !found && std::any_of(told.begin(), told.end(), [&](const Settled& t) { return t.record == record; });
        if (!found && !toldElse && waits(s) && ::lstat(record.c_str(), &st) == 0) {
            Record r;
            std::string bytes;
            const std::string folder = s.kept.substr(0, slash), base = s.kept.substr(slash + 1, s.kept.size() - slash - 1 - kCopy.size());
            s.kept = peekRecord(record, r) ? findKept(folder, base, r, bytes) : std::string();
            ++i;
            continue;
        }
        if (teller != told.end() && teller->note.empty() && !s.note.empty()) teller->note = s.note;
        else gone.push_back(s);
        told.erase(told.begin() + std::ptrdiff_t(i));
    }
    InPlaceJournal::acknowledge(gone);
    return told;
}

}  // namespace

std::uint64_t InPlaceJournal::digest(const char* data, std::size_t size) {
    // Four lanes of 8 bytes each, mixed by multiplication, so that a block takes about as long to
    // digest as to copy.
    constexpr std::uint64_t k0 = 0xFF51AFD7ED558CCDull, k1 = 0xC4CEB9FE1A85EC53ull;
    std::uint64_t lane[4] = {0x9E3779B97F4A7C15ull ^ size, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull,
                             0x2545F4914F6CDD1Dull};
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32)
        for (int l = 0; l < 4; ++l) {
            std::uint64_t w;
            std::memcpy(&w, data + i + 8 * std::size_t(l), 8);
            lane[l] = (lane[l] ^ w) * k0;
            lane[l] ^= lane[l] >> 29;
        }
    std::uint64_t h = lane[0] ^ (lane[1] * k1) ^ ((lane[2] * k0) >> 7) ^ ((lane[3] * k1) << 3);
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * k0;
        h ^= h >> 32;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, data + i, size - i);
    h = (h ^ w ^ (std::uint64_t(size - i) << 56)) * k1;
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 32);
}

InPlaceJournal::Hook& InPlaceJournal::testHook() {
    static Hook hook;
    return hook;
}

std::string InPlaceJournal::folder(bool make, int* error) { return Files::ownFolder("saving", make, error); }

InPlaceJournal::~InPlaceJournal() {
    for (const Kept& k : kept_) {
        if (k.recordFd >= 0) ::close(k.recordFd);
        if (k.copyFd >= 0) ::close(k.copyFd);
    }
}

void InPlaceJournal::abandon() {
    takeBackAnew();
    done();
}

void InPlaceJournal::takeBackAnew() {
    const std::lock_guard<std::mutex> guard(meanwhileLock);
    for (const Anew& a : anew_)
        for (Settled& s : meanwhile()) {
            if (s.kind != Settled::Kind::Replaced || s.note != a.note || s.path != a.path || s.kept != a.kept) continue;
            s.kind = a.unsaved;
            // Its note says so too: the same words but for the kind, one digit, written over them.
            const auto held = heldNotes().find(s.note);
            struct stat st {};
            const std::string text = noteText(s);
            if (held != heldNotes().end() && ::fstat(held->second, &st) == 0 && st.st_size == off_t(text.size()) &&
                writeAt(held->second, text.data(), text.size(), 0) == 0)
                (void)syncData(held->second);
            break;
        }
    anew_.clear();
}

void InPlaceJournal::done() {
    anew_.clear();
    // Only files this save made go. Records first: a copy without its record is a leftover, a record
    // without its copy is not.
    for (const Kept& k : kept_)
        if (k.named) ::unlink(k.record.c_str());
    for (const Kept& k : kept_) {
        if (k.recordFd >= 0 && !k.named) ::unlink(k.part.c_str());
        if (k.copyFd >= 0) ::unlink(k.copy.c_str());
        if (k.recordFd >= 0) ::close(k.recordFd);
        if (k.copyFd >= 0) ::close(k.copyFd);
    }
    kept_.clear();
}

namespace {

// A file's own path: links followed, made absolute; "" when that path does not lead to `file`.
std::string ownPath(const std::string& path, const Member& file) {
    std::string out;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        struct stat st {};
        if (::stat(real, &st) == 0 && std::uint64_t(st.st_dev) == file.device && std::uint64_t(st.st_ino) == file.inode)
            out = real;
        std::free(real);
    }
    return out;
}

}  // namespace

bool InPlaceJournal::keep(const std::vector<Target>& targets, bool syncToDisk) {
    done();
    errorNumber_ = 0;
    unchanged_.clear();
    const std::string dir = folder(true, &errorNumber_);
    if (dir.empty()) {
        errorNumber_ |= Files::kInJournalFolder;
        return false;
    }
    const auto fail = [&](int number) {
        // Nothing was changed in the targets: what was kept goes, and no file is told as saved anew.
        takeBackAnew();
        done();
        unchanged_.clear();
        errorNumber_ = number ? number : EIO;
        return false;
    };
    // A failure in the journal folder: said as such, not as one of the file saved.
    const auto failHere = [&](int number) { return fail((number ? number : EIO) | Files::kInJournalFolder); };
    std::vector<Member> members;
    std::vector<std::string> own;    // each target's own path
    std::vector<std::string> bases;  // and its records' name
    for (const Target& t : targets) {
        struct stat st {};
        if (::fstat(t.fd, &st) != 0) return fail(errno);
        if (!S_ISREG(st.st_mode)) return fail(EINVAL);
        members.push_back({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)});
        own.push_back(ownPath(t.path, members.back()));
        bases.push_back(baseName(members.back().device, members.back().inode));
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Target& t = targets[i];
        // An earlier save of this file that was interrupted is settled before a new one begins, with
        // the file where it is now.
        const std::string& base = bases[i];
        for (const std::string& f : trustedFolders()) {
            // Its record, or, where a save of a set was stopped while its records took their names,
            // the record of another file of that set.
            std::string record = base;
            struct stat rec {};
            Record first;
            if (::lstat((f + "/" + base + kRecord).c_str(), &rec) != 0) {
                record.clear();
                if (peekRecord(f + "/" + base + kPart, first))
                    for (const Member& m : first.members) {
                        const std::string other = baseName(m.device, m.inode);
                        if (other != base && ::lstat((f + "/" + other + kRecord).c_str(), &rec) == 0) record = other;
                    }
                if (record.empty()) continue;
            }
            bool busy = false;
            int unnoted = 0, locked = -1;
            Settled::Kind unsaved = Settled::Kind::Replaced;  // of a file supersede tells as saved anew
            std::vector<Settled> settled =
                settleRecord(f, record, &busy, record == base ? own[i] : std::string(), false, &unnoted, base, &locked, bases);
            // Told as saved anew: each file this save writes that held its old content (put aside), or was
            // left part written without its kept content (none); told as it stands unless the save is made.
            for (const Settled& s : settled)
                if (s.kind == Settled::Kind::Replaced)
                    anew_.push_back({s.note, s.path, s.kept, s.kept.empty() ? Settled::Kind::Lost : Settled::Kind::Old});
            if (busy) return fail(Files::kSaveRunning);
            // A record of this file that stays (see supersede): this save takes its place. Not when the
            // words of a settle whose record stays could not be noted: the records stand as they are, to
            // tell them at the next start, and the save is refused.
            const bool untold = unnoted && std::any_of(settled.begin(), settled.end(), [](const Settled& s) {
                return s.note.empty() && (!s.record.empty() || s.kind == Settled::Kind::Missing || s.kind == Settled::Kind::Waiting);
            });
            const int refused = untold                                                   ? unnoted | Files::kInJournalFolder
                                : ::lstat((f + "/" + base + kRecord).c_str(), &rec) == 0 ? supersede(f, base, own[i].empty() ? t.path : own[i], settled, std::exchange(locked, -1), unsaved)
                                                                                         : 0;
            if (locked >= 0) ::close(locked);
            if (unsaved != Settled::Kind::Replaced) anew_.push_back({settled.back().note, settled.back().path, settled.back().kept, unsaved});
            {
                const std::lock_guard<std::mutex> guard(meanwhileLock);
                for (Settled& s : settled)
                    if (s.kind != Settled::Kind::Unlocked) meanwhile().push_back(std::move(s));
            }
            if (refused) return fail(refused);
        }
    }
    // A file named twice (through a link, say) ends with the content written last: only that one is
    // kept for it.
    std::vector<std::size_t> last;
    unchanged_.assign(targets.size(), 0);
    std::vector<bool> once(targets.size(), true);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        bool later = false;
        for (std::size_t k = 0; k < targets.size(); ++k) {
            if (k == i || members[k].device != members[i].device || members[k].inode != members[i].inode) continue;
            once[i] = false;
            later = later || k > i;
        }
        if (!later) last.push_back(i);
    }
    Record r;
    r.set = newSetId();
    for (const std::size_t i : last) r.members.push_back(members[i]);
    for (const std::size_t i : last) {
        const Target& t = targets[i];
        // The record names the file by its own path, without links (a settle follows none) and right
        // whatever the current folder becomes.
        r.file = members[i];
        r.born = birthOf(t.fd);
        r.path = own[i].empty() ? t.path : own[i];
        if (r.path.empty() || r.path[0] != '/') {
            char here[4096];
            if (!::getcwd(here, sizeof here)) return fail(errno);
            r.path = std::string(here) + "/" + r.path;
        }
        const std::string base = dir + "/" + baseName(r.file.device, r.file.inode);
        Kept k;
        k.record = base + kRecord;
        k.part = base + kPart;
        k.copy = base + kCopy;
        kept_.push_back(k);
        Kept& kept = kept_.back();
        // Each file stays locked until the save ends, so that no one settles a save in progress, and
        // another save of the file waits or is refused meanwhile. Locked before the old content is
        // read: a save of the file that ended while this one waited has changed it.
        bool busy = false;
        kept.copyFd = makeOwn(k.copy, &busy);
        if (kept.copyFd < 0) return busy ? fail(Files::kSaveRunning) : failHere(errno);
        // The old content, read through a descriptor of its own (the file is opened for writing only).
        const int in = ::open(t.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (in < 0) return fail(errno);
        std::string old;
        struct stat st {};
        const bool read = ::fstat(in, &st) == 0 && std::uint64_t(st.st_dev) == r.file.device &&
                          std::uint64_t(st.st_ino) == r.file.inode && readWhole(in, old);
        const int readError = errno;
        ::close(in);
        if (!read) return fail(readError ? readError : EIO);
        r.oldSize = std::int64_t(old.size());
        r.sums.clear();
        for (std::size_t at = 0; at < old.size(); at += kBlock)
            r.sums.push_back(digest(old.data() + at, std::min(kBlock, old.size() - at)));
        const std::size_t n = t.content.size();
        r.hasTail = n < old.size() && n % kBlock != 0;
        if (r.hasTail) r.tail = digest(old.data() + n, std::min(n - n % kBlock + kBlock, old.size()) - n);
        r.newSize = std::int64_t(n);
        r.newDigest = digest(t.content.data(), n);
        if (once[i]) {
            unchanged_[i] = leadingSame(t.content, old);
        }

        if (!emptied(kept.copyFd)) return failHere(errno);
        if (const int e = writeAt(kept.copyFd, t.content.data(), n, 0)) return failHere(e);
        if (syncToDisk)
            if (const int e = syncData(kept.copyFd)) return failHere(e);
        kept.recordFd = makeOwn(k.part, &busy);
        if (kept.recordFd < 0) return busy ? fail(Files::kSaveRunning) : failHere(errno);
        const std::string text = recordText(r);
        if (!emptied(kept.recordFd)) return failHere(errno);
        if (const int e = writeAt(kept.recordFd, text.data(), text.size(), 0)) return failHere(e);
        if (syncToDisk)
            if (const int e = syncData(kept.recordFd)) return failHere(e);
        // A new record is told about afresh should its file's folder go away.
        ::unlink((base + kWait).c_str());
    }
    // The records take their names last, all written whole before: the set counts as started once one
    // of them stands.
    for (Kept& k : kept_) {
        if (::rename(k.part.c_str(), k.record.c_str()) != 0) return failHere(errno);
        k.named = true;
    }
    if (syncToDisk) syncFolder(dir);
    return true;
}

std::vector<InPlaceJournal::Settled> InPlaceJournal::takeSettledMeanwhile() {
    const std::lock_guard<std::mutex> guard(meanwhileLock);
    std::vector<Settled> out;
    out.swap(meanwhile());
    return out;
}

std::vector<InPlaceJournal::Settled> InPlaceJournal::settle(const std::string& path) {
    std::vector<Settled> out = takeSettledMeanwhile();
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return asTheyStand(std::move(out));
    const Member file{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    const std::string base = baseName(file.device, file.inode), own = ownPath(path, file);
    bool found = false;
    for (const std::string& f : trustedFolders()) {
        struct stat rec {};
        if (::lstat((f + "/" + base + kRecord).c_str(), &rec) != 0) continue;
        found = true;
        // The file is settled where it was found, which may be elsewhere than its record says.
        for (Settled& s : settleRecord(f, base, nullptr, own)) out.push_back(std::move(s));
    }
    if (found || own.empty()) return asTheyStand(std::move(out));
    // A disk back at another place under another device number: a record whose file was not found
    // (the user was told it waits) and that names a file of this name is this file's when the file
    // holds what its save can have left.
    for (const std::string& f : trustedFolders()) {
        for (const std::string& mark : namesIn(f)) {
            if (!endsWith(mark, kWait)) continue;
            const std::string name = mark.substr(0, mark.size() - kWait.size());
            Record r;
            if (!peekRecord(f + "/" + name + kRecord, r) || fileNameOf(r.path) != fileNameOf(own) || r.path == own)
                continue;
            const int fd = ::open(own.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            std::string now, fresh;
            const bool read = fd >= 0 && readWhole(fd, now, off_t(std::max(r.oldSize, r.newSize) + 1));
            if (fd >= 0) ::close(fd);
            const int copy = ::open((f + "/" + name + kCopy).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            const bool kept = copy >= 0 && readWhole(copy, fresh, off_t(r.newSize)) && std::int64_t(fresh.size()) == r.newSize &&
                              digest(fresh.data(), fresh.size()) == r.newDigest;
            if (copy >= 0) ::close(copy);
            // Not a file that holds exactly the old content: a copy made before the save (a backup of it)
            // cannot be told from the file not yet written, and the file itself may still come back.
            const bool oldBlocks = read && leftBySave(r, now, std::string());
            if (!read || (oldBlocks && std::int64_t(now.size()) == r.oldSize) ||
                !(oldBlocks || (kept && (now == fresh || leftBySave(r, now, fresh)))))
                continue;
            for (Settled& s : settleRecord(f, name, nullptr, own, true)) out.push_back(std::move(s));
            return asTheyStand(std::move(out));
        }
    }
    return asTheyStand(std::move(out));
}

void InPlaceJournal::acknowledge(const std::vector<Settled>& told) {
    for (const Settled& s : told) {
        if (!s.note.empty() && endsWith(s.note, kNote)) {
            ::unlink(s.note.c_str());
            const std::lock_guard<std::mutex> guard(meanwhileLock);
            const auto held = heldNotes().find(s.note);
            if (held != heldNotes().end()) {
                ::close(held->second);
                heldNotes().erase(held);
            }
        }
        if (s.record.empty() || !endsWith(s.record, kRecord)) continue;
        bool busy = false, noLock = false;
        const int fd = openOwn(s.record, O_RDONLY, &busy, &noLock);
        if (fd < 0) continue;
        std::string text;
        Record r;
        const std::size_t slash = s.record.rfind('/');
        const std::string folder = s.record.substr(0, slash), base = s.record.substr(slash + 1, s.record.size() - slash - 1 - kRecord.size());
        // Only the record that was settled: a later save of the file may have one of the same name now.
        const bool parsed = readWhole(fd, text, kLongestRecord) && parseRecord(text, r);
        if (s.kind == Settled::Kind::Unreadable ? !parsed : parsed && r.set == s.set) forget(folder, base);
        ::close(fd);
    }
}

bool InPlaceJournal::unsettled() {
    for (const std::string& f : trustedFolders()) {
        DIR* dir = ::opendir(f.c_str());
        if (!dir) continue;
        bool found = false;
        while (const dirent* e = ::readdir(dir))
            if (endsWith(e->d_name, kRecord)) {
                found = true;
                break;
            }
        ::closedir(dir);
        if (found) return true;
    }
    return false;
}

std::vector<InPlaceJournal::Settled> InPlaceJournal::settleAll() {
    std::vector<Settled> out = takeSettledMeanwhile();
    for (const std::string& f : trustedFolders()) {
        std::vector<std::string> names = namesIn(f);
        std::sort(names.begin(), names.end());
        std::set<std::string> records;
        for (const std::string& name : names)
            if (endsWith(name, kRecord)) records.insert(name.substr(0, name.size() - kRecord.size()));
        // Each set once: the records of a set that stay (until the user was told, or to be tried again)
        // are not settled again through its other members.
        std::set<std::uint64_t> sets;
        for (const std::string& base : records) {
            struct stat rec {};
            if (::lstat((f + "/" + base + kRecord).c_str(), &rec) != 0) continue;  // settled with its set
            Record r;
            if (peekRecord(f + "/" + base + kRecord, r) && !sets.insert(r.set).second) continue;
            for (Settled& s : settleRecord(f, base, nullptr)) out.push_back(std::move(s));
        }
        // What settles made by saves of programs that ended before they told it.
        for (Settled& s : untoldNotes(f, names)) out.push_back(std::move(s));
        // What a killed save left before its record stood: a copy or a record under its first name,
        // once no one holds it; and marks of records that are gone. A save making its files meanwhile
        // makes again one taken away before it locked it (makeOwn).
        std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return !endsWith(n, kCopy); });
        for (const std::string& name : names) {
            std::string base;
            if (endsWith(name, kPart)) base = name.substr(0, name.size() - kPart.size());
            else if (endsWith(name, kCopy)) base = name.substr(0, name.size() - kCopy.size());
            else if (endsWith(name, kWait)) base = name.substr(0, name.size() - kWait.size());
            else continue;
            struct stat rec {};
            if (::lstat((f + "/" + base + kRecord).c_str(), &rec) == 0) continue;
            if (endsWith(name, kWait)) {
                ::unlink((f + "/" + name).c_str());
                continue;
            }
            // A kept content goes after the record under its first name (looked at first), never before it.
            if (endsWith(name, kCopy) && ::lstat((f + "/" + base + kPart).c_str(), &rec) == 0) continue;
            removeUnheld(f + "/" + name);
        }
    }
    return asTheyStand(std::move(out));
}

}  // namespace tova::lean
