// The editor under a file-size limit (ulimit -f, a service's limit): a write beyond it fails as on a
// full disk instead of ending the editor by SIGXFSZ.
#include "OwnProgramFolder.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(EditorUnderFileSizeLimit, AWriteBeyondTheLimitDoesNotEndTheEditor) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = tova::test::layOutProgramFolder(dir.filePath(QStringLiteral("prog")), true);
    // No default voice to make (the generator's batch is not there), and the readme has not been
    // shown: the start writes its marker, which the limit of 0 bytes refuses.
    ASSERT_TRUE(QFile::remove(program + QStringLiteral("/voice/cantu/initvox.bat")));
    const QString marker = program + QStringLiteral("/$read");
    const QString temp = dir.filePath(QStringLiteral("temp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    const QString demo = dir.filePath(QStringLiteral("demo.tvx"));
    ASSERT_TRUE(QFile::copy(tova::test::sourceFolder() + QStringLiteral("/demo/demo.tvx"), demo));

    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TEMP"), temp);
    editor.setProcessEnvironment(env);
    // Started as a shell starts it: the signal at its default.
    editor.setChildProcessModifier([] {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGXFSZ, &action, nullptr);
    });
    editor.start(QStringLiteral("prlimit"), {QStringLiteral("--fsize=0"), program + QStringLiteral("/tova"), demo});
    ASSERT_TRUE(editor.waitForStarted(10000));

    // The start comes to the readme marker (or the editor ends before it).
    QDeadlineTimer deadline(120000);
    bool ended = false;
    while (!QFile::exists(marker) && !deadline.hasExpired() && !ended) ended = editor.waitForFinished(50);
    ASSERT_FALSE(ended) << "ended with exit status " << int(editor.exitStatus()) << ", code " << editor.exitCode();
    ASSERT_TRUE(QFile::exists(marker)) << "the start did not come to the readme marker";
    // It stays up past the refused write.
    EXPECT_FALSE(editor.waitForFinished(3000)) << "ended with exit status " << int(editor.exitStatus()) << ", code "
                                               << editor.exitCode();
    EXPECT_TRUE(QDir(program).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
    editor.kill();
    editor.waitForFinished(30000);
}

}  // namespace
