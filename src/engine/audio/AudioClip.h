#pragma once
// A sound clip: mono 32-bit float PCM at a fixed sample rate, synthesised at start-up from the
// parameters in content/sounds.json (see SoundSynth). Clips are shared, immutable assets; fields
// of components hold them as AudioClipPtr and read them from JSON as "sound:<name>".
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/FieldCodec.h"

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;
    // The clip is meant to loop (music).
    bool loop = false;

    double length() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// "sound:<name>" (or just "<name>") from the sound library; null or "" for no clip. An unknown name is
// a content error.
template <> struct FieldCodec<AudioClipPtr> {
    static void read(const nlohmann::json& j, AudioClipPtr& out, ReadContext& ctx);
    static void remap(AudioClipPtr&, const RemapContext&) {}
    static nlohmann::json write(const AudioClipPtr& clip);
};

}  // namespace engine
