// The batch runner's kept folder listings beside a cache folder of many renderings: a render looks its
// notes' renderings up and tells the listing of every file it makes and deletes; what that costs should
// follow the notes and the files told, not the folder.

#include "tools/batrun/FolderListings.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

using tova::FolderListings;

// `count` renderings of notes 1000 on in `dir`; false when one cannot be written.
bool fillFolder(const QTemporaryDir& dir, int count) {
    for (int i = 0; i < count; ++i) {
        QFile file(dir.path() + QStringLiteral("/%1_a_C4_500_0123abcd.wav").arg(i + 1000));
        if (!file.open(QIODevice::WriteOnly)) return false;
    }
    return true;
}

// A folder of `state.range(0)` renderings, read once into the listings; then `perNote` is called
// with the listings, the folder and each of 1,000 note indexes as a render of 1,000 notes does. Only
// those calls are timed.
template <class PerNote>
void timeARenderBesideRenderings(benchmark::State& state, PerNote perNote) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    if (!fillFolder(dir, count)) {
        state.SkipWithError("cannot write the folder");
        return;
    }
    constexpr int kNotes = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        FolderListings listings;
        benchmark::DoNotOptimize(listings.list(folder, "0_*.wav", false));  // the folder read once
        state.ResumeTiming();
        for (int n = 0; n < kNotes; ++n) perNote(listings, folder, std::to_string(n));
    }
    state.SetLabel(std::to_string(count) + " renderings beside");
}

// Each note is told made and its note file deleted, as a render does.
void BM_ListingChangesOfARenderBesideManyRenderings(benchmark::State& state) {
    timeARenderBesideRenderings(state, [](FolderListings& listings, const std::string& folder, const std::string& note) {
        listings.added(folder + "/" + note + "_a_C4_500_89abcdef.wav");
        listings.added(folder + "/" + note + "_note.wav");
        listings.removed(folder + "/" + note + "_note.wav");
    });
}
BENCHMARK(BM_ListingChangesOfARenderBesideManyRenderings)
    ->Arg(0)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// Each note is looked up as a render batch does for a note that is not rendered yet: its rendering
// not there as written ("if exist"), and the note's older renderings ("N_*.wav").
void BM_ListingLookUpsOfARenderBesideManyRenderings(benchmark::State& state) {
    timeARenderBesideRenderings(state, [](FolderListings& listings, const std::string& folder, const std::string& note) {
        benchmark::DoNotOptimize(listings.resolve(folder + "/" + note + "_a_C4_500_89abcdef.wav"));
        benchmark::DoNotOptimize(listings.list(folder, note + "_*.wav", false));
    });
}
BENCHMARK(BM_ListingLookUpsOfARenderBesideManyRenderings)
    ->Arg(0)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
