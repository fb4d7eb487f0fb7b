/*
 * Imitates a device by bookkeeping. play appends a record and a voice, and the time last given to
 * update decides when that voice ends. Records are history and stay after a voice is gone, while
 * finished or stopped voices are removed, so volumeOf then returns 0.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioBackend.h"

namespace engine {

int RecordingAudioBackend::play(const AudioClipPtr& clip, float volume, bool loop) {
    if (!clip) return 0;
    const int id = nextVoice_++;
    // A full list drops its oldest 2048 entries at once, so the shift is paid once in many plays.
    // Queries see only what remains.
    if (records_.size() >= kMaxRecords) records_.erase(records_.begin(), records_.begin() + kMaxRecords / 2);
    records_.push_back(Record{clip->name, volume, loop, frame_, now_, id, false, clip->length(), peakOf(clip)});
    // An infinite end means time never finishes a looping voice; stop has to.
    const double end = loop ? std::numeric_limits<double>::infinity() : now_ + clip->length();
    voices_.push_back(Voice{id, end, volume});
    return id;
}

float RecordingAudioBackend::peakOf(const AudioClipPtr& clip) {
    KnownPeak& known = peaks_[clip.get()];
    // Two handles share an owner when neither orders before the other. This detects a new clip at
    // a reused address. Empty handles also compare as equal, which the expired test below catches.
    const bool same = !known.clip.owner_before(clip) && !clip.owner_before(known.clip);
    if (!same || known.clip.expired()) {
        float peak = 0;
        for (float v : clip->samples) peak = std::max(peak, std::abs(v));
        known = {clip, peak};
    }
    return known.peak;
}

void RecordingAudioBackend::stop(int voice) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; }),
                  voices_.end());
    // Marks the history entry as well. Its volume stays the one given to play, since setVolume
    // changes the voice alone.
    for (Record& r : records_)
        if (r.voice == voice) r.stopped = true;
}

void RecordingAudioBackend::setVolume(int voice, float volume) {
    for (Voice& v : voices_)
        if (v.id == voice) v.volume = volume;
}

float RecordingAudioBackend::volumeOf(int voice) const {
    for (const Voice& v : voices_)
        if (v.id == voice) return v.volume;
    return 0;
}

bool RecordingAudioBackend::isPlaying(int voice) const {
    // A 0.15 s clip started at time 2.0 counts as playing until update brings the time to 2.15.
    for (const Voice& v : voices_)
        if (v.id == voice) return now_ < v.endsAt;
    return false;
}

void RecordingAudioBackend::update(double unscaledTime, uint64_t frame) {
    now_ = unscaledTime;
    frame_ = frame;
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [this](const Voice& v) { return now_ >= v.endsAt; }),
                  voices_.end());
}

std::vector<RecordingAudioBackend::Record> RecordingAudioBackend::recordsInFrame(uint64_t frame) const {
    std::vector<Record> out;
    for (const Record& r : records_)
        if (r.frame == frame) out.push_back(r);
    return out;
}

size_t RecordingAudioBackend::countOf(const std::string& clip) const {
    return static_cast<size_t>(
        std::count_if(records_.begin(), records_.end(), [&](const Record& r) { return r.clip == clip; }));
}

}  // namespace engine
