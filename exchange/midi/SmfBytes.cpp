/*
 * Reads and writes the byte forms of Standard MIDI Files. The readers take single bytes from an
 * SmfFile, which raises once a read would pass the open chunk, and check that each value fits its
 * signed result. The writers append to the caller's buffer. The two variable-length readers share
 * one loop that also counts bytes. Text goes through SmfTextBytes, so the length that
 * SmfAppendMetaEvent writes always matches the bytes that follow it.
 */
#include "exchange/midi/SmfBytes.h"

#include "exchange/midi/SmfFile.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"

#include <limits>

namespace tova {

namespace {

// The count stops at the qint16 maximum instead of wrapping. The value is checked after each
// group, so it cannot overflow qint64: the bytes 88 80 80 80 00 give 8 × 128^4 = 2^31 and raise.
qint64 readVarLen(SmfFile& file, qint16& count) {
    qint64 value = 0;
    count = 0;
    for (;;) {
        const quint8 b = file.readByte();
        if (count < std::numeric_limits<qint16>::max()) ++count;
        value = value * 128 + (b & 127);
        if (value > std::numeric_limits<qint32>::max()) throw OverflowError();
        if (b < 128) return value;
    }
}

}  // namespace

qint32 SmfReadBE32(SmfFile& file) {
    quint8 b[4];
    for (auto& x : b) x = file.readByte();
    // The check comes after all four reads, so a refused value still moves the file past its
    // bytes.
    if (b[0] >= 128) throw OverflowError();
    return (qint32(b[0]) << 24) | (qint32(b[1]) << 16) | (qint32(b[2]) << 8) | qint32(b[3]);
}

qint16 SmfReadBE16(SmfFile& file) {
    const quint8 b0 = file.readByte();
    const quint8 b1 = file.readByte();
    if (b0 >= 128) throw OverflowError();
    return qint16(b0 * 256 + b1);
}

qint32 SmfReadVarLen(SmfFile& file) {
    qint16 count = 0;
    return qint32(readVarLen(file, count));
}

qint32 SmfReadVarLenCounted(SmfFile& file, qint16& count) {
    return qint32(readVarLen(file, count));
}

void SmfAppendByte(QByteArray& buffer, quint8 b) { buffer.append(char(b)); }

void SmfAppendBytes(QByteArray& buffer, const QByteArray& src) { buffer.append(src); }

void SmfAppendBE16(QByteArray& buffer, qint16 value) {
    const quint16 v = quint16(value);
    buffer.append(char(v >> 8));
    buffer.append(char(v & 0xFF));
}

void SmfAppendBE24(QByteArray& buffer, qint32 value) {
    const quint32 v = quint32(value);
    buffer.append(char((v >> 16) & 0xFF));
    buffer.append(char((v >> 8) & 0xFF));
    buffer.append(char(v & 0xFF));
}

void SmfAppendBE32(QByteArray& buffer, qint32 value) {
    if (value < 0) throw OverflowError();
    const quint32 v = quint32(value);
    buffer.append(char(v >> 24));
    buffer.append(char((v >> 16) & 0xFF));
    buffer.append(char((v >> 8) & 0xFF));
    buffer.append(char(v & 0xFF));
}

// For example, 8192 gives 00 then 40 (8192 / 128 = 64).
void SmfAppendPitchBend14(QByteArray& buffer, qint32 value) {
    buffer.append(char(value & 127));
    buffer.append(char((value / 128) & 127));
}

// Example: 200 stores 48 (200 And 127) and then 81 (1 + 128), so it is appended as 81 48. A
// positive qint32 needs at most five groups.
void SmfEncodeVarLen(QByteArray& buffer, qint32 value) {
    // Groups are collected least significant first and appended in reverse, so the group with bit 7
    // clear comes last. Division truncates toward zero, as the classic integer division does.
    char groups[5];
    int n = 0;
    groups[n++] = char(value & 127);
    while (value / 128 != 0) {
        value /= 128;
        groups[n++] = char((value & 127) + 128);
    }
    while (n > 0) buffer.append(groups[--n]);
}

QByteArray SmfTextBytes(const QString& text, bool* inUtf8) {
    bool exact = true;
    QByteArray bytes = Cp932::encode(text, &exact);
    // Any character the code page lacks replaces the whole text with the mark and UTF-8, not just
    // that character.
    if (!exact) bytes = Cp932::utf8Mark() + text.toUtf8();
    if (inUtf8) *inUtf8 = !exact;
    return bytes;
}

void SmfAppendMetaEvent(QByteArray& buffer, quint8 metaType, const QString& text, bool* inUtf8) {
    const QByteArray bytes = SmfTextBytes(text, inUtf8);
    buffer.append(char(0xFF));
    buffer.append(char(metaType));
    SmfEncodeVarLen(buffer, qint32(bytes.size()));
    buffer.append(bytes);
}

}  // namespace tova
