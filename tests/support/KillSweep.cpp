/*
 * Runs test work in forked children on Linux. runKilledAtCall forks a child that asks to be
 * traced, stops itself, installs a seccomp filter that hands every system call to the tracer, then
 * runs the work; the parent counts those stops and kills the child at the chosen one, naming the
 * call it stopped at. killAtEveryCall repeats this with kill points 0, 1, 2 and so on until the
 * work finishes first, calling before and after around each run. inChildProcesses runs a body in
 * several children at once and carries their googletest failures back to the parent through pipes.
 */
#include "support/KillSweep.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace tova::test {
namespace {

// Retries waitpid when a signal interrupts it; returns the reaped pid, or -1 with errno set.
int waitFor(pid_t child, int& status) {
    int r;
    while ((r = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {}
    return r;
}

}  // namespace

// Sets failure when the harness itself fails; killed stays false when the work ends before
// reaching system call number `call` (counted from 0), which tells the caller the sweep has
// covered every call.
KilledRun runKilledAtCall(const std::function<void()>& work, int call) {
    KilledRun run;
    const pid_t child = ::fork();
    if (child == 0) {
        // A child that cannot be traced exits with 120 and never stops, so the parent's first wait
        // reports it as a failure with that status.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(120);
        ::raise(SIGSTOP);  // the tracer sets its options
        // From here each system call stops the child as it enters it (and only then: half the stops
        // of stopping at each entry and exit), and the tracer counts.
        struct sock_filter trace[] = {BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE)};
        // The single instruction returns SECCOMP_RET_TRACE for every call. No-new-privs is set
        // first so that an unprivileged process may install the filter; if either step fails the
        // child exits with 122, which the parent reports by name.
        struct sock_fprog program = {1, trace};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(122);
        // An exception escaping the work exits with 121, which the parent reports as the work
        // ending on its own with a nonzero status.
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
        // A child that is still alive is killed and reaped so it does not linger.
        if (!WIFEXITED(status) && !WIFSIGNALED(status)) ::kill(child, SIGKILL), waitFor(child, status);
        return run;
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(long(PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL)));
    // seen counts seccomp stops so far; signal holds a signal to pass back on the next continue, 0
    // for none.
    int seen = 0;
    long signal = 0;
    for (;;) {
        if (::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(signal)) != 0) {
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
            if (WIFEXITED(status) && WEXITSTATUS(status) == 122)
                run.failure = "the child could not have its system calls stopped (a seccomp filter)";
            else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                run.failure = "the work ended on its own with status " + std::to_string(status);
            return run;
        }
        if (!WIFSTOPPED(status)) continue;
        // A seccomp stop reports SIGTRAP with the event in the bits above the signal; any other
        // stop is a signal meant for the work, which is passed back on the next PTRACE_CONT rather
        // than swallowed.
        if (status >> 8 != (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) {
            signal = WSTOPSIG(status);  // a signal of the work's own is delivered as it would be
            continue;
        }
        __ptrace_syscall_info info {};
        const long told = ::ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info);
        if (told < 0) {
            // Without it no kill point can be named.
            run.failure = std::string("the kernel does not tell which system call the child stopped at "
                                      "(PTRACE_GET_SYSCALL_INFO: ") +
                          std::strerror(errno) + "); the kill sweep needs Linux 5.3 or later";
            ::kill(child, SIGKILL);
            waitFor(child, status);
            return run;
        }
        // A reply of 0 or a stop of another kind gives no call to count, so the child just
        // continues.
        if (told == 0 || info.op != PTRACE_SYSCALL_INFO_SECCOMP) continue;
        // The test uses seen before it is increased: with call 2, two calls go through and the
        // child dies as it enters the third.
        if (seen++ == call) {
            run.killed = true;
            run.callNumber = long(info.seccomp.nr);
            ::kill(child, SIGKILL);
            waitFor(child, status);
            return run;
        }
    }
}

int killAtEveryCall(const std::function<void()>& before, const std::function<void()>& work,
                    const std::function<void(int call, long callNumber)>& after, std::string* failure) {
    // Example: for work that makes five system calls, kill points 0 to 4 kill the child and the
    // run with point 5 finishes, so 5 is returned. A harness failure returns -1, with its reason
    // put in *failure when that pointer is given.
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

void inChildProcesses(std::size_t count, const std::function<void(std::size_t i)>& body) {
    // Each child inherits the parent's test result at the fork, so it reports only the parts added
    // after its own starting count.
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    struct Child {
        pid_t pid = -1;
        int report = -1;
    };
    std::vector<Child> children(count);
    // Output still buffered at the fork would otherwise be written again by every child.
    std::fflush(stdout);
    std::cout.flush();
    for (std::size_t i = 0; i < count; ++i) {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeEnds[0]);
            const int before = result->total_part_count();
            try {
                body(i);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "an exception: " << e.what();
            } catch (...) {
                ADD_FAILURE() << "an exception";
            }
            // Each failure as its file, its line and its message, each ended by a zero byte.
            std::string report;
            for (int k = before; k < result->total_part_count(); ++k) {
                const ::testing::TestPartResult& part = result->GetTestPartResult(k);
                if (!part.failed()) continue;
                report += std::string(part.file_name() ? part.file_name() : "") + '\0' +
                          std::to_string(part.line_number()) + '\0' + part.message() + '\0';
            }
            for (std::size_t at = 0; at < report.size();) {
                const ssize_t n = ::write(pipeEnds[1], report.data() + at, report.size() - at);
                if (n < 0 && errno == EINTR) continue;
                // A report that cannot be written makes the child exit with 2, which the parent
                // reports as a bad status.
                if (n <= 0) ::_exit(2);
                at += std::size_t(n);
            }
            std::cout.flush();
            std::fflush(stdout);
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        if (pid < 0) {
            ::close(pipeEnds[0]);
            ADD_FAILURE() << "fork: " << std::strerror(errno);
            break;
        }
        // The parent closed its write end before the next fork, so no later child holds it and
        // each read loop ends when its child exits.
        children[i] = {pid, pipeEnds[0]};
    }
    for (std::size_t i = 0; i < count; ++i) {
        Child& child = children[i];
        if (child.pid < 0) continue;
        std::string report;
        char buffer[4096];
        // The report is read before waiting, so a child whose report fills the pipe is not left
        // blocked.
        for (ssize_t n; (n = ::read(child.report, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            report.append(buffer, std::size_t(n));
        }
        ::close(child.report);
        int status = 0;
        waitFor(child.pid, status);
        std::vector<std::string> fields;
        for (std::size_t at = 0, end; (end = report.find('\0', at)) != std::string::npos; at = end + 1)
            fields.push_back(report.substr(at, end - at));
        // The fields come in threes (file, line, message), each set becoming one failure in the
        // parent at that file and line.
        for (std::size_t f = 0; f + 2 < fields.size(); f += 3)
            ADD_FAILURE_AT(fields[f].c_str(), std::atoi(fields[f + 1].c_str())) << fields[f + 2];
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ADD_FAILURE() << "child " << i << " did not end as it should (status " << status << ")";
    }
}

// Names only the listed calls; any other number comes back as its decimal text.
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
