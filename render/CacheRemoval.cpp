#include "render/CacheRemoval.h"

#include "render/CacheFiles.h"

#include <QFile>

#include <system_error>
#include <utility>

namespace tova {

CacheRemoval::CacheRemoval() : CacheRemoval([](const QString& path) { QFile::remove(path); }) {}

CacheRemoval::CacheRemoval(RemoveFile remove) : remove_(std::move(remove)) {}

CacheRemoval::~CacheRemoval() {
    {
        std::unique_lock<std::mutex> guard(lock_);
        ending_ = true;
        holds_ = 0;  // no reader is left to hold the folder
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void CacheRemoval::count(const Job& job, int by) {
    QHash<qint32, int>& notes = pending_[job.folder];
    for (qint32 index : job.notes) {
        int& n = notes[index];
        n += by;
        if (n <= 0) notes.remove(index);
    }
    if (notes.isEmpty()) pending_.remove(job.folder);
}

void CacheRemoval::post(const QString& folder, const QList<qint32>& noteIndices) {
    Job job{CacheFolderOrTemp(folder), noteIndices};
    if (job.folder.isEmpty() || job.notes.isEmpty()) return;
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                // No thread to be had: the files go here and now, as before there was one (a hold is
                // the caller's own: waiting for its release here would never end).
                guard.unlock();
                DeleteCacheFilesOfNotes(job.folder, job.notes, remove_);
                return;
            }
        }
        if (dropping_ == job.folder) dropping_.clear();
        count(job, 1);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

bool CacheRemoval::running() const {
    std::unique_lock<std::mutex> guard(lock_);
    return busy_ || !jobs_.empty();
}

bool CacheRemoval::pending(const QString& folder, qint32 index) const {
    const QString key = CacheFolderOrTemp(folder);
    std::unique_lock<std::mutex> guard(lock_);
    const auto notes = pending_.constFind(key);
    return notes != pending_.cend() && notes->contains(index);
}

void CacheRemoval::hold() {
    std::unique_lock<std::mutex> guard(lock_);
    ++holds_;
    changed_.wait(guard, [this] { return !removing_; });
}

void CacheRemoval::release() {
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (holds_ > 0) --holds_;
    }
    changed_.notify_all();
}

bool CacheRemoval::held() const {
    std::unique_lock<std::mutex> guard(lock_);
    return holds_ > 0;
}

void CacheRemoval::wait() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return !busy_ && jobs_.empty(); });
}

void CacheRemoval::finish(const QString& dropFolder) {
    {
        std::unique_lock<std::mutex> guard(lock_);
        dropping_ = dropFolder;
        if (!dropping_.isEmpty()) {
            for (auto job = jobs_.begin(); job != jobs_.end();) {
                if (job->folder == dropping_) {
                    count(*job, -1);
                    job = jobs_.erase(job);
                } else {
                    ++job;
                }
            }
        }
    }
    changed_.notify_all();
    wait();
}

void CacheRemoval::removeAll(const Job& job) {
    DeleteCacheFilesOfNotes(job.folder, job.notes, [this, &job](const QString& path) {
        {
            std::unique_lock<std::mutex> guard(lock_);
            // Between two files: a reader holding the queue has the folder as it is until it releases.
            changed_.wait(guard, [this] { return holds_ == 0; });
            if (!dropping_.isEmpty() && dropping_ == job.folder) return;
            removing_ = true;
        }
        struct Removed {
            CacheRemoval& r;
            ~Removed() {
                {
                    std::unique_lock<std::mutex> guard(r.lock_);
                    r.removing_ = false;
                }
                r.changed_.notify_all();
            }
        } removed{*this};
        remove_(path);
    });
}

void CacheRemoval::run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return ending_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // ending, and nothing left to do
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        guard.unlock();
        try {
            removeAll(job);
        } catch (...) {
            // Nothing may leave the thread (the program would end): files that could not be listed
            // or removed stay, as a file in use does, and the job ends all the same, or a render
            // would wait for it for ever.
        }
        guard.lock();
        busy_ = false;
        count(job, -1);
        changed_.notify_all();
    }
}

}  // namespace tova
