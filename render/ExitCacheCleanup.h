#pragma once

#include "platform/lean/WorkStop.h"
#include "render/CacheFiles.h"

#include <QString>

#include <functional>
#include <memory>

namespace tova {

// The render cache's clean-up at exit (CleanCacheOnExit) on a thread of its own, so that the window
// keeps answering while a cache folder of many thousand renderings is read and emptied, and the user
// can end it: the listing ends at the entry it is at, and no file is removed after the one under way.
// What is left stays for the next clean-up; a cache file left behind holds what its name says.
//
// The thread starts with the object. Destroying the object waits for a clean-up that was not ended.
// For one that was ended it waits only until the thread touches nothing but its own data (see
// platform/lean/WorkStop.h): the listing or removal it was at ends between two entries, or it waits on
// the disk inside a call of the system (a removal on a slow or lost disk may take long), after which it
// ends at once. So the program may end then: nothing its end destroys (the settings, the locale that
// folds names, Qt's own data, the application object) is reached by the thread afterwards. The thread
// reads copies of the settings and of the temporary folder's path taken here, and makes no Qt object.
class ExitCacheCleanup {
public:
    using RemoveFile = std::function<void(const QString& path)>;
    // Lists the files to remove; it checks `stop` as CacheFilesToCleanOnExit does.
    using ListFiles = std::function<ExitCleanup(const QString& projectCacheFolder, lean::WorkStop& stop)>;

    // `remove` removes one file (the system's own removal when empty; failures are ignored), `list`
    // finds the files (CacheFilesToCleanOnExit by the settings as they are now when empty). When the
    // system starts no thread, the clean-up runs here and now.
    explicit ExitCacheCleanup(const QString& projectCacheFolder, RemoveFile remove = {}, ListFiles list = {});
    ~ExitCacheCleanup();
    ExitCacheCleanup(const ExitCacheCleanup&) = delete;
    ExitCacheCleanup& operator=(const ExitCacheCleanup&) = delete;

    // Whether the files to remove are known (total() is then their number).
    bool listed() const;
    qint64 total() const;
    // The files removed so far.
    qint64 removed() const;
    // Whether the clean-up has ended: every file removed, or ended by stop().
    bool finished() const;
    // Ends the clean-up, while its files are being listed too: the listing ends at the entry it is at,
    // and no file is removed after the one under way.
    void stop();

private:
    struct State;
    std::shared_ptr<State> state_;
    bool threaded_ = false;
};

}  // namespace tova
