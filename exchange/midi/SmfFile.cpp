/*
 * Reads a MIDI file from a seekable device through a 64 KiB read-ahead window, with positions
 * counted from where the device stood when it was opened. An optional chunk end bounds every read,
 * skip and remaining(): beginChunk sets it, endChunk jumps to it, and moveTo clears it. open(path)
 * owns its QFile, while open(device) only borrows the device. Each open resets the running status
 * and the last track name that track parsing keeps here.
 */
#include "exchange/midi/SmfFile.h"

#include "exchange/midi/SmfFormatError.h"
#include "platform/FileSystem.h"

#include <QFile>

#include <cstring>

namespace tova {

namespace {

constexpr qint64 ReadAhead = 64 * 1024;

}  // namespace

SmfFile::SmfFile() = default;
SmfFile::~SmfFile() = default;

void SmfFile::open(const QString& path) {
    close();
    // Any previous file is closed first, so a failed open leaves nothing open.
    auto file = std::make_unique<QFile>(FileSystem::resolve(path));
    if (path.isEmpty() || !file->open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("ファイルが見つかりません。"), 53);
    file_ = std::move(file);
    open(*file_);
}

void SmfFile::open(QIODevice& device) {
    // When called from open(path), the device is file_ itself, and closing would destroy it.
    if (&device != file_.get()) close();
    if (!device.isOpen() || !device.isReadable() || device.isSequential()) throw InvalidCallError();
    device_ = &device;
    start_ = device.pos();
    // A device positioned past its end gives size 0 instead of a negative size.
    size_ = qMax<qint64>(0, device.size() - start_);
    pos_ = 0;
    chunkEnd_ = -1;
    chunkToFileEnd_ = false;
    buffer_.clear();
    bufferStart_ = 0;
    RunningStatus = 0;
    LastTrackName.clear();
}

void SmfFile::close() {
    device_ = nullptr;
    file_.reset();
    pos_ = size_ = start_ = 0;
    chunkEnd_ = -1;
    chunkToFileEnd_ = false;
    buffer_.clear();
    bufferStart_ = 0;
}

qint64 SmfFile::remaining() const {
    if (!device_) return 0;
    return (chunkEnd_ >= 0 ? chunkEnd_ : size_) - pos_;
}

// Reads only when pos_ falls outside the window. It reads up to the file end, not the chunk end:
// at pos 70000 of 100000 it reads 30000 bytes.
void SmfFile::fill() {
    if (pos_ >= bufferStart_ && pos_ < bufferStart_ + buffer_.size()) return;
    const qint64 want = qMin(ReadAhead, size_ - pos_);
    buffer_.resize(qsizetype(want));
    if (!device_->seek(start_ + pos_) || device_->read(buffer_.data(), want) != want) {
        buffer_.clear();
        throw IoError(QStringLiteral("ファイルを読み込めません。"));
    }
    bufferStart_ = pos_;
}

quint8 SmfFile::readByte() {
    if (remaining() < 1) throw SmfFormatError();
    fill();
    return quint8(buffer_.at(qsizetype(pos_++ - bufferStart_)));
}

QByteArray SmfFile::readBytes(qint64 count) {
    if (count < 0 || count > remaining()) throw SmfFormatError();
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    qint64 done = 0;
    // A request may span several windows; each fill starts a new window at pos_.
    while (done < count) {
        fill();
        const qint64 offset = pos_ - bufferStart_;
        const qint64 n = qMin(count - done, qint64(buffer_.size()) - offset);
        std::memcpy(bytes.data() + done, buffer_.constData() + offset, size_t(n));
        done += n;
        pos_ += n;
    }
    return bytes;
}

void SmfFile::skip(qint64 count) {
    if (count < 0 || count > remaining()) throw SmfFormatError();
    // Only moves the position; the next read refills the buffer if that position is outside the
    // window.
    pos_ += count;
}

void SmfFile::beginChunk(qint64 length) {
    if (!device_ || length < 0 || length > size_ - pos_) throw SmfFormatError();
    chunkEnd_ = pos_ + length;
    chunkToFileEnd_ = false;
}

void SmfFile::beginChunkToFileEnd() {
    beginChunk(size_ - pos_);
    // Set after beginChunk, which clears it.
    chunkToFileEnd_ = true;
}

void SmfFile::moveTo(qint64 position) {
    if (!device_ || position < 0 || position > size_) throw SmfFormatError();
    pos_ = position;
    chunkEnd_ = -1;
    chunkToFileEnd_ = false;
}

void SmfFile::endChunk() {
    if (chunkEnd_ < 0) return;
    // A chunk running to the file end leaves the position where reading stopped; any other chunk's
    // unread rest is skipped.
    if (!chunkToFileEnd_) pos_ = chunkEnd_;
    chunkEnd_ = -1;
    chunkToFileEnd_ = false;
}

}  // namespace tova
