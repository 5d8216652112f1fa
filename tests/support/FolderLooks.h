#pragma once

#include <QString>

namespace tova::test {

// Counts the looks at a folder's entries: every opening of the folder itself (inotify), as a listing
// makes one. Files opened inside it do not count.
class FolderLooks {
public:
    explicit FolderLooks(const QString& folder);
    ~FolderLooks();
    FolderLooks(const FolderLooks&) = delete;
    FolderLooks& operator=(const FolderLooks&) = delete;

    bool watching() const { return watch_ >= 0; }
    // The looks since the last call (or since the watch began).
    int take();

private:
    int fd_ = -1;
    int watch_ = -1;
};

}  // namespace tova::test
