// Start-up of the editor to the first paint of its main window, beside the least a Qt program needs to
// paint a window (bench/app/MinimalWindow.cpp), both under a private X server (Xvfb) in the same run.
//
// The editor runs from a program folder of the benchmark's own, laid out like the build's, whose default
// voice bank is made by a first start before anything is timed: every timed start finds the bank whole,
// as every start after the first does. Each iteration starts the minimal window and then the editor and
// times each from the start of its process to the first flush of its window to the screen (Qt's widget
// painting log, the same for both), then ends both. The time reported is the editor's; the counters give
// both and the ratio of the editor's start to the minimal window's (their medians), the figure to watch.
//
// Not run by the tests: bench/bench_startup (needs Xvfb).
#include "core/ReadmeMarker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

const QString kProgramFolder = QStringLiteral(TOVA_PROGRAM_DIR);
const QString kMinimalWindow = QStringLiteral(TOVA_MINIMAL_WINDOW);

// A private X server for the run.
class XServer {
public:
    bool start() {
        // -displayfd names a free display number on the given descriptor (here standard output).
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted(10000)) return false;
        QDeadlineTimer deadline(20000);
        QByteArray out;
        while (!deadline.hasExpired() && !out.contains('\n')) {
            server_.waitForReadyRead(200);
            out += server_.readAllStandardOutput();
        }
        display_ = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
        return display_.size() > 1;
    }
    ~XServer() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
    }
    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// The editor's program folder: the build's programs and resources linked, the editor and the shipped
// generator files copied, an empty settings and plug-in folder.
QString layOutProgramFolder(const QString& root) {
    QDir().mkpath(root + QStringLiteral("/voice/cantu"));
    QDir().mkpath(root + QStringLiteral("/plugins"));
    QDir().mkpath(root + QStringLiteral("/settings"));
    for (const char* name : {"catena", "vorsa", "batrun", "catena2.so", "vorsa10.so", "res"})
        QFile::link(kProgramFolder + u'/' + QString::fromLatin1(name), root + u'/' + QString::fromLatin1(name));
    for (const char* name : {"initvox.bat", "initvox", "initvox.txt"})
        QFile::copy(kProgramFolder + QStringLiteral("/voice/cantu/") + QString::fromLatin1(name),
                    root + QStringLiteral("/voice/cantu/") + QString::fromLatin1(name));
    QFile::setPermissions(root + QStringLiteral("/voice/cantu/initvox"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The editor takes the folder of its own file as its program folder: a copy, not a link.
    QFile::copy(kProgramFolder + QStringLiteral("/tova"), root + QStringLiteral("/tova"));
    // Not the first start on this machine: the readme was shown before.
    tova::WriteReadMarker(root);
    return root;
}

struct Run {
    QString program;
    QByteArray window;  // how the painting log names the program's main window
};

// Milliseconds from the start of the program to the first flush of its main window; -1 when it did
// not paint within the time given.
double timeToFirstPaint(const Run& run, const QProcessEnvironment& env, int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(run.program, {});
    p.setReadChannel(QProcess::StandardError);
    double ms = -1;
    QByteArray log;
    QDeadlineTimer deadline(timeoutMs);
    while (ms < 0 && !deadline.hasExpired() && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(5);
        log += p.readAllStandardError();
        qsizetype end;
        while ((end = log.indexOf('\n')) >= 0) {
            const QByteArray line = log.left(end);
            log.remove(0, end + 1);
            if (line.contains("Flushing QRegion") && line.contains(run.window)) {
                ms = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
        }
    }
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    return ms;
}

struct Rig {
    XServer x;
    QTemporaryDir dir;
    QString program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString error;

    Rig() {
        if (!x.start()) {
            error = QStringLiteral("no X server (Xvfb) could be started");
            return;
        }
        program = layOutProgramFolder(dir.filePath(QStringLiteral("prog")));
        env.insert(QStringLiteral("DISPLAY"), x.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
        // The first start makes the default voice bank.
        if (startEditor(600000) < 0) error = QStringLiteral("the editor did not paint its window");
        else if (!QFile::exists(program + QStringLiteral("/voice/cantu/oto.ini")))
            error = QStringLiteral("the first start made no default voice bank");
    }
    Run editor() const { return {program + QStringLiteral("/tova"), QByteArrayLiteral("Form1(")}; }
    Run minimal() const { return {kMinimalWindow, QByteArrayLiteral("QWidget(")}; }

    // Starts the editor with a temporary folder of its own (TEMP and TMPDIR), made fresh for this start
    // and removed once the editor has ended: a recovery copy waiting in the temporary folder, left by
    // another copy of the editor or by an earlier start that was ended, would open the editor on the
    // recovery question instead of its window.
    double startEditor(int timeoutMs) const {
        QTemporaryDir temp(dir.filePath(QStringLiteral("temp-XXXXXX")));
        if (!temp.isValid()) return -1;
        QProcessEnvironment own = env;
        own.insert(QStringLiteral("TEMP"), temp.path());
        own.insert(QStringLiteral("TMPDIR"), temp.path());
        return timeToFirstPaint(editor(), own, timeoutMs);
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_StartupToFirstPaint(benchmark::State& state) {
    static Rig rig;
    if (!rig.error.isEmpty()) {
        state.SkipWithError(rig.error.toUtf8().constData());
        return;
    }
    std::vector<double> editor, minimal;
    for (auto _ : state) {
        const double m = timeToFirstPaint(rig.minimal(), rig.env, 30000);
        const double e = rig.startEditor(30000);
        if (m < 0 || e < 0) {
            state.SkipWithError("a window did not paint");
            return;
        }
        minimal.push_back(m);
        editor.push_back(e);
        state.SetIterationTime(e / 1000);
    }
    const double me = median(editor), mm = median(minimal);
    state.counters["editor_ms"] = me;
    state.counters["minimal_ms"] = mm;
    state.counters["ratio"] = mm > 0 ? me / mm : 0;
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
