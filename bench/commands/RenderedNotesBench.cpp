// One command that changes every note of a song whose notes all have a cached rendering: the note
// property dialog's OK over a select-all (velocity 120 for every note), which records one undo step and
// deletes the renderings of the changed notes from the cache folder. The time of one command must grow
// with the song, not faster: 10,000 notes may cost at most 15 times 1,000. The time runs until the
// renderings are gone (they are removed on the cache's own thread); command_returned_ms is the time
// until the command returned to the window.
#include "FakeEditContext.h"
#include "core/NoteNames.h"
#include "editors/NoteDialogsPort.h"
#include "editors/NotePropertyCommands.h"
#include "editors/NotePropertyDialog.h"
#include "core/Settings.h"
#include "platform/FakePorts.h"
#include "render/CacheFiles.h"
#include "render/RenderCache.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

using namespace tova;

namespace {

// The note property dialog as its OK button leaves it: the range gathered, the velocity typed, OK.
class PropertyOk : public NoteDialogsPort {
public:
    bool ShowProperty(qint32 first, qint32 last, NoteArrays& notes, QObject*) override {
        NotePropertyDialog model(settings());
        model.Load(first, last, notes, [](qint32, const QString&, float& pre, float& overlap) { pre = overlap = 0; });
        model.fieldChanged(model.txtVel, QStringLiteral("120"));
        model.OKButton_Click();
        if (!model.Result) return false;
        model.ApplyToNotes(first, last, notes);
        return true;
    }
    bool ShowVolumeFunctionizer(qint32, qint32, const QStringList&, QStringList&, QObject*) override { return false; }
    void ShowDefaultProperty(QObject*) override {}
    std::optional<bool> ShowEnvelopeDialog(EnvelopeDialogArgs&, QObject*) override { return std::nullopt; }
    bool ShowPitchControl(qint32, qint32, NoteArrays&, float, QObject*) override { return false; }
    bool ShowPitchEditor(float, const QString&, const QString&, qint32, NoteArrays&, QObject*) override { return false; }
};

struct Rig {
    ScopedFakePorts ports;
    FakeEditContext c;
    RenderCache cache;
    PropertyOk dialog;
    QTemporaryDir dir;
    QString folder = dir.path() + QStringLiteral("/song.cache");

    explicit Rig(qint32 notes) {
        c.cacheInUse = &cache;
        c.s.attach(nullptr, &cache);
        c.s.CacheDir = folder;
        QDir().mkpath(folder);
        Song& s = c.s;
        s.resizeNotes(notes);
        for (qint32 i = 0; i < notes; ++i) {
            s.Lengths[i] = 480;
            s.Lyrics[i] = QStringLiteral("あ");
            s.NoteNums[i] = 30 + i % 24;
            s.NoteExt[i] = QStringLiteral("30:10:100\t100\t0\t\tB50\tenv=0 5 35 0 100 100 0");
        }
    }
    ~Rig() { c.s.attach(nullptr, nullptr); }

    // Every note rendered once, as a render leaves the folder: one cache file a note.
    void renderAll() {
        const Song& s = c.s;
        for (qint32 i = 0; i < s.noteCount(); ++i) {
            const QString name = CacheFileName(i, QStringLiteral("あ"), NoteNumToName(s.NoteNums[i]), 550.0f,
                                               QStringLiteral("0123abcd"));
            const QByteArray path = QFile::encodeName(folder + u'/' + name);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) ::close(fd);
        }
    }
    void reset() {
        Song& s = c.s;
        for (qint32 i = 0; i < s.noteCount(); ++i)
            s.NoteExt[i] = QStringLiteral("30:10:100\t100\t0\t\tB50\tenv=0 5 35 0 100 100 0");
        s.ResetUndoHistory();
        c.setSelection(0, s.noteCount() - 1);
    }
};

void BM_ChangeEveryRenderedNote(benchmark::State& state) {
    Rig rig(qint32(state.range(0)));
    double returned = 0;  // ms until the command returned, summed
    for (auto _ : state) {
        state.PauseTiming();
        rig.reset();
        rig.renderAll();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        mnToneProp_Click(rig.c, rig.dialog);
        returned += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The files go on the cache's own thread; the time runs until they are gone.
        rig.cache.WaitForDeletions();
    }
    state.counters["command_returned_ms"] = returned / double(state.iterations());
    if (rig.c.s.UndoPos != 1) state.SkipWithError("not one undo step");
    if (!QDir(rig.folder).entryList(QDir::Files).isEmpty()) state.SkipWithError("renderings left");
    state.SetLabel(std::to_string(state.range(0)) + " notes, every one cached");
}
BENCHMARK(BM_ChangeEveryRenderedNote)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
