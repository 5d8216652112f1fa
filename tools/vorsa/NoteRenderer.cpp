/*
 * Renders one note from a sample and writes it as a wave file. run checks the request's text and
 * numbers, resolves the sample and its frequency-table path, and then takes the signal and pitch
 * from the SampleCache or loads the audio and obtains the table through SampleFrequencyTable.
 * render picks one of two paths. When the note names a pitch, a TimeMap stretches the consonant by
 * the velocity factor and fits the rest to the requested length, and PsolaSynthesizer
 * resynthesises grains at a target frequency built from the pitch curve and modulation. Otherwise
 * cutPiece copies the raw span. Both paths end with the intensity gain, and pitch marks come
 * through a MarkSource so cached walks can be reused.
 */
#include "tools/vorsa/NoteRenderer.h"

#include "platform/lean/Failure.h"
#include "platform/lean/Numbers.h"
#include "platform/lean/Files.h"
#include "platform/lean/FrqTable.h"
#include "platform/lean/NoteName.h"
#include "platform/lean/Utf.h"
#include "tools/vorsa/PitchCurve.h"
#include "tools/vorsa/PitchMarks.h"
#include "tools/vorsa/PsolaSynthesizer.h"
#include "tools/vorsa/RenderConstants.h"
#include "tools/vorsa/RenderFlags.h"
#include "tools/vorsa/SampleAudio.h"
#include "tools/vorsa/TimeMap.h"
#include "tools/vorsa/VoiceEffects.h"
#include "tools/vorsa/WaveOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tova::vorsa {
namespace {

// Sample counts per millisecond of the render rate, for example 44.1 at 44100 Hz; every
// millisecond argument is turned into samples through it.
constexpr double kSamplesPerMs = kSampleRate / 1000.0;

// A number in a message, with up to six significant digits.
std::string number(double v) {
    char text[32];
    // %g never needs more than about a dozen characters for a double, so 32 bytes always hold the
    // text.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// End of the usable sample: a cutoff of 0 or more counts back from the sample's end, a negative one
// forward from the offset. Never past the sample's end.
double stretchEnd(const RenderRequest& r, double sampleLength) {
    // Worked example at 44.1 samples per ms, with a 44100-sample signal: a cutoff of 100 gives
    // 44100 - 4410 = 39690. With an offset of 50 and a cutoff of -200, it gives 2205 + 8820 =
    // 11025. The result may lie before the offset; callers clamp it.
    const double offset = r.offset * kSamplesPerMs;
    const double end = r.cutoff >= 0.0 ? sampleLength - r.cutoff * kSamplesPerMs : offset - r.cutoff * kSamplesPerMs;
    return std::min(end, sampleLength);
}

// Copies the sample from the rounded offset, with no pitch change. Its length is the requested
// one, or, when that is 0 or less, the distance from the offset to stretchEnd, clamped to [0,
// kMaxOutputSamples].
std::vector<float> cutPiece(const RenderRequest& r, const std::vector<float>& signal) {
    const double sampleLength = static_cast<double>(signal.size());
    const long long start = std::llround(r.offset * kSamplesPerMs);
    long long length = NoteRenderer::outputSamples(r.length);
    if (r.length <= 0.0)
        length = std::clamp(static_cast<long long>(std::ceil(stretchEnd(r, sampleLength))) - start, 0LL,
                            NoteRenderer::kMaxOutputSamples);
    // The buffer starts silent, so positions before sample 0 (a negative offset) or past the
    // signal's end stay zero.
    std::vector<float> out(length, 0.0f);
    for (long long n = 0; n < length; ++n) {
        const long long i = start + n;
        if (i >= 0 && i < static_cast<long long>(signal.size())) out[n] = signal[i];
    }
    return out;
}

}  // namespace

long long NoteRenderer::outputSamples(double milliseconds) {
    if (!(milliseconds > 0.0)) return 0;
    // Beyond every note a call renders; never converted, so never out of the integer's range.
    if (!(milliseconds < kMaxTimeMs)) return std::numeric_limits<long long>::max();
    // A tiny tolerance keeps lengths such as 0.1 ms * 44.1 from rounding up past the exact count.
    return static_cast<long long>(std::ceil(milliseconds * kSamplesPerMs - 1e-7));
}

// Only the first character is checked here. A name that starts with A to G but does not parse
// throws in render and falls back to the cut path.
bool NoteRenderer::isNoteTarget(const std::string& note) { return !note.empty() && note[0] >= 'A' && note[0] <= 'G'; }

std::vector<float> NoteRenderer::render(const RenderRequest& r, const std::vector<float>& signal,
                                        const SamplePitch& pitch) {
    // The default mark source builds PitchMarks from the whole signal on every call, over just the
    // range render asks for.
    return render(r, signal, pitch, [&](double from, double to) { return PitchMarks(signal, pitch, from, to); });
}

std::vector<float> NoteRenderer::render(const RenderRequest& r, const std::vector<float>& signal,
                                        const SamplePitch& pitch, const MarkSource& markSource) {
    const RenderFlags flags = RenderFlags::parse(r.flags);
    std::vector<float> out;
    double consonantOut = 0.0;
    double baseFrequency = 0.0;
    if (isNoteTarget(r.note)) {
        try {
            // noteNameToNum can throw lean::Failure, which the catch below turns into a frequency
            // of 0.
            baseFrequency = lean::noteNumToFreq(lean::noteNameToNum(lean::toUtf16(r.note)));
        } catch (const lean::Failure&) {
            baseFrequency = 0.0;  // an octave beyond every range: treated as no note
        }
    }
    // Any non-positive frequency, whether from a name that is not a note or from a failed
    // conversion, takes the plain cut path.
    if (baseFrequency > 0.0) {
        const double sampleLength = static_cast<double>(signal.size());
        // Velocity 100 gives 1, velocity 0 gives 2 (the consonant is twice as long), and velocity
        // 200 gives 0.5.
        const double velocityFactor = std::pow(2.0, 1.0 - r.velocity / 100.0);
        const double offset = r.offset * kSamplesPerMs;
        const double consonant = std::max(0.0, r.consonant * kSamplesPerMs);
        // The end is never before the consonant's end, so the stretched part after the consonant
        // never has a negative length.
        const double end = std::max(stretchEnd(r, sampleLength), offset + consonant);
        long long length = outputSamples(r.length);
        if (r.length <= 0.0) {
            // Natural length is the consonant scaled by velocity plus the rest unchanged. Example:
            // offset 0, consonant 4410 samples, end 22050 and velocity 0 give 8820 + 17640 = 26460
            // samples.
            const double natural = std::ceil(consonant * velocityFactor + (end - offset - consonant));
            length = static_cast<long long>(std::clamp(natural, 0.0, static_cast<double>(kMaxOutputSamples)));
        }
        const TimeMap map(offset, consonant, velocityFactor, end, static_cast<double>(length));
        consonantOut = map.consonantOutputLength();

        // Marks only where the note reads the sample, with a margin of a few grains either side.
        const double margin = 4096.0;
        // The map may read before the offset or past the end, so the mark range covers both what
        // the map reads and the nominal span.
        const double lastInput = std::max(end, map.inputAt(static_cast<double>(length)));
        const PitchMarks marks = markSource(std::min(offset, map.inputAt(0.0)) - margin, lastInput + margin);
        const PitchCurve curve = PitchCurve::fromText(r.pitch);
        const double modulation = r.modulation / 100.0;
        const double average = pitch.average();
        // The target frequency at an output position is built in cents. Example: modulation 100
        // with the sample's own 220 Hz against an average of 200 Hz adds 1200 * log2(1.1), about
        // 165 cents, before 2^(cents/1200) scales the base frequency.
        auto target = [&](double output, double input) {
            double cents = curve.centsAt(output);
            if (modulation != 0.0 && average > 0.0) {
                const double own = pitch.frequencyAt(input);
                if (own > 0.0) cents += modulation * std::clamp(1200.0 * std::log2(own / average), -1200.0, 1200.0);
            }
            return baseFrequency * std::exp2(cents / 1200.0);
        };
        PsolaSynthesizer::Settings settings;
        settings.formantFactor = flags.formantFactor();
        // Formants are preserved unless the flags ask them to follow the pitch.
        settings.preserveFormants = !flags.formantsFollowPitch;
        std::vector<PsolaSynthesizer::Grain> grains;
        // The grains are collected here so that the breathiness effect can work on the same grain
        // layout the synthesis used.
        out = PsolaSynthesizer::render(signal, marks, map, target, settings, length, &grains);
        VoiceEffects::applyBreathiness(out, grains, flags.breathiness);
        // consonantOut is the consonant's length in output samples, so the volume change covers
        // the stretched consonant.
        VoiceEffects::applyConsonantVolume(out, consonantOut, flags.consonantVolume);
    } else {
        out = cutPiece(r, signal);
    }
    // Intensity applies on both paths, the synthesised one and the raw cut.
    VoiceEffects::applyGain(out, r.intensity);
    return out;
}

// The checks come in a fixed order: arguments, numbers, length limit, cache or load, table, null
// output, render, write. The first failure returns its code and message; a default Outcome is
// returned on success.
NoteRenderer::Outcome NoteRenderer::run(const RenderRequest& r, const Progress& progress, SampleCache* cache) {
    Outcome outcome;
    if (lean::trimmed(r.input).empty() || lean::trimmed(r.output).empty()) {
        outcome.code = BadArguments;
        outcome.message = "usage: vorsa input output [note velocity flags offset length consonant cutoff intensity modulation pitch...]";
        return outcome;
    }
    // Numbers are checked before anything converts them to sample counts.
    const struct {
        const char* name;
        double value;
        bool time;
    } numbers[] = {{"velocity", r.velocity, false},   {"offset", r.offset, true},   {"length", r.length, true},
                   {"consonant", r.consonant, true},  {"cutoff", r.cutoff, true},   {"intensity", r.intensity, false},
                   {"modulation", r.modulation, false}};
    for (const auto& n : numbers) {
        if (!std::isfinite(n.value) || (n.time && std::abs(n.value) > kMaxTimeMs)) {
            outcome.code = BadArguments;
            outcome.message = std::string("the ") + n.name + " " + number(n.value) + " is out of range";
            return outcome;
        }
    }
    // This runs only after every number was found finite, so outputSamples gets a value it can
    // convert. The message gives the limit in milliseconds.
    if (outputSamples(r.length) > kMaxOutputSamples) {
        outcome.code = BadArguments;
        outcome.message = "a note of " + number(r.length) + " ms is longer than the " +
                          number(kMaxOutputSamples / kSamplesPerMs) + " ms a call may render";
        return outcome;
    }
    const std::string input = lean::Files::resolve(r.input);
    const RenderFlags flags = RenderFlags::parse(r.flags);
    // A table to remake is made at every call, so such a call neither takes from the cache nor adds.
    if (flags.remakeTable) cache = nullptr;
    // The sample's table is the one the sample as given names (see lean::FrqTable::tableNameFor).
    const std::string tablePath = lean::Files::resolve(lean::FrqTable::tableNameFor(r.input));
    // The lookup uses both resolved paths, so a different table path makes an existing entry
    // stale.
    std::shared_ptr<SampleCache::Sample> cached = cache ? cache->find(input, tablePath) : nullptr;
    std::string error;
    if (!cached) {
        std::vector<float> signal;
        if (!lean::Files::isFile(input) || !SampleAudio::load(input, signal, &error)) {
            outcome.code = SampleUnreadable;
            // A missing file leaves the error empty, which gives the generic "cannot read" text
            // with the path as the caller wrote it.
            outcome.message = error.empty() ? "cannot read " + r.input : error;
            return outcome;
        }
        // The table is located from r.input as given, not from the resolved path, and a written
        // table goes to the bank folder taken from that same text.
        SampleFrequencyTable::Result table = SampleFrequencyTable::obtain(signal, r.input, flags.remakeTable, progress,
                                                                          SampleFrequencyTable::bankFolderOf(r.input));
        if (table.status == SampleFrequencyTable::Status::Cancelled) {
            outcome.code = Cancelled;
            outcome.message = "stopped";
            return outcome;
        }
        // With a null output the call ends once the table is read or made, before anything is
        // cached or rendered.
        if (r.outputIsNull()) return outcome;
        if (!cache) {
            // Without a cache, marks are built from the whole signal through the default mark
            // source.
            const std::vector<float> out = render(r, signal, table.pitch);
            if (!WaveOutput::write(lean::Files::resolveOutput(r.output), out, &error)) {
                outcome.code = OutputFailed;
                outcome.message = error;
            }
            return outcome;
        }
        // store moves the signal and pitch in and always returns the new Sample, even when the
        // cache declines to keep it.
        cached = cache->store(input, tablePath, std::move(signal), std::move(table.pitch));
    }
    // A cache hit reaches here without the earlier check, so null outputs are caught again.
    if (r.outputIsNull()) return outcome;
    SampleCache::Sample& sample = *cached;
    const std::vector<float> out = render(r, sample.signal(), sample.pitch(),
                                          [&sample](double from, double to) { return sample.marks(from, to); });
    if (!WaveOutput::write(lean::Files::resolveOutput(r.output), out, &error)) {
        outcome.code = OutputFailed;
        outcome.message = error;
    }
    return outcome;
}

}  // namespace tova::vorsa
