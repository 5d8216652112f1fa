/*
 * Implements clsIniFile's file side: Load parses the file into map_ and records the path, the
 * entries and the encoding it found. Save then compares the current entries with that record and
 * writes only when they differ. Save writes through ReplaceFile in the recorded encoding and then
 * deletes the copy in the old place. A clsIniFile that was never loaded saves in code page 932 and
 * always writes.
 */
#include "core/clsIniFile.h"

#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/FileReplace.h"
#include "platform/FileSystem.h"
#include "platform/InPlaceRecovery.h"
#include "platform/SystemErrorText.h"
#include "platform/SystemPaths.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace tova {
namespace {

QString settingsFolder() { return FileSystem::resolve(SystemPaths::programFolder() + QStringLiteral("/settings")); }

}  // namespace

QString clsIniFile::filePath() const {
    return FileSystem::resolve(settingsFolder() + u'/' + name_ + QStringLiteral(".ini"));
}

QString clsIniFile::oldFilePath() const {
    return FileSystem::resolve(SystemPaths::programFolder() + u'/' + name_ + QStringLiteral(".ini"));
}

bool clsIniFile::setValue(const QString& key, const QString& value) {
    // map_.setValue answers whether the key was present; only an absent key is added.
    if (map_.setValue(key, value)) return true;
    map_.add(key, value);
    return false;
}

QList<std::pair<QString, QString>> clsIniFile::entries() const {
    QList<std::pair<QString, QString>> out;
    for (const QString& key : map_.Keys()) {
        if (!map_.ContainsKey(key)) continue;  // removed since it was added
        out.append({key, map_.Value(key)});
    }
    return out;
}

bool clsIniFile::Save() {
    if (name_.isEmpty()) return true;
    const QList<std::pair<QString, QString>> now = entries();
    // The path must match too, so a file loaded from the old place is always rewritten into the
    // "settings" folder. A file deleted since loading is also rewritten.
    if (!loadedFrom_.isEmpty() && loadedFrom_ == filePath() && now == loaded_ && FileSystem::isFile(loadedFrom_))
        return true;  // nothing changed: the file stays as it is
    lastError_.clear();
    const QString folder = settingsFolder();
    // Cleared so that a failing mkpath reports its own errno rather than an older one.
    errno = 0;
    if (!FileSystem::isFolder(folder) && !QDir().mkpath(folder)) {
        lastError_ = folder + QStringLiteral(": ") + SystemErrorText(errno);
        return false;
    }

    QString text;
    for (const auto& [key, value] : now) text += key + u'=' + value + QStringLiteral("\r\n");
    QString reason;
    if (!ReplaceFile(filePath(), Cp932::encodeAs(text, encoding_), &reason)) {
        lastError_ = filePath() + QStringLiteral(": ") + reason;
        return false;
    }
    // The written entries become the new snapshot, so an immediate second Save writes nothing.
    loadedFrom_ = filePath();
    loaded_ = now;

    const QString old = oldFilePath();
    if (FileSystem::isFile(old)) QFile::remove(old);  // a failed delete is harmless: the new file is written
    return true;
}

int clsIniFile::Load() {
    if (name_.isEmpty()) return 0;
    QString path = filePath();
    if (!FileSystem::isFile(path)) path = oldFilePath();
    map_.Clear();
    loadedFrom_.clear();
    loaded_.clear();
    // Reset before the existence check, so a name with no file saves as code page 932.
    encoding_ = Cp932::TextEncoding::Cp932;
    if (!FileSystem::isFile(path)) return 0;
    SettleInterruptedSave(FileSystem::resolve(path));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FileError(QStringLiteral("ファイルを開けません: ") + path, 75);
    const QString text = Cp932::decodeMarked(file.readAll(), nullptr, &encoding_);
    if (file.error() != QFileDevice::NoError) throw IoError(QStringLiteral("ファイルを読めません: ") + path);

    int lines = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        // A line ends at CR LF, a lone CR or a lone LF; a last line without an end counts too.
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
        const QString line = text.mid(start, end - start);
        // A CR LF pair counts as one line end. In "a=1\r\nb=2", end stops at the CR (3), moves to
        // the LF (4), and the next line starts at 5.
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ++end;
        start = end + 1;

        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        // For a key that is already present, add keeps the stored value, so the first line of a
        // duplicate key wins.
        map_.add(line.left(eq), line.mid(eq + 1));
        ++lines;
    }
    loadedFrom_ = path;
    loaded_ = entries();
    return lines;
}

}  // namespace tova
