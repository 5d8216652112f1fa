#include "voicebank/FreqTableCommands.h"

#include "core/FileHelpers.h"
#include "core/MessageTable.h"
#include "core/Processes.h"
#include "core/Settings.h"
#include "core/WaveFiles.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Ports.h"
#include "platform/lean/Files.h"
#include "render/AliasLookup.h"
#include "render/CacheFiles.h"
#include "voicebank/OtoIniFiles.h"
#include "voicebank/Tool2Calls.h"
#include "voicebank/VoiceBankManager.h"
#include "voicebank/VoiceBankToolsView.h"

#include <QFile>


namespace tova {
namespace {

const QString kMark = QStringLiteral("○");

// The sample's path on disk, or "" when the row names no existing sample of the bank. Its file name
// is spelled as the row spells it where the two differ only in letter case (oto.ini's "a.wav" for the
// file "A.WAV"): tool 2 names the table after the sample it is given, and a table made here is to be
// the one a tool given the bank's oto.ini line makes and reads ("a_wav.frq").
QString existingSample(const VoiceBankManager& manager, const QString& name) {
    const QString path = SampleFilePath(manager.VoiceFolder, name);
    if (path.isEmpty() || !FileSystem::isFile(path)) return QString();
    const QString onDisk = FileSystem::resolve(path);
    const qsizetype at = PathText::lastSeparator(onDisk) + 1;
    const QString file = path.mid(PathText::lastSeparator(path) + 1);
    if (onDisk.mid(at).compare(file, Qt::CaseInsensitive) == 0) return onDisk.left(at) + file;
    return onDisk;
}

bool tableExists(const QString& samplePath) { return FileSystem::isFile(FrqTableOf(samplePath)); }

// A sample in a sub-folder that is a link out of the bank: tool 2 makes a table beside the sample it is
// given, so its table would be made in the folder outside.
bool outsideBank(const VoiceBankManager& manager, const QString& sample) {
    const std::string bank = QFile::encodeName(FileSystem::resolve(manager.VoiceFolder)).toStdString();
    return lean::Files::placeInside(QFile::encodeName(FrqTableName(sample)).toStdString(), bank).error ==
           lean::Files::kLeadsOutside;
}

// The sample to make a table for, as existingSample gives it; "" for one outside the bank, whose name
// goes to `left`.
QString sampleToRun(const VoiceBankManager& manager, const QString& name, QStringList& left) {
    const QString sample = existingSample(manager, name);
    if (sample.isEmpty() || !outsideBank(manager, sample)) return sample;
    left << name;
    return QString();
}

// Says once which samples got no table because they lie outside the bank.
void tellLeft(const QStringList& left) {
    if (left.isEmpty()) return;
    Ports::msgBox(QStringLiteral("次のサンプルは音源フォルダの外を指すリンクのフォルダにあるため、周波数表を作りませんでした。\n") +
                      left.join(u'\n'),
                  MsgButtons::OK, MsgIcon::Exclamation);
}

// Clears the busy flag however the command ends.
struct BusyScope {
    VoiceBankManager& m;
    explicit BusyScope(VoiceBankManager& manager) : m(manager) { m.Busy = true; }
    ~BusyScope() { m.Busy = false; }
};

struct RunScope {
    VoiceBankToolsView& v;
    RunScope(VoiceBankToolsView& view, int count) : v(view) { v.beginRun(count); }
    ~RunScope() { v.endRun(); }
};

}  // namespace

QString FreqTableCommands::ToolPath() { return settings().Tool2Path; }

bool FreqTableCommands::GenerateFreqTable(VoiceBankManager& manager, const QString& name) {
    QStringList left;
    const QString sample = sampleToRun(manager, name, left);
    tellLeft(left);
    if (sample.isEmpty()) return false;
    tool_.runAndWait(QuoteString(ToolPath()) + u' ' + QuoteString(sample) + u' ' +
                     QuoteString(PathText::join(TempFolder, QStringLiteral("temp.wav"))) +
                     QStringLiteral(" 100 100 GN 0 100"));
    DeleteVoiceCacheFiles(manager.CacheFolder, WithoutSampleExtension(name));
    return true;
}

void FreqTableCommands::execLibrary(const QString& samplePath) {
    // The library's answer is not looked at: a sample it cannot read keeps its old table and mark.
    tool_.libraryExec({samplePath, QStringLiteral("nul"), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("GN"),
                       QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("120"), QString()});
}

void FreqTableCommands::cmdDeleteFreqList_Click(VoiceBankManager& manager) {
    BusyScope busy(manager);
    if (qAbs(manager.RepeatCount) >= 10) {
        manager.RepeatCount = 0;
        view_.showFreqGenerator(manager.VoiceFolder);
        return;
    }
    if (manager.multiSelect) runMany(manager);
    else runOne(manager);
}

void FreqTableCommands::runMany(VoiceBankManager& manager) {
    if (Ports::msgBox(GetMessage(QStringLiteral("選択したエントリの周波数表を再作成します。")), MsgButtons::OKCancel,
                      MsgIcon::Exclamation) != MsgResult::OK)
        return;
    QList<int> chosen;
    for (int i = 0; i < manager.rows.size(); ++i)
        if (manager.rows[i].selected) chosen << i;
    QStringList left;

    if (settings().UseDLL) {
        RunScope run(view_, int(chosen.size()));
        StopRequested = 0;
        int done = 0;
        for (const int row : chosen) {
            const QString sample = sampleToRun(manager, manager.rows[row].text, left);
            if (sample.isEmpty()) continue;
            view_.advance(++done);
            execLibrary(sample);
            if (StopRequested != 0) break;
        }
    } else {
        QString text;
        for (const int row : chosen) {
            const QString sample = sampleToRun(manager, manager.rows[row].text, left);
            if (sample.isEmpty()) continue;
            text += QuoteString(ToolPath()) + u' ' + QuoteString(sample) + QStringLiteral(" nul 100 100 GN 0 100\r\n");
        }
        const QString batch = PathText::join(TempFolder, QStringLiteral("temp.bat"));
        QString reason;
        if (!ReplaceFile(batch, Cp932::encodeMarked(text), &reason))
            throw FileError(GetMessage(QStringLiteral("{1}を保存できませんでした。"), batch) + u'\n' + reason, 75);
        tool_.runBatchAndWait(FileSystem::resolve(batch));
    }

    for (const int row : chosen) {
        SampleRow& r = manager.rows[row];
        const QString sample = existingSample(manager, r.text);
        if (sample.isEmpty() || !tableExists(sample)) continue;
        r.item(7) = kMark;
        DeleteVoiceCacheFiles(manager.CacheFolder, WithoutSampleExtension(r.text));
    }
    manager.ShowParams();
    tellLeft(left);
}

void FreqTableCommands::runOne(VoiceBankManager& manager) {
    const int row = manager.selectedRow;
    if (row < 0 || row >= manager.rows.size()) return;
    const QString name = manager.rows[row].text;
    if (Ports::msgBox(GetMessage(QStringLiteral("「{1}」の周波数表を再作成します。"), MessageArg::userText(name)), MsgButtons::OKCancel,
                      MsgIcon::Exclamation) != MsgResult::OK) {
        manager.RepeatCount = manager.RepeatCount > 0 ? 0 : manager.RepeatCount - 1;
        return;
    }
    QStringList left;
    const QString sample = sampleToRun(manager, name, left);
    tellLeft(left);
    if (!sample.isEmpty()) {
        if (settings().UseDLL) {
            RunScope run(view_, 1);
            StopRequested = 0;
            view_.advance(1);
            execLibrary(sample);
        } else {
            tool_.runAndWait(QuoteString(ToolPath()) + u' ' + QuoteString(sample) + QStringLiteral(" nul 100 100 GN 0 100"));
        }
        if (tableExists(sample)) {
            manager.rows[row].item(7) = kMark;
            if (manager.rows[row].key == manager.CurrentKey) manager.cmdFreqListEnabled = true;
        }
        DeleteVoiceCacheFiles(manager.CacheFolder, WithoutSampleExtension(name));
    }
    manager.RepeatCount = manager.RepeatCount < 0 ? 0 : manager.RepeatCount + 1;
}

bool FreqTableCommands::cmdFreqList_Click(VoiceBankManager& manager) {
    const int row = manager.selectedRow;
    if (row < 0 || row >= manager.rows.size()) return false;
    const QString sample = SampleFilePath(manager.VoiceFolder, manager.rows[row].text);
    if (sample.isEmpty()) return false;
    return view_.loadFreqFile(sample, manager.VoiceFolder);
}

void FreqTableCommands::Label18_DblClick(VoiceBankManager& manager) { view_.showFreqGenerator(manager.VoiceFolder); }

}  // namespace tova
