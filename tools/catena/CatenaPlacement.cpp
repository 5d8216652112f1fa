#include "tools/catena/CatenaPlacement.h"

#include <algorithm>
#include <cmath>

namespace tova {
namespace {

constexpr double SampleRate = 44100;
// Far beyond any wave either way; keeps the sample arithmetic from overflowing.
constexpr double Limit = double(std::int64_t(1) << 50);

// The nearest whole sample, halves to the later one (so that a position and the same position a whole
// number of samples on round alike).
std::int64_t nearest(double samples) { return std::int64_t(std::clamp(std::floor(samples + 0.5), -Limit, Limit)); }

// Milliseconds in samples, as the concatenator has always counted them.
double samplesOf(double ms) { return ms * SampleRate / 1000.0; }

// A carry within a billionth of a sample of none is the noise of the millisecond arithmetic (a length of
// whole samples computed from its milliseconds), not a part of a sample.
double carryOf(double samples) { return std::abs(samples) < 1e-9 ? 0.0 : samples; }

}  // namespace

CatenaPlacement CatenaPlacement::of(const CatenaEnd& end, double lengthMs, double overlapMs) {
    const double length = std::isfinite(lengthMs) && lengthMs > 0 ? std::min(samplesOf(lengthMs), Limit) : 0.0;
    const double overlap = std::isfinite(overlapMs) ? std::clamp(samplesOf(overlapMs), -Limit, Limit) : 0.0;
    // Where the piece belongs, counted from the output's last sample written, and the sample nearest it.
    const double from = end.carry - overlap;
    std::int64_t shift = nearest(from);
    double late = from - double(shift);  // how far past that sample it belongs (within half a sample)
    if (end.frames + shift < 0) {
        shift = -end.frames;
        late = 0;
    }
    CatenaPlacement p;
    p.start = end.frames + shift;
    const double to = late + length;  // where it ends, counted from its first sample
    p.pieceFrames = std::max<std::int64_t>(0, nearest(to));
    p.endAfter = end;
    if (double(shift) + to > end.carry && p.start + p.pieceFrames >= end.frames)
        p.endAfter = {p.start + p.pieceFrames, carryOf(to - double(p.pieceFrames))};
    return p;
}

}  // namespace tova
