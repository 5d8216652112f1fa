#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tova {

// Replaces several files of one folder tree as a set: after a failure none of them is replaced, and a
// set left half done by a killed program is completed or cleaned at the next `Recover`.
//
// The steps: every new file is written in full beside its target (target + ".tova-new") and flushed;
// each existing target gets a second name (target + ".tova-old", a hard link, or a copy where links
// are not possible). Then the journal (a file in the folder, written whole under a temporary name and
// renamed) names the targets: from the moment it exists the set counts as saved. The new files are
// renamed over their targets; a failure there puts the old files back from their second names. At the
// end the journal and the second names are removed.
//
// A target the user may not write (a read-only file) fails the set before anything is written. Where a
// folder takes no new file, or will not let a target be replaced, the set is written into the targets
// themselves instead: room for every new content is taken first (a full disk fails there, with every
// file as it was), then each file gets its new content. The new contents are kept aside before the
// first byte changes (lean::InPlaceFile::saveAll), so that a kill leaves all old or all new once settled.
// A new file cannot be made in such a folder.
// Each new file keeps the owner, group and mode of the file it replaces (lean::Files::keepOwnerGroupAndMode).
//
// The journal is written whole under a temporary name (journal + ".tova-new") before any new file, and
// names each target with a digest of the file as the save found it and of its new content. `Recover`
// on a folder where the journal has its own name completes the set: it renames every new file still
// waiting over its target, but only when each such target is still the file the save started from (or
// already holds its new content), lies inside the journal's folder and may be written by the user;
// otherwise no file of the set is replaced (an edit made since, a file made read-only since, stay as
// they are) and the targets that stood in the way are told. Where the journal has only its temporary
// name the save never counted as saved, and the new files are removed. Either way the second names and
// the journal go. A save's files are looked for only beside the targets its journal names, and removed
// only where a listing of their folder shows them; without a journal nothing is looked for. Only the
// targets the caller accepts are touched: the journal lies in a folder that may come from elsewhere (a
// bank from an archive), so a line naming any other file is ignored. A commit holds a lock on the
// journal's folder while it runs, and `Recover` leaves a set alone while another commit (of this or
// another program) holds it. The set's own names all end in ".tova-new", ".tova-old" or, for a journal,
// ".tova-saving" (see `isOwnName`).
class FileSetCommit {
public:
    // The steps a test can make fail.
    enum class Step { WriteNew, KeepOld, Journal, Replace };
    // What the test hook answers at a step: go on, fail (the set is rolled back), or stop at once as a
    // killed program would, leaving everything as it stands.
    enum class Fault { None, Fail, Kill };
    using Hook = std::function<Fault(Step, const QString& target)>;

    // `journal` is the journal's path; the targets are given relative to its folder or absolute.
    explicit FileSetCommit(QString journal) : journal_(std::move(journal)) {}

    void add(const QString& target, const QByteArray& bytes) { files_.append({target, bytes}); }
    // Replaces every target; false with `error` set when nothing was replaced.
    bool commit(QString* error = nullptr);

    // Completes or cleans what a killed commit with this journal left. `targets` are the files such a
    // commit may have touched, absolute; nothing else is renamed or removed. Gives the journal lines
    // that named a file outside `targets`, as written (at most kMostIgnoredLines of them), for the
    // caller to report; `left` gets the targets, as the journal names them, that kept a saved set from
    // being completed (empty when it was completed or there was none).
    static QStringList Recover(const QString& journal, const QStringList& targets, QStringList* left = nullptr);
    // The same, with the targets told by `isTarget` (given a clean absolute path) instead of listed.
    static QStringList Recover(const QString& journal, const std::function<bool(const QString& path)>& isTarget,
                               QStringList* left = nullptr);
    static constexpr qsizetype kMostIgnoredLines = 100;
    // How much of a journal `Recover` with `isTarget` reads: the journal of a save of a hundred
    // thousand files.
    static constexpr qint64 kMostJournalBytes = qint64(16) << 20;

    // A name the set's own files may have (a new file, a second name, a journal, in any letter case):
    // what comes from elsewhere, such as an archive, must not be put into a folder under such a name.
    static bool isOwnName(const QString& fileName);

    // The names beside a target: its name (or the short stand-in of a long one, as temporary files
    // take it) followed by ".tova-new" and ".tova-old".
    static QString newName(const QString& target);
    static QString oldName(const QString& target);

    // Set by tests only.
    static Hook& testHook();

private:
    static QStringList recover(const QString& journal, const std::function<bool(const QString& path)>& isTarget,
                               qint64 mostBytes, QStringList* left);
    struct File {
        QString target;
        QByteArray bytes;
    };
    QString journal_;
    QList<File> files_;
};

}  // namespace tova
