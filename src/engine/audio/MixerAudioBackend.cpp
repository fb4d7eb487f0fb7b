// The SDL2_mixer backend: effects on a pool of channels, each voice one channel.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Both the number of mixer channels allocated and the size of voiceOfChannel_, so a channel number
// below it is a valid index.
constexpr int kChannels = 32;

// Each play takes a fresh voice id and writes it at the channel the mixer picked. When a channel
// is reused its old id is overwritten, so stop, setVolume and isPlaying with the old id find no
// channel and leave the newer sound alone.
class MixerAudioBackend : public AudioBackend {
public:
    MixerAudioBackend(int frequency, Uint16 format, int channels)
        : frequency_(frequency), format_(format), channels_(channels), voiceOfChannel_(kChannels, 0) {}

    ~MixerAudioBackend() override {
        // The order matters: channels stop before the chunks they read are freed, and the chunks
        // go before the device closes. The PCM buffers outlive this body, as members are destroyed
        // after it.
        Mix_HaltChannel(-1);
        for (auto& [clip, c] : chunks_) Mix_FreeChunk(c.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* name() const override { return "sdl_mixer"; }

    int play(const AudioClipPtr& clip, float volume, bool loop) override {
        if (!clip || clip->samples.empty()) return 0;
        Mix_Chunk* chunk = chunkFor(clip);
        if (!chunk) return 0;
        // Channel -1 asks for a free one. With all of them busy the call returns -1 and the sound
        // is dropped with voice id 0. A loop count of -1 repeats without end, 0 plays once.
        const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0 || channel >= kChannels) return 0;
        // A channel keeps the volume of its previous sound, so it is set on every play.
        Mix_Volume(channel, toMixer(volume));
        const int id = nextVoice_++;
        voiceOfChannel_[static_cast<size_t>(channel)] = id;
        return id;
    }

    void stop(int voice) override {
        if (const int ch = channelOf(voice); ch >= 0) Mix_HaltChannel(ch);
    }

    void setVolume(int voice, float volume) override {
        if (const int ch = channelOf(voice); ch >= 0) Mix_Volume(ch, toMixer(volume));
    }

    bool isPlaying(int voice) const override {
        const int ch = channelOf(voice);
        return ch >= 0 && Mix_Playing(ch);
    }

    void setPaused(bool paused) override {
        if (paused)
            Mix_Pause(-1);
        else
            Mix_Resume(-1);
    }

private:
    // The chunk points into pcm without owning it, so the two must live and die together.
    struct Converted {
        AudioClipPtr clip;  // keeps the source alive as long as the chunk
        std::vector<Uint8> pcm;
        Mix_Chunk* chunk = nullptr;
    };

    // Adding 0.5 rounds to the nearest step of the mixer's 0..128 scale: 0.7 gives 89.6, then
    // 90.1, cut to 90.
    static int toMixer(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

    int channelOf(int voice) const {
        // Unused channels hold 0, so looking up voice 0 would otherwise match one of them.
        if (voice <= 0) return -1;
        for (size_t c = 0; c < voiceOfChannel_.size(); ++c)
            if (voiceOfChannel_[c] == voice) return static_cast<int>(c);
        return -1;
    }

    // Mix_QuickLoad_RAW neither converts nor copies: convert to the device format once and keep it.
    Mix_Chunk* chunkFor(const AudioClipPtr& clip) {
        // The address is a sound key because the entry holds the clip: while it is cached, no
        // other clip can take that address.
        auto it = chunks_.find(clip.get());
        if (it != chunks_.end()) return it->second.chunk;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, clip->sampleRate, format_, static_cast<Uint8>(channels_),
                              frequency_) < 0) {
            logWarn("sound {}: cannot convert to the device format: {}", clip->name, SDL_GetError());
            return nullptr;
        }
        Converted c;
        c.clip = clip;
        const size_t bytes = clip->samples.size() * sizeof(float);
        // SDL converts in place, so the buffer needs room for the largest intermediate size, which
        // is the source length times len_mult.
        c.pcm.resize(bytes * static_cast<size_t>(cvt.len_mult) + 16);
        std::memcpy(c.pcm.data(), clip->samples.data(), bytes);
        cvt.buf = c.pcm.data();
        cvt.len = static_cast<int>(bytes);
        if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
            logWarn("sound {}: conversion failed: {}", clip->name, SDL_GetError());
            return nullptr;
        }
        // len_cvt is the converted length and has meaning after a conversion; without one the
        // source size stands.
        const int outLen = cvt.needed ? cvt.len_cvt : static_cast<int>(bytes);
        c.pcm.resize(static_cast<size_t>(outLen));
        c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
        if (!c.chunk) return nullptr;
        Mix_Chunk* chunk = c.chunk;
        // Moving the vector hands over its heap block, so the chunk's pointer into it stays valid
        // inside the map.
        chunks_.emplace(clip.get(), std::move(c));
        return chunk;
    }

    int frequency_;
    Uint16 format_;
    int channels_;
    std::vector<int> voiceOfChannel_;
    std::map<const AudioClip*, Converted> chunks_;
    int nextVoice_ = 1;
};

bool openDevice(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        // Undoes the successful init, so a second attempt initialises the subsystem again and can
        // choose another driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<AudioBackend> createMixerBackend(std::string& error) {
    if (!openDevice(error)) {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        // The dummy driver was what just failed, so there is nothing left to fall back to.
        if (driver && std::string(driver) == "dummy") return nullptr;
        logWarn("no audio device ({}); using SDL's dummy audio driver", error);
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (!openDevice(error)) return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Asks what the device really opened with; chunkFor converts clips to these values.
    Mix_QuerySpec(&frequency, &format, &channels);
    return std::make_unique<MixerAudioBackend>(frequency, format, channels);
}

}  // namespace engine
