// Commands over a select-all of a long song on the real main window (offscreen), from the menu item to
// the redrawn roll, wall time: the note property dialog opened and confirmed with a new velocity, the
// undo of that step, and a plug-in (a small shell script run through the plug-in wait window) that
// changes every note or gives the notes back as they were. Each at 10,000 and 100,000 notes, with an
// empty cache folder and with one cached rendering a note (as after a render). And the steps that put
// many notes back or take them out (BM_UndoRedoInsertingManyNotes, below).
#include "MainWindowFakes.h"

#include "core/NoteNames.h"
#include "core/Processes.h"
#include "core/Settings.h"
#include "editors/ui/QtNoteDialogs.h"
#include "editors/ui/frmNoteProperty.h"
#include "exchange/PluginList.h"
#include "exchange/ui/frmPluginExecute.h"
#include "mainwindow/ProgramNoteDrawing.h"
#include "mainwindow/RulerInput.h"
#include "mainwindow/ui/Form1.h"
#include "platform/FakePorts.h"
#include "render/CacheFiles.h"
#include "song/NoteArrays.h"
#include "song/NoteCache.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

using namespace tova;
using namespace tova::test;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

struct Window {
    ScopedProgramFolder program;
    ScopedFakePorts modal;
    FakeCoreServices core;
    IdlePlayback playback;
    SelectionRegionNames regions;
    ProgramNoteDrawing drawing{&regions};
    QtNoteDialogs noteDialogs;
    QtPluginWait pluginWait;
    std::unique_ptr<Form1> form;
    QString cacheFolder = program.path() + QStringLiteral("/song.cache");

    explicit Window(qint32 notes) {
        settings() = Settings();
        core.temp = program.path() + QStringLiteral("/tmp");
        // Two plug-ins: one lowers every note's intensity, one gives the notes back with other line ends.
        const QByteArray every = "#!/bin/sh\nsed -i 's/^Intensity=100/Intensity=90/' \"$1\"\n";
        const QByteArray nothing = "#!/bin/sh\nsed -i 's/\\r$//' \"$1\"\n";
        for (const auto& [folder, script] : {std::pair{"every", every}, std::pair{"nothing", nothing}}) {
            const QString dir = program.path() + QStringLiteral("/plugins/") + QString::fromLatin1(folder);
            writeFile(dir + QStringLiteral("/plugin.txt"),
                      QByteArray("name=") + folder + "\r\nexecute=run.sh\r\n");
            writeFile(dir + QStringLiteral("/run.sh"), script);
            QFile::setPermissions(dir + QStringLiteral("/run.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        MainWindowPorts p;
        p.core = &core;
        p.noteDrawing = &drawing;
        p.playback = &playback;
        p.noteDialogs = &noteDialogs;
        p.pluginWait = &pluginWait;
        form = std::make_unique<Form1>(p);
        pluginWait.setOwner(form.get());
        form->start(QString());
        form->resize(1400, 800);
        form->show();
        QApplication::processEvents();
        Song& s = form->logic().song;
        s.resizeNotes(notes);
        s.CacheDir = cacheFolder;
        QDir().mkpath(cacheFolder);
        reset();
        form->logic().DrawBackground();
        form->logic().DrawNotes();
        QApplication::processEvents();
    }
    ~Window() {
        form.reset();
        PluginList.clear();
        settings() = Settings();
    }
    Song& song() { return form->logic().song; }

    void reset() {
        Song& s = song();
        static const QStringList kana = {QStringLiteral("あ"), QStringLiteral("か"), QStringLiteral("さ"),
                                         QStringLiteral("た"), QStringLiteral("な"), QStringLiteral("R")};
        for (qint32 i = 0; i < s.noteCount(); ++i) {
            s.Lengths[i] = 480;
            s.Lyrics[i] = kana[i % kana.size()];
            s.NoteNums[i] = 30 + (i * 7) % 24;
            s.NoteExt[i] = QStringLiteral("30:10:100\t100\t0\t\tB50\tenv=0 5 35 0 100 100 0");
        }
        s.ResetUndoHistory();
        s.SelStart = 0;
        s.SelEnd = s.noteCount() - 1;
    }
    // One cache file a note, as a render leaves the folder.
    void renderAll() {
        const Song& s = song();
        for (qint32 i = 0; i < s.noteCount(); ++i) {
            const QString name = CacheFileName(i, s.Lyrics[i], NoteNumToName(s.NoteNums[i]), 550.0f,
                                               QStringLiteral("0123abcd"));
            const QByteArray path = QFile::encodeName(cacheFolder + u'/' + name);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) ::close(fd);
        }
    }
    // The renderings still being removed on the cache's own thread are gone first.
    void settleCache() {
        if (NoteCache* cache = song().cache()) cache->WaitForDeletions();
    }
    void emptyCache() {
        settleCache();
        QDir d(cacheFolder);
        for (const QString& name : d.entryList(QDir::Files)) QFile::remove(d.filePath(name));
    }
    void prepare(bool cached) {
        settleCache();
        reset();
        if (cached) renderAll();
    }
    QAction* item(const char* name, int index = -1) {
        return form->controlAs<QAction>(QString::fromLatin1(name), index);
    }
    // The note property dialog over the selection, confirmed with velocity 120.
    void noteProperties() {
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<frmNoteProperty*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->txtVel->setText(QStringLiteral("120"));
            dialog->OKButton->click();
        });
        item("mnToneProp")->trigger();
        QApplication::processEvents();
    }
    void undo() {
        item("mnUndo")->trigger();
        QApplication::processEvents();
    }
    void plugin(int index) {
        item("mnPlugin", index)->trigger();
        QApplication::processEvents();
    }
    // The menu index of a plug-in by its name.
    int pluginIndex(const char* name) {
        for (int i = 1; i <= form->menuArrayUpper(QStringLiteral("mnPlugin")); ++i)
            if (form->text(QStringLiteral("mnPlugin"), i) == QString::fromLatin1(name)) return i;
        return -1;
    }
};

std::string label(benchmark::State& state) {
    return std::to_string(state.range(0)) + " notes, " + (state.range(1) ? "every note cached" : "empty cache");
}

void BM_NotePropertiesOk(benchmark::State& state) {
    Window w(qint32(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        w.prepare(state.range(1) != 0);
        state.ResumeTiming();
        w.noteProperties();
    }
    if (w.song().UndoPos != 1) state.SkipWithError("no undo step");
    w.emptyCache();
    state.SetLabel(label(state));
}

void BM_NotePropertiesUndo(benchmark::State& state) {
    Window w(qint32(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        w.prepare(false);
        w.noteProperties();
        w.settleCache();
        if (state.range(1)) w.renderAll();
        state.ResumeTiming();
        w.undo();
    }
    if (w.song().UndoPos != 0) state.SkipWithError("not undone");
    w.emptyCache();
    state.SetLabel(label(state));
}

void timePlugin(benchmark::State& state, const char* name, bool changes) {
    Window w(qint32(state.range(0)));
    const int index = w.pluginIndex(name);
    if (index < 0) {
        state.SkipWithError("plug-in not listed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        w.prepare(state.range(1) != 0);
        state.ResumeTiming();
        w.plugin(index);
    }
    if (w.song().UndoPos != (changes ? 1 : 0)) state.SkipWithError("unexpected undo steps");
    w.emptyCache();
    state.SetLabel(label(state));
}

void BM_PluginChangingEveryNote(benchmark::State& state) { timePlugin(state, "every", true); }
void BM_PluginChangingNothing(benchmark::State& state) { timePlugin(state, "nothing", false); }

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"notes", "cached"});
    for (int cached : {0, 1})
        for (int notes : {10000, 100000}) b->Args({notes, cached});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

// Steps that put many notes back or take many out, on a song of sung notes a beat long with a short
// rest (20 ticks) after every fifth: the redo of a paste of the whole song (select all, copy, paste,
// undo; timed: redo), the undo of deleting the first half, quantise at unit 960 over a select-all
// (every other sung note rounds to nothing and is removed) and its undo, and rest removal over a
// select-all (limit 20: every rest goes). One iteration each, wall time; each case must grow with the
// song, not faster.
enum ManyNotesCase { RedoPaste, UndoDeleteHalf, Quantise, UndoQuantise, RemoveRests };

void shapeForTiming(Window& w) {
    w.reset();
    Song& s = w.song();
    for (qint32 i = 0; i < s.noteCount(); ++i) s.Lengths[i] = IsRestLyric(s.Lyrics[i]) ? 80 : 1920;
}

void answerNumber(Window& w, const char* text) { w.modal.inputBox.answers.enqueue({true, QString::fromLatin1(text)}); }

void BM_UndoRedoInsertingManyNotes(benchmark::State& state) {
    const auto what = ManyNotesCase(state.range(0));
    const qint32 notes = qint32(state.range(1));
    Window w(notes);
    qint32 expected = -1;
    for (auto _ : state) {
        state.PauseTiming();
        shapeForTiming(w);
        w.item("mnSelectAll")->trigger();
        switch (what) {
        case RedoPaste:
            w.item("mnCopy")->trigger();
            w.item("mnPaste")->trigger();
            w.undo();
            expected = 2 * notes;
            break;
        case UndoDeleteHalf:
            w.song().SelStart = 0;
            w.song().SelEnd = notes / 2 - 1;
            w.item("mnDelete")->trigger();
            expected = notes;
            break;
        case UndoQuantise:
            answerNumber(w, "960");
            w.item("mnQuontize")->trigger();
            expected = notes;
            break;
        case Quantise:
        case RemoveRests:
            break;
        }
        QApplication::processEvents();
        state.ResumeTiming();
        switch (what) {
        case RedoPaste:
            w.item("mnRedo")->trigger();
            break;
        case UndoDeleteHalf:
        case UndoQuantise:
            w.undo();
            break;
        case Quantise:
            answerNumber(w, "960");
            w.item("mnQuontize")->trigger();
            break;
        case RemoveRests:
            answerNumber(w, "20");
            w.item("mnRemoveR")->trigger();
            break;
        }
        QApplication::processEvents();
    }
    const qint32 count = w.song().noteCount();
    if (expected >= 0 && count != expected) state.SkipWithError("the step did not bring back the notes");
    if (what == Quantise && !(count > notes / 3 && count < notes)) state.SkipWithError("quantise removed no notes");
    if (what == RemoveRests && count != notes - notes / 6) state.SkipWithError("rests left");
    static const char* names[] = {"redo of a paste of the whole song", "undo of deleting the first half",
                                  "quantise over a select-all", "undo of that quantise", "rest removal over a select-all"};
    state.SetLabel(std::to_string(notes) + " notes, " + names[what]);
}

BENCHMARK(BM_NotePropertiesOk)->Apply(sizes);
BENCHMARK(BM_NotePropertiesUndo)->Apply(sizes);
BENCHMARK(BM_PluginChangingEveryNote)->Apply(sizes);
BENCHMARK(BM_PluginChangingNothing)->Apply(sizes);
BENCHMARK(BM_UndoRedoInsertingManyNotes)
    ->ArgNames({"case", "notes"})
    ->ArgsProduct({{RedoPaste, UndoDeleteHalf, Quantise, UndoQuantise, RemoveRests}, {10000, 50000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
