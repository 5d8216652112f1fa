#include "exchange/ReadProblemsMessage.h"

#include "core/MessageTable.h"
#include "platform/Ports.h"
#include "song/FileLengths.h"
#include "song/ReservedNoteVariables.h"

#include <algorithm>

namespace tova {

void ShowReadProblems(const QString& path, const QStringList& problems) {
    if (problems.isEmpty()) return;
    constexpr qsizetype kShown = 20;
    QString list = problems.mid(0, kShown).join(u'\n');
    if (problems.size() > kShown) list += QStringLiteral("\n…");
    // Options kept for the song but unfit for the render, and notes cut to the length a project file
    // holds in the song's time, are no part left unread: a message of those alone says the file was read.
    const bool allKept = std::all_of(problems.cbegin(), problems.cend(), [](const QString& line) {
        return IsUnrenderedNoteVariableProblem(line) || IsCutNoteText(line);
    });
    const QString head = allKept ? QStringLiteral("{1} を読み込みました。") : QStringLiteral("{1} の一部を読み込めませんでした。");
    Ports::msgBox(GetMessage(head, path) + QStringLiteral("\n\n") + list, MsgButtons::OK, MsgIcon::Exclamation);
}

}  // namespace tova
