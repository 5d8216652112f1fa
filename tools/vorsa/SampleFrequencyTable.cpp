/*
 * Gets a sample's per-frame pitch in one of two ways. If an existing table can be read, its
 * frequencies are used and only the frames beyond the table's count are estimated. Otherwise every
 * frame is estimated and a new table is written, capped at kMaxTableFrames. The progress callback
 * can stop estimation at any report, which gives a Cancelled result with no table written.
 */
#include "tools/vorsa/SampleFrequencyTable.h"

#include "platform/lean/Files.h"
#include "platform/lean/FrqTable.h"
#include "tools/vorsa/F0Estimator.h"
#include "tools/vorsa/RenderConstants.h"

#include <algorithm>

namespace tova::vorsa {
namespace {

// Progress is reported every 16 frames and again at the last frame.
constexpr int kProgressEvery = 16;

// Estimates frames [first, end) into `frequencies` and `levels`; false when the progress callback
// asked to stop.
bool estimateFrames(const std::vector<float>& signal, int first, int end, std::vector<double>& frequencies,
                    std::vector<double>& levels, const SampleFrequencyTable::Progress& progress) {
    const int total = end - first;
    // An empty range succeeds without calling progress at all.
    if (total <= 0) return true;
    // Kind 1 announces the run's frame count before any work is done.
    if (progress && progress(1, total) != 0) return false;
    F0Estimator estimator;
    for (int i = first; i < end; ++i) {
        // Every frame gets a frequency: unvoiced frames get kNoPitchFrequency, and the RMS level
        // is scaled to 16-bit units.
        const F0Estimator::Frame frame = estimator.estimate(signal, i);
        frequencies[i] = frame.frequency > 0.0 ? frame.frequency : kNoPitchFrequency;
        levels[i] = frame.rms * 32768.0;
        const int done = i - first + 1;
        // Example: with a total of 40, reports come at 16, 32 and 40 frames done.
        if (progress && (done % kProgressEvery == 0 || done == total) && progress(0, done) != 0) return false;
    }
    return true;
}

}  // namespace

std::string SampleFrequencyTable::bankFolderOf(const std::string& input) {
    const std::size_t mark = input.find('\\');
    // Example: "voice\sub\a.wav" gives the resolved "voice". A name with no backslash, or with one
    // at position 0, gives "".
    return mark == std::string::npos || mark == 0 ? std::string() : lean::Files::resolve(input.substr(0, mark));
}

int SampleFrequencyTable::frameCountFor(size_t samples) {
    // Ceiling division with a minimum of 1. With a step of 256, 1000 samples need 4 frames and an
    // empty signal needs 1.
    return std::max<int>(1, static_cast<int>((samples + kFrameStep - 1) / kFrameStep));
}

SampleFrequencyTable::Result SampleFrequencyTable::obtain(const std::vector<float>& signal, const std::string& samplePath,
                                                          bool remake, const Progress& progress, const std::string& bank) {
    Result result;
    const int needed = frameCountFor(signal.size());
    std::vector<double> frequencies(needed, kNoPitchFrequency);
    std::vector<double> levels(needed, 0.0);

    if (!remake) {
        lean::FrqTable table;
        if (table.read(samplePath)) {
            const int have = std::min<int>(needed, table.frameCount);
            // Only the frequency column, at the even indices, is taken from the table. The table's
            // levels are not read, and its average frequency is used as stored.
            for (int i = 0; i < have; ++i) frequencies[i] = table.values[2 * i];
            // Frames past a short table (a longer sample than a table can cover) are estimated here
            // and not written.
            if (!estimateFrames(signal, have, needed, frequencies, levels, progress)) {
                result.status = Status::Cancelled;
                return result;
            }
            result.status = Status::Read;
            result.pitch = SamplePitch(std::move(frequencies), table.averageFreq);
            return result;
        }
    }

    if (!estimateFrames(signal, 0, needed, frequencies, levels, progress)) {
        result.status = Status::Cancelled;
        return result;
    }
    // The average is the median of the voiced frames, not their mean.
    const double average = SamplePitch::medianOfVoiced(frequencies);
    // Frames past kMaxTableFrames stay in the returned pitch but are not written.
    const int stored = std::min(needed, kMaxTableFrames);
    lean::FrqTable table;
    table.signature = std::string(kSignature, 8);
    table.reserved = kFrameStep;
    table.averageFreq = average;
    table.extra1 = kSampleRate;
    table.extra2 = 0.0;
    table.frameCount = stored;
    table.values.resize(2 * std::size_t(stored));
    for (int i = 0; i < stored; ++i) {
        table.values[2 * i] = frequencies[i];
        table.values[2 * i + 1] = levels[i];
    }
    // Status is Made even when writing fails; written tells the two apart.
    result.written = table.write(samplePath, bank);
    result.status = Status::Made;
    result.pitch = SamplePitch(std::move(frequencies), average);
    return result;
}

}  // namespace tova::vorsa
