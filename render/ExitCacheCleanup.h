#pragma once

#include "render/CacheFiles.h"

#include <QString>

#include <functional>
#include <memory>

namespace tova {

// The render cache's clean-up at exit (CleanCacheOnExit) on a thread of its own, so that the window
// keeps answering while a cache folder of many thousand renderings is read and emptied, and the user
// can end it: the thread removes no file after the one under way, and that one is not waited for (a
// removal on a slow or lost disk may take long). What is left stays for the next clean-up; a cache
// file left behind holds what its name says.
//
// The thread starts with the object. Destroying the object waits for a clean-up that was not ended;
// one that was ended is left to finish its file alone.
class ExitCacheCleanup {
public:
    using RemoveFile = std::function<void(const QString& path)>;
    using ListFiles = std::function<ExitCleanup(const QString& projectCacheFolder)>;

    // `remove` removes one file (QFile::remove when empty; failures are ignored), `list` finds the files
    // (CacheFilesToCleanOnExit when empty). When the system starts no thread, the clean-up runs here and
    // now.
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
    // Ends the clean-up, while its files are being listed too: no file is removed after the one under
    // way.
    void stop();

private:
    struct State;
    std::shared_ptr<State> state_;
    bool threaded_ = false;
};

}  // namespace tova
