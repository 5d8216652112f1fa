#include "support/FolderLooks.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

namespace tova::test {

FolderLooks::FolderLooks(const QString& folder) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The closings are watched too: the kernel folds an event into an identical one still unread, so
    // two looks in a row would count as one without the closing between them.
    if (fd_ >= 0)
        watch_ = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE_NOWRITE);
}

FolderLooks::~FolderLooks() {
    if (fd_ >= 0) ::close(fd_);
}

int FolderLooks::take() {
    int looks = 0;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = fd_ >= 0 ? ::read(fd_, buffer, sizeof buffer) : -1;
        if (got <= 0) break;
        for (const char* p = buffer; p < buffer + got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            // The watched folder itself carries no name; a file opened inside it does.
            if ((e->mask & IN_OPEN) && (e->mask & IN_ISDIR) && e->len == 0) ++looks;
            p += sizeof(inotify_event) + e->len;
        }
    }
    return looks;
}

}  // namespace tova::test
