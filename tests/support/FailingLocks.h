#pragma once

#include <cerrno>

namespace tova::test {

// Has every flock(2) of this process (and of children forked meanwhile) fail with `error` while the
// object lives, as on a file system that gives no locks (a network home without a lock daemon answers
// ENOLCK). Locks work as usual otherwise.
class FailingLocks {
public:
    explicit FailingLocks(int error = ENOLCK);
    ~FailingLocks();
    FailingLocks(const FailingLocks&) = delete;
    FailingLocks& operator=(const FailingLocks&) = delete;

private:
    int before_;
};

}  // namespace tova::test
