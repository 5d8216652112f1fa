// A project in a folder that takes no new file is saved into the file itself; a program killed at any
// moment of that save leaves the project old or new once the program has next opened it.
#include "platform/FakePorts.h"
#include "platform/InPlaceRecovery.h"
#include "song/ProjectFile.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <random>

using namespace tova;
using namespace tova::test;
using namespace Qt::StringLiterals;

namespace {

// A song of `count` notes, each a little different, so that its file is large and differs from
// another song's in every block.
NoteArrays song(int count, const QString& lyric, int noteNumber) {
    NoteArrays notes;
    notes.resizeNotes(count);
    for (int i = 0; i < count; ++i) {
        notes.Lengths[i] = 480 + (i % 7) * 120;
        notes.Lyrics[i] = lyric;
        notes.NoteNums[i] = noteNumber + i % 12;
        notes.NoteExt[i] = QStringLiteral("%1:%2:100\t100\t0\t\t\t").arg(i % 50).arg(i % 30);
    }
    return notes;
}

// When a saver is killed: `micros` after its start, or (`afterChange`) `micros` after the file it
// writes first began to change, a short span in which a save that writes the file itself is most
// exposed. A negative `micros` lets it end.
struct KillAt {
    long micros = -1;
    bool afterChange = false;
};

// Runs `save` in a process of its own and kills it as `at` says. Answers the microseconds it ran.
qint64 runAndKill(const QString& watched, const std::function<void()>& save, KillAt at) {
    const QByteArray file = QFile::encodeName(watched);
    struct stat before {};
    ::stat(file.constData(), &before);
    QElapsedTimer clock;
    clock.start();
    const pid_t saver = ::fork();
    if (saver == 0) {
        try {
            save();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    if (saver < 0) return -1;
    if (at.micros >= 0) {
        if (at.afterChange) {
            // Watches the file's change time until the save touches it (or the saver has ended).
            for (;;) {
                struct stat now {};
                if (::stat(file.constData(), &now) == 0 && (now.st_ctim.tv_sec != before.st_ctim.tv_sec ||
                                                           now.st_ctim.tv_nsec != before.st_ctim.tv_nsec))
                    break;
                if (::waitpid(saver, nullptr, WNOHANG) == saver) return clock.nsecsElapsed() / 1000;
            }
        }
        ::usleep(useconds_t(at.micros));
        ::kill(saver, SIGKILL);
    }
    int status = 0;
    while (::waitpid(saver, &status, 0) < 0 && errno == EINTR) {}
    return clock.nsecsElapsed() / 1000;
}

}  // namespace

// A 5 MB project in a folder the user may not add files to, saved over and over between two versions
// by a process that is killed at a random moment of each save, as an unprivileged user. After each
// kill the program opens the project as it opens any project: the file then holds the one version or
// the other, whole, never a mix. Nothing is left in the song's folder, and once the program starts
// again nothing is left of the saves anywhere.
TEST(ProjectInPlaceSave, AProjectKilledWhileSavedIntoItselfIsOldOrNewWhenNextOpened) {
    UnprivilegedFolder root;
    ASSERT_TRUE(root.isValid());
    ProjectSettings settings;
    settings.Tempo = 120.0f;
    const NoteArrays first = song(52000, u"あ"_s, 60), second = song(43000, u"きゃ"_s, 48);
    QTemporaryDir scratch;
    const QString scratchPath = scratch.filePath(u"x.tvx"_s);
    WriteProjectFile(scratchPath, settings, first);
    const QByteArray firstBytes = readFile(scratchPath);
    WriteProjectFile(scratchPath, settings, second);
    const QByteArray secondBytes = readFile(scratchPath);
    ASSERT_GT(firstBytes.size(), 5 << 20);
    ASSERT_NE(firstBytes.size(), secondBytes.size());

    root.folder(u"cache"_s, 0700);
    root.file(u"songs/song.tvx"_s, firstBytes, 0644);
    root.chmod(u"songs"_s, 0555);
    const QString path = root.path(u"songs/song.tvx"_s);
    const QByteArray cache = QFile::encodeName(root.path(u"cache"_s));

    const std::string failures = runUnprivileged([&](ChildChecks& c) {
        ::setenv("XDG_CACHE_HOME", cache.constData(), 1);
        ScopedFakePorts ports;
        const auto save = [&](const NoteArrays& notes) {
            return std::function<void()>([&, n = &notes] { WriteProjectFile(path, settings, *n); });
        };
        // The time of a whole save, there and back, to spread the kills over.
        const qint64 there = runAndKill(path, save(second), {});
        const qint64 whole = std::max(there, runAndKill(path, save(first), {}));
        c.expect(readFile(path) == firstBytes, "an uninterrupted save did not write the project");
        const unsigned seed = std::random_device{}();
        std::mt19937 random(seed);
        std::uniform_int_distribution<long> anyMoment(0, long(whole * 6 / 5)), soonAfter(0, long(whole / 40));
        int mixed = 0;
        for (int trial = 0; trial < 40; ++trial) {
            const bool firstNow = readFile(path) == firstBytes;
            // Every other kill falls anywhere in the save, the others soon after the file began to change.
            const KillAt at = trial % 2 ? KillAt{soonAfter(random), true} : KillAt{anyMoment(random), false};
            runAndKill(path, save(firstNow ? second : first), at);
            // The program opens the project.
            ProjectSettings read;
            NoteArrays notes;
            qint32 index = 0;
            try {
                ReadProjectFile(path, read, index, notes);
            } catch (...) {
            }
            const QByteArray now = readFile(path);
            if (now == firstBytes || now == secondBytes) continue;
            ++mixed;
            // Put back for the next trial, as the unmended save would leave it mixed.
            QFile out(path);
            if (out.open(QIODevice::ReadWrite)) {
                out.write(firstBytes);
                out.resize(firstBytes.size());
            }
        }
        c.expect(mixed == 0, std::to_string(mixed) + " of 40 saves left the project neither old nor new (seed " +
                                 std::to_string(seed) + ")");
        c.expect(QDir(root.path(u"songs"_s)).entryList(QDir::Files | QDir::Hidden) == QStringList{u"song.tvx"_s},
                 "files left in the song's folder");
        SettleInterruptedSaves();  // the program starts again
        c.expect(QDir(root.path(u"cache/tova/saving"_s)).entryList(QDir::Files | QDir::Hidden).isEmpty(),
                 "files left of the saves");
    });
    EXPECT_EQ(failures, "");
}
