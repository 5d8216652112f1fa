// What the undo history holds after a long session on a large song: pairs of select-all, cut and paste
// (each pair records two whole-song steps) at 10,000 and 100,000 notes. One iteration is one pair, so
// the time is the cost of one pair; the counters give what the history holds afterwards:
//   history_MB  the memory of its texts (characters as allocated, walked once at the end),
//   text_MB     the characters of those texts alone,
//   heap_MB     the heap in use beyond what it was before the first pair (the song and clipboard too),
//   records     the records kept (of 2 × pairs recorded).
#include "FakeEditContext.h"
#include "commands/ClipboardCommands.h"
#include "platform/FakePorts.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <malloc.h>

using namespace tova;

namespace {

// A song of sung notes with a full extension string, as a real project carries.
void makeSong(Song& s, qint32 count) {
    s.makeEmpty();
    s.resizeNotes(count);
    for (qint32 i = 0; i < count; ++i) {
        s.Lengths[i] = 470 + (i % 7) * 5;
        s.Lyrics[i] = i % 5 == 4 ? QStringLiteral("R") : QStringLiteral("あ");
        s.NoteNums[i] = 30 + i % 24;
        s.NoteExt[i] = QStringLiteral("30:10:100\t100\t0\t\tB50g-5\tPBS=-40\\nPBW=80 200\\nPBY=0 -5\\nVBR=65,180,35,20,20,0,0\\nenv=0 5 35 0 100 100 0");
    }
    s.ResetUndoHistory();
}

double heldBytes(const QStringList& texts) {
    double bytes = 0;
    for (const QString& t : texts) bytes += double(qMax(t.capacity(), t.size()) + 1) * sizeof(QChar);
    return bytes;
}

double textBytes(const QStringList& texts) {
    double bytes = 0;
    for (const QString& t : texts) bytes += double(t.size()) * sizeof(QChar);
    return bytes;
}

double heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

void BM_CutPastePairs(benchmark::State& state) {
    const qint32 notes = qint32(state.range(0));
    ScopedFakePorts ports;
    FakeEditContext c;
    makeSong(c.s, notes);
    const double heapBefore = heapInUse();
    for (auto _ : state) {
        c.setSelection(0, c.s.noteCount() - 1);
        mnCut_Click(c);
        mnPaste_Click(c);
    }
    if (c.s.noteCount() != notes) state.SkipWithError("the song changed");
    const double mb = 1024.0 * 1024.0;
    state.counters["history_MB"] =
        (heldBytes(c.s.UndoTexts) + heldBytes(c.s.RedoTexts) + heldBytes(c.s.UndoCaptions)) / mb;
    state.counters["text_MB"] =
        (textBytes(c.s.UndoTexts) + textBytes(c.s.RedoTexts) + textBytes(c.s.UndoCaptions)) / mb;
    state.counters["heap_MB"] = (heapInUse() - heapBefore) / mb;
    state.counters["records"] = double(c.s.UndoTexts.size());
    // Undo still takes back the last pair.
    if (!c.s.Undo() || c.s.noteCount() != 0 || !c.s.Undo() || c.s.noteCount() != notes)
        state.SkipWithError("undo of the last pair failed");
}

// 400 pairs at 10,000 notes and 20 at 100,000 notes: a long session, each beyond the history's bound.
BENCHMARK(BM_CutPastePairs)->Args({10000})->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutPastePairs)->Args({100000})->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
