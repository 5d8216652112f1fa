#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tova::test {

// Kills a piece of work at each of its system calls in turn, as a program stopped by a crash, a
// shutdown or a kill may be stopped between any two of them. The work runs in a child process that
// this process traces (ptrace; a seccomp filter in the child stops it as it enters each system call,
// and only then): the child is killed (SIGKILL) the moment it enters its `call`-th
// system call counted from the start of the work (0 = the first), so that calls before it have
// happened and that one has not. Nothing else in the work is changed. The child's own exit counts as
// a call, so the last kill point falls after the whole work.

// How a run ended.
struct KilledRun {
    bool killed = false;   // killed at the call asked for (false: the work made fewer calls and ended)
    long callNumber = -1;  // the system call's number where it was killed
    std::string failure;   // why the child could not be traced (a kernel before Linux 5.3 cannot tell its
                           // calls) or ran wrong ("" when all went as asked)
};

// Runs `work` in a child and kills it as it enters its `call`-th system call.
KilledRun runKilledAtCall(const std::function<void()>& work, int call);

// Kills `work` at each of its system calls in turn (each in a fresh child): `before` puts the files back
// as they were before the work, `after` looks at what the kill at `call` left. Answers the number of kill
// points (the work's system calls and its exit), or -1 with `failure` set when a child could not be
// traced.
int killAtEveryCall(const std::function<void()>& before, const std::function<void()>& work,
                    const std::function<void(int call, long callNumber)>& after, std::string* failure = nullptr);

// Runs `body(i)` for each i below `count`, each in a child process of its own, all at once (a sweep of
// many kill points waits mostly on process starts and stops, which a busy machine makes slow), and
// reports in the running test what failed in each: the failures of the checks the child made, or how
// the child ended when it did not end as it should.
void inChildProcesses(std::size_t count, const std::function<void(std::size_t i)>& body);

// The name of a system call by its number (its number as text when not one a save makes).
std::string systemCallName(long number);

}  // namespace tova::test
