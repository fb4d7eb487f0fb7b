#pragma once
// A sound clip and the volume scale it is played at; a record with no clip plays nothing.
#include "engine/audio/AudioClip.h"
#include "engine/scene/Registry.h"

namespace game {

struct SoundInfo {
    engine::AudioClipPtr snd;
    float vol = 1;

    static void reflect(engine::Reflector<SoundInfo>& r) { r.field("snd", &SoundInfo::snd).field("vol", &SoundInfo::vol); }
};

}  // namespace game
