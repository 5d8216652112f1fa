/*
 * Appends one piece of an input wave to an output's parts from text arguments. `append` parses the
 * envelope and length, rejects a length or overlap that a 16-bit wave with 32-bit sizes cannot
 * hold, then lets CatenaParts::mix pull the piece block by block through a callback that reads the
 * input and applies the envelope. `runProgram` wraps `append`, turning any std::exception into
 * exit code 1 with a message.
 */
#include "tools/catena/Catena.h"

#include "platform/lean/Failure.h"
#include "platform/lean/Numbers.h"
#include "tools/catena/CatenaEnvelope.h"
#include "tools/catena/CatenaInput.h"
#include "tools/catena/CatenaLength.h"
#include "tools/catena/CatenaParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tova {
namespace {

// Longest piece a wave can hold (16-bit samples, 32-bit sizes).
constexpr std::int64_t MaxPieceFrames = (std::int64_t(std::numeric_limits<std::uint32_t>::max()) - 36) / 2;

// %g keeps the numbers in messages short, e.g. 1500 or 2.5e+06.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

std::int64_t Catena::toFrames(double ms) {
    // Far beyond any wave (and any input) either way; keeps the sample arithmetic from overflowing.
    constexpr double Limit = double(std::int64_t(1) << 50);
    // Rounds to the nearest sample, halves away from zero, so 0.5 sample becomes 1 and -0.5
    // becomes -1.
    const double frames = std::round(ms * CatenaParts::SampleRate / 1000.0);
    // NaN has no order, so clamp cannot bound it; it becomes 0 instead of an undefined conversion.
    if (std::isnan(frames)) return 0;
    return std::int64_t(std::clamp(frames, -Limit, Limit));
}

void Catena::append(const std::string& output, const std::string& input, const std::string& startPointText,
                    const std::string& lengthText, const std::vector<std::string>& envelope) {
    const CatenaEnvelope env(envelope);
    // A negative length becomes an empty piece.
    const double lengthMs = std::max(0.0, CatenaLength::milliseconds(lengthText));
    if (toFrames(lengthMs) > MaxPieceFrames)
        throw lean::Failure(lean::Failure::Io, "a piece of " + number(lengthMs) + " ms is longer than a wave can hold");
    const std::int64_t overlap = toFrames(env.overlapMs());
    // The overlap may be negative, so both bounds are checked.
    if (overlap < -MaxPieceFrames || overlap > MaxPieceFrames)
        throw lean::Failure(lean::Failure::Io, "an overlap of " + number(env.overlapMs()) + " ms is out of range");

    // The piece goes block by block from the input through the envelope into the parts, at the sample
    // nearest to where it belongs.
    const std::int64_t startFrame = toFrames(lean::val(startPointText));
    CatenaInput in(input);
    // `first` is the block's offset within the piece: the input is read that far past the start
    // frame, and the envelope is shaped at that same offset.
    CatenaParts(output).mix(lengthMs, env.overlapMs(), [&](std::int64_t first, double* out, std::size_t count) {
        in.read(startFrame + first, out, count);
        env.shape(out, std::size_t(first), count, lengthMs);
    });
}

void Catena::appendFiles(const std::string& headerPart, const std::string& dataPart, const std::string& output) {
    CatenaParts::join(headerPart, dataPart, output);
}

int Catena::runProgram(const std::vector<std::string>& arguments, std::string& errors) {
    // Fewer than four arguments is a usage error, exit code 2.
    if (arguments.size() < 4) {
        errors = "usage: catena output input start-point length [p1 p2 p3 v1 v2 v3 v4 [overlap [p4 [p5 [v5]]]]]\n";
        return 2;
    }
    try {
        // The envelope is every argument from the fifth on, possibly none.
        append(arguments[0], arguments[1], arguments[2], arguments[3],
               std::vector<std::string>(arguments.begin() + 4, arguments.end()));
        return 0;
    } catch (const std::exception& e) {
        errors = std::string("catena: ") + e.what() + "\n";
    }
    return 1;
}

}  // namespace tova
