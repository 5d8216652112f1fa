// A cache folder full of renderings: a play of a few notes beside them on the default road and of a few
// or many on the library road (the cost should follow the notes rendered, not the folder), and the
// clean-up at exit that empties it (the window should keep answering).

#include "SongRenderFixture.h"

#include "core/NoteNames.h"
#include "render/CacheFiles.h"
#include "render/ExitCacheCleanup.h"
#include "render/CacheRemoval.h"
#include "render/RenderCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace tova;

void application() {
    // The tools are awaited with window events handled: the benchmark runs under an application object.
    static int argc = 1;
    static char name[] = "bench_render";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
}

// The notes a play renders.
constexpr qint32 kPlayed = 4;

// Writes `count` renderings of the song's notes from `from` on (one a note, named as the renderer
// names them) into its cache folder; false when one cannot be written.
bool fillCache(const bench::SongRenderFixture& f, qint32 from, int count) {
    QDir().mkpath(f.cache);
    for (int k = 0; k < count; ++k) {
        const qint32 i = from + k;
        QFile file(f.cache + u'/' +
                   CacheFileName(i, f.song.Lyrics[i], NoteNumToName(f.song.NoteNums[i]), 500.0f, QStringLiteral("0123abcd")));
        if (!file.open(QIODevice::WriteOnly)) return false;
    }
    return true;
}

// Plays notes first..first + kPlayed - 1 as F5 does, once an iteration, each time rendered afresh (their
// renderings and the last "temp.wav" removed between plays, untimed). Stops with the benchmark's error
// when a play renders nothing.
void playAfresh(benchmark::State& state, bench::SongRenderFixture& f, qint32 first) {
    QList<qint32> played;
    for (qint32 i = first; i < first + kPlayed; ++i) played << i;
    for (auto _ : state) {
        state.PauseTiming();
        DeleteCacheFilesOfNotes(f.cache, played);
        QFile::remove(TempFolder + QStringLiteral("/temp.wav"));
        state.ResumeTiming();
        qint32 from = first, to = first + kPlayed - 1;
        if (!f.commands.RenderSelectionToTemp(from, to)) {
            state.SkipWithError("the play rendered nothing");
            return;
        }
    }
}

// A play as F5 makes it, on the default road (the render batch run by the batch runner, the tool
// programs started by it): 4 notes of a song of 100,004, with none or 100,000 renderings of the song's
// other notes in its cache folder. Each play renders its 4 notes afresh (their renderings are removed
// between plays, untimed).
void BM_PlayFewNotesBesideManyRenderings(benchmark::State& state) {
    application();
    const int others = int(state.range(0));
    bench::SongRenderFixture f(100000 + kPlayed, QStringLiteral(TOVA_PROGRAM_DIR));
    settings().UseDLL = false;
    settings().NonBatchMode = false;
    f.song.CacheDir = f.cache;
    const qint32 first = 100000;
    QDir().mkpath(f.cache);
    if (!fillCache(f, 0, others)) {
        state.SkipWithError("cannot write the cache");
        return;
    }
    playAfresh(state, f, first);
    if (!f.ports.messageBox.shown.isEmpty()) state.SkipWithError(f.ports.messageBox.lastText().toStdString().c_str());
    state.SetLabel(std::to_string(others) + " renderings beside");
}
BENCHMARK(BM_PlayFewNotesBesideManyRenderings)
    ->Arg(0)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

// F5 of 4 notes (rendered afresh, as above) of a song of 100,004 beside 100,000 renderings of its other
// notes, while the removal of the argument's number of those renderings (0 or 100,000) is queued: a
// change of every note just made, the disk slow to remove (one file a play goes, while the play holds
// the queue). Before it renders, the play has the queue let go of the renderings of its notes that
// are gone; the cost should follow the notes played, not the removals queued.
void BM_PlayFewNotesWhileRemovalsAreQueued(benchmark::State& state) {
    application();
    const int queued = int(state.range(0));
    bench::SongRenderFixture f(100000 + kPlayed, QStringLiteral(TOVA_PROGRAM_DIR));
    settings().UseDLL = false;
    settings().NonBatchMode = false;
    f.song.CacheDir = f.cache;
    const qint32 first = 100000;
    if (!fillCache(f, 0, 100000)) {
        state.SkipWithError("cannot write the cache");
        return;
    }
    // A removal ends only while a play holds the queue (or once the benchmark ends).
    std::atomic<bool> ending{false};
    std::atomic<RenderCache*> holder{nullptr};
    RenderCache cache([&](const QString& path) {
        while (!ending.load() && !(holder.load() && holder.load()->DeletionsHeld()))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QFile::remove(path);
    });
    holder.store(&cache);
    f.song.attach(nullptr, &cache);
    QList<qint32> changed;
    for (qint32 i = 0; i < queued; ++i) changed << i;
    cache.DeleteCacheFilesOfNotes(f.cache, changed);
    // Listed before the first play, as after a command that the user made a while before.
    cache.HoldDeletions();
    cache.ReleaseDeletions();
    playAfresh(state, f, first);
    cache.DropDeletions();
    ending.store(true);
    cache.WaitForDeletions();
    f.song.attach(nullptr, nullptr);
    if (!f.ports.messageBox.shown.isEmpty()) state.SkipWithError(f.ports.messageBox.lastText().toStdString().c_str());
    state.SetLabel(std::to_string(queued) + " removals queued");
}
BENCHMARK(BM_PlayFewNotesWhileRemovalsAreQueued)
    ->Arg(0)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

// What a play adds to the above before it renders, alone: the queue's look for the renderings of its
// 4 notes that are gone, with the argument's number of renderings (0 or 100,000) listed for removal
// and held. Second argument: 0 for 4 notes none of whose renderings is listed (the play's notes are
// not among those changed), 1 for 4 notes whose renderings are listed and still there (one look at
// each).
void BM_QueueLookBeforeAPlay(benchmark::State& state) {
    application();
    const int queued = int(state.range(0));
    const bool playedListed = state.range(1) == 1;
    bench::SongRenderFixture f(100000, QStringLiteral(TOVA_PROGRAM_DIR));
    if (!fillCache(f, 0, 100000)) {
        state.SkipWithError("cannot write the cache");
        return;
    }
    CacheRemoval removal([](const QString&) {});
    removal.hold();
    QList<qint32> changed;
    for (qint32 i = 0; i < queued; ++i) changed << i;
    removal.post(f.cache, changed);
    removal.hold();  // returns once the job has listed its files
    const qint32 first = playedListed ? 0 : 100000 - 4;
    for (auto _ : state) removal.willRender(f.cache, first, first + 3);
    removal.drop(QString());
    removal.release();
    removal.release();
    state.SetLabel(std::to_string(queued) + " listed, " + (playedListed ? "the notes' among them" : "the notes' not"));
}
BENCHMARK(BM_QueueLookBeforeAPlay)
    ->Args({0, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// F5 again on 4 notes already rendered, the commonest play: nothing changed since the last play, so
// every note's rendering is there. Arguments: the road (0 the render batch run by the batch runner,
// 1 the tool programs one command line at a time, 2 the tools' libraries in process) and the
// renderings of the song's other notes in its cache folder (0 or 100,000). The first play, which
// renders the notes, is untimed; each timed play finds the previous play's output and record.
void BM_PlayAgainBesideManyRenderings(benchmark::State& state) {
    application();
    const int road = int(state.range(0));
    const int others = int(state.range(1));
    bench::SongRenderFixture f(100000 + kPlayed, QStringLiteral(TOVA_PROGRAM_DIR));
    settings().UseDLL = road == 2;
    settings().NonBatchMode = road != 0;
    f.song.CacheDir = f.cache;
    const qint32 first = 100000;
    if (!fillCache(f, 0, others)) {
        state.SkipWithError("cannot write the cache");
        return;
    }
    auto play = [&] {
        qint32 from = first, to = first + kPlayed - 1;
        return f.commands.RenderSelectionToTemp(from, to);
    };
    if (!play()) {
        state.SkipWithError("the play rendered nothing");
        return;
    }
    for (auto _ : state) {
        if (!play()) {
            state.SkipWithError("the play rendered nothing");
            return;
        }
    }
    if (!f.ports.messageBox.shown.isEmpty()) state.SkipWithError(f.ports.messageBox.lastText().toStdString().c_str());
    static const char* const roads[] = {"batch", "programs", "libraries"};
    state.SetLabel(std::string(roads[road]) + ", " + std::to_string(others) + " renderings beside");
}
BENCHMARK(BM_PlayAgainBesideManyRenderings)
    ->ArgsProduct({{0, 1, 2}, {0, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

// A play of a selection as F5 makes it on the library road (the tools' libraries in process): 4 notes
// or 3,000 notes after those of a song, with none or 100,000 renderings of the song's other notes in
// its cache folder. Each play renders its notes afresh (their renderings and the play's record are
// removed between plays, untimed); the frequency tables are made once before.
void BM_LibraryPlayBesideManyRenderings(benchmark::State& state) {
    application();
    const qint32 playedCount = qint32(state.range(0));
    const int others = int(state.range(1));
    bench::SongRenderFixture f(100000 + playedCount, QStringLiteral(TOVA_PROGRAM_DIR));
    settings().UseDLL = true;
    settings().NonBatchMode = true;
    f.song.CacheDir = f.cache;
    const qint32 first = 100000;
    if (!fillCache(f, 0, others)) {
        state.SkipWithError("cannot write the cache");
        return;
    }
    QList<qint32> played;
    for (qint32 i = first; i < first + playedCount; ++i) played << i;
    auto play = [&] {
        qint32 from = first, to = first + playedCount - 1;
        return f.commands.RenderSelectionToTemp(from, to);
    };
    auto forget = [&] {
        DeleteCacheFilesOfNotes(f.cache, played);
        QFile::remove(f.cache + QStringLiteral("/temp.render"));
        QFile::remove(TempFolder + QStringLiteral("/temp.wav"));
    };
    if (!play()) {
        state.SkipWithError("the play rendered nothing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        forget();
        state.ResumeTiming();
        if (!play()) {
            state.SkipWithError("the play rendered nothing");
            return;
        }
    }
    if (!f.ports.messageBox.shown.isEmpty()) state.SkipWithError(f.ports.messageBox.lastText().toStdString().c_str());
    state.SetLabel(std::to_string(playedCount) + " notes, " + std::to_string(others) + " renderings beside");
}
BENCHMARK(BM_LibraryPlayBesideManyRenderings)
    ->Args({4, 0})
    ->Args({4, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_LibraryPlayBesideManyRenderings)
    ->Args({3000, 0})
    ->Args({3000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The clean-up at exit of a project cache folder of 100,000 renderings ("delete the cache at exit" on):
// run on the window's thread as one call (0), or on its own thread while the window's thread looks at
// it every 20 ms as the exit does (1). "held_ms" is the longest the window's thread went without
// handling events.
void BM_ExitCleanupOf100000Renderings(benchmark::State& state) {
    application();
    const bool threaded = state.range(0) == 1;
    bench::SongRenderFixture f(100000, QStringLiteral(TOVA_PROGRAM_DIR));
    settings().CacheDeleteOnUnload = true;
    f.song.CacheDir = f.cache;
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!fillCache(f, 0, 100000)) {
            state.SkipWithError("cannot write the cache");
            return;
        }
        state.ResumeTiming();
        auto last = std::chrono::steady_clock::now();
        if (!threaded) {
            CleanCacheOnExit(f.song.CacheDir);
        } else {
            ExitCacheCleanup cleanup(f.song.CacheDir);
            while (!cleanup.finished()) {
                const auto now = std::chrono::steady_clock::now();
                held = std::max(held, std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        const auto end = std::chrono::steady_clock::now();
        if (!threaded) held = std::max(held, std::chrono::duration<double, std::milli>(end - last).count());
    }
    if (!QDir(f.cache).entryList(QDir::Files).isEmpty()) state.SkipWithError("files left");
    state.counters["held_ms"] = held;
    state.SetLabel(threaded ? "on its own thread" : "on the window's thread");
}
BENCHMARK(BM_ExitCleanupOf100000Renderings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The same clean-up stopped by the user while it still lists the folder, the argument's milliseconds
// after its start: the time from the stop until the clean-up lets the exit go on (its thread has ended
// or waits on the disk), which is what the exit waits for once the user has stopped it.
void BM_ExitCleanupStoppedWhileListing(benchmark::State& state) {
    application();
    bench::SongRenderFixture f(100000, QStringLiteral(TOVA_PROGRAM_DIR));
    settings().CacheDeleteOnUnload = true;
    f.song.CacheDir = f.cache;
    if (!fillCache(f, 0, 100000)) {
        state.SkipWithError("cannot write the cache");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto cleanup = std::make_unique<ExitCacheCleanup>(f.song.CacheDir);
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        const bool listing = !cleanup->listed();
        state.ResumeTiming();
        cleanup->stop();
        cleanup.reset();
        if (!listing) state.SkipWithError("the listing had ended before the stop");
    }
    if (QDir(f.cache).entryList(QDir::Files).size() != 100000) state.SkipWithError("files removed");
}
BENCHMARK(BM_ExitCleanupStoppedWhileListing)->Arg(5)->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond)->Iterations(20)->UseRealTime();

}  // namespace
