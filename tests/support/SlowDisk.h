#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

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
            if (!changed_.wait_for(guard, std::chrono::seconds(10), [this] { return open_; })) open_ = true;
            guard.unlock();
            QFile::remove(path);
        };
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
};

}  // namespace tova::test
