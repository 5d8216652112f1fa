// Loading a voice bank's oto.ini at the size of a large multi-pitch bank, and the per-note lookup that
// every render and redraw makes.
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/FakePorts.h"
#include "render/AliasLookup.h"
#include "render/CacheFiles.h"
#include "render/CurrentRenderings.h"
#include "song/Song.h"
#include "render/OtoIni.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tova;

namespace {

// A bank folder whose oto.ini has `count` records in CP932, CR LF lines: distinct files and aliases,
// as a bank recorded at several pitches with a suffix per pitch has them.
struct GeneratedBank {
    QTemporaryDir dir;
    explicit GeneratedBank(int count) {
        static const QString kana = QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬねの");
        QString text;
        for (int i = 0; i < count; ++i) {
            const QString alias = QStringLiteral("- %1%2_%3").arg(kana[i % kana.size()]).arg(i / kana.size()).arg(i % 7);
            text += QStringLiteral("_%1_%2.wav=%3,%4,120,-200,60,25\r\n").arg(i).arg(kana[i % kana.size()]).arg(alias).arg(i % 500);
        }
        QFile f(dir.path() + QStringLiteral("/oto.ini"));
        if (f.open(QIODevice::WriteOnly)) f.write(Cp932::encode(text));
    }
};

void BM_LoadOtoIni(benchmark::State& state) {
    GeneratedBank bank(int(state.range(0)));
    for (auto _ : state) {
        LoadOtoIni(bank.dir.path());
        benchmark::DoNotOptimize(OtoTable().size());
    }
    if (OtoTable().size() != state.range(0)) state.SkipWithError("table incomplete");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadOtoIni)->Arg(20000)->Unit(benchmark::kMillisecond);

// A bank of `folders` sub-folders, each with an oto.ini of `lines` entries (99,999 is just inside what
// one file may hold). Forty such folders make the four million entries a bank refused as a whole would
// otherwise load; six of 33,000 make a bank just within what one bank may hold, which loads whole.
// Thousands of folders of one entry each make a bank of as many small files, which loads whole too;
// one folder of 30,000 entries holds the same entries as 30,000 folders of one entry in one file.
struct SubFolderBank {
    QTemporaryDir dir;
    SubFolderBank(int folders, int lines) {
        for (int f = 0; f < folders; ++f) {
            const QString folder = dir.path() + QStringLiteral("/p%1").arg(f);
            QDir().mkpath(folder);
            QByteArray text;
            text.reserve(qsizetype(lines) * 40);
            for (int i = 0; i < lines; ++i) {
                const QByteArray n = QByteArray::number(f) + '_' + QByteArray::number(i);
                text += "s" + n + ".wav=a" + n + ",0,120,-200,60,25\r\n";
            }
            QFile out(folder + QStringLiteral("/oto.ini"));
            if (out.open(QIODevice::WriteOnly)) out.write(text);
        }
    }
};

void BM_LoadBankOfSubFolders(benchmark::State& state) {
    SubFolderBank bank(int(state.range(0)), int(state.range(1)));
    bool refused = false;
    for (auto _ : state) {
        try {
            LoadOtoIni(bank.dir.path());
            refused = false;
        } catch (const FileError&) {
            refused = true;
        }
        benchmark::DoNotOptimize(OtoTable().size());
    }
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["entries"] = refused ? 0 : double(OtoTable().size());
}
BENCHMARK(BM_LoadBankOfSubFolders)
    ->Args({40, 99999})
    ->Args({6, 33000})
    ->Args({3000, 1})
    ->Args({30000, 1})
    ->Args({1, 30000})
    ->Unit(benchmark::kMillisecond);

// Settling a half-done save of a bank's oto.ini files, which every loading of the bank and every save
// in the voice-bank manager does first: a bank folder of `samples` sample files and frequency tables
// (none of them left by a save) and three pitch sub-folders with their own oto.ini.
void BM_RecoverOtoSave(benchmark::State& state) {
    QTemporaryDir dir;
    const int samples = int(state.range(0));
    for (const char* sub : {"A3", "C4", "F4"}) {
        QDir().mkpath(dir.path() + u'/' + QLatin1String(sub));
        QFile oto(dir.path() + u'/' + QLatin1String(sub) + QStringLiteral("/oto.ini"));
        if (oto.open(QIODevice::WriteOnly)) oto.write("a.wav=a,0,120,-200,60,25\r\n");
    }
    for (int i = 0; i < samples; ++i) {
        QFile wav(dir.path() + QStringLiteral("/s%1.wav").arg(i));
        if (wav.open(QIODevice::WriteOnly)) wav.write("RIFF");
        if (i % 2 == 0) QFile(dir.path() + QStringLiteral("/s%1_wav.frq").arg(i)).open(QIODevice::WriteOnly);
    }
    QFile oto(dir.path() + QStringLiteral("/oto.ini"));
    if (oto.open(QIODevice::WriteOnly)) oto.write("s0.wav=a,0,120,-200,60,25\r\n");
    oto.close();
    for (auto _ : state) RecoverOtoSave(dir.path());
    state.counters["entries"] = double(samples + samples / 2 + 4);
}
BENCHMARK(BM_RecoverOtoSave)->Arg(3300)->Arg(33000)->Unit(benchmark::kMillisecond);

void BM_LookupNoteOto(benchmark::State& state) {
    GeneratedBank bank(20000);
    LoadOtoIni(bank.dir.path());
    LoadPrefixMap(bank.dir.path());
    const QString lyric = QStringLiteral("- か100_3");
    for (auto _ : state) {
        float pre = 0, ovl = 0;
        benchmark::DoNotOptimize(LookupNoteOto(40, lyric, pre, ovl));
    }
}
BENCHMARK(BM_LookupNoteOto);

// The lookups whose cost the letter case of sample extensions could add to: a name the bank lacks
// (tried as it is, with ".wav" and with ".aiff", as in any bank), and a sample found by its name where
// the bank spells the extension in capitals (through the lower-case key the table adds for it). The
// alias lookup above is the common case.
void BM_FindOtoAliasByName(benchmark::State& state) {
    GeneratedBank bank(20000);
    QFile::remove(bank.dir.path() + QStringLiteral("/oto.ini"));
    QFile f(bank.dir.path() + QStringLiteral("/oto.ini"));
    QString text;
    for (int i = 0; i < 20000; ++i) text += QStringLiteral("s%1.WAV=a%1,0,120,-200,60,25\r\n").arg(i);
    if (f.open(QIODevice::WriteOnly)) f.write(Cp932::encode(text));
    f.close();
    LoadOtoIni(bank.dir.path());
    const QString names[] = {QStringLiteral("a12345"), QStringLiteral("nothing"), QStringLiteral("s12345")};
    const QString name = names[state.range(0)];
    for (auto _ : state) {
        QString n = name;
        benchmark::DoNotOptimize(FindOtoAlias(n));
    }
    state.SetLabel(state.range(0) == 0 ? "alias" : state.range(0) == 1 ? "missing" : "name of s.WAV");
}
BENCHMARK(BM_FindOtoAliasByName)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

// A cache folder after a render of a long song (one rendering a note, named as the renderer names
// them): the project settings dialog's question whether it holds any cache file, and the pitch
// editor's look-up of one note's rendering, found by the first try or (a note sung since with another
// lyric, not yet rendered) missed by all three.
void BM_LookAtARenderedCacheFolder(benchmark::State& state) {
    ScopedFakePorts ports;
    ResetPrefixMap();  // a voice bank without a prefix map
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("song.cache"));
    QDir().mkpath(folder);
    const int notes = int(state.range(1));
    for (int i = 0; i < notes; ++i) {
        QFile f(folder + u'/' + CacheFileName(i, QStringLiteral("a"), QStringLiteral("C4"), 550.0f, QStringLiteral("0123abcd")));
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the cache");
            return;
        }
    }
    const int what = int(state.range(0));
    bool right = true;
    for (auto _ : state) {
        if (what == 0)
            right = right && AnyCacheFile(folder);
        else
            right = right && FindNoteCacheFile(folder, notes / 2, what == 1 ? QStringLiteral("?a") : QStringLiteral("i"), 36)
                                 .isEmpty() == (what == 2);
    }
    if (!right) state.SkipWithError("wrong answer");
    if (!ports.messageBox.shown.isEmpty()) state.SkipWithError(ports.messageBox.lastText().toStdString().c_str());
    static const char* names[] = {" files, any cache file?", " files, a note's rendering", " files, a note not rendered"};
    state.SetLabel(std::to_string(notes) + names[what]);
}
BENCHMARK(BM_LookAtARenderedCacheFolder)
    ->ArgsProduct({{0, 1, 2}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The pitch editor's look-up of its note's rendering in a long song: the note worked out as a render
// works it out (on a copy of the song) for the name it renders to now, then its file of that name.
// The song's length is what this measures: the folder holds the note's rendering alone.
void findTheCurrentRendering(benchmark::State& state, bool imported) {
    ScopedFakePorts ports;
    QTemporaryDir dir;
    const int notes = int(state.range(0));
    Song song;
    song.resizeNotes(notes);
    for (int i = 0; i < notes; ++i) {
        song.Lyrics[i] = QStringLiteral("a");
        song.Lengths[i] = imported ? 481 + i % 3 : 480;
        song.NoteNums[i] = 36 + i % 24;
        song.NoteExt[i] = QStringLiteral("::100\t100\t0\t\t\tenv=0 5 35 0 100 100 0");
    }
    song.CacheDir = dir.path();
    const int note = notes / 2;
    QFile f(dir.filePath(CurrentCacheFileNames(song, note, note).value(note)));
    if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the rendering");
        return;
    }
    f.close();
    bool right = true;
    for (auto _ : state) right = right && !FindCurrentNoteCacheFile(song, note).isEmpty();
    if (!right) state.SkipWithError("the rendering was not found");
    state.SetLabel(std::to_string(notes) + " notes");
}
void BM_FindTheCurrentRenderingOfANote(benchmark::State& state) { findTheCurrentRendering(state, false); }
BENCHMARK(BM_FindTheCurrentRenderingOfANote)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same in a song whose lengths are not whole file ticks (an import's).
void BM_FindTheCurrentRenderingOfANoteOfAnImport(benchmark::State& state) { findTheCurrentRendering(state, true); }
BENCHMARK(BM_FindTheCurrentRenderingOfANoteOfAnImport)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
