#pragma once
// The looping music of the stages, on an audio source of its own beside the sound manager's: it
// plays while the play scene runs and the result music is silent, at the effects volume (the sound
// switch) times `volume`, and it pauses under a stopped clock (a collection panel) by going quiet.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class StageMusic : public engine::Component {
public:
    engine::Ref<engine::AudioSource> source;
    float volume = 0.45f;

    static void reflect(engine::Reflector<StageMusic>& r) {
        r.field("source", &StageMusic::source).field("volume", &StageMusic::volume);
    }

    void awake() override;
    void update() override;
    void onDisable() override;

    bool playing() const { return source && source->isPlaying(); }

private:
    float wantedVolume() const;
};

}  // namespace game
