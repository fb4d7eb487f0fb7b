#pragma once
// Where sounds go: the SDL2_mixer device in the window, or a silent recorder headless and in tests.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // Starts a clip at a volume (0..1); returns a voice id > 0, or 0 when nothing plays.
    virtual int play(const AudioClipPtr& clip, float volume, bool loop) = 0;
    virtual void stop(int voice) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    virtual bool isPlaying(int voice) const = 0;
    // Once per frame with the unscaled time since start and the frame number.
    virtual void update(double /*unscaledTime*/, uint64_t /*frame*/) {}
    virtual void setPaused(bool /*paused*/) {}
};

// The silent backend: plays nothing, remembers what was asked (the most recent kMaxRecords plays),
// and treats a voice as playing for the length of its clip.
class RecordingAudioBackend : public AudioBackend {
public:
    static constexpr size_t kMaxRecords = 4096;
    struct Record {
        std::string clip;
        float volume = 0;
        bool loop = false;
        uint64_t frame = 0;
        double time = 0;
        int voice = 0;
        bool stopped = false;
        // What was played: the clip's length in seconds and its peak level (0..1) at full volume.
        double length = 0;
        float peak = 0;
    };

    const char* name() const override { return "recording"; }
    int play(const AudioClipPtr& clip, float volume, bool loop) override;
    void stop(int voice) override;
    void setVolume(int voice, float volume) override;
    bool isPlaying(int voice) const override;
    void update(double unscaledTime, uint64_t frame) override;

    const std::vector<Record>& records() const { return records_; }
    // Plays recorded in one frame.
    std::vector<Record> recordsInFrame(uint64_t frame) const;
    size_t countOf(const std::string& clip) const;
    void clear() { records_.clear(); }
    float volumeOf(int voice) const;

private:
    struct Voice {
        int id;
        double endsAt;
        float volume;
    };
    // A clip's peak, measured at its first play: clips are immutable, and the same few are played
    // over and over. The weak handle tells a clip from a later one at the same address.
    struct KnownPeak {
        std::weak_ptr<const AudioClip> clip;
        float peak = 0;
    };
    float peakOf(const AudioClipPtr& clip);
    std::unordered_map<const AudioClip*, KnownPeak> peaks_;
    std::vector<Record> records_;
    std::vector<Voice> voices_;
    double now_ = 0;
    uint64_t frame_ = 0;
    int nextVoice_ = 1;
};

// Opens the audio device through SDL2_mixer (falling back to SDL's dummy driver when there is no
// device); null with `error` set when even that fails.
std::unique_ptr<AudioBackend> createMixerBackend(std::string& error);

}  // namespace engine
