#pragma once

#include <QString>
#include <QStringList>

namespace tova {

// Saves written into a file itself (where its folder takes no new file) keep their new content aside
// until they end (lean::InPlaceJournal). A program killed during such a save leaves the file part old,
// part new; these finish it, with what was kept, before the file is read again, and tell the user so.
// A file that still holds its old content, or was changed since in another way, is left as it is, and
// the user is told where the content the save meant to write is kept for them.

// Settles an interrupted save of the file at `path` (and of the set it was saved with). Answers the
// lines to tell, one per file ("<path>: <what was done>"); none when nothing was left to settle. The
// caller tells them: a kept content they name is no longer looked after.
QStringList SettleInterruptedSaveQuietly(const QString& path);
// The same, telling the lines in one message box.
void SettleInterruptedSave(const QString& path);
// Settles every interrupted save of the user (at start), telling what was done in one message box.
void SettleInterruptedSaves();

}  // namespace tova
