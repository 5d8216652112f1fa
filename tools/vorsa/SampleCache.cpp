/*
 * Keeps decoded samples keyed by resolved path in a most-recently-used list under one mutex. Each
 * entry records the sample and table file states at store time; find drops an entry whose states
 * no longer match and moves a hit to the front. store replaces an entry with the same path and
 * evicts from the back to fit the count and byte limits. Each Sample also holds, under its own
 * mutex, pitch-mark traces keyed by start position.
 */
#include "tools/vorsa/SampleCache.h"

#include "platform/lean/FrqTable.h"

#include <algorithm>
#include <cmath>

namespace tova::vorsa {

PitchMarks SampleCache::Sample::marks(double from, double to) {
    // The walk depends on its start only through the whole sample it starts at.
    const double start = std::clamp(std::floor(from), 0.0, static_cast<double>(signal_.size()));
    std::shared_ptr<const PitchMarks::Trace> trace;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = traces_.find(start);
        if (it != traces_.end()) trace = it->second;
    }
    // The trace is built outside the lock. If two threads build the same start, emplace keeps the
    // first one stored and each caller still uses its own trace.
    if (!trace) {
        trace = std::make_shared<const PitchMarks::Trace>(signal_, pitch_, start, -1.0);
        std::lock_guard<std::mutex> guard(lock_);
        traces_.emplace(start, trace);
    }
    return PitchMarks(*trace, pitch_, to);
}

std::shared_ptr<SampleCache::Sample> SampleCache::find(const std::string& samplePath, const std::string& tablePath) {
    // File states are read before the lock is taken, so file-system calls do not block other
    // callers.
    const FileState sample = lean::Files::stateOf(samplePath);
    const FileState table = lean::Files::stateOf(tablePath);
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->path != samplePath) continue;
        // A missing sample, a changed sample, a different table path or a changed table state each
        // remove the entry and report a miss.
        if (!sample.exists || !(it->sample == sample) || it->tablePath != tablePath || !(it->table == table)) {
            bytes_ -= it->data->signal().size() * sizeof(float);
            entries_.erase(it);
            return nullptr;
        }
        // splice moves the hit to the front without invalidating it.
        entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().data;
    }
    return nullptr;
}

std::shared_ptr<SampleCache::Sample> SampleCache::store(const std::string& samplePath, const std::string& tablePath,
                                                        std::vector<float> signal, SamplePitch pitch) {
    Entry entry{samplePath, tablePath, lean::Files::stateOf(samplePath), lean::Files::stateOf(tablePath),
                std::make_shared<Sample>(std::move(signal), std::move(pitch))};
    const std::size_t size = entry.data->signal().size() * sizeof(float);
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->path == samplePath) {
            bytes_ -= it->data->signal().size() * sizeof(float);
            entries_.erase(it);
            break;
        }
    }
    // Eviction makes room for the new entry: fewer than kMaxSamples entries remain, and bytes stay
    // within kMaxBytes if any entries remain.
    while (!entries_.empty() && (entries_.size() >= kMaxSamples || bytes_ + size > kMaxBytes)) {
        bytes_ -= entries_.back().data->signal().size() * sizeof(float);
        entries_.pop_back();
    }
    std::shared_ptr<Sample> data = entry.data;
    // A sample whose file is gone, or one larger than the whole budget, is not kept, but the
    // caller still gets its data.
    if (entry.sample.exists && size <= kMaxBytes) {
        entries_.push_front(std::move(entry));
        bytes_ += size;
    }
    return data;
}

void SampleCache::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    // Samples that callers still hold through shared_ptr stay alive after clearing.
    entries_.clear();
    bytes_ = 0;
}

}  // namespace tova::vorsa
