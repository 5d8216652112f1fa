// The tool programs under a file-size limit (ulimit -f, a service's limit): a write beyond it fails as
// a full disk does (a message, the old file whole, no temporary file left) instead of ending the
// program by SIGXFSZ; and a program they start finds the signal at its default again.
#include "CatenaFixtures.h"
#include "VorsaFixtures.h"
#include "platform/Cp932.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace tova::test {
namespace {

using vorsa::voicedSample;
using vorsa::writeWave16;

struct LimitedRun {
    bool started = false;
    bool endedByItself = false;  // not ended by a signal (a shell shows SIGXFSZ as exit code 153)
    int exitCode = -1;
    QString errors;
};

enum class Inherited { Default, Ignored };

// Runs a program under `prlimit --fsize=<bytes>` in `folder`, with SIGXFSZ at its default as a shell
// starts programs (or ignored, as a parent that ignores it hands it on).
LimitedRun runLimited(qint64 bytes, const QString& program, const QStringList& arguments, const QString& folder,
                      Inherited signal = Inherited::Default,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessEnvironment(environment);
    p.setChildProcessModifier([signal] {
        struct sigaction action {};
        action.sa_handler = signal == Inherited::Ignored ? SIG_IGN : SIG_DFL;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGXFSZ, &action, nullptr);
    });
    p.start(QStringLiteral("prlimit"), QStringList{QStringLiteral("--fsize=%1").arg(bytes), program} + arguments);
    p.closeWriteChannel();
    LimitedRun r;
    r.started = p.waitForStarted(10000);
    if (!r.started || !p.waitForFinished(120000)) return r;
    r.endedByItself = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QStringList filesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

QStringList temporaryNames(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
}

TEST(FileSizeLimit, TheNoteRendererFailsWithAMessageAndKeepsTheOldOutput) {
    QTemporaryDir dir;
    const QString sample = dir.filePath(QStringLiteral("あ.wav"));
    writeWave16(sample, voicedSample(230.0, 0.7));
    const QString program = programFolder() + QStringLiteral("/vorsa");
    const QStringList note{sample, QStringLiteral("out.wav"), QStringLiteral("A4"), QStringLiteral("100"), QString(),
                           QStringLiteral("0"), QStringLiteral("200")};
    // The sample's frequency table is made first, without a limit.
    ASSERT_EQ(runLimited(1 << 30, program, note, dir.path()).exitCode, 0);
    writeFile(dir.filePath(QStringLiteral("out.wav")), "previous note");
    const QStringList before = filesIn(dir.path());

    // The note's wave (about 17 kB) cannot grow past 8 kB.
    const LimitedRun run = runLimited(8000, program, note, dir.path());
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.endedByItself) << "ended by a signal";
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("out.wav"))) << run.errors.toStdString();
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("out.wav"))), QByteArray("previous note"));
    EXPECT_EQ(filesIn(dir.path()), before) << "no temporary file stays";
}

// What of the note could be written stays in the data part: the render reads no exit code of the
// concatenator, and the longer part makes the output's join fail as well, so a render under the limit
// reports the failure instead of an output that lacks the note.
TEST(FileSizeLimit, TheConcatenatorFailsWithAMessageAndKeepsTheHeader) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("n.wav")), catenaWaveBytes(catenaSine(44100, 10000, 441), 1, 44100));
    const QString program = programFolder() + QStringLiteral("/catena");
    // The parts hold one note of 100 ms (8,820 bytes of data).
    ASSERT_EQ(runLimited(1 << 30, program, {QStringLiteral("song.wav"), QStringLiteral("n.wav"), QStringLiteral("0"),
                                            QStringLiteral("100")},
                         dir.path())
                  .exitCode,
              0);
    const QByteArray header = readFile(dir.filePath(QStringLiteral("song.wav.whd")));
    const QByteArray data = readFile(dir.filePath(QStringLiteral("song.wav.dat")));
    ASSERT_EQ(data.size(), 8820);
    const QStringList before = filesIn(dir.path());

    // A note of 600 ms would take the data past 20 kB.
    const LimitedRun run = runLimited(
        20000, program,
        {QStringLiteral("song.wav"), QStringLiteral("n.wav"), QStringLiteral("0"), QStringLiteral("600")}, dir.path());
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.endedByItself) << "ended by a signal";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("song.wav.dat"))) << run.errors.toStdString();
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("song.wav.whd"))), header);
    EXPECT_TRUE(readFile(dir.filePath(QStringLiteral("song.wav.dat"))).startsWith(data));
    EXPECT_EQ(filesIn(dir.path()), before);
}

void writeBatch(const QString& path, const QString& text) {
    QString body = text;
    body.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    writeFile(path, Cp932::encodeMarked(body));
}

TEST(FileSizeLimit, TheBatchRunnerGoesOnPastACopyBeyondTheLimit) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("big.wav")), QByteArray(50000, 'x'));
    writeFile(dir.filePath(QStringLiteral("out.wav")), "earlier output");
    writeBatch(dir.filePath(QStringLiteral("run.bat")), QStringLiteral("copy big.wav out.wav\necho after the copy\n"));
    const QStringList before = filesIn(dir.path());

    const LimitedRun run = runLimited(20000, programFolder() + QStringLiteral("/batrun"), {QStringLiteral("run.bat")},
                                      dir.path());
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.endedByItself) << "ended by a signal";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("out.wav"))) << run.errors.toStdString();
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("out.wav"))), QByteArray("earlier output"));
    EXPECT_EQ(filesIn(dir.path()), before);
}

// The signal's disposition in a program the batch runner starts, as that program finds it.
TEST(FileSizeLimit, AProgramTheBatchRunnerStartsFindsTheSignalAtItsDefault) {
    QTemporaryDir dir;
    // The program reports its own signal masks (its shell is the process the runner started).
    const QString report = dir.filePath(QStringLiteral("report"));
    writeFile(report, "#!/bin/sh\ngrep -E '^Sig(Ign|Cgt):' /proc/$$/status > masks.txt\n");
    QFile::setPermissions(report, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeBatch(dir.filePath(QStringLiteral("run.bat")), QStringLiteral("\"%1\"\n").arg(report));

    // Even when the runner itself was handed the signal ignored.
    for (const Inherited inherited : {Inherited::Default, Inherited::Ignored}) {
        QFile::remove(dir.filePath(QStringLiteral("masks.txt")));
        const LimitedRun run = runLimited(1 << 30, programFolder() + QStringLiteral("/batrun"),
                                          {QStringLiteral("run.bat")}, dir.path(), inherited);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList lines =
            QString::fromLatin1(readFile(dir.filePath(QStringLiteral("masks.txt")))).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
        for (const QString& line : lines) {
            bool ok = false;
            const qulonglong mask = line.section(u':', 1).trimmed().toULongLong(&ok, 16);
            ASSERT_TRUE(ok) << line.toStdString();
            EXPECT_EQ(mask & (1ull << (SIGXFSZ - 1)), 0u) << line.toStdString();
        }
    }
}

TEST(FileSizeLimit, TheVoiceGeneratorFailsWithAMessage) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("initvox.txt")), "voice=ja+f5\nspeed=80\npitch=70\nname=cantu\nあ あー\n");
    // A stand-in for the speech engine that gives a prepared sound of 40 kB (the engine itself makes
    // a file far beyond its sound while it speaks).
    const QString speech = dir.filePath(QStringLiteral("speech.wav"));
    writeWave16(speech, voicedSample(230.0, 0.9, 22050), 22050);
    const QString engine = dir.filePath(QStringLiteral("bin/espeak-ng"));
    writeFile(engine, "#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = -w ] && out=\"$2\"; shift; done\n"
                      "cp \"$SPEECH\" \"$out\"\n");
    QFile::setPermissions(engine, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), dir.filePath(QStringLiteral("bin")) + u':' + environment.value("PATH"));
    environment.insert(QStringLiteral("SPEECH"), speech);

    // The sample made from it (80 kB) cannot be written past 60 kB.
    const LimitedRun run = runLimited(60000, programFolder() + QStringLiteral("/voice/cantu/initvox"),
                                      {QStringLiteral("initvox.txt")}, dir.path(), Inherited::Default, environment);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.endedByItself) << "ended by a signal";
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("initvox:"))) << run.errors.toStdString();
    EXPECT_TRUE(temporaryNames(dir.path()).isEmpty()) << temporaryNames(dir.path()).join(u' ').toStdString();
    // Unlimited, the same run makes the bank.
    const LimitedRun whole = runLimited(1 << 30, programFolder() + QStringLiteral("/voice/cantu/initvox"),
                                        {QStringLiteral("initvox.txt")}, dir.path(), Inherited::Default, environment);
    EXPECT_EQ(whole.exitCode, 0) << whole.errors.toStdString();
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("あ.wav"))).size(), 60000);
}

}  // namespace
}  // namespace tova::test
