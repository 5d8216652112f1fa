/*
 * Writes, checks and reads the spectrum cache file kept beside each wave file. NeedsBuild decides
 * from existence, exact size, the four-byte magic and modification times. BuildIfNeeded calls it,
 * computes one fixed-width row per analysis frame and streams the rows through a ReplacingFile
 * that is committed only at the end. On the reading side, open loads the whole file into memory
 * once and row copies single rows out of it. DeleteAll clears the cache files of a bank.
 */
#include "voicebank/SpectrumCache.h"

#include "platform/FileReplace.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "voicebank/BankFolders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace tova {
namespace {

// Only the four letters are compared, not the terminating zero of kMagic; a head shorter than four
// bytes fails.
bool hasMagic(const QByteArray& head) { return head.size() >= 4 && std::memcmp(head.constData(), SpectrumCache::kMagic, 4) == 0; }

QByteArray readHead(const QString& path) {
    QFile f(path);
    // A file that cannot be opened yields an empty head, which fails the magic check and forces a
    // rebuild.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(4);
}

}  // namespace

QString SpectrumCache::PathFor(const QString& wavePath) { return FileSystem::resolve(wavePath) + QStringLiteral(".kspx"); }

std::int64_t SpectrumCache::FileSize(std::int64_t rows) { return 4 + std::int64_t(kSpectrumBins) * rows; }

bool SpectrumCache::NeedsBuild(const QString& wavePath, std::int64_t rows) {
    const QString cache = PathFor(wavePath);
    const QFileInfo info(cache);
    if (!info.isFile() || info.size() == 0) return true;
    // The size must match exactly: with 100 rows the file must be 4 + 256 × 100 = 25604 bytes.
    if (info.size() != FileSize(rows) || !hasMagic(readHead(cache))) return true;
    const QFileInfo sample(FileSystem::resolve(wavePath));
    // A missing sample leaves an otherwise valid cache in use.
    return sample.exists() && sample.lastModified() > info.lastModified();
}

SpectrumCache::Build SpectrumCache::BuildIfNeeded(const QString& wavePath, const QVector<std::int16_t>& samples,
                                                  int channels, const Progress& progress, const QString& bank) {
    const std::int64_t rows = SpectrumRowCount(samples.size(), channels);
    if (!NeedsBuild(wavePath, rows)) return Build::Current;

    // A file of the bank: a link of the cache's name that leads out of it is replaced, never written
    // through.
    const QString cache = PathFor(wavePath);
    ReplacingFile file(cache, bank.isEmpty() ? QFileInfo(cache).absolutePath() : bank);
    if (!file.isOpen()) return Build::NotWritable;
    // Rows are gathered and written in large blocks; every write is checked.
    QByteArray pending(kMagic, 4);
    const QVector<double> table = MakeSinTable(kSpectrumWindow);
    // For an empty sample array last is -1.
    const std::int64_t last = samples.size() - 1;
    // Each row advances kSpectrumStep frames, so the position in the interleaved array moves by
    // that amount times the channel count. Zero channels count as one, so the position still
    // advances.
    const std::int64_t step = std::int64_t(kSpectrumStep) * std::max(channels, 1);
    for (std::int64_t f = 0, pos = 0; f < rows; ++f, pos += step) {
        const auto row = ComputeSpectrumCacheRow(samples, channels, f * kSpectrumStep, table);
        pending.append(reinterpret_cast<const char*>(row.data()), kSpectrumBins);
        // Blocks are flushed once at least 64 KiB (1 << 16 bytes) are pending.
        if (pending.size() >= (1 << 16)) {
            if (!file.write(pending)) return Build::NotWritable;
            pending.clear();
        }
        // progress receives the interleaved array position, not the row index.
        if (progress && progress(pos, last)) {
            file.cancel();
            return Build::Cancelled;
        }
    }
    // The last partial block is written, and only then is the file committed under the cache's
    // name.
    if (!file.write(pending) || !file.commit()) return Build::NotWritable;
    return Build::Built;
}

void SpectrumCache::DeleteAll(const QString& voiceFolder) {
    if (voiceFolder.isEmpty() || !FileSystem::isFolder(voiceFolder)) return;
    const QString root = FileSystem::resolve(voiceFolder);
    QStringList folders{root};
    for (const QString& name : DirectSubFolders(root)) folders << PathText::join(root, name);
    for (const QString& folder : folders)
        for (const QString& name : FileSystem::list(folder, QStringLiteral("*.kspx"), false)) {
            const QString path = PathText::join(folder, name);
            // The isFile check leaves a folder whose name ends in ".kspx" untouched.
            if (QFileInfo(path).isFile()) QFile::remove(path);
        }
}

bool SpectrumCache::open(const QString& wavePath, std::int64_t rows) {
    // State is cleared first, so a failed open leaves usable() false.
    bytes_.clear();
    rows_ = 0;
    QFile f(PathFor(wavePath));
    // The size is checked before reading so a wrong file is never loaded whole. A rows value of 0
    // or less never opens anything.
    if (rows <= 0 || f.size() != FileSize(rows) || !f.open(QIODevice::ReadOnly)) return false;
    QByteArray all = f.readAll();
    // The size is checked again on the bytes read, because the file may change between the two
    // checks.
    if (all.size() != FileSize(rows) || !hasMagic(all)) return false;
    bytes_ = std::move(all);
    rows_ = rows;
    return true;
}

std::array<std::uint8_t, kSpectrumBins> SpectrumCache::row(std::int64_t f) const {
    std::array<std::uint8_t, kSpectrumBins> out{};
    if (f < 0 || f >= rows_) return out;
    // Row f begins after the 4-byte magic, at 4 + 256 × f.
    std::memcpy(out.data(), bytes_.constData() + 4 + f * kSpectrumBins, kSpectrumBins);
    return out;
}

}  // namespace tova
