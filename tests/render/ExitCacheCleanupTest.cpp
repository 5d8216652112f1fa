// The render cache's clean-up at exit on its own thread, stopped by the user at any moment: the
// program then ends as the editor ends (its static objects destroyed), with status 0, whatever the
// thread was at.
#include "core/Processes.h"
#include "core/Settings.h"
#include "platform/lean/Files.h"
#include "render/CacheFiles.h"
#include "render/ExitCacheCleanup.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tova::test {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A cache folder of many renderings of "あ" (each name folded when it is listed), with a file of the
// user's beside them.
class ExitCleanupFolder {
public:
    static constexpr int kRenderings = 30000;

    ExitCleanupFolder() {
        folder_ = dir_.filePath(u"song.cache"_s);
        QDir().mkpath(folder_);
        writeFile(folder_ + u"/notes.txt"_s, "the user's");
        refill();
    }
    const QString& folder() const { return folder_; }
    // Makes again the renderings a run removed (at first, all of them).
    void refill() {
        const QByteArray folder = QFile::encodeName(folder_);
        const std::vector<std::string> there = lean::Files::regularFileNames(folder.toStdString());
        const std::set<std::string> standing(there.begin(), there.end());
        for (int i = 0; i < kRenderings; ++i) {
            const QByteArray name = QFile::encodeName(CacheFileName(i, u"あ"_s, u"E4"_s, 550.0f, u"0123abcd"_s));
            if (standing.count(name.toStdString())) continue;
            const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }

private:
    QTemporaryDir dir_;
    QString folder_;
};

// Runs `body` in a child process that then ends through exit(), as the editor's main() returns: the
// static objects of the program and its libraries are destroyed. Answers the child's wait status.
int endedChild(const std::function<void()>& body) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        std::exit(0);
    }
    int status = -1;
    if (pid < 0) return status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

TEST(ExitCacheCleanup, AStopAtAnyMomentEndsTheProgramWithStatusZero) {
    ExitCleanupFolder cache;
    settings() = Settings{};
    settings().CacheDeleteOnUnload = true;
    const QString temp = std::exchange(TempFolder, QString());  // no temporary cache folder
    struct Moment {
        const char* what;
        std::function<void(const ExitCacheCleanup&)> waitFor;
    };
    const auto after = [](std::chrono::milliseconds time) {
        return [time](const ExitCacheCleanup&) { std::this_thread::sleep_for(time); };
    };
    const auto until = [](const std::function<bool(const ExitCacheCleanup&)>& reached) {
        return [reached](const ExitCacheCleanup& cleanup) {
            while (!reached(cleanup) && !cleanup.finished()) std::this_thread::sleep_for(1ms);
        };
    };
    const Moment moments[] = {
        {"at its start", [](const ExitCacheCleanup&) {}},
        {"1 ms in", after(1ms)},
        {"5 ms in", after(5ms)},
        {"20 ms in", after(20ms)},
        {"60 ms in", after(60ms)},
        {"150 ms in", after(150ms)},
        {"once listed", until([](const ExitCacheCleanup& c) { return c.listed(); })},
        {"after some removals", until([](const ExitCacheCleanup& c) { return c.removed() >= 50; })},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.what);
        const int status = endedChild([&] {
            ExitCacheCleanup cleanup(cache.folder());
            moment.waitFor(cleanup);
            cleanup.stop();
        });
        EXPECT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "");
        if (WIFEXITED(status)) EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(QFile::exists(cache.folder() + u"/notes.txt"_s));
        cache.refill();
    }
    settings() = Settings{};
    TempFolder = temp;
}

// A stopped clean-up's end waits for the work its thread is at between two checks of the stop (the rest
// of a folder entry, which may reach what the program's end destroys), not for a call of the system
// that a disk does not answer (after which the thread touches nothing but its own data).
TEST(ExitCacheCleanup, AStoppedCleanUpsEndWaitsForItsWorkButNotForTheDisk) {
    enum class At { Work, SystemCall };
    for (const At at : {At::Work, At::SystemCall}) {
        SCOPED_TRACE(at == At::Work ? "work" : "a call of the system");
        std::atomic<bool> started{false}, left{false}, answered{false};
        {
            ExitCacheCleanup cleanup(u"/nowhere"_s, [](const QString&) {},
                                     [&](const QString&, lean::WorkStop& stop) {
                                         started = true;
                                         if (at == At::Work) {
                                             while (!stop.stopped()) std::this_thread::yield();
                                             std::this_thread::sleep_for(20ms);  // the rest of an entry
                                         } else {
                                             // A disk that answers only once the test lets it (or after
                                             // a long while, so that a fault shows as a failure).
                                             stop.call([&] {
                                                 for (int n = 0; n < 10000 && !answered; ++n) std::this_thread::sleep_for(1ms);
                                             });
                                         }
                                         left = true;
                                         return ExitCleanup{};
                                     });
            while (!started) std::this_thread::yield();
            cleanup.stop();
        }
        EXPECT_EQ(left, at == At::Work);
        answered = true;
        while (!left) std::this_thread::yield();
    }
}

}  // namespace
}  // namespace tova::test
