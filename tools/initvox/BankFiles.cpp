/*
 * Checks a bank folder on disk against the syllable table: every path is the folder joined with a
 * file name and then resolved, and each entry's wave is its sample name plus ".wav". complete()
 * looks for the waves and the two text files, while samplesWithoutTable() looks for the frequency
 * table of each entry that has text.
 */
#include "tools/initvox/BankFiles.h"

#include "core/WaveFiles.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"

namespace tova::initvox {
namespace {

QString sampleFile(const SyllableTable::Entry& entry) { return entry.sample + QStringLiteral(".wav"); }

}  // namespace

BankFiles::BankFiles(SyllableTable table, QString folder) : table_(std::move(table)), folder_(std::move(folder)) {}

QString BankFiles::path(const QString& file) const { return FileSystem::resolve(PathText::join(folder_, file)); }

bool BankFiles::complete() const {
    if (!FileSystem::isFile(path(QStringLiteral("oto.ini"))) || !FileSystem::isFile(path(QStringLiteral("character.txt")))) {
        return false;
    }
    for (const SyllableTable::Entry& entry : table_.entries) {
        if (!FileSystem::isFile(path(sampleFile(entry)))) return false;
    }
    return true;
}

QStringList BankFiles::samplesWithoutTable() const {
    QStringList missing;
    for (const SyllableTable::Entry& entry : table_.entries) {
        // Entries with empty text are not spoken, so they are never listed here, whether or not a
        // table exists.
        if (entry.text.isEmpty()) continue;
        if (!FileSystem::isFile(FrqTableName(path(sampleFile(entry))))) missing << sampleFile(entry);
    }
    return missing;
}

}  // namespace tova::initvox
