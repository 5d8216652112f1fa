#include "render/CacheRemoval.h"

#include "platform/PathText.h"
#include "platform/lean/CacheName.h"
#include "render/CacheFiles.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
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
        job.id = ++nextId_;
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
    if (busy_) {
        const qint64 notes = current_.notes.size();
        left += jobFiles_ > 0 ? notes * (jobFiles_ - jobRemoved_) / jobFiles_ : notes;
    }
    return left;
}

void CacheRemoval::hold() {
    std::unique_lock<std::mutex> guard(lock_);
    ++holds_;
    // The jobs given so far list their files before the holder makes any: a job never takes a
    // rendering made after its change.
    changed_.wait(guard, [this] { return !removing_ && !unlisted(); });
}

bool CacheRemoval::unlisted() const {
    for (const Job& job : jobs_)
        if (!job.listed) return true;
    return false;
}

CacheRemoval::FileIdentity CacheRemoval::identityOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    const auto ns = [](const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {true, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

QList<CacheRemoval::ListedFile> CacheRemoval::listFiles(const QString& folder, const QList<qint32>& notes) {
    QList<ListedFile> files;
    DeleteCacheFilesOfNotes(folder, notes, [&files](const QString& path) {
        const QString name = PathText::filePart(path);
        const qint32 note = lean::renderCacheNoteIndex(std::u16string_view(QStringView(name).utf16(), std::size_t(name.size())));
        files.append({path, note, identityOf(path)});
    });
    // In note order, so that a render finds its notes' files without a look at the others.
    std::stable_sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) { return a.note < b.note; });
    return files;
}

template <class Files>
auto CacheRemoval::filesOfNotes(Files& files, qint32 first, qint32 last) {
    const auto from = std::lower_bound(files.begin(), files.end(), first,
                                       [](const ListedFile& f, qint32 note) { return f.note < note; });
    const auto to = std::upper_bound(from, files.end(), last, [](qint32 note, const ListedFile& f) { return note < f.note; });
    return std::pair{from, to};
}

bool CacheRemoval::unchanged(const ListedFile& file) { return !file.letGo && identityOf(file.path) == file.identity; }

void CacheRemoval::willRender(const QString& folder, qint32 first, qint32 last) {
    const QString key = CacheFolderOrTemp(folder);
    // The files of those notes the jobs listed (a path may stand in more than one job).
    QSet<QString> paths;
    auto collect = [&](const Job& job) {
        if (job.folder != key || !job.listed) return;
        const auto [from, to] = filesOfNotes(job.files, first, last);
        for (auto file = from; file != to; ++file)
            if (!file->letGo) paths.insert(file->path);
    };
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (busy_ && !dropped_) collect(current_);
        for (const Job& job : jobs_) collect(job);
    }
    if (paths.isEmpty()) return;
    // What stands at each path now, one look a path; nothing is removed meanwhile (the render holds
    // the queue) and the render has made nothing yet. A job that listed another file there than
    // stands now lets go of it.
    QHash<QString, FileIdentity> now;
    for (const QString& path : paths) now.insert(path, identityOf(path));
    std::unique_lock<std::mutex> guard(lock_);
    auto letGo = [&](Job& job) {
        if (job.folder != key || !job.listed) return;
        const auto [from, to] = filesOfNotes(job.files, first, last);
        for (auto file = from; file != to; ++file) {
            const auto at = now.constFind(file->path);
            if (at != now.cend() && !(*at == file->identity)) file->letGo = true;
        }
    };
    if (busy_) letGo(current_);
    for (Job& job : jobs_) letGo(job);
}

void CacheRemoval::listGiven(std::unique_lock<std::mutex>& guard) {
    for (;;) {
        const auto job = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.listed; });
        if (job == jobs_.end()) return;
        const quint64 id = job->id;
        const QString folder = job->folder;
        const QList<qint32> notes = job->notes;
        guard.unlock();
        QList<ListedFile> files;
        try {
            files = listFiles(folder, notes);
        } catch (...) {
            // A folder that cannot be listed keeps its files, as a file in use does.
            files.clear();
        }
        guard.lock();
        // The job may have been dropped meanwhile.
        for (Job& j : jobs_) {
            if (j.id != id) continue;
            j.files = std::move(files);
            j.listed = true;
            break;
        }
        changed_.notify_all();
    }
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

QStringList CacheRemoval::filesOf(const QString& folder, qint32 index) const {
    const QString key = CacheFolderOrTemp(folder);
    const QString prefix = QString::number(index) + u'_';
    QList<ListedFile> listed;
    bool listNow = false;
    {
        std::unique_lock<std::mutex> guard(lock_);
        auto take = [&](const QList<ListedFile>& of) {
            for (const ListedFile& file : of)
                if (PathText::filePart(file.path).startsWith(prefix)) listed << file;
        };
        if (busy_ && current_.folder == key && !dropped_) take(current_.files);
        for (const Job& job : jobs_) {
            if (job.folder != key || !job.notes.contains(index)) continue;
            if (job.listed)
                take(job.files);
            else
                listNow = true;
        }
    }
    // A job not listed yet lists what stands now: no render has made a file since its change, as a
    // render's hold waits for the listing. A listed file that no longer stands as it was is a render's.
    QStringList files;
    for (const ListedFile& file : listed)
        if (unchanged(file)) files << file.path;
    if (listNow) DeleteCacheFilesOfNotes(key, {index}, [&files](const QString& path) { files << path; });
    files.removeDuplicates();
    return files;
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
        if (busy_ && (folder.isEmpty() || current_.folder == folder)) dropped_ = true;
    }
    changed_.notify_all();
}

void CacheRemoval::removeAll() {
    for (qsizetype k = 0;; ++k) {
        ListedFile file;
        {
            std::unique_lock<std::mutex> guard(lock_);
            if (k >= current_.files.size()) return;
            // Between two files: a job given meanwhile lists its files first; a reader holding the
            // queue has the folder as it is until it releases.
            for (;;) {
                if (unlisted()) {
                    listGiven(guard);
                    continue;
                }
                if (dropped_ || holds_ == 0) break;
                changed_.wait(guard);
            }
            if (dropped_) return;
            // As the job has it now: a render may have let it go meanwhile.
            file = current_.files[k];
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
        // No reader holds the queue from here until the removal has ended, so no render makes a file
        // between the look and the removal.
        if (unchanged(file)) remove_(file.path);
    }
}

void CacheRemoval::run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return ending_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // ending, and nothing left to do
        listGiven(guard);
        if (jobs_.empty()) continue;  // dropped while listed
        current_ = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        dropped_ = false;
        jobFiles_ = current_.files.size();
        jobRemoved_ = 0;
        guard.unlock();
        try {
            removeAll();
        } catch (...) {
            // Nothing may leave the thread (the program would end): files that could not be listed
            // or removed stay, as a file in use does, and the job ends all the same, or a render
            // would wait for it for ever.
        }
        guard.lock();
        busy_ = false;
        count(current_, -1);
        current_ = Job{};
        changed_.notify_all();
    }
}

}  // namespace tova
