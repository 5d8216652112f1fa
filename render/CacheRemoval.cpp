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

qint64 CacheRemoval::notesLeft() const {
    std::unique_lock<std::mutex> guard(lock_);
    qint64 left = 0;
    for (const Job& job : jobs_) left += job.notes.size();
    if (busy_) left += jobFiles_ > 0 ? qint64(jobNotes_) * (jobFiles_ - jobRemoved_) / jobFiles_ : jobNotes_;
    return left;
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

void CacheRemoval::drop(const QString& folder) {
    {
        std::unique_lock<std::mutex> guard(lock_);
        for (auto job = jobs_.begin(); job != jobs_.end();) {
            if (folder.isEmpty() || job->folder == folder) {
                count(*job, -1);
                job = jobs_.erase(job);
            } else {
                ++job;
            }
        }
        if (busy_ && (folder.isEmpty() || jobFolder_ == folder)) dropped_ = true;
    }
    changed_.notify_all();
}

void CacheRemoval::removeAll(const Job& job) {
    QStringList paths;
    DeleteCacheFilesOfNotes(job.folder, job.notes, [&paths](const QString& path) { paths << path; });
    {
        std::unique_lock<std::mutex> guard(lock_);
        jobFiles_ = paths.size();
    }
    for (const QString& path : std::as_const(paths)) {
        {
            std::unique_lock<std::mutex> guard(lock_);
            // Between two files: a reader holding the queue has the folder as it is until it releases.
            changed_.wait(guard, [this] { return holds_ == 0 || dropped_; });
            if (dropped_) return;
            removing_ = true;
        }
        struct Removed {
            CacheRemoval& r;
            ~Removed() {
                {
                    std::unique_lock<std::mutex> guard(r.lock_);
                    r.removing_ = false;
                    ++r.jobRemoved_;
                }
                r.changed_.notify_all();
            }
        } removed{*this};
        remove_(path);
    }
}

void CacheRemoval::run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return ending_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // ending, and nothing left to do
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        dropped_ = false;
        jobFolder_ = job.folder;
        jobNotes_ = job.notes.size();
        jobFiles_ = -1;
        jobRemoved_ = 0;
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
