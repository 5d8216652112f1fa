// Filling the label and named-region menus of the real main window (offscreen) for a song of 1,000,
// 10,000 or 100,000 notes with a label (and a region of 16 notes) on every 16th note. A fill should cost
// in proportion to the labels it lists: 100,000 notes at most 15 times 10,000.
#include "MainWindowRig.h"

#include "song/NoteExtension.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace tova;
using namespace tova::test;

namespace {

struct LabelledSong : MainWindowRig {
    explicit LabelledSong(int count) {
        start();
        Song& s = w().song;
        s.resizeNotes(count);
        for (int i = 0; i < count; ++i) {
            s.Lyrics[i] = QStringLiteral("あ");
            s.Lengths[i] = 480;
            s.NoteNums[i] = 40 + i % 12;
            QString ext = QStringLiteral("\t\t\t\t\t");
            if (i % 16 == 0) {
                SetNoteOption(ext, QStringLiteral("label"), QStringLiteral("区間 %1").arg(i));
                SetNoteOption(ext, QStringLiteral("$region"), QStringLiteral("範囲 %1").arg(i));
            }
            if (i % 16 == 15) SetNoteOption(ext, QStringLiteral("$region_end"), QStringLiteral("範囲 %1").arg(i - 15));
            s.NoteExt[i] = ext;
        }
    }
    // Takes the menu back to its one design element, as before the first fill.
    void empty(const QString& menu) {
        for (int i = f().menuArrayUpper(menu); i >= 1; --i) f().unloadMenuElement(menu, i);
    }
};

template <int (MainWindow::*fill)()>
void fillMenu(benchmark::State& state, const QString& menu) {
    LabelledSong song(int(state.range(0)));
    int items = 0;
    for (auto _ : state) {
        items = (song.w().*fill)();
        state.PauseTiming();
        song.empty(menu);
        state.ResumeTiming();
    }
    state.counters["items"] = items;
}

// The label menu ("Go to label", the ruler's jump list) filled from its design state.
void BM_LabelMenuFill(benchmark::State& state) { fillMenu<&MainWindow::FillLabelList>(state, QStringLiteral("mnJump")); }
BENCHMARK(BM_LabelMenuFill)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The named-region menu filled the same way.
void BM_RegionMenuFill(benchmark::State& state) {
    fillMenu<&MainWindow::FillRegionList>(state, QStringLiteral("mnRegion"));
}
BENCHMARK(BM_RegionMenuFill)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
