// What a render does in its output's folder: it writes, reads and removes there the output and tool 1's
// two parts alone. A user's files of any other name stay byte for byte on every road, after a render, a
// stopped one, a killed one and one made at once with another, and what a killed render left does not
// change the next one.
#include "RenderRoadFixture.h"

#include "render/ToolTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

namespace tova::test {
namespace {

class RenderBesideOutputTest : public RenderRoadFixture {
protected:
    void SetUp() override {
        RenderRoadFixture::SetUp();
        // The fixture's five notes three times over (about 5.4 s).
        const qint32 five = song.noteCount();
        for (int k = 0; k < 2; ++k)
            for (qint32 i = 0; i < five; ++i)
                addNote(song.Lyrics[i].toUtf8().constData(), song.Lengths[i], song.NoteNums[i],
                        song.NoteExt[i].toUtf8().constData());
        // The concatenator program's own folder (its carry between two runs), watched by the test.
        hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
        savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        carryFolder = dir.filePath(QStringLiteral("cache/tova/carry"));
        folder = dir.filePath(QStringLiteral("songs"));
        QDir().mkpath(folder);
        output = folder + QStringLiteral("/demo.wav");
        // The output's own render in a folder of its own, on the batch road: the bytes every road makes.
        const QString alone = dir.filePath(QStringLiteral("alone/demo.wav"));
        QDir().mkpath(dir.filePath(QStringLiteral("alone")));
        useRoad(Road::Batch);
        EXPECT_EQ(generate(alone), alone + QStringLiteral("を作成しました。"));
        reference = readFile(alone);
        ASSERT_GT(WaveDurationMs(reference), 5000);
    }

    void TearDown() override {
        if (hadCache) qputenv("XDG_CACHE_HOME", savedCache);
        else qunsetenv("XDG_CACHE_HOME");
        RenderRoadFixture::TearDown();
    }
    QStringList carryFiles() const { return QDir(carryFolder).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // The user's files beside the output: a name the concatenator once kept its carry under (holding a
    // carry as it wrote one), a note of theirs, and a name of the parts' kind that is no part.
    void putUsersFiles() {
        users = {{output + QStringLiteral(".carry"), QByteArray("441 0.25\n")},
                 {output + QStringLiteral(".txt"), QByteArray("lyrics, second verse\n")},
                 {output + QStringLiteral(".dat.keep"), QByteArray(3000, '\x7f')}};
        for (const auto& [path, bytes] : users) writeFile(path, bytes);
    }
    // Each user file as it was, and no file in the folder but theirs and those `alsoThere` names.
    void expectUsersFilesKept(const QStringList& alsoThere) {
        for (const auto& [path, bytes] : users) EXPECT_EQ(readFile(path), bytes) << path.toStdString();
        QStringList expected = alsoThere;
        for (const auto& [path, bytes] : users) expected << QFileInfo(path).fileName();
        expected.sort();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), expected);
    }

    // Runs `work` in a child process and answers its exit status (the work calls _exit or is killed).
    static int inChild(const std::function<void()>& work) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            work();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    QString folder, output, carryFolder;
    bool hadCache = false;
    QByteArray savedCache;
    QByteArray reference;
    std::map<QString, QByteArray> users;
};

// A render, and one the user stopped: the user's files stay; the output is the song's (a stop on the
// batch road only stops the waiting: the batch renders to its end).
TEST_F(RenderBesideOutputTest, ARenderOrAStoppedOneKeepsTheUsersFiles) {
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        for (bool stop : {false, true}) {
            SCOPED_TRACE(std::string(roadName(road)) + (stop ? ", stopped" : ""));
            useRoad(road);
            putUsersFiles();
            QFile::remove(output);
            if (stop) {
                window.progress.onStatus = [](int value) {
                    if (value == 2) StopRequested = -1;
                };
                window.whileRunning = [] { WaitAbort = 1; };
            }
            const QString said = generate(output);
            window.progress.onStatus = nullptr;
            window.whileRunning = nullptr;
            if (stop && road != Road::Batch) {
                EXPECT_EQ(said, QStringLiteral("wavファイルの生成を中断しました。"));
                // The notes done: the first two of the song's five.
                EXPECT_NEAR(WaveDurationMs(readFile(output)), 810, 1.0);
                // The samples of the song's wave up to there.
                const QByteArray wave = readFile(output);
                EXPECT_TRUE(wave.mid(44) == reference.mid(44, wave.size() - 44));
            } else {
                EXPECT_EQ(said, output + QStringLiteral("を作成しました。"));
                EXPECT_TRUE(readFile(output) == reference) << "not the song's wave";
            }
            expectUsersFilesKept({QStringLiteral("demo.wav")});
        }
    }
}

// A render killed part way (the editor with its in-process roads, the batch runner on the batch road)
// leaves its parts and nothing else beside the output; the next render takes no carry of the killed one
// and makes the song's wave, and the user's files stay through both.
TEST_F(RenderBesideOutputTest, ARenderKilledPartWayChangesNeitherTheUsersFilesNorTheNextRender) {
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        useRoad(road);
        putUsersFiles();
        QFile::remove(output);
        if (road == Road::Batch) {
            // The runner killed as it starts tool 2 for the third sung note (tool 2 runs as a program
            // of its own, its parent the runner): the notes before it are appended.
            const QString tool2 = song.Tool2;
            song.Tool2 = dir.filePath(QStringLiteral("tools/vorsa killing"));
            writeFile(song.Tool2, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$3\" >> '%1'\n"
                                                 "if [ \"$(wc -l < '%1')\" -ge 3 ]; then kill -9 $PPID; exit 1; fi\n"
                                                 "exec '%2' \"$@\"\n")
                                      .arg(log, programFolder() + QStringLiteral("/vorsa"))
                                      .toUtf8());
            QFile::setPermissions(song.Tool2, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            AcceptTool(song.Tool2);
            clearCache();
            generate(output);
            song.Tool2 = tool2;
            const qint64 appended = QFileInfo(output + QStringLiteral(".dat")).size();
            ASSERT_TRUE(appended > 0 && appended < reference.size() - 44) << "not killed part way: " << appended;
        } else {
            const int status = inChild([&] {
                direct.onAppend = [](int n) {
                    if (n == 5) ::raise(SIGKILL);
                };
                generate(output);
            });
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }
        // Killed with its parts standing, and nothing else of its own beside them; on the program road
        // the concatenator's carry of their end stands in its own folder.
        expectUsersFilesKept({QStringLiteral("demo.wav.dat"), QStringLiteral("demo.wav.whd")});
        EXPECT_EQ(carryFiles().size(), road == Road::Program ? 1 : 0);

        EXPECT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        EXPECT_TRUE(readFile(output) == reference) << "not the song's wave";
        expectUsersFilesKept({QStringLiteral("demo.wav")});
        EXPECT_EQ(carryFiles(), QStringList()) << "the render left the concatenator's carry behind";
    }
}

// Two renders at once in one folder, of two outputs (two editors, or an editor and a batch run by hand):
// each makes the song's wave, and the user's files of either output stay.
TEST_F(RenderBesideOutputTest, TwoRendersAtOnceInOneFolderEachMakeTheSong) {
    const QString second = folder + QStringLiteral("/demo2.wav");
    for (Road road : {Road::Batch, Road::Program, Road::Library}) {
        SCOPED_TRACE(roadName(road));
        useRoad(road);
        putUsersFiles();
        QFile::remove(output);
        QFile::remove(second);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The other editor: its own temporary folder (and batch), the same project and folder.
            ::close(fds[0]);
            TempFolder = dir.filePath(QStringLiteral("other tmp"));
            QDir().mkpath(TempFolder);
            char started = 's';
            direct.onAppend = [&](int n) {
                if (n == 1) (void)::write(fds[1], &started, 1);
            };
            if (road == Road::Batch) (void)::write(fds[1], &started, 1);
            const bool made = generate(second) == second + QStringLiteral("を作成しました。");
            ::_exit(made ? 0 : 1);
        }
        ::close(fds[1]);
        char started = 0;
        (void)::read(fds[0], &started, 1);  // the other render is under way
        ::close(fds[0]);
        EXPECT_EQ(generate(output), output + QStringLiteral("を作成しました。"));
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(readFile(output) == reference) << "not the song's wave";
        EXPECT_TRUE(readFile(second) == reference) << "the other render's wave is not the song's";
        expectUsersFilesKept({QStringLiteral("demo.wav"), QStringLiteral("demo2.wav")});
        QFile::remove(second);
    }
}

}  // namespace
}  // namespace tova::test
