#pragma once

#include <atomic>
#include <utility>

namespace tova::lean {

// How one thread ends a long piece of work that runs on another (the listing and emptying of a big
// cache folder at exit), and learns when that work can no longer reach anything but its own data, so
// that the program may end without waiting for a disk that does not answer.
//
// The work asks `stopped()` between its steps and ends at the first that answers true. Each call of the
// system that a slow or lost disk may hold (opening or reading a folder, looking at or removing a file)
// it makes through `call`, and it asks `stopped()` as soon as the call returns, before it touches
// anything else: while it waits inside such a call it counts as still. It says `finish()` as the last
// thing it does with anything but its own data.
//
// The thread that stops it calls `stop()` and then waits until `still()`: from then on the work touches
// nothing that the program's end destroys (no setting, no static of the program or of its libraries,
// such as the locale that folds names), however long its disk takes to answer. Until then it is doing
// the work between two checks, which is short (one folder entry, one name), so the wait is too.
class WorkStop {
public:
    void stop() noexcept { stopped_.store(true); }
    bool stopped() const noexcept { return stopped_.load(); }

    template <class Call>
    decltype(auto) call(Call&& systemCall) {
        struct Inside {
            std::atomic<bool>& flag;
            explicit Inside(std::atomic<bool>& f) : flag(f) { flag.store(true); }
            ~Inside() { flag.store(false); }
        } inside(inCall_);
        return std::forward<Call>(systemCall)();
    }

    void finish() noexcept { finished_.store(true); }
    // Ended, or waiting inside a call of the system.
    bool still() const noexcept { return finished_.load() || inCall_.load(); }

private:
    std::atomic<bool> stopped_{false};
    std::atomic<bool> inCall_{false};
    std::atomic<bool> finished_{false};
};

// A call of the system made through `stop` when there is one.
template <class Call>
decltype(auto) systemCall(WorkStop* stop, Call&& call) {
    if (stop) return stop->call(std::forward<Call>(call));
    return std::forward<Call>(call)();
}

inline bool stopped(const WorkStop* stop) { return stop && stop->stopped(); }

}  // namespace tova::lean
