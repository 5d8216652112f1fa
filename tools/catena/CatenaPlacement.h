#pragma once

#include <cstdint>

namespace tova {

// The end of an output as the concatenator keeps it: the samples written, and the carry, the part of a
// sample by which the end where the pieces so far belong lies past the last of them (-0.5 up to 0.5:
// the sample boundary nearest to it is always the one written).
struct CatenaEnd {
    std::int64_t frames = 0;
    double carry = 0;
    bool operator==(const CatenaEnd&) const = default;
};

// Where the concatenator puts one piece (samples at 44100 Hz). The piece belongs its overlap before the
// output's exact end (after it, leaving a gap, for a negative overlap), and starts at the sample nearest
// to that; a piece that would reach back past the output's start starts there, with its whole length.
// It lasts until the sample nearest to where its length takes it, and what that leaves of a sample is
// the new carry; a piece that ends inside the output leaves the end as it was. So the parts of a sample
// that single pieces cannot write add up over a song instead of being lost piece by piece, and a song
// whose lengths and overlaps are all whole samples is placed as whole samples throughout, with no carry.
struct CatenaPlacement {
    std::int64_t start = 0;        // the piece's first sample
    std::int64_t pieceFrames = 0;  // its samples
    CatenaEnd endAfter;            // the output's end after it

    // Lengths and overlaps that are not finite count as 0, negative lengths as 0.
    static CatenaPlacement of(const CatenaEnd& end, double lengthMs, double overlapMs);
};

}  // namespace tova
