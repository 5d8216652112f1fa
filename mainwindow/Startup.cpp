/*
 * Standalone helpers for the main window's start-up, with no shared state. They build the
 * per-instance temporary folder path and the command-line text, name the default voice folder,
 * check the default voice generator's files against their digests, check that the default bank is
 * whole, and pick the default voice's folder from the voice-bank list.
 */
#include "mainwindow/Startup.h"

#include "core/FileHelpers.h"
#include "platform/PathText.h"
#include "tools/initvox/BankFiles.h"
#include "tools/initvox/SyllableTable.h"

#include <QDir>
#include <QFileInfo>

namespace tova {

QString InstanceTempFolderPath(int instance, const QString& tempVariable, const QString& programFolder) {
    // For example, instance 2 with a non-empty TEMP gives TEMP joined with "tova2"; instance 0, or
    // an empty TEMP, gives the program folder joined with "temp0".
    if (InstanceTempFolderInTempRoot(instance, tempVariable))
        return PathText::join(tempVariable, QStringLiteral("tova") + QString::number(instance));
    return PathText::join(programFolder, QStringLiteral("temp") + QString::number(instance));
}

bool InstanceTempFolderInTempRoot(int instance, const QString& tempVariable) {
    return instance >= 1 && !tempVariable.isEmpty();
}

QString CommandLineText(const QStringList& arguments) {
    QStringList parts;
    for (QString a : arguments) {
        // Start-up may change the current folder (the default-voice generator runs in its own folder), so
        // a relative path that names something here is fixed to the folder the program was started in.
        if (QDir::isRelativePath(a) && QFileInfo::exists(a)) a = QFileInfo(a).absoluteFilePath();
        // Only arguments holding a space are quoted; quotes already inside an argument are left as
        // they are.
        parts << (a.contains(u' ') ? u'"' + a + u'"' : a);
    }
    return parts.join(u' ');
}

QString DefaultVoiceFolder(const QString& programFolder) {
    return PathText::join(programFolder, QStringLiteral("voice/cantu"));
}

bool CheckDefaultVoiceTools(const QString& folder, const QList<DefaultVoiceFile>& files,
                            const std::function<QString(const QString&)>& md5File) {
    // An empty file list is answered with false rather than an empty loop's true.
    if (files.isEmpty()) return false;
    for (const DefaultVoiceFile& f : files) {
        const QString path = PathText::join(folder, f.name);
        // An empty result from SafeDir counts as the file being absent.
        if (SafeDir(path).isEmpty()) return false;
        // The first digest mismatch ends the check; md5File's text is compared exactly, so a
        // difference in case alone fails.
        if (md5File(path) != f.digest) return false;
    }
    return true;
}

bool DefaultVoiceBankWhole(const QString& folder) {
    try {
        const auto table = initvox::SyllableTable::read(PathText::join(folder, QStringLiteral("initvox.txt")));
        return initvox::BankFiles(table, folder).whole();
    } catch (...) {
        return false;
    }
}

QString DefaultVoicePathIn(const QStringList& voiceBankList, const QString& defaultVoiceSetting) {
    if (voiceBankList.isEmpty()) return QString();
    const QString wanted = defaultVoiceSetting.isEmpty() ? QStringLiteral("デフォルト") : defaultVoiceSetting;
    auto fields = [](const QString& entry) {
        QStringList f = entry.split(u'\t');
        while (f.size() < 6) f << QString();
        return f;
    };
    for (const QString& entry : voiceBankList) {
        const QStringList f = fields(entry);
        if (f[0] == wanted) return f[1];
    }
    // With no entry whose name matches, the first entry's folder is used.
    return fields(voiceBankList[0])[1];
}

}  // namespace tova
