#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tova::test {

// The folder saves into files themselves keep their records in (lean::InPlaceJournal): a cache folder of
// the test's own ($XDG_CACHE_HOME) for the life of the object, the old value back afterwards.
class OwnJournalFolder {
public:
    OwnJournalFolder();
    ~OwnJournalFolder();
    OwnJournalFolder(const OwnJournalFolder&) = delete;
    OwnJournalFolder& operator=(const OwnJournalFolder&) = delete;

    QString folder() const;        // where the records stand
    QStringList entries() const;   // the files there, by name

private:
    QTemporaryDir cache_;
    bool had_;
    QByteArray saved_;
};

// Begins a save of each content into its file itself, as lean::InPlaceFile::saveAll does, and stops it
// once the contents are kept aside, as a program killed then would: the records stay, no file has
// changed yet. False when the journal refused.
bool keepAndStop(const QStringList& paths, const QList<QByteArray>& contents);

// Writes the bytes into the file itself (its inode stays), cut to their size: what a stopped save
// left, or an edit made since.
void overwriteInPlace(const QString& path, const QByteArray& bytes);

}  // namespace tova::test
