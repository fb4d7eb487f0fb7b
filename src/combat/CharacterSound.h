#pragma once
// A fighter's own sounds: footsteps (animation events "footL", "footR"), the knock-down scream and
// the dying fall, each played through the sound manager.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "feedback/SoundInfo.h"

namespace game {

class CharacterSound : public engine::Component {
public:
    SoundInfo footL;
    SoundInfo footR;
    SoundInfo scream;
    SoundInfo dead;

    static void reflect(engine::Reflector<CharacterSound>& r) {
        r.field("footL", &CharacterSound::footL)
            .field("footR", &CharacterSound::footR)
            .field("scream", &CharacterSound::scream)
            .field("dead", &CharacterSound::dead)
            .method("playFootL", &CharacterSound::playFootL)
            .method("playFootR", &CharacterSound::playFootR)
            .method("playScream", &CharacterSound::playScream)
            .method("playDead", &CharacterSound::playDead);
    }

    void playFootL() { play(footL); }
    void playFootR() { play(footR); }
    void playScream() { play(scream); }
    void playDead() { play(dead); }

private:
    static void play(const SoundInfo& si);
};

}  // namespace game
