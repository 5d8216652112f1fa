// The steps of a plug-in run over a select-all, each at 10,000 and 100,000 notes: the exchange text
// made, written into the temporary folder and read back (with the line ends a plug-in leaves: CR LF, or
// LF alone), and the reply applied to the song. Each must grow with the song, not faster.
#include "core/Processes.h"
#include "exchange/plugins/PluginExchange.h"
#include "song/NoteArrays.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tova;

namespace {

NoteArrays song(qint32 count) {
    NoteArrays notes;
    notes.resizeNotes(count);
    static const QStringList kana = {QStringLiteral("あ"), QStringLiteral("か"), QStringLiteral("さ"),
                                     QStringLiteral("た"), QStringLiteral("な"), QStringLiteral("R")};
    for (qint32 i = 0; i < count; ++i) {
        notes.Lengths[i] = 480;
        notes.Lyrics[i] = kana[i % kana.size()];
        notes.NoteNums[i] = 30 + (i * 7) % 24;
        notes.NoteExt[i] = QStringLiteral("30:10:100\t100\t0\t\tB50\tenv=0 5 35 0 100 100 0");
    }
    return notes;
}

QString exchangeText(qint32 count) {
    return BuildPluginExchangeText(song(count), 120.0f, 0, count - 1, 120.0f, QStringLiteral("/voice"), QStringLiteral("/cache"));
}

void BM_PluginTextMade(benchmark::State& state) {
    const NoteArrays notes = song(qint32(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            BuildPluginExchangeText(notes, 120.0f, 0, notes.noteCount() - 1, 120.0f, QStringLiteral("/v"), QStringLiteral("/c")));
}

void BM_PluginFileWrittenAndRead(benchmark::State& state) {
    QTemporaryDir dir;
    QString text = exchangeText(qint32(state.range(0)));
    const bool lfAlone = state.range(1) != 0;
    for (auto _ : state) {
        const QString path = WriteTempTextFile(text, dir.path());
        if (lfAlone) {  // as a plug-in that rewrote the file with other line ends leaves it
            state.PauseTiming();
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            QByteArray bytes = f.readAll();
            f.close();
            bytes.replace("\r\n", "\n");
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(bytes);
            f.close();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(ReadTextFile(path));
        QFile::remove(path);
    }
    state.SetLabel(lfAlone ? "LF alone" : "CR LF");
}

void BM_PluginReplyApplied(benchmark::State& state) {
    const qint32 count = qint32(state.range(0));
    const NoteArrays original = song(count);
    QString reply = exchangeText(count);
    reply.replace(QStringLiteral("Intensity=100"), QStringLiteral("Intensity=90"));
    for (auto _ : state) {
        state.PauseTiming();
        NoteArrays notes = original;
        state.ResumeTiming();
        qint32 last = count - 1;
        ApplyPluginReply(SanitizePluginReply(reply), 0, last, notes, 120.0f);
    }
}

BENCHMARK(BM_PluginTextMade)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PluginFileWrittenAndRead)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PluginReplyApplied)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
