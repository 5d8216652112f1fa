#pragma once

#include "platform/lean/InPlaceJournal.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tova {

// Saves written into a file itself (where its folder takes no new file) keep their new content aside
// until they end (lean::InPlaceJournal). A program killed during such a save leaves the file part old,
// part new; these finish it, with what was kept, before the file is read again, and tell the user so.
// A file that still holds its old content, or was changed since in another way, is left as it is, and
// the user is told where the content the save meant to write is kept for them.

// What the user is told of settled saves: for each file (each once), "<path>: " and what was done, each
// further sentence on a line of its own, so that the message box, which shortens a line past its width
// in the middle, shortens at most a long path and never cuts a sentence; "" when nothing was settled.
// Past ten files, a line says how many more there are and the folder their contents are in; where a
// content was put in the kept folder, a last line says the user may delete what it holds once no longer
// wanted (the program never empties it).
QString InterruptedSaveMessage(const std::vector<lean::InPlaceJournal::Settled>& settled);

// Settles an interrupted save of the file at `path` (and of the set it was saved with), telling what was
// done in one message box (InterruptedSaveMessage); nothing when nothing was left to
// settle. A record kept until the user was told where its content is goes once the box was shown.
void SettleInterruptedSave(const QString& path);
// The same for several files at once (each file of their sets told once), in one message box.
void SettleInterruptedSavesOf(const QStringList& paths);
// Settles every interrupted save of the user (at start), telling what was done in one message box, with
// what settles made by saves of programs that ended before telling them left in notes.
void SettleInterruptedSaves();

}  // namespace tova
