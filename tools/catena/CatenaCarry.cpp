#include "tools/catena/CatenaCarry.h"

#include "platform/lean/Failure.h"
#include "platform/lean/Files.h"
#include "tools/catena/PositionedIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <vector>

namespace tova {
namespace {

std::atomic<CatenaCarry::Store> store{CatenaCarry::Store::Memory};

// The state of a data part that a carry belongs to.
struct PartState {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, changedSeconds = 0, changedNanoseconds = 0;
    bool operator==(const PartState&) const = default;
};

PartState stateOf(const struct stat& st) {
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size), std::int64_t(st.st_ctim.tv_sec),
            std::int64_t(st.st_ctim.tv_nsec)};
}

bool samePart(const PartState& a, const PartState& b) { return a.device == b.device && a.inode == b.inode; }

// A carry is a part of a sample: anything else is not one the concatenator kept.
bool isCarry(double carry) { return std::isfinite(carry) && std::abs(carry) <= 0.5; }

// ---- in memory

struct Kept {
    PartState part;
    double carry = 0;
};

// The data parts appended to last, the most recent at the end. A render appends to one data part at a
// time, so a few are plenty; one pushed out only loses its part of a sample.
constexpr std::size_t MemoryParts = 64;
// Never destroyed: an append still running on another thread as the program ends finds it standing.
std::mutex memoryLock;
std::vector<Kept>& memory() {
    static auto* const kept = new std::vector<Kept>;
    return *kept;
}

std::vector<Kept>::iterator findKept(std::vector<Kept>& kept, const PartState& part) {
    return std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return samePart(k.part, part); });
}

// ---- in files

// Files of the folder older than this are a killed render's: a render's appends come seconds apart.
constexpr std::time_t StaleSeconds = 24 * 60 * 60;

std::string fileName(const PartState& part) { return std::to_string(part.device) + "-" + std::to_string(part.inode); }

bool isFileName(const std::string& name) {
    const std::size_t dash = name.find('-');
    auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string::npos && digits(std::string_view(name).substr(0, dash)) &&
           digits(std::string_view(name).substr(dash + 1));
}

// "<size> <changed seconds> <changed nanoseconds> <carry>\n", numbers as C writes them without a locale.
std::string recordText(const PartState& part, double carry) {
    char text[128];
    char* at = text;
    for (const std::int64_t n : {part.size, part.changedSeconds, part.changedNanoseconds}) {
        at = std::to_chars(at, text + 80, n).ptr;
        *at++ = ' ';
    }
    at = std::to_chars(at, text + sizeof text - 1, carry).ptr;
    *at++ = '\n';
    return std::string(text, at);
}

// The carry a file records for `part`; 0 when it records another state, or does not read as written.
double readRecord(const std::string& path, const PartState& part) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return 0;
    char text[128];
    struct stat st {};
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < std::int64_t(sizeof text) &&
                      readAt(fd, text, st.st_size, 0);
    ::close(fd);
    if (!read) return 0;
    const char* at = text;
    const char* const last = text + st.st_size;
    std::int64_t numbers[3] = {};
    for (std::int64_t& n : numbers) {
        const auto [next, error] = std::from_chars(at, last, n);
        if (error != std::errc() || next == last || *next != ' ') return 0;
        at = next + 1;
    }
    double carry = 0;
    const auto [next, error] = std::from_chars(at, last, carry);
    if (error != std::errc() || next + 1 != last || *next != '\n') return 0;
    const bool same = numbers[0] == part.size && numbers[1] == part.changedSeconds && numbers[2] == part.changedNanoseconds;
    return same && isCarry(carry) ? carry : 0;
}

// Removes the files of the folder a killed render left (a day old), when a render begins to keep one.
void removeStale(const std::string& folder) {
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : lean::Files::regularFileNames(folder)) {
        struct stat st {};
        const std::string path = folder + "/" + name;
        if (isFileName(name) && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > StaleSeconds)
            (void)::unlink(path.c_str());
    }
}

void keepInFile(const PartState& part, double carry) {
    if (carry == 0) {
        // None kept is 0: a file that stands goes.
        const std::string folder = CatenaCarry::folder();
        if (!folder.empty() && ::unlink((folder + "/" + fileName(part)).c_str()) != 0 && errno != ENOENT)
            throw lean::Failure(lean::Failure::Io, "cannot remove " + folder + "/" + fileName(part));
        return;
    }
    const std::string folder = lean::Files::ownFolder("carry", true);
    if (folder.empty()) return;
    const std::string path = folder + "/" + fileName(part);
    constexpr int Flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), Flags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) removeStale(folder);
    else if (errno == EEXIST) fd = ::open(path.c_str(), Flags);
    struct stat st {};
    const std::string text = recordText(part, carry);
    const bool written = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         writeAt(fd, text.data(), std::int64_t(text.size()), 0) && ::ftruncate(fd, off_t(text.size())) == 0;
    if (fd >= 0) ::close(fd);
    if (!written) throw lean::Failure(lean::Failure::Io, "cannot write " + path);
}

}  // namespace

void CatenaCarry::use(Store s) { store = s; }

std::string CatenaCarry::folder() { return lean::Files::ownFolder("carry", false); }

double CatenaCarry::of(const struct stat& dataPart) {
    const PartState part = stateOf(dataPart);
    if (store == Store::Files) {
        const std::string f = folder();
        return f.empty() ? 0 : readRecord(f + "/" + fileName(part), part);
    }
    const std::lock_guard<std::mutex> lock(memoryLock);
    std::vector<Kept>& kept = memory();
    const auto k = findKept(kept, part);
    return k != kept.end() && k->part == part ? k->carry : 0;
}

void CatenaCarry::keep(const struct stat& dataPart, double carry) {
    const PartState part = stateOf(dataPart);
    if (!isCarry(carry)) carry = 0;
    if (store == Store::Files) return keepInFile(part, carry);
    const std::lock_guard<std::mutex> lock(memoryLock);
    std::vector<Kept>& kept = memory();
    const auto k = findKept(kept, part);
    if (k != kept.end()) kept.erase(k);
    if (carry == 0) return;  // none kept is 0
    if (kept.size() >= MemoryParts) kept.erase(kept.begin());
    kept.push_back({part, carry});
}

void CatenaCarry::forget(const std::string& dataPath) {
    struct stat st {};
    if (::stat(dataPath.c_str(), &st) != 0) return;
    const PartState part = stateOf(st);
    {
        const std::lock_guard<std::mutex> lock(memoryLock);
        std::vector<Kept>& kept = memory();
        const auto k = findKept(kept, part);
        if (k != kept.end()) kept.erase(k);
    }
    const std::string f = folder();
    if (!f.empty()) (void)::unlink((f + "/" + fileName(part)).c_str());
}

}  // namespace tova
