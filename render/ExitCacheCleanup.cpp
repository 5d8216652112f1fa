#include "render/ExitCacheCleanup.h"

#include "core/Settings.h"
#include "render/CacheFiles.h"

#include <QFile>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

namespace tova {

// Shared by the object and its thread: the thread keeps it alive while it ends alone.
struct ExitCacheCleanup::State {
    QString folder;
    RemoveFile remove;
    ListFiles list;
    std::atomic<bool> listed{false};
    std::atomic<qint64> total{0};
    std::atomic<qint64> removed{0};
    std::atomic<bool> finished{false};
    lean::WorkStop stop;
    std::thread thread;

    void run() {
        const ExitCleanup cleanup = list(folder, stop);
        if (!stop.stopped()) {
            total = cleanup.files.size();
            listed = true;
            for (const QString& path : cleanup.files) {
                if (stop.stopped()) break;
                stop.call([&] { remove(path); });
                ++removed;
            }
            if (!stop.stopped()) RemoveEmptiedFolder(cleanup, &stop);
        }
        end();
    }
    // The last the thread does with anything but this object.
    void end() {
        finished = true;
        stop.finish();
    }
};

ExitCacheCleanup::ExitCacheCleanup(const QString& projectCacheFolder, RemoveFile remove, ListFiles list)
    : state_(std::make_shared<State>()) {
    state_->folder = projectCacheFolder;
    if (list) {
        state_->list = std::move(list);
    } else {
        // The rules and the temporary folder are read here, on the caller's thread: a stopped clean-up's
        // thread may still be listing while the program ends and its settings are gone.
        state_->list = [rules = settings(), temp = TempCacheFolder()](const QString& folder, lean::WorkStop& stop) {
            return CacheFilesToCleanOnExit(folder, rules, temp, &stop);
        };
    }
    // The system's own removal: no Qt object is made on the thread, and nothing is left to do once the
    // system has answered. Failures (in use, gone) are ignored.
    state_->remove = remove ? std::move(remove)
                            : RemoveFile([](const QString& path) { ::unlink(QFile::encodeName(path).constData()); });
    try {
        state_->thread = std::thread([state = state_] {
            try {
                state->run();
            } catch (...) {
                // A file that cannot be listed or removed stays behind.
                state->listed = true;
                state->end();
            }
        });
        threaded_ = true;
    } catch (const std::system_error&) {
        state_->run();
    }
}

ExitCacheCleanup::~ExitCacheCleanup() {
    if (!threaded_) return;
    if (!state_->stop.stopped()) {
        state_->thread.join();
        return;
    }
    // Ended by the user: at most a call of the system it waits in is left to it.
    while (!state_->stop.still()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state_->thread.detach();
}

bool ExitCacheCleanup::listed() const { return state_->listed; }

qint64 ExitCacheCleanup::total() const { return state_->total; }

qint64 ExitCacheCleanup::removed() const { return state_->removed; }

bool ExitCacheCleanup::finished() const { return state_->finished; }

void ExitCacheCleanup::stop() { state_->stop.stop(); }

}  // namespace tova
