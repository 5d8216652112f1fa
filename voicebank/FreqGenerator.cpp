/*
 * Builds and launches a batch file that runs the note tool once per .wav and .aiff sample in a
 * voice folder and its direct sub-folders, with null output, so each call only produces a
 * frequency table. OKButton_Click first checks that no batch is running and that the folder
 * exists. In the delete-first mode it removes old tables, and it then writes the batch as CP932
 * with CRLF lines and starts it. With a progress view, followRun polls the table files until the
 * batch ends or the user stops it.
 */
#include "voicebank/FreqGenerator.h"

#include "core/MessageTable.h"
#include "core/Processes.h"
#include "core/WaveFiles.h"
#include "platform/Cp932.h"
#include "platform/EventWait.h"
#include "platform/FileReplace.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Ports.h"
#include "voicebank/BankFolders.h"
#include "voicebank/FreqGeneratorProgress.h"
#include "voicebank/FreqTableCommands.h"
#include "voicebank/OtoIniFiles.h"
#include "voicebank/Tool2Calls.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace tova {
namespace {

const QChar Q = u'"';

// Builds one cmd for-loop line that calls the tool for each file matching the pattern. The folder
// pattern, the tool and each file name are quoted, and %% is doubled as batch files require.
QString forLine(const QString& folder, const QString& pattern, const QString& tool, const QString& flags) {
    return QStringLiteral("@for %%i in (") + Q + PathText::join(folder, pattern) + Q + QStringLiteral(") do ") + Q + tool + Q +
           u' ' + Q + QStringLiteral("%%i") + Q + QStringLiteral(" nul 100 100 ") + flags + QStringLiteral("0 50");
}

}  // namespace

QStringList FreqGenerator::BatchLines(const QString& voiceFolder, const QString& toolPath, Mode mode, bool closeAtEnd) {
    // The mode decides the flags passed to every call: "N" when only missing tables are generated,
    // "GN" otherwise.
    const QString flags = mode == GenerateMissing ? QStringLiteral("N") : QStringLiteral("GN");
    QStringList lines;
    // The voice folder comes first, then each direct sub-folder, each with a .wav line followed by
    // an .aiff line; deeper folders are not covered.
    lines << forLine(voiceFolder, QStringLiteral("*.wav"), toolPath, flags)
          << forLine(voiceFolder, QStringLiteral("*.aiff"), toolPath, flags);
    for (const QString& sub : DirectSubFolders(voiceFolder)) {
        const QString folder = PathText::join(voiceFolder, sub);
        lines << forLine(folder, QStringLiteral("*.wav"), toolPath, flags)
              << forLine(folder, QStringLiteral("*.aiff"), toolPath, flags);
    }
    // When the window is not to close at the end, a message and a silent pause keep it open until
    // a key is pressed.
    if (!closeAtEnd)
        lines << QStringLiteral("@echo 周波数表の生成が終了しました。") << QStringLiteral("@echo ウィンドウを閉じるには何かキーを押してください。")
              << QStringLiteral("@pause>nul");
    return lines;
}

bool FreqGenerator::deleteTables(const QStringList& folders) {
    for (const QString& folder : folders)
        for (const QString& name : FileSystem::list(folder, QStringLiteral("*.frq"), false)) {
            const QString path = PathText::join(folder, name);
            if (!QFileInfo(path).isFile()) continue;
            // The first failed removal shows a message and stops; tables already removed stay
            // removed.
            if (!QFile::remove(path)) {
                Ports::msgBox(GetMessage(QStringLiteral("{1}を削除できませんでした。"), path), MsgButtons::OK, MsgIcon::Exclamation);
                return false;
            }
        }
    return true;
}

void FreqGenerator::OKButton_Click() {
    if (mode == NoMode) return;
    // Only one batch runs at a time; a second request is refused while one is running.
    if (tool_.batchRunning()) {
        Ports::msgBox(GetMessage(QStringLiteral("周波数表の一括作成が実行中です。終了してから実行してください。")), MsgButtons::OK,
                      MsgIcon::Exclamation);
        return;
    }
    if (voiceFolder.isEmpty() || !FileSystem::isFolder(voiceFolder)) {
        Ports::msgBox(GetMessage(QStringLiteral("フォルダが見つかりません：{1}"), voiceFolder), MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    const QString folder = FileSystem::resolve(voiceFolder);
    // Deletion comes before the batch is written, so a failed deletion stops everything before the
    // tool runs.
    if (mode == UpdateAfterDelete) {
        QStringList folders{folder};
        for (const QString& sub : DirectSubFolders(folder)) folders << PathText::join(folder, sub);
        if (!deleteTables(folders)) return;
    }
    const QString batch = FileSystem::resolve(PathText::join(TempFolder, QStringLiteral("regen.bat")));
    const QStringList lines = BatchLines(folder, FreqTableCommands::ToolPath(), mode, chkCloseWindowAtEnd);
    QString reason;
    // The batch text is encoded as CP932 with CRLF line ends, including after the last line, and
    // replaces any earlier file.
    if (!ReplaceFile(batch, Cp932::encodeMarked(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), &reason)) {
        Ports::msgBox(GetMessage(QStringLiteral("{1}を保存できませんでした。"), batch) + u'\n' + reason, MsgButtons::OK,
                      MsgIcon::Exclamation);
        return;
    }
    QString error;
    if (!tool_.startBatch(batch, error)) {
        Ports::msgBox(GetMessage(QStringLiteral("{1}を実行できませんでした。"), batch) + u'\n' + error, MsgButtons::OK,
                      MsgIcon::Exclamation);
        return;
    }
    // Without a progress view the batch runs unattended; the form is hidden either way once the
    // batch has started.
    if (progress) followRun(folder);
    hidden = true;
}

void FreqGenerator::followRun(const QString& folder) {
    // The tables the batch makes: one per sample of the folder and of its direct sub-folders (the one
    // the tool reads for the file, which may be named as the bank's oto.ini spells the sample). A table
    // counts as made when it was written since the start (in the missing-only mode also when it was
    // there before: the tool keeps it). File times may have whole-second precision.
    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    QStringList tables;
    QStringList folders{folder};
    for (const QString& sub : DirectSubFolders(folder)) folders << PathText::join(folder, sub);
    for (const QString& f : folders)
        for (const QString& pattern : {QStringLiteral("*.wav"), QStringLiteral("*.aiff")})
            for (const QString& name : FileSystem::list(f, pattern, false))
                tables << FileSystem::resolve(FrqTableOf(PathText::join(f, name)));
    const bool keepOld = mode == GenerateMissing;
    // Counts the tables that exist and, unless old tables are kept, those modified since the
    // start.
    const auto made = [&] {
        int n = 0;
        for (const QString& t : tables) {
            const QFileInfo info(t);
            if (info.exists() && (keepOld || info.lastModified() >= since)) ++n;
        }
        return n;
    };
    progress->open(int(tables.size()));
    int shown = made();
    progress->update(shown);
    bool stopped = false;
    EventWait::until(
        [&] {
            if (!tool_.batchRunning()) return true;
            // The assignment inside the return ends the wait and records that the user asked to
            // stop.
            if (progress->stopRequested()) return stopped = true;
            const int now = made();
            if (now != shown) progress->update(shown = now);
            return false;
        },
        pollMs);
    // The batch is stopped only after polling ends, and the count is taken again so the final
    // figure includes tables written up to that point.
    if (stopped) tool_.stopBatch();
    shown = made();
    progress->update(shown);
    progress->close();
    // The closing message gives the made and total counts, with a warning icon when stopped and an
    // information icon otherwise.
    if (stopped)
        Ports::msgBox(GetMessage(QStringLiteral("周波数表の一括作成を中止しました。（{1} / {2}）"), QString::number(shown),
                                 QString::number(tables.size())),
                      MsgButtons::OK, MsgIcon::Exclamation);
    else
        Ports::msgBox(GetMessage(QStringLiteral("周波数表の一括作成が終了しました。（{1} / {2}）"), QString::number(shown),
                                 QString::number(tables.size())),
                      MsgButtons::OK, MsgIcon::Information);
}

}  // namespace tova
