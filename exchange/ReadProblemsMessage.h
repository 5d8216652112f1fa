#pragma once

#include <QString>
#include <QStringList>

namespace tova {

// Says what a file reader refused or cut (its `problems`, one line each, at most 20 shown) in one
// message naming the file; nothing when there were none. When every line is of an option kept but unfit
// for the render, the message says the file was read rather than that part of it was not.
void ShowReadProblems(const QString& path, const QStringList& problems);

}  // namespace tova
