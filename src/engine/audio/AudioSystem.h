#pragma once
// The audio of a scene world: one backend (the silent recorder unless the window installs the mixer),
// advanced once per frame. AudioSource components play through it.
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/scene/Scene.h"

namespace engine {

class AudioSystem : public SceneSystem {
public:
    explicit AudioSystem(Scene& scene);

    int order() const override { return -95; }
    void onInput(Scene& scene) override;

    AudioBackend& backend() { return *backend_; }
    void useBackend(std::unique_ptr<AudioBackend> backend);
    // The recorder when the silent backend is in use (headless, tests); null otherwise.
    RecordingAudioBackend* recorder() { return dynamic_cast<RecordingAudioBackend*>(backend_.get()); }
    void setPaused(bool paused) { backend_->setPaused(paused); }

private:
    Scene& scene_;
    std::unique_ptr<AudioBackend> backend_;
};

}  // namespace engine
