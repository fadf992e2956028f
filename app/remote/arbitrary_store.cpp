/*
 * Keeps named waveforms in a vector in first-kept order and checks the count and total-sample
 * limits before any change. Keep, Find and Free scan the entries linearly, and SizeOf counts
 * samples of either variant alternative alike.
 */
#include "app/remote/arbitrary_store.h"

#include <algorithm>

namespace remote {

std::size_t ArbitraryStore::SizeOf(const Waveform& waveform) {
    return std::visit([](const auto& samples) { return samples.size(); }, waveform);
}

bool ArbitraryStore::Keep(const std::string& name, Waveform waveform) {
    // Names are compared exactly as stored, so letter case must already agree.
    const auto same = std::find_if(entries_.begin(), entries_.end(),
                                   [&name](const Entry& entry) { return entry.name == name; });
    // The total leaves out the entry being replaced, so a same-size replacement passes whenever
    // the store was within the limit.
    std::size_t total = SizeOf(waveform);
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry != same) {
            total += SizeOf(entry->waveform);
        }
    }
    // A replacement adds no entry: with 32 names kept, a new name is refused but a new waveform
    // under an existing name is taken.
    const std::size_t count = entries_.size() + (same == entries_.end() ? 1 : 0);
    if (count > kMaxWaveforms || total > kMaxSamples) {
        return false;
    }
    if (same != entries_.end()) {
        same->waveform = std::move(waveform);
    } else {
        entries_.push_back({name, std::move(waveform)});
    }
    return true;
}

const Waveform* ArbitraryStore::Find(const std::string& name) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&name](const Entry& entry) { return entry.name == name; });
    return found != entries_.end() ? &found->waveform : nullptr;
}

std::vector<std::string> ArbitraryStore::Names() const {
    std::vector<std::string> names;
    for (const Entry& entry : entries_) {
        names.push_back(entry.name);
    }
    return names;
}

std::size_t ArbitraryStore::Free() const {
    std::size_t used = 0;
    for (const Entry& entry : entries_) {
        used += SizeOf(entry.waveform);
    }
    // The min keeps the result at 0 instead of wrapping round if used exceeds kMaxSamples.
    return kMaxSamples - std::min(used, kMaxSamples);
}

} // namespace remote
