#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace tova::test {

// A disk on which removing a file takes as long as a test likes, for the render cache's removal
// thread (RenderCache's remover): every removal waits until the test opens the gate (or, once, ten
// seconds have passed, so that a fault shows as a failure, not a hang), then removes the file.
class SlowDisk {
public:
    std::function<void(const QString& path)> remover() {
        return [this](const QString& path) {
            std::unique_lock<std::mutex> guard(lock_);
            ++started_;
            changed_.notify_all();
            const auto late = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // What ends a removal may change without a word: it is asked every millisecond.
            const auto step = ends_ ? std::chrono::milliseconds(1) : std::chrono::milliseconds(10000);
            while (!open_ && !(ends_ && ends_())) {
                if (std::chrono::steady_clock::now() >= late) {
                    open_ = true;
                    break;
                }
                changed_.wait_for(guard, step);
            }
            guard.unlock();
            QFile::remove(path);
        };
    }
    // Each removal also ends, the gate left shut, as soon as `ends` answers true (a render holding the
    // queue: it waits for the removal under way, and no other begins until it has ended).
    void endRemovalWhen(std::function<bool()> ends) {
        std::unique_lock<std::mutex> guard(lock_);
        ends_ = std::move(ends);
    }
    void open() {
        std::unique_lock<std::mutex> guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits until a removal has begun; false after a minute without one.
    bool removing() {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(60), [this] { return started_ > 0; });
    }
    // The removals begun so far.
    int started() {
        std::unique_lock<std::mutex> guard(lock_);
        return started_;
    }
    ~SlowDisk() { open(); }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
    int started_ = 0;
    std::function<bool()> ends_;
};

}  // namespace tova::test
