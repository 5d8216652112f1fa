#include "render/ExitCacheCleanup.h"

#include "core/Settings.h"
#include "render/CacheFiles.h"

#include <QFile>

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

namespace tova {

// Shared by the object and its thread: the thread keeps it alive while it ends a file alone.
struct ExitCacheCleanup::State {
    QString folder;
    RemoveFile remove;
    ListFiles list;
    std::atomic<bool> listed{false};
    std::atomic<qint64> total{0};
    std::atomic<qint64> removed{0};
    std::atomic<bool> stopped{false};
    std::atomic<bool> finished{false};
    std::thread thread;

    void run() {
        const ExitCleanup cleanup = list(folder);
        total = cleanup.files.size();
        listed = true;
        for (const QString& path : cleanup.files) {
            if (stopped) break;
            remove(path);
            ++removed;
        }
        if (!stopped) RemoveEmptiedFolder(cleanup);
        finished = true;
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
        state_->list = [rules = settings(), temp = TempCacheFolder()](const QString& folder) {
            return CacheFilesToCleanOnExit(folder, rules, temp);
        };
    }
    state_->remove = remove ? std::move(remove) : RemoveFile([](const QString& path) { QFile::remove(path); });
    try {
        state_->thread = std::thread([state = state_] {
            try {
                state->run();
            } catch (...) {
                // A file that cannot be listed or removed stays behind.
                state->listed = true;
                state->finished = true;
            }
        });
        threaded_ = true;
    } catch (const std::system_error&) {
        state_->run();
    }
}

ExitCacheCleanup::~ExitCacheCleanup() {
    if (!threaded_) return;
    if (state_->stopped)
        state_->thread.detach();  // at most the file under way is left to it
    else
        state_->thread.join();
}

bool ExitCacheCleanup::listed() const { return state_->listed; }

qint64 ExitCacheCleanup::total() const { return state_->total; }

qint64 ExitCacheCleanup::removed() const { return state_->removed; }

bool ExitCacheCleanup::finished() const { return state_->finished; }

void ExitCacheCleanup::stop() { state_->stopped = true; }

}  // namespace tova
