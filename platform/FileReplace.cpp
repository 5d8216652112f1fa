/*
 * Wraps lean::AtomicFile for Qt callers: each constructor resolves the path, encodes it to the
 * system's file-name bytes and opens the atomic file, while write, commit, cancel and the error
 * calls forward to it. Failures become words through SystemErrorText. ReplaceFile and
 * ReplaceFileInside build one file, write all bytes, then commit.
 */
#include "platform/FileReplace.h"

#include "platform/FileSystem.h"
#include "platform/SystemErrorText.h"
#include "platform/lean/Files.h"

#include <QFile>

#include <cerrno>

namespace tova {

// path_ keeps the caller's spelling for messages; only the atomic file gets the resolved path.
ReplacingFile::ReplacingFile(const QString& path)
    : path_(path),
      file_(std::make_unique<lean::AtomicFile>(QFile::encodeName(FileSystem::resolve(path)).toStdString(),
                                               lean::AtomicFile::Leftovers::Remove)) {}

ReplacingFile::ReplacingFile(const QString& path, const QString& insideOf)
    : path_(path),
      file_(std::make_unique<lean::AtomicFile>(QFile::encodeName(FileSystem::resolve(path)).toStdString(),
                                               lean::AtomicFile::Leftovers::Remove,
                                               QFile::encodeName(FileSystem::resolve(insideOf)).toStdString())) {}

ReplacingFile::~ReplacingFile() = default;

bool ReplacingFile::isOpen() const { return file_->isOpen(); }

bool ReplacingFile::write(const char* data, qint64 size) {
    // A negative size is refused before the cast, which would otherwise turn it into a huge
    // unsigned count.
    return size >= 0 && file_->write(data, std::size_t(size));
}

bool ReplacingFile::commit() { return file_->commit(); }

void ReplacingFile::cancel() { file_->cancel(); }

int ReplacingFile::errorNumber() const { return file_->errorNumber(); }

QString ReplacingFile::reason() const { return SystemErrorText(errorNumber()); }

QString ReplacingFile::errorText() const { return path_ + QStringLiteral(": ") + reason(); }

namespace {

bool replaceWith(ReplacingFile& file, const QByteArray& bytes, QString* reason) {
    // Short-circuit: commit runs only after the write succeeded; either failure leaves the reason
    // in the file's error number.
    if (file.write(bytes) && file.commit()) return true;
    if (reason) *reason = file.reason();
    return false;
}

}  // namespace

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* reason) {
    ReplacingFile file(path);
    return replaceWith(file, bytes, reason);
}

bool ReplaceFileInside(const QString& path, const QString& insideOf, const QByteArray& bytes, QString* reason) {
    ReplacingFile file(path, insideOf);
    return replaceWith(file, bytes, reason);
}

}  // namespace tova
