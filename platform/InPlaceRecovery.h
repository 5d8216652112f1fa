#pragma once

#include <QString>
#include <QStringList>

namespace tova {

// Saves written into a file itself (where its folder takes no new file) keep their new content aside
// until they end (lean::InPlaceJournal). A program killed during such a save leaves the file part old,
// part new; these finish it, with what was kept, before the file is read again, and tell the user so.
// A file that still holds its old content, or was changed since in another way, is left as it is, and
// the user is told where the content the save meant to write is kept for them.

// Settles an interrupted save of the file at `path` (and of the set it was saved with), telling what was
// done in one message box, a line per file ("<path>: <what was done>"); nothing when nothing was left to
// settle. A record kept until the user was told where its content is goes once the box was shown.
void SettleInterruptedSave(const QString& path);
// The same for several files at once (each file of their sets told once), in one message box.
void SettleInterruptedSavesOf(const QStringList& paths);
// Settles every interrupted save of the user (at start), telling what was done in one message box.
void SettleInterruptedSaves();

}  // namespace tova
