/*
 * Helpers that leave a save into files themselves half done: OwnJournalFolder points
 * XDG_CACHE_HOME at a temporary folder for its lifetime, keepAndStop runs only the journal's
 * keep() on freshly opened descriptors, and overwriteInPlace rewrites a file through its existing
 * inode.
 */
#include "support/StoppedSave.h"

#include "platform/lean/InPlaceJournal.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace tova::test {

// Both whether the variable was set and its value are kept, so the destructor can tell an unset
// variable from one set to empty.
OwnJournalFolder::OwnJournalFolder() : had_(qEnvironmentVariableIsSet("XDG_CACHE_HOME")), saved_(qgetenv("XDG_CACHE_HOME")) {
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
}

OwnJournalFolder::~OwnJournalFolder() {
    if (had_) qputenv("XDG_CACHE_HOME", saved_);
    else qunsetenv("XDG_CACHE_HOME");
}

QString OwnJournalFolder::folder() const { return cache_.path() + QStringLiteral("/tova/saving"); }

QStringList OwnJournalFolder::entries() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

bool keepAndStop(const QStringList& paths, const QList<QByteArray>& contents) {
    std::vector<int> fds;
    std::vector<lean::InPlaceJournal::Target> targets;
    // contents must hold at least as many entries as paths; each view points into contents, which
    // outlives the journal.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        fds.push_back(::open(QFile::encodeName(paths[i]).constData(), O_WRONLY | O_CLOEXEC));
        targets.push_back({QFile::encodeName(paths[i]).toStdString(), fds.back(),
                           std::string_view(contents[i].constData(), size_t(contents[i].size()))});
    }
    bool kept = false;
    {
        lean::InPlaceJournal journal;
        kept = journal.keep(targets, false);
    }  // gone without done(): the records stay, and the locks go as a killed process's would
    for (const int fd : fds)
        if (fd >= 0) ::close(fd);
    return kept;
}

void overwriteInPlace(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)!::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0);
    (void)!::ftruncate(fd, bytes.size());
    ::close(fd);
}

}  // namespace tova::test
