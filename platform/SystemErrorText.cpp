/*
 * Turns an error number into a Japanese sentence for the user. A journal-folder flag adds a
 * sentence naming that folder, followed by the text of the plain error. Known errno values and the
 * program's own codes get fixed sentences. Any other nonzero number gets the system's text with
 * the number appended, and zero gets a general write-failure sentence.
 */
#include "platform/SystemErrorText.h"

#include "platform/lean/Files.h"
#include "platform/lean/InPlaceJournal.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace tova {

QString SystemErrorText(int errorNumber) {
    // The flag is a bit on top of the plain number, so it is cleared and the rest is told by a
    // recursive call. For example, ENOSPC with the flag yields the folder sentence followed by the
    // disk-space sentence.
    if ((errorNumber & lean::Files::kInJournalFolder) != 0) {
        // Not the file saved: the folder its new content is kept in until the save ends.
        const QString folder = QFile::decodeName(QByteArray::fromStdString(lean::InPlaceJournal::folder(false)));
        return (folder.isEmpty() ? QStringLiteral("保存が終わるまで内容を控えておくフォルダに書き込めませんでした。")
                                 : QStringLiteral("保存が終わるまで内容を控えておくフォルダ「%1」に書き込めませんでした。").arg(folder)) +
               SystemErrorText(errorNumber & ~lean::Files::kInJournalFolder);
    }
    switch (errorNumber) {
    case ENOSPC: return QStringLiteral("ディスクの空き領域が不足しています。");
    case EDQUOT: return QStringLiteral("ディスクの使用量の上限に達しました。");
    case EFBIG: return QStringLiteral("ファイルが大きすぎます。");
    case EACCES:
    case EPERM: return QStringLiteral("書き込む権限がありません。");
    case EROFS: return QStringLiteral("読み取り専用のディスクです。");
    case ENOENT: return QStringLiteral("パスが見つかりません。");
    case ENOTDIR: return QStringLiteral("パスの途中がフォルダではありません。");
    case EISDIR: return QStringLiteral("同じ名前のフォルダがあります。");
    case EIO: return QStringLiteral("デバイスの入出力エラーです。");
    case ENAMETOOLONG: return QStringLiteral("ファイル名が長すぎます。");
    case EMFILE:
    case ENFILE: return QStringLiteral("開いているファイルが多すぎます。");
    case lean::Files::kSaveRunning: return QStringLiteral("同じファイルの別の保存が実行中です。");
    case lean::Files::kLeadsOutside: return QStringLiteral("フォルダがリンクで音源フォルダの外を指しているため、書き込みませんでした。");
    default: break;
    }
    // Zero is no real error, so it skips strerror and takes the general sentence.
    const char* text = errorNumber != 0 ? std::strerror(errorNumber) : nullptr;
    return text ? QString::fromLocal8Bit(text) + QStringLiteral(" (errno ") + QString::number(errorNumber) + u')'
                : QStringLiteral("書き込みに失敗しました。");
}

}  // namespace tova
