// What the voice-bank manager's window costs at a real bank's size and at ten times that: opening it,
// one edited value, one duplicated row, and saving one changed value. Each runs on a bank of 3,300 and
// of 33,000 entries; the figures of the two sizes give how each step grows with the bank.
//
// The bank is shaped as real ones are: a folder oto.ini and three pitch sub-folders with their own,
// three aliases per sample, code page 932 text with CR LF line ends, a frequency table for half of the
// samples. The opening is also measured on a bank of one alias per sample (three times the files).

#include "voicebank/VoiceBankManager.h"
#include "voicebank/ui/frmVoicesetManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

const char* const kFolders[] = {"", "A3", "C4", "F4"};

// A bank of `entries` entries spread over the folder and its three sub-folders.
struct SizedBank {
    const int aliasesPerSample;
    QTemporaryDir dir;
    QString root;
    QString cache;
    QString lookup;  // the alias of an entry the window is opened for

    SizedBank(int entries, int perSample)
        : aliasesPerSample(perSample), root(dir.path() + QStringLiteral("/bank")),
          cache(dir.path() + QStringLiteral("/cache")) {
        QDir().mkpath(cache);
        const int samples = entries / aliasesPerSample;
        const int perFolder = samples / 4;
        // Kana of the aliases: か, さ, た, な, は, ま in code page 932.
        const QByteArray kana[] = {"\x82\xa9", "\x82\xb3", "\x82\xbd", "\x82\xc8", "\x82\xcd", "\x82\xdc"};
        for (int f = 0; f < 4; ++f) {
            const QString folder = f == 0 ? root : root + u'/' + QLatin1String(kFolders[f]);
            QDir().mkpath(folder);
            const QByteArray pitch = kFolders[f];
            QByteArray oto;
            const int count = f == 3 ? samples - 3 * perFolder : perFolder;
            for (int s = 0; s < count; ++s) {
                const int n = f * perFolder + s;
                // Sample names begin with different kana too, so that the list's sort order mixes them.
                const QByteArray file = kana[n % 6] + QByteArray::number(n).rightJustified(5, '0') + ".wav";
                for (int a = 0; a < aliasesPerSample; ++a) {
                    const QByteArray alias = (a == 0 ? QByteArray("- ") : QByteArray("a ")) + kana[(n + a) % 6] +
                                             QByteArray::number(n) + (a == 2 ? "_2" : "") + pitch;
                    oto += file + '=' + alias + ',' + QByteArray::number(100 + n % 300) + ",120," +
                           QByteArray::number(-200 - a) + ",60,20\r\n";
                }
                touch(folder + u'/' + decoded(file));
                if (n % 2 == 0) {
                    QByteArray frq = file;
                    frq.replace(".wav", "_wav.frq");
                    touch(folder + u'/' + decoded(frq));
                }
            }
            QFile ini(folder + QStringLiteral("/oto.ini"));
            ini.open(QIODevice::WriteOnly);
            ini.write(oto);
        }
        const int middle = perFolder / 2;  // in the folder itself, whose aliases carry no pitch
        lookup = aliasesPerSample > 1 ? QStringLiteral("a ") + decoded(kana[(middle + 1) % 6]) + QString::number(middle)
                                      : QStringLiteral("- ") + decoded(kana[middle % 6]) + QString::number(middle);
    }

    static QString decoded(const QByteArray& cp932) {
        // The names use only hiragana, whose code page 932 codes follow their Unicode order.
        QString out;
        for (qsizetype i = 0; i < cp932.size(); ++i) {
            const uchar c = uchar(cp932[i]);
            if (c == 0x82 && i + 1 < cp932.size()) {
                out += QChar(0x3041 + (uchar(cp932[i + 1]) - 0x9f));
                ++i;
            } else {
                out += QLatin1Char(char(c));
            }
        }
        return out;
    }
    static void touch(const QString& path) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
    }
};

SizedBank& sizedBank(int entries, int aliasesPerSample = 3) {
    static std::map<std::pair<int, int>, std::unique_ptr<SizedBank>> banks;
    auto& b = banks[{entries, aliasesPerSample}];
    if (!b) b = std::make_unique<SizedBank>(entries, aliasesPerSample);
    return *b;
}

// The manager's window opened on the bank, as the alias-editing command opens it for a note.
struct OpenWindow {
    tova::frmVoicesetManager form;
    SizedBank& bank;
    explicit OpenWindow(int entries, int aliasesPerSample = 3) : bank(sizedBank(entries, aliasesPerSample)) {
        form.show();
        open();
    }
    bool open() {
        const bool shown = form.logic().BeginShow(bank.root, bank.lookup, QString(), bank.cache, false);
        form.refreshFromModel();
        QCoreApplication::processEvents();
        return shown;
    }
    tova::VoiceBankManager& logic() { return form.logic(); }
    // A click on a row, as the list reports it.
    void click(int row) {
        logic().selectRow(row);
        logic().ListView1_MouseDown(row);
        form.refreshFromModel();
    }
    // One value typed into the offset box and set.
    void setOffset(const QString& value) {
        logic().txtOffset = value;
        logic().cmdSet_Click();
        form.refreshFromModel();
        QCoreApplication::processEvents();
    }
};

void sizes(benchmark::internal::Benchmark* b) { b->Arg(3300)->Arg(33000)->Unit(benchmark::kMillisecond); }

void BM_ManagerOpen(benchmark::State& state) {
    OpenWindow w(int(state.range(0)));
    for (auto _ : state)
        if (!w.open()) state.SkipWithError("the window was not shown");
    state.counters["rows"] = double(w.logic().rows.size());
}
BENCHMARK(BM_ManagerOpen)->Apply(sizes);

// A bank of one alias per sample: a file for every entry.
void BM_ManagerOpenOneAliasPerSample(benchmark::State& state) {
    OpenWindow w(int(state.range(0)), 1);
    for (auto _ : state)
        if (!w.open()) state.SkipWithError("the window was not shown");
    state.counters["rows"] = double(w.logic().rows.size());
}
BENCHMARK(BM_ManagerOpenOneAliasPerSample)->Apply(sizes);

// A bank of `folders` sub-folders each with an oto.ini of `lines` entries, code page 932 text with CR LF
// line ends: 30,000 folders of one entry hold the same entries as one folder of 30,000.
struct SubFolderBank {
    QTemporaryDir dir;
    QString root;
    QString cache;
    SubFolderBank(int folders, int lines)
        : root(dir.path() + QStringLiteral("/bank")), cache(dir.path() + QStringLiteral("/cache")) {
        QDir().mkpath(cache);
        for (int f = 0; f < folders; ++f) {
            const QString folder = root + QStringLiteral("/p%1").arg(f);
            QDir().mkpath(folder);
            QByteArray text;
            for (int i = 0; i < lines; ++i) {
                const QByteArray n = QByteArray::number(f) + '_' + QByteArray::number(i);
                text += "s" + n + ".wav=\x82\xa9" + n + ",0,120,-200,60,25\r\n";
            }
            QFile out(folder + QStringLiteral("/oto.ini"));
            out.open(QIODevice::WriteOnly);
            out.write(text);
        }
    }
};

void BM_ManagerOpenBankOfSubFolders(benchmark::State& state) {
    SubFolderBank bank(int(state.range(0)), int(state.range(1)));
    tova::frmVoicesetManager form;
    form.show();
    for (auto _ : state) {
        if (!form.logic().BeginShow(bank.root, QStringLiteral("\u304b0_0"), QString(), bank.cache, false))
            state.SkipWithError("the window was not shown");
        form.refreshFromModel();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(form.logic().rows.size());
}
BENCHMARK(BM_ManagerOpenBankOfSubFolders)->Args({30000, 1})->Args({1, 30000})->Unit(benchmark::kMillisecond);

void BM_ManagerEditOne(benchmark::State& state) {
    OpenWindow w(int(state.range(0)));
    const int row = int(w.logic().rows.size() / 2);
    w.click(row);
    int n = 0;
    for (auto _ : state) w.setOffset(QString::number(100 + (++n % 2)));
}
BENCHMARK(BM_ManagerEditOne)->Apply(sizes);

void BM_ManagerDuplicateOne(benchmark::State& state) {
    OpenWindow w(int(state.range(0)));
    w.click(int(w.logic().rows.size() / 2));
    for (auto _ : state) {
        w.logic().cmdCopy_Click();
        w.form.refreshFromModel();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ManagerDuplicateOne)->Apply(sizes);

// One value changed, then saved as OK saves (the list stays open).
void BM_ManagerSaveOneChange(benchmark::State& state) {
    OpenWindow w(int(state.range(0)));
    const int row = int(w.logic().rows.size() / 2);
    w.click(row);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.setOffset(QString::number(100 + (++n % 2)));
        state.ResumeTiming();
        if (!w.logic().SaveOtoIni()) state.SkipWithError("not saved");
        w.form.refreshFromModel();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ManagerSaveOneChange)->Apply(sizes);

}  // namespace
