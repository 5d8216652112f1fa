#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tova {

// Removes the cached renderings of changed notes on a thread of its own, so that a command over many
// rendered notes returns at the cost of its edit: on a slow disk or a network home one removal takes
// milliseconds, and a select-all of thousands of rendered notes held the window for a minute.
//
// Each removal is one job: the files of some notes in one cache folder, found from one listing of the
// folder (DeleteCacheFilesOfNotes), removed one by one. Jobs run in the order given. A job removes the
// renderings that stood when its change was made: the thread lists each job's files as soon as it is
// given, between two removals of an earlier job, not when its turn comes, so that a rendering made
// after the change (by a render that held the queue meanwhile) is not among them. A job knows each
// file it listed by what the system tells of it (its device and file number, size, modification and
// status-change times), not by its name alone: a render that removes a note's older renderings and
// makes one again under a name a job listed (a change undone: its first name again) makes another
// file, which that job leaves. That alone does not tell every such file: on a disk whose file times are
// whole seconds (ext4 with 128-byte inodes, as small volumes are made) a rendering made again in the
// same second takes the removed one's file number at the same size. So a render, before it makes any
// rendering, names its notes (willRender): a file the jobs listed of those notes that no longer stands
// as listed may be made again by it under the same name, and the jobs let go of it. A file that still
// stands is one the render either reuses or removes and renders under another name, never makes
// again. Until a job has ended its notes count as removed (pending): the crossfade optimisation, which
// reads renderings, leaves them out.
//
// A reader that needs the folder to stay as it is while it runs holds the queue (hold, release): the
// thread ends the removal of the file it is at, lists the jobs given so far, and removes no other file
// until every hold is released (it still lists a job given meanwhile). The render holds it (it tests a
// file by name and reads it later, and makes new ones), and does not wait for the queue: a file still
// queued of a name the render needs is right for it (the name carries a digest of everything its
// rendering used, so the file of a note whose envelope alone changed is both queued and reused), and it
// uses no file of another name.
//
// The thread is started by the first job and ended by the destructor, which lets the jobs given
// finish first: no removal handed over is lost when a project is closed. At exit the removals in the
// temporary cache folder, which the exit's clean-up empties whole, are dropped, and the user may drop
// the rest (drop): a cache file left behind holds what its name says.
class CacheRemoval {
public:
    using RemoveFile = std::function<void(const QString& path)>;

    // Removes with QFile::remove (failures, a file in use or gone, are ignored); tests give their own.
    CacheRemoval();
    explicit CacheRemoval(RemoveFile remove);
    ~CacheRemoval();
    CacheRemoval(const CacheRemoval&) = delete;
    CacheRemoval& operator=(const CacheRemoval&) = delete;

    // Hands over the removal of the renderings of `noteIndices` in `folder` (a folder text as stored,
    // the temporary cache folder when it is empty) and returns at once. When the system starts no
    // thread the files are removed here and now.
    void post(const QString& folder, const QList<qint32>& noteIndices);
    // Whether a job is given and not yet ended.
    bool running() const;
    // Whether the removal of note `index`'s renderings in `folder` is given and not yet ended.
    bool pending(const QString& folder, qint32 index) const;
    // The notes whose renderings are still to be removed, those of the job under way by the share of
    // its files not yet removed: what a progress bar shows.
    qint64 notesLeft() const;
    // Holds the queue: returns once no file is being removed and every job given has its files listed,
    // and none is removed until the hold is released. Holds count: each is released once.
    void hold();
    void release();
    bool held() const;
    // The files the jobs given and not yet ended take of note `index` in `folder`: those they listed
    // that still stand as they were listed, and for a job not listed yet those standing now. What
    // removing that note's renderings at once takes, and no rendering made after the change (a
    // render's, also one under a name a job listed).
    QStringList filesOf(const QString& folder, qint32 index) const;
    // For a render holding the queue, before it makes any file: the files the jobs listed of notes
    // first..last in `folder` that no longer stand as they were listed are let go (no job removes
    // anything under their names), as the render may make them again. Looks at those files alone.
    void willRender(const QString& folder, qint32 first, qint32 last);
    // Returns when every job given has ended (never while the caller holds the queue).
    void wait();
    // Drops what is still to be removed in `folder` (a cache folder itself; every folder for an empty
    // text): the jobs not begun, and the job under way after the file it is at (also while held).
    void drop(const QString& folder);

private:
    // What the system tells of a file. A file made since under the same name differs in one of them,
    // whatever times its maker gives it: its status-change time is set when it is made.
    struct FileIdentity {
        bool exists = false;
        quint64 device = 0, inode = 0;
        qint64 size = 0, modifiedNs = 0, changedNs = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    // A file as a job listed it: its path on disk, its note and what the system told of it then;
    // `letGo` once a render may make a file under its name (willRender).
    struct ListedFile {
        QString path;
        qint32 note = -1;
        FileIdentity identity;
        bool letGo = false;
    };
    struct Job {
        QString folder;  // the cache folder itself (the temporary one for an empty text)
        QList<qint32> notes;
        quint64 id = 0;
        bool listed = false;  // `files` holds the renderings that stood when the job was listed, in note order
        QList<ListedFile> files;
    };
    // The files of `notes` in `folder` that stand now.
    static QList<ListedFile> listFiles(const QString& folder, const QList<qint32>& notes);
    static FileIdentity identityOf(const QString& path);
    // Whether the file at a listed path is still the one listed (and not let go).
    static bool unchanged(const ListedFile& file);
    // The files of notes first..last of a job's files (which are in note order).
    template <class Files>
    static auto filesOfNotes(Files& files, qint32 first, qint32 last);
    void run();
    void removeAll();
    void count(const Job& job, int by);
    // Whether a job given has not been listed yet (the lock held).
    bool unlisted() const;
    // Lists the jobs not listed yet, oldest first, the lock released while the folder is read.
    void listGiven(std::unique_lock<std::mutex>& guard);

    RemoveFile remove_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;      // the thread is at a job
    bool removing_ = false;  // ... and in the middle of removing one of its files
    bool dropped_ = false;   // ... which is dropped: no other file of it is removed
    Job current_;            // the job under way (while busy_): its folder, notes and files listed
    qsizetype jobFiles_ = -1;  // ... how many (-1 until listed), and how many are done
    qsizetype jobRemoved_ = 0;
    int holds_ = 0;
    quint64 nextId_ = 0;
    bool ending_ = false;
    QHash<QString, QHash<qint32, int>> pending_;  // folder -> note -> jobs not yet ended
    std::thread thread_;
};

}  // namespace tova
