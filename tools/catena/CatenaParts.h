#pragma once

#include "platform/lean/PcmWaveHeader.h"
#include "tools/catena/CatenaPlacement.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tova {

// The two parts of an output wave that the concatenator grows: "<output>.whd", a 44-byte RIFF/WAVE
// header (PCM, 16-bit, mono, 44100 Hz), and "<output>.dat", the raw little-endian samples. After every
// change the header's sizes match the data, so joining the two byte for byte gives a valid wave.
//
// The part of a sample an append could not write (the carry of the output's end, see CatenaPlacement)
// is kept by CatenaCarry, away from the output: nothing but the two parts is written beside it.
class CatenaParts {
public:
    static constexpr int SampleRate = 44100;
    static constexpr int HeaderSize = lean::kPcmWaveHeaderSize;

    // What is appended to an output's name to name its header part and its data part: every file beside
    // the output that an append may write.
    static constexpr std::array<const char*, 2> PartSuffixes{".whd", ".dat"};

    // The parts of `outputName` (its name with ".whd" and with ".dat" appended).
    explicit CatenaParts(const std::string& outputName);

    // Their paths on disk (see lean::Files::resolve).
    std::string headerPath() const;
    std::string dataPath() const;

    // The header of a wave whose data is `dataBytes` long.
    static std::array<char, HeaderSize> header(std::uint32_t dataBytes);

    // Samples held so far (0 when the data part does not exist).
    std::int64_t frames() const;
    // The output's end: the samples held and the carry kept for them (0 when none is kept for that many).
    CatenaEnd end() const;
    // Keeps `end`'s carry for the data part as it stands, which must hold end.frames samples (for parts
    // that a render begins in the middle of a song); a carry of 0 keeps none. Throws a lean::Failure when
    // the data part does not hold that many, or the carry cannot be kept.
    void keepEnd(const CatenaEnd& end) const;

    // Places a piece `lengthMs` long with the overlap `overlapMs` at the output's end (see
    // CatenaPlacement; a negative overlap leaves a silent gap), adds the samples that `source` hands
    // over a block at a time (the piece's samples [first, first + count), 16-bit scale) to those already
    // there, saturating at the 16-bit limits, appends the rest, rewrites the header and keeps the new
    // carry. The memory used does not grow with the piece's length. Creates both parts when they are
    // missing. Throws a lean::Failure when a part cannot be read or written (before the data is touched
    // when the piece would make it longer than a wave can hold).
    using PieceSource = std::function<void(std::int64_t first, double* out, std::size_t count)>;
    void mix(double lengthMs, double overlapMs, const PieceSource& source);

    // Samples mixed per block.
    static constexpr std::int64_t MixBlockFrames = 1 << 16;

    // Writes `output` as the header part followed by the data part, byte for byte. Throws a lean::Failure
    // when either part is missing or the output cannot be written (nothing is written then).
    static void join(const std::string& headerPart, const std::string& dataPart, const std::string& output);

private:
    std::string whd_;  // as named: each part is resolved when it is opened
    std::string dat_;
};

}  // namespace tova
