#include "platform/InPlaceRecovery.h"

#include "platform/Ports.h"
#include "platform/SystemErrorText.h"
#include "platform/lean/InPlaceJournal.h"

#include <QFile>

#include <cstdio>
#include <vector>

namespace tova {
namespace {

using Settled = lean::InPlaceJournal::Settled;

QStringList linesOf(const std::vector<Settled>& settled) {
    QStringList lines;
    for (const Settled& s : settled) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(s.path));
        switch (s.kind) {
        case Settled::Kind::Finished:
            lines << path + QStringLiteral(": 中断された保存を最後まで書き込みました。");
            break;
        case Settled::Kind::Changed:
            lines << path + QStringLiteral(": 保存が中断された後に変更されているため、そのままにしました。");
            break;
        case Settled::Kind::Failed:
            lines << path + QStringLiteral(": 中断された保存を最後まで書き込めませんでした。") + SystemErrorText(s.errorNumber);
            break;
        case Settled::Kind::Missing:
            lines << path + QStringLiteral(": 保存が中断された後にファイルがなくなっているため、書き込みませんでした。");
            break;
        case Settled::Kind::Restored:
            lines << path + QStringLiteral(": 保存が中断された後に元の内容に戻されているため、そのままにしました。保存は最後まで書き込まれていません。");
            break;
        case Settled::Kind::Waiting:
            lines << path + QStringLiteral(": ファイルのあるフォルダが見つからないため、中断された保存を書き込めません。フォルダが戻ったときに最後まで書き込みます。");
            break;
        case Settled::Kind::Lost:
            lines << path + QStringLiteral(": 中断された保存の控えがなくなっているため、最後まで書き込めませんでした。ファイルは途中まで書き込まれたままです。");
            break;
        }
    }
    return lines;
}

void tell(const QStringList& lines) {
    if (lines.isEmpty()) return;
    const QString text = lines.join(u'\n');
    try {
        Ports::msgBox(text, MsgButtons::OK, MsgIcon::Exclamation);
    } catch (...) {
        // No message box (a program without windows): the words go to the error output.
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
}

}  // namespace

QStringList SettleInterruptedSaveQuietly(const QString& path) {
    return linesOf(lean::InPlaceJournal::settle(QFile::encodeName(path).toStdString()));
}

void SettleInterruptedSave(const QString& path) { tell(SettleInterruptedSaveQuietly(path)); }

void SettleInterruptedSaves() { tell(linesOf(lean::InPlaceJournal::settleAll())); }

}  // namespace tova
