#include "render/CacheFolderLookup.h"

#include "platform/PathText.h"
#include "platform/lean/CacheName.h"
#include "platform/lean/Files.h"

#include <QByteArray>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

namespace tova {

namespace {

bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The note index a name begins with ("<index>_", the index in decimal without leading zeros, as a
// cache name begins), or -1.
int64_t leadingIndex(const char* name) {
    int64_t value = 0;
    int digits = 0;
    for (; name[digits] >= '0' && name[digits] <= '9'; ++digits) {
        if (digits == 10) return -1;
        value = value * 10 + (name[digits] - '0');
    }
    if (digits == 0 || name[digits] != '_' || (digits > 1 && name[0] == '0')) return -1;
    return value;
}

}  // namespace

CacheFolderLookup::CacheFolderLookup(const QString& folderOnDisk, int32_t first, int32_t last, const QStringList& ownNames)
    : folder_(folderOnDisk), first_(first), last_(last) {
    for (const QString& name : ownNames) ownNames_.push_back(QFile::encodeName(name).toStdString());
}

void CacheFolderLookup::readFolder() {
    if (read_) return;
    read_ = true;
    DIR* d = ::opendir(QFile::encodeName(folder_.isEmpty() ? QStringLiteral(".") : folder_).constData());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const int64_t index = leadingIndex(e->d_name);
        if (index >= first_ && index <= last_) {
            entries_[int32_t(index)].push_back(Entry{e->d_name, e->d_type});
            continue;
        }
        const char* raw = e->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
        for (const std::string& own : ownNames_)
            if (lean::Files::mayFoldAlike(raw, own) && lean::Files::compareFolded(raw, own) == 0) {
                ownEntries_.emplace_back(raw);
                break;
            }
    }
    ::closedir(d);
}

const std::vector<CacheFolderLookup::Entry>* CacheFolderLookup::entriesOf(int32_t index) const {
    const auto found = entries_.constFind(index);
    return found == entries_.cend() ? nullptr : &*found;
}

bool CacheFolderLookup::has(const QString& name) {
    if (isRegularFile(PathText::join(folder_, name))) return true;
    const QByteArray written = QFile::encodeName(name);
    const int64_t index = leadingIndex(written.constData());
    if (index < first_ || index > last_) return false;
    readFolder();
    const std::vector<Entry>* entries = entriesOf(int32_t(index));
    if (!entries) return false;
    const QString wanted = name.toCaseFolded();
    for (const Entry& entry : *entries) {
        if (entry.type != DT_REG) continue;
        const QByteArray bytes = QByteArray::fromStdString(entry.name);
        const QString listed = QFile::decodeName(bytes);
        // A name holding "\" (read as a separator) or whose bytes do not read back as the same text
        // does not lead back to the file.
        if (bytes.contains('\\') || QFile::encodeName(listed) != bytes) continue;
        if (listed.toCaseFolded() == wanted) return true;
    }
    return false;
}

QString CacheFolderLookup::placeOf(const QString& ownName) {
    const QString written = PathText::join(folder_, ownName);
    if (const auto found = foundAsWritten_.constFind(ownName); found != foundAsWritten_.cend()) return *found;
    struct stat st {};
    if (::stat(QFile::encodeName(written).constData(), &st) == 0) {
        foundAsWritten_.insert(ownName, written);
        return written;
    }
    readFolder();
    // Of the entries read, those still there (the render may have removed one since) whose names equal
    // the name without regard to case; the first in byte order is the one a look at the folder finds.
    const std::string name = QFile::encodeName(ownName).toStdString();
    const std::string* best = nullptr;
    for (const std::string& entry : ownEntries_) {
        if (lean::Files::compareFolded(entry, name) != 0 || (best && *best <= entry)) continue;
        const QString path = PathText::join(folder_, QFile::decodeName(QByteArray::fromStdString(entry)));
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0) best = &entry;
    }
    return best ? PathText::join(folder_, QFile::decodeName(QByteArray::fromStdString(*best))) : written;
}

QStringList CacheFolderLookup::renderingsOf(int32_t index) {
    QStringList paths;
    if (index < first_ || index > last_) return paths;
    readFolder();
    const std::vector<Entry>* entries = entriesOf(index);
    if (!entries) return paths;
    for (const Entry& entry : *entries) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(entry.name));
        if (lean::renderCacheNoteIndex(std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()))) != index) continue;
        const QString path = PathText::join(folder_, name);
        // A folder, or a link to one, is no rendering; the folder tells the kind of most entries.
        bool folder = entry.type == DT_DIR;
        if (entry.type == DT_LNK || entry.type == DT_UNKNOWN) {
            struct stat st {};
            folder = ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (!folder) paths << path;
    }
    return paths;
}

}  // namespace tova
