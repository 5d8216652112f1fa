// What the archive installer spends before its first question on a voice bank whose oto.ini files, one
// in each of many sub-folders, are stated in the archive's directory as a hundred bytes each but hold
// several megabytes of long lines (a few kilobytes stored): the installer adds up the bank's oto.ini
// files before asking, and reads no more of a file than it states.
#include "ZipBuilder.h"
#include "core/Settings.h"
#include "exchange/install/ArchiveInstaller.h"
#include "exchange/install/InstallHost.h"
#include "platform/FakePorts.h"
#include "platform/SystemPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tova;

namespace {

class QuietHost : public InstallHost {
public:
    void ProgressStart(int, int) override {}
    void ProgressSet(const QString&, int) override {}
    void ProgressEnd() override {}
    void SetStatusText(int, const QString&) override {}
    void LoadVoiceBankList() override {}
    void ShowVoiceProfile(const QString&) override {}
    void BuildPluginMenu() override {}
};

quint32 le(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uchar(b[at + i]);
    return v;
}

// States every entry named ".../oto.ini" as `size` bytes, in the directory and in its local header.
void understate(QByteArray& zip, quint32 size) {
    const qsizetype eocd = zip.size() - 22;
    const int count = int(le(zip, eocd + 10, 2));
    qsizetype at = qsizetype(le(zip, eocd + 16, 4));
    for (int i = 0; i < count; ++i) {
        const qsizetype nameLength = le(zip, at + 28, 2);
        if (zip.mid(at + 46, nameLength).endsWith("/oto.ini")) {
            const qsizetype local = qsizetype(le(zip, at + 42, 4));
            for (const qsizetype field : {at + 24, local + 22})
                for (int k = 0; k < 4; ++k) zip[field + k] = char((size >> (8 * k)) & 0xFF);
        }
        at += 46 + nameLength + le(zip, at + 30, 2) + le(zip, at + 32, 2);
    }
}

void BM_InstallerCountsUnderstatedOtoIni(benchmark::State& state) {
    QTemporaryDir base;
    const QString prog = base.path() + QStringLiteral("/prog");
    QDir().mkpath(prog + QStringLiteral("/voice"));
    settings() = Settings{};
    SystemPaths::setProgramFolder(prog);
    // Lines of 4,000 bytes up to just under what one oto.ini may hold.
    QByteArray oto;
    const QByteArray line = "a.wav=a,0,50,0,40,10," + QByteArray(4000 - 22, 'x') + "\r\n";
    while (oto.size() + line.size() < (qint64(8) << 20)) oto += line;
    test::ZipBuilder z;
    z.file("install.txt", "type=voiceset\r\nfolder=lies\r\n").file("character.txt", "name=Lies\r\n");
    for (int f = 0; f < state.range(0); ++f) z.file("p" + QByteArray::number(f) + "/oto.ini", oto);
    const QString path = base.path() + QStringLiteral("/lies.zip");
    z.write(path);
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    QByteArray zip = file.readAll();
    understate(zip, 100);
    file.seek(0);
    file.write(zip);
    file.close();
    ScopedFakePorts ports;
    QuietHost host;
    for (auto _ : state) {
        ports.messageBox.answers.enqueue(MsgResult::Cancel);  // the question to install, when it comes
        ArchiveInstaller installer(host);
        QString message;
        benchmark::DoNotOptimize(installer.PrepareInstall(path, message));
        ports.messageBox.answers.clear();
    }
    state.counters["archiveKB"] = double(zip.size()) / 1024;
    SystemPaths::setProgramFolder(QString());
}
BENCHMARK(BM_InstallerCountsUnderstatedOtoIni)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
