/*
 * Lets a render keep the parts of its earlier output that a change does not reach. Each piece of a
 * render is named by a key string. simulate places the pieces as the concatenator would, and
 * restartPoints marks where the output before a piece is final. findReuse compares the earlier and
 * new key lists to find a shared head and tail, leaving a middle to render again. A record of the
 * output's keys, size and modification time is kept in the cache folder; OldOutput opens the
 * earlier output only while it still matches that record, then writeSpliced joins head, new middle
 * and old tail into a new file.
 */
#include "render/RenderReuse.h"

#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/PathText.h"
#include "platform/lean/Files.h"
#include "platform/lean/PcmWaveHeader.h"
#include "render/LibraryToolRoad.h"
#include "tools/catena/CatenaEnvelope.h"
#include "tools/catena/CatenaLength.h"
#include "tools/catena/CatenaParts.h"
#include "tools/catena/CatenaPlacement.h"
#include "tools/catena/PositionedIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <thread>

namespace tova::RenderReuse {
namespace {

// 2 since tool 1 carries the parts of a sample from piece to piece: a record of 1 lays its pieces out
// otherwise than its output holds them, and is not taken (the song is rendered whole).
const QByteArray kRecordVersion = QByteArrayLiteral("tova render record 2");

// UTF-8 bytes of a path for the POSIX and lean::Files calls; onDisk also passes it through
// lean::Files::resolve, and the output, the middle file and stampOf all go by that form.
std::string native(const QString& path) { return path.toUtf8().toStdString(); }
std::string onDisk(const QString& path) { return lean::Files::resolve(native(path)); }

// Length and overlap (ms) of a piece, read from its key as the concatenator reads its arguments.
void geometry(const QString& key, double& lengthMs, double& overlapMs) {
    // The length is the text before the first tab and the envelope the field after it: for
    // "a\tb\tc" lengthEnd is 1, envelopeEnd 3 and the envelope mid(2, 1), "b"; a key with no tab
    // is all length with an empty envelope.
    const qsizetype lengthEnd = key.indexOf(u'\t');
    const QString length = lengthEnd < 0 ? key : key.left(lengthEnd);
    const qsizetype envelopeEnd = lengthEnd < 0 ? -1 : key.indexOf(u'\t', lengthEnd + 1);
    const QString envelope = lengthEnd < 0 ? QString() : key.mid(lengthEnd + 1, envelopeEnd < 0 ? -1 : envelopeEnd - lengthEnd - 1);
    // A negative length is placed as 0 ms.
    lengthMs = std::max(0.0, CatenaLength::milliseconds(length.toUtf8().toStdString()));
    std::vector<std::string> tokens;
    for (const QString& t : LibraryToolRoad::EnvelopeTokens(envelope)) tokens.push_back(t.toUtf8().toStdString());
    overlapMs = CatenaEnvelope(tokens).overlapMs();
}

QByteArray escaped(const QString& text) {
    QString t = text;
    // Backslashes are doubled first so the ones the next two replacements add are not doubled
    // again; a real line break becomes the two characters \n, a backslash followed by n becomes
    // \\n, and each key keeps to one record line.
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
    return t.toUtf8();
}

std::optional<QString> unescaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end or before any other character makes the text unreadable, and
        // with it the whole record.
        if (++i >= text.size()) return std::nullopt;
        if (text[i] == u'\\') out += u'\\';
        else if (text[i] == u'n') out += u'\n';
        else if (text[i] == u'r') out += u'\r';
        else return std::nullopt;
    }
    return out;
}

std::optional<std::int64_t> number(const QString& text) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);  // locale-free
    // A non-number or a value outside qlonglong fails, so a damaged size, time or count rejects
    // the record.
    if (!ok) return std::nullopt;
    return std::int64_t(v);
}

}  // namespace

QString pieceKey(const QString& road, const QString& kind, const QString& lengthText, const QString& envelope,
                 const QString& input, const QString& startText, const QString& inputStamp) {
    // Length and envelope stay the first two fields, as geometry reads them by position; findReuse
    // takes two pieces as the same when their keys are equal. The stamp is added only when given,
    // so a key without one has six fields.
    QString key = lengthText + u'\t' + envelope + u'\t' + road + u'\t' + kind + u'\t' + startText + u'\t' + input;
    if (!inputStamp.isEmpty()) key += u'\t' + inputStamp;
    return key;
}

std::vector<Placement> simulate(const QStringList& keys) {
    std::vector<Placement> out;
    out.reserve(std::size_t(keys.size()));
    // Placing starts from a default-built CatenaEnd, and each piece is placed from the end the one
    // before it left.
    CatenaEnd end;
    for (const QString& key : keys) {
        double lengthMs = 0, overlapMs = 0;
        geometry(key, lengthMs, overlapMs);
        const CatenaPlacement placed = CatenaPlacement::of(end, lengthMs, overlapMs);
        Placement p;
        p.endBefore = end.frames;
        p.carryBefore = end.carry;
        p.start = placed.start;
        // The first frame the piece can change: its start, or the end before it when it starts
        // later.
        p.touchedFrom = std::min(p.start, end.frames);
        p.pieceEnd = placed.start + placed.pieceFrames;
        p.endAfter = placed.endAfter.frames;
        p.carryAfter = placed.endAfter.carry;
        end = placed.endAfter;
        out.push_back(p);
    }
    return out;
}

std::vector<bool> restartPoints(const std::vector<Placement>& placements) {
    const std::size_t n = placements.size();
    std::vector<bool> out(n + 1, false);
    // Entry n, the end of the render, is always a restart point.
    out[n] = true;
    std::int64_t lowestLater = std::numeric_limits<std::int64_t>::max();  // least touchedFrom of the pieces after i
    // Walking back, out[i] holds when neither piece i nor any later piece touches a frame before
    // the end left by the pieces before i: with endBefore 1000, a piece starting at frame 980
    // makes out[i] false.
    for (std::size_t i = n; i-- > 0;) {
        const Placement& p = placements[i];
        out[i] = p.touchedFrom >= p.endBefore && lowestLater >= p.endBefore;
        lowestLater = std::min(lowestLater, p.touchedFrom);
    }
    return out;
}

std::optional<Reuse> findReuse(const QStringList& oldKeys, const QStringList& newKeys) {
    const int nOld = int(oldKeys.size()), nNew = int(newKeys.size());
    // An empty new render has nothing to splice into.
    if (nNew == 0) return std::nullopt;
    const std::vector<Placement> po = simulate(oldKeys), pn = simulate(newKeys);
    const std::vector<bool> ro = restartPoints(po), rn = restartPoints(pn);
    auto endBefore = [](const std::vector<Placement>& p, int i) { return i < int(p.size()) ? p[std::size_t(i)].endBefore : (p.empty() ? 0 : p.back().endAfter); };
    auto carryBefore = [](const std::vector<Placement>& p, int i) { return i < int(p.size()) ? p[std::size_t(i)].carryBefore : (p.empty() ? 0 : p.back().carryAfter); };

    // common is the length of the shared head of keys; r steps back from it to the nearest index
    // that is a restart point in both renders, so the head kept is output neither render changes
    // after it.
    int common = 0;
    while (common < std::min(nOld, nNew) && oldKeys[common] == newKeys[common]) ++common;
    int r = common;
    while (r > 0 && !(ro[std::size_t(r)] && rn[std::size_t(r)])) --r;
    // Equal keys before r: never so.
    if (endBefore(po, r) != endBefore(pn, r) || carryBefore(po, r) != carryBefore(pn, r)) return std::nullopt;

    // The tail is looked for only among pieces past the shared head, so head and tail never claim
    // the same piece.
    const int maxSuffix = std::min(nOld, nNew) - common;
    int suffix = 0;
    while (suffix < maxSuffix && oldKeys[nOld - 1 - suffix] == newKeys[nNew - 1 - suffix]) ++suffix;
    // The longest common suffix starting at a restart point of both renders, with every piece of it
    // placed alike relative to its start.
    for (; suffix > 0; --suffix) {
        const int s = nOld - suffix, s2 = nNew - suffix;
        if (!ro[std::size_t(s)] || !rn[std::size_t(s2)]) continue;
        const std::int64_t baseOld = po[std::size_t(s)].endBefore, baseNew = pn[std::size_t(s2)].endBefore;
        // The whole tail must also end the same distance past its start, not only piece by piece.
        bool alike = endBefore(po, nOld) - baseOld == endBefore(pn, nNew) - baseNew;
        for (int k = 0; alike && k < suffix; ++k) {
            const Placement& a = po[std::size_t(s + k)];
            const Placement& b = pn[std::size_t(s2 + k)];
            alike = a.start - baseOld == b.start - baseNew && a.touchedFrom - baseOld == b.touchedFrom - baseNew &&
                    a.pieceEnd - baseOld == b.pieceEnd - baseNew && a.endAfter - baseOld == b.endAfter - baseNew;
        }
        if (alike) break;
    }
    // With old keys A B C D and new A X C D, common is 1 and the shared tail C D has length 2; if
    // index 1 and index 2 are restart points in both and C D lie alike, first is 1, newEnd and
    // oldEnd are 2, and only X is rendered again.
    Reuse reuse;
    reuse.first = r;
    reuse.newEnd = nNew - suffix;
    reuse.oldEnd = nOld - suffix;
    // When the middle is the whole new render, as with no shared head or tail (first 0, newEnd
    // nNew), there is nothing to reuse.
    if (reuse.newEnd - reuse.first >= nNew) return std::nullopt;
    // The head is this many frames of the old output, equal in both since endBefore agrees at r;
    // the old tail runs from oldTailFrom to oldTotal.
    reuse.headFrames = endBefore(pn, r);
    reuse.headCarry = carryBefore(pn, r);
    reuse.middleFrames = endBefore(pn, reuse.newEnd) - reuse.headFrames;
    reuse.middleCarry = carryBefore(pn, reuse.newEnd);
    reuse.oldTailFrom = endBefore(po, reuse.oldEnd);
    reuse.oldTotal = endBefore(po, nOld);
    reuse.newTotal = endBefore(pn, nNew);
    return reuse;
}

QString recordPath(const QString& cacheFolder, const QString& output) {
    // Named by the output's base name, so outputs of one name in different folders share a record
    // path; OldOutput::open refuses a record whose output path is not the one asked for.
    return PathText::join(cacheFolder, PathText::baseName(output) + QStringLiteral(".render"));
}

QByteArray formatRecord(const Record& record) {
    // Lines: version, escaped output path, size, modification time in ns, key count, then one
    // escaped key a line, each ended by a line break; with two keys that is seven lines.
    QString text = QString::fromLatin1(kRecordVersion) + u'\n';
    text += QString::fromUtf8(escaped(record.output)) + u'\n';
    text += QString::number(record.size) + u'\n' + QString::number(record.mtimeNs) + u'\n' +
            QString::number(record.keys.size()) + u'\n';
    for (const QString& key : record.keys) text += QString::fromUtf8(escaped(key)) + u'\n';
    return Cp932::encodeMarked(text);
}

std::optional<Record> parseRecord(const QByteArray& bytes) {
    bool clean = true;
    const QString text = Cp932::decodeMarked(bytes, &clean);
    // A decode that is not clean, or text not ending in a line break, is refused.
    if (!clean || !text.endsWith(u'\n')) return std::nullopt;
    // Dropping the final break keeps split from adding an empty line, so the line count is 5 plus
    // the keys: a count of 2 needs exactly 7 lines.
    const QStringList lines = text.left(text.size() - 1).split(u'\n');
    if (lines.size() < 5 || lines[0] != QString::fromLatin1(kRecordVersion)) return std::nullopt;
    Record record;
    const auto output = unescaped(lines[1]);
    const auto size = number(lines[2]), mtime = number(lines[3]), count = number(lines[4]);
    if (!output || !size || !mtime || !count || *count != lines.size() - 5) return std::nullopt;
    record.output = *output;
    record.size = *size;
    record.mtimeNs = *mtime;
    for (qsizetype i = 5; i < lines.size(); ++i) {
        const auto key = unescaped(lines[i]);
        if (!key) return std::nullopt;
        record.keys << *key;
    }
    return record;
}

bool writeRecord(const QString& path, const Record& record) {
    const QByteArray bytes = formatRecord(record);
    return lean::Files::writeAtomically(native(path),
                                        std::string_view(bytes.constData(), std::size_t(bytes.size())), nullptr, false);
}

std::optional<Record> readRecord(const QString& path) {
    std::string bytes;
    if (!lean::Files::read(native(path), bytes)) return std::nullopt;
    return parseRecord(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

std::optional<Stamp> stampOf(const QString& path) {
    const lean::Files::State state = lean::Files::stateOf(onDisk(path));
    if (!state.exists) return std::nullopt;
    // The same size and nanosecond modification time that OldOutput::open compares with fstat; a
    // file that is not there has no stamp.
    return Stamp{state.size, state.seconds * 1000000000 + state.nanoseconds};
}

OldOutput::~OldOutput() { close(); }

void OldOutput::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void OldOutput::closeInBackground() {
    if (fd_ < 0) return;
    // The descriptor is closed on a detached thread and given up at once, so the caller does not
    // wait on the close and the object no longer owns it.
    std::thread([fd = fd_] { ::close(fd); }).detach();
    fd_ = -1;
}

bool OldOutput::open(const QString& output, const Record& record) {
    // Any file opened before is closed first; on every refusal the object holds none.
    close();
    if (record.output != output) return false;
    const int fd = ::open(onDisk(output).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    char head[lean::kPcmWaveHeaderSize];
    // The file must be regular and of the record's size and nanosecond modification time, so any
    // change since the record was written makes the output unusable.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::int64_t(st.st_size) == record.size &&
              std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec == record.mtimeNs;
    // The data after the header must be whole 2-byte frames within 32-bit reach: header plus 2000
    // bytes gives 1000 frames. If fstat failed, the zeroed size makes data negative and ok stays
    // false.
    const std::int64_t data = std::int64_t(st.st_size) - lean::kPcmWaveHeaderSize;
    ok = ok && data >= 0 && data % 2 == 0 && data <= std::int64_t(std::numeric_limits<std::uint32_t>::max()) &&
         readAt(fd, head, lean::kPcmWaveHeaderSize, 0);
    if (ok) {
        // The header must be the one for mono data at the concatenator's sample rate, byte for
        // byte.
        const auto canonical = lean::pcmWaveHeader(CatenaParts::SampleRate, 1, std::uint32_t(data));
        ok = std::equal(canonical.begin(), canonical.end(), head);
    }
    if (!ok) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    dataFrames_ = data / 2;
    return true;
}

void OldOutput::writeSpliced(const Reuse& reuse, const QString& middleData, const QString& output) const {
    // The reuse must match the opened file: its old total is the file's frames, the head ends at
    // or before the tail, and the new data bytes plus 36 fit the header's 32-bit size fields.
    if (fd_ < 0 || reuse.oldTotal != dataFrames_ || reuse.headFrames > reuse.oldTailFrom ||
        reuse.oldTailFrom > reuse.oldTotal || reuse.newTotal * 2 > std::int64_t(std::numeric_limits<std::uint32_t>::max()) - 36)
        throw FileError(QStringLiteral("the earlier output does not match its record: ") + output);
    // Closer closes the middle file on every way out, throws included.
    int middle = -1;
    struct Closer {
        int& fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closer{middle};
    // The middle file is read when it has frames, or when it exists though the middle is empty, in
    // which case it must be empty too; it holds bare data, 2 bytes a frame, with no header.
    if (reuse.middleFrames > 0 || (!middleData.isEmpty() && lean::Files::exists(onDisk(middleData)))) {
        middle = ::open(onDisk(middleData).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (middle < 0 || ::fstat(middle, &st) != 0 || !S_ISREG(st.st_mode) ||
            std::int64_t(st.st_size) != reuse.middleFrames * 2)
            throw FileError(QStringLiteral("cannot read ") + middleData);
    }
    // Written through lean::AtomicFile and committed only after every copy; write failures throw
    // FileError with code 75.
    lean::AtomicFile out(onDisk(output));
    if (!out.isOpen()) throw FileError(QStringLiteral("cannot write ") + output, 75);
    const auto head = CatenaParts::header(std::uint32_t(reuse.newTotal * 2));
    if (!out.write(head.data(), head.size())) throw FileError(QString::fromStdString(out.error()), 75);
    // One 1 MiB buffer serves all three copies; readAt reads at an offset, so no file position is
    // used.
    constexpr std::int64_t ChunkBytes = std::int64_t(1) << 20;
    const auto chunk = std::make_unique_for_overwrite<char[]>(std::size_t(ChunkBytes));
    auto copy = [&](int fd, std::int64_t from, std::int64_t to, const QString& name) {
        for (std::int64_t at = from; at < to; at += ChunkBytes) {
            const std::int64_t n = std::min(ChunkBytes, to - at);
            if (!readAt(fd, chunk.get(), n, at)) throw FileError(QStringLiteral("cannot read ") + name);
            if (!out.write(chunk.get(), std::size_t(n))) throw FileError(QString::fromStdString(out.error()), 75);
        }
    };
    const std::int64_t header = lean::kPcmWaveHeaderSize;
    // Old head, new middle, old tail: with headFrames 1000, middleFrames 500, oldTailFrom 1200 and
    // oldTotal 3000, the bytes copied are header to header+2000 of the old file, 0 to 1000 of the
    // middle and header+2400 to header+6000 of the old file.
    copy(fd_, header, header + reuse.headFrames * 2, output);
    if (middle >= 0) copy(middle, 0, reuse.middleFrames * 2, middleData);
    copy(fd_, header + reuse.oldTailFrom * 2, header + reuse.oldTotal * 2, output);
    if (!out.commit()) throw FileError(QStringLiteral("cannot write ") + output, 75);
}

}  // namespace tova::RenderReuse
