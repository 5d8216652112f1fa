#include "render/RenderCommands.h"

#include "core/FileHelpers.h"
#include "core/MessageTable.h"
#include "core/Processes.h"
#include "core/Settings.h"
#include "platform/EventGuard.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Ports.h"
#include "platform/SystemErrorText.h"
#include "platform/lean/Files.h"
#include "platform/lean/ReadOnlyFile.h"
#include "render/InProcessRender.h"
#include "render/RenderBatchWriter.h"
#include "render/RenderLeftovers.h"
#include "render/RenderValueCheck.h"
#include "render/ToolTrust.h"
#include "render/RenderWindow.h"
#include "song/NoteCache.h"
#include "song/Song.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <exception>

namespace tova {
namespace {

const QString kFailed = QStringLiteral("wavファイルの生成に失敗しました。設定を確認してください。");

QString describe(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const TovaError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// A wave holds all its header announces: "RIFF", a size, "WAVE", and at least that many bytes.
bool isWholeWave(const QString& path) {
    QFile f;
    if (!FileSystem::openRegularFile(f, path)) return false;
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return false;
    const quint32 size = qFromLittleEndian<quint32>(head.constData() + 4);
    return f.size() >= qint64(size) + 8;
}

// What the runner left in the status file: its exit code (-1 when it left none) and whether a copy of
// its run made the output it was given.
struct RunnerReport {
    int exitCode = -1;
    bool outputMade = false;
};

RunnerReport runnerReport(const QString& statusPath) {
    QFile f;
    if (!FileSystem::openRegularFile(f, statusPath)) return {};
    const QList<QByteArray> lines = f.read(64).split('\n');
    RunnerReport report;
    bool ok = false;
    const int code = lines.value(0).trimmed().toInt(&ok);
    if (!ok) return {};
    report.exitCode = code;
    report.outputMade = lines.value(1).trimmed() == "output";
    return report;
}

// An output that stands read-only: no render deletes or replaces it (the batch's "del" and "copy"
// leave it as well).
bool isReadOnlyOutput(const QString& output) {
    return !output.isEmpty() && lean::isReadOnlyFile(QFile::encodeName(FileSystem::resolve(output)).toStdString());
}

// Why a render made no output, as far as the output's place tells: a file there that cannot take a few
// megabytes (a full disk, a quota, no right to write) is named with the reason; otherwise the general
// message. The trial file has the temporary form of the render's own files and is removed at once.
QString failedRenderText(const QString& output) {
    if (isReadOnlyOutput(output))
        return GetMessage(QStringLiteral("{1} を書き込めませんでした。{2}"), output,
                          GetMessage(QStringLiteral("読み取り専用のファイルです。")));
    if (!output.isEmpty()) {
        lean::AtomicFile trial(QFile::encodeName(FileSystem::resolve(output)).toStdString());
        const std::string block(std::size_t(1) << 22, '\0');
        if (!trial.isOpen() || !trial.write(block.data(), block.size()))
            return GetMessage(QStringLiteral("{1} を書き込めませんでした。{2}"), output,
                              SystemErrorText(trial.errorNumber()));
    }
    return GetMessage(kFailed);
}

// An unexpected failure: its description under the title "予期せぬエラー".
void reportFailure(std::exception_ptr failure) {
    Ports::msgBox(describe(failure), MsgButtons::OK, MsgIcon::None, GetMessage(QStringLiteral("予期せぬエラー")));
}

// Runs an operation whose unexpected failures are reported and end it (unless DebugMode is on, when
// they go on to the caller). Answers false after a failure.
template <class F>
bool trapped(F&& operation) {
    try {
        operation();
        return true;
    } catch (const RenderValueError& e) {
        // A project value that no batch line or command line may carry: refused, and said so.
        Ports::msgBox(e.description(), MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    } catch (...) {
        if (EventGuard::debugMode()) throw;
        reportFailure(std::current_exception());
        return false;
    }
}

// A name that holds no folder: no separator of either kind.
bool hasFolder(const QString& name) { return name.contains(u'\\') || name.contains(u'/'); }

}  // namespace

RenderCommands::RenderCommands(Song& song, RenderWindow& window, RenderBatchWriter& writer, InProcessRender& direct)
    : song_(song), window_(window), writer_(writer), direct_(direct) {}

bool RenderCommands::inProcess() const { return settings().NonBatchMode || settings().UseDLL; }

void RenderCommands::willRender(qint32 first, qint32 last) {
    if (NoteCache* cache = song_.cache()) cache->WillRender(song_.CacheDir, first, last);
}

void RenderCommands::mnGenerate_Click() {
    trapped([&] {
        if (song_.ProjectPath.isEmpty()) {
            Ports::msgBox(song_.IsModified ? GetMessage(QStringLiteral("このコマンドを実行する前にプロジェクトを保存してください。"))
                                           : GetMessage(QStringLiteral("何も作成されていません。")));
            return;
        }
        if (song_.VoiceDir.isEmpty()) {
            Ports::msgBox(
                GetMessage(QStringLiteral("音声フォルダが設定されていません。プロジェクトの設定で音声ファイルの場所を設定してください。")),
                MsgButtons::OK, MsgIcon::Exclamation);
            return;
        }
        const QString projectPath = song_.ProjectPath;
        const QString folder = projectPath.left(PathText::lastSeparator(projectPath) + 1);
        const qsizetype dot = projectPath.lastIndexOf(u'.');
        const QString extension = dot < 0 ? QString() : projectPath.mid(dot);

        if (!song_.OutFile.isEmpty() && !hasFolder(song_.OutFile)) song_.OutFile = folder + song_.OutFile;
        if (!AskOutputFileName(song_.OutFile)) return;

        QString path = projectPath;
        bool made = false;
        bool stopped = false;
        if (inProcess() && isReadOnlyOutput(song_.OutFile)) {
            // The render would delete the output first: a read-only one is left as it stands.
            Ports::msgBox(failedRenderText(song_.OutFile));
            return;
        }
        {
            // The render tests cache files by name and reads them later: no removal of a changed
            // note's renderings may take one between the two. A queued file of a name it needs is
            // right for it, so it holds the queue while it runs instead of waiting for it.
            const DeletionHold hold(song_.cache());
            if (inProcess()) {
                willRender(0, song_.noteCount() - 1);
                const RenderEnd end = direct_.RenderDirect(song_.ProjectName, path, 0, song_.noteCount() - 1, song_.OutFile);
                stopped = end == RenderEnd::Stopped;
                made = !stopped && !SafeDir(song_.OutFile).isEmpty();
            } else {
                // A project kept as a render batch names its output relative to the batch's own folder.
                if (extension == QStringLiteral(".bat") && song_.OutFile.startsWith(folder, Qt::CaseInsensitive))
                    song_.OutFile = song_.OutFile.mid(folder.size());
                stopped = !ConfirmProjectTools(song_.Tool1, song_.Tool2);
                if (!stopped) {
                    writer_.GetRenderFileNames(path);
                    willRender(0, song_.noteCount() - 1);  // in the cache folder the writer set
                    made = RunBatchAndWait(path, song_.OutFile);
                }
            }
        }
        if (stopped) {
            Ports::msgBox(GetMessage(QStringLiteral("wavファイルの生成を中断しました。")));
            return;
        }
        if (made) {
            // Notes without a sample come out silent: the message says which, so the user can mend them.
            const QString missing = (inProcess() ? direct_.missingSamples() : writer_.missingSamples()).text();
            const QString done = GetMessage(QStringLiteral("{1}を作成しました。"), song_.OutFile);
            if (missing.isEmpty())
                Ports::msgBox(done);
            else
                Ports::msgBox(done + u'\n' + missing, MsgButtons::OK, MsgIcon::Exclamation);
        }
        else
            Ports::msgBox(failedRenderText(song_.OutFile));
    });
}

bool RenderCommands::AskOutputFileName(QString& fileName) {
    bool chosen = false;
    trapped([&] {
        FileDialogRequest request;
        request.save = true;
        request.title = QStringLiteral("出力ファイル名");
        request.overwritePrompt = true;
        request.filter = GetMessage(QStringLiteral("wavファイル")) + QStringLiteral("|*.wav|") +
                         GetMessage(QStringLiteral("すべてのファイル")) + QStringLiteral("|*.*");
        request.filterIndex = 1;
        request.fileName = fileName;
        FileDialogResult result;
        if (!Ports::fileDialog().run(request, result)) return;
        fileName = result.fileName;
        chosen = true;
    });
    return chosen;
}

bool RenderCommands::RunBatchAndWait(const QString& batchPath, QString outputName) {
    bool result = false;
    bool locked = false;
    bool waiting = false;
    const auto unlock = [&] {
        if (waiting) {
            window_.UnloadRunningWindow();
            window_.SetWindowEnabled(true);
            waiting = false;
        }
        if (locked) {
            window_.SetRenderControlsEnabled(true);
            locked = false;
        }
    };
    const bool ok = trapped([&] {
        try {
            const qsizetype cut = PathText::lastSeparator(batchPath);
            if (cut < 0) return;
            const QString folder = batchPath.left(cut);
            if (folder.isEmpty()) {
                Ports::msgBox(GetMessage(QStringLiteral("プロジェクトのファイルパスが不正です。")), MsgButtons::OK,
                              MsgIcon::Exclamation);
                return;
            }
            window_.SetRenderControlsEnabled(false);
            locked = true;
            // Relative names inside the batch and the output name resolve in the batch's folder.
            if (!QDir::setCurrent(folder))
                throw FileError(QStringLiteral("パスが見つかりません。 ") + folder, 76);
            // The output counts only when the runner ran the batch to its end and its copy made the
            // output, whole: not one left by an earlier render or still being written. The runner says
            // which: a file's number, size and times cannot, as a render again in the same second on a
            // disk of whole-second times makes its output in the old one's number at the same size.
            if (!outputName.contains(u':') && !hasFolder(outputName)) outputName = folder + u'/' + outputName;
            const QString statusPath = batchPath + QStringLiteral(".status");
            QFile::remove(statusPath);
            // Temporary files a killed render left of this render's files go first.
            RenderLeftovers::RemoveBeforeRender(outputName, {folder}, song_.CacheDir);
            const qint64 process =
                ShellBatch(batchPath, statusPath, QDir(folder).absoluteFilePath(FileSystem::resolve(outputName)));

            window_.SetWindowEnabled(false);
            window_.ShowRunningWindow();
            waiting = true;
            WaitForProcess(process, 100);
            window_.UnloadRunningWindow();
            window_.SetWindowEnabled(true);
            waiting = false;
            // The user stopped waiting: the window is usable again, but the render and play controls
            // stay locked until the batch has ended.
            if (WaitAbort == 1) WaitForProcess(process, 50);

            const RunnerReport report = runnerReport(statusPath);
            QFile::remove(statusPath);
            // A runner that did not say that it ran the batch to its end may have left temporary files.
            if (report.exitCode != 0) RenderLeftovers::CacheFolderUnclean(song_.CacheDir);
            result = report.exitCode == 0 && report.outputMade && !SafeDir(outputName).isEmpty() &&
                     isWholeWave(outputName);
            window_.SetRenderControlsEnabled(true);
            locked = false;
        } catch (...) {
            RenderLeftovers::CacheFolderUnclean(song_.CacheDir);
            unlock();
            throw;
        }
    });
    if (!ok) result = false;
    return result;
}

bool RenderCommands::RenderSelectionToTemp(qint32& first, qint32& last) {
    bool result = false;
    trapped([&] {
        // As the whole song's render (mnGenerate_Click): the cache folder stays as it is while it runs.
        const DeletionHold hold(song_.cache());
        const QString batchPath = TempFolder + QStringLiteral("/temp.bat");
        if (inProcess()) {
            QString output = TempFolder + QStringLiteral("/temp.wav");
            willRender(first, last);
            // A render the user stopped plays nothing and needs no message.
            if (direct_.RenderDirect(song_.ProjectName, batchPath, first, last, output) == RenderEnd::Stopped) return;
            if (!SafeDir(output).isEmpty()) {
                result = true;
                return;
            }
            Ports::msgBox(failedRenderText(output), MsgButtons::OK, MsgIcon::Exclamation);
            return;
        }
        // Tools the user would not run: nothing plays, as after a stopped render.
        if (!ConfirmProjectTools(song_.Tool1, song_.Tool2)) return;
        QString output = QStringLiteral("temp.wav");
        writer_.WriteRenderBatch(song_.ProjectName, batchPath, first, last, output);
        if (SafeDir(batchPath).isEmpty()) {
            Ports::msgBox(GetMessage(QStringLiteral("プロジェクトの仮作成に失敗しました。設定を確認してください。")), MsgButtons::OK,
                          MsgIcon::Exclamation);
            return;
        }
        willRender(first, last);
        if (RunBatchAndWait(batchPath, QStringLiteral("temp.wav"))) {
            result = true;
            return;
        }
        Ports::msgBox(failedRenderText(TempFolder + QStringLiteral("/temp.wav")), MsgButtons::OK, MsgIcon::Exclamation);
    });
    return result;
}

}  // namespace tova
