#include "support/FailingLocks.h"

#include <dlfcn.h>
#include <sys/file.h>

#include <atomic>

namespace {

std::atomic<int> failing{0};

}  // namespace

// Takes the place of the system's flock in a test program that uses FailingLocks (the program's own
// definition is the one its calls reach).
extern "C" int flock(int fd, int operation) noexcept {
    if (const int error = failing.load()) {
        errno = error;
        return -1;
    }
    using Real = int (*)(int, int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "flock"));
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd, operation);
}

namespace tova::test {

FailingLocks::FailingLocks(int error) : before_(failing.exchange(error)) {}

FailingLocks::~FailingLocks() { failing.store(before_); }

}  // namespace tova::test
