#include "support/KillSweep.h"

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tova::test {
namespace {

int waitFor(pid_t child, int& status) {
    int r;
    while ((r = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {}
    return r;
}

}  // namespace

KilledRun runKilledAtCall(const std::function<void()>& work, int call) {
    KilledRun run;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(120);
        ::raise(SIGSTOP);  // the tracer sets its options and counts from here
        try {
            work();
        } catch (...) {
            ::_exit(121);
        }
        ::_exit(0);
    }
    if (child < 0) {
        run.failure = std::string("fork: ") + std::strerror(errno);
        return run;
    }
    int status = 0;
    if (waitFor(child, status) != child || !WIFSTOPPED(status)) {
        run.failure = "the child did not stop to be traced (status " + std::to_string(status) + ")";
        if (!WIFEXITED(status) && !WIFSIGNALED(status)) ::kill(child, SIGKILL), waitFor(child, status);
        return run;
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(long(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)));
    int seen = 0;
    long signal = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(signal)) != 0) {
            run.failure = std::string("ptrace: ") + std::strerror(errno);
            ::kill(child, SIGKILL);
            waitFor(child, status);
            return run;
        }
        signal = 0;
        if (waitFor(child, status) != child) {
            run.failure = std::string("waitpid: ") + std::strerror(errno);
            return run;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                run.failure = "the work ended on its own with status " + std::to_string(status);
            return run;
        }
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);  // a signal of the work's own is delivered as it would be
            continue;
        }
        __ptrace_syscall_info info {};
        const long told = ::ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info);
        if (told < 0) {
            // Without it an entry cannot be told from an exit, and no kill point can be counted.
            run.failure = std::string("the kernel does not tell which system call the child stopped at "
                                      "(PTRACE_GET_SYSCALL_INFO: ") +
                          std::strerror(errno) + "); the kill sweep needs Linux 5.3 or later";
            ::kill(child, SIGKILL);
            waitFor(child, status);
            return run;
        }
        if (told == 0 || info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
        if (seen++ == call) {
            run.killed = true;
            run.callNumber = long(info.entry.nr);
            ::kill(child, SIGKILL);
            waitFor(child, status);
            return run;
        }
    }
}

int killAtEveryCall(const std::function<void()>& before, const std::function<void()>& work,
                    const std::function<void(int call, long callNumber)>& after, std::string* failure) {
    for (int call = 0;; ++call) {
        before();
        const KilledRun run = runKilledAtCall(work, call);
        if (!run.failure.empty()) {
            if (failure) *failure = "kill point " + std::to_string(call) + ": " + run.failure;
            return -1;
        }
        if (!run.killed) return call;
        after(call, run.callNumber);
    }
}

std::string systemCallName(long number) {
    switch (number) {
#define TOVA_CALL(name) \
    case SYS_##name:    \
        return #name;
        TOVA_CALL(read) TOVA_CALL(write) TOVA_CALL(open) TOVA_CALL(openat) TOVA_CALL(close) TOVA_CALL(stat)
        TOVA_CALL(fstat) TOVA_CALL(lstat) TOVA_CALL(newfstatat) TOVA_CALL(statx) TOVA_CALL(pread64)
        TOVA_CALL(pwrite64) TOVA_CALL(lseek) TOVA_CALL(mmap) TOVA_CALL(munmap) TOVA_CALL(mremap) TOVA_CALL(brk)
        TOVA_CALL(fallocate) TOVA_CALL(ftruncate) TOVA_CALL(fsync) TOVA_CALL(fdatasync) TOVA_CALL(flock)
        TOVA_CALL(fcntl) TOVA_CALL(rename) TOVA_CALL(renameat) TOVA_CALL(renameat2) TOVA_CALL(link)
        TOVA_CALL(linkat) TOVA_CALL(unlink) TOVA_CALL(unlinkat) TOVA_CALL(mkdir) TOVA_CALL(mkdirat)
        TOVA_CALL(getdents64) TOVA_CALL(getcwd) TOVA_CALL(getrandom) TOVA_CALL(getrlimit) TOVA_CALL(prlimit64)
        TOVA_CALL(readlink) TOVA_CALL(faccessat) TOVA_CALL(faccessat2) TOVA_CALL(access) TOVA_CALL(geteuid)
        TOVA_CALL(getuid) TOVA_CALL(getpid) TOVA_CALL(fchmod) TOVA_CALL(exit_group) TOVA_CALL(rt_sigprocmask)
        TOVA_CALL(clock_gettime) TOVA_CALL(utimensat) TOVA_CALL(nanosleep) TOVA_CALL(clock_nanosleep)
#undef TOVA_CALL
    default:
        return std::to_string(number);
    }
}

}  // namespace tova::test
