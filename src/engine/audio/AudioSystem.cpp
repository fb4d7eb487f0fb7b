/*
 * Owns the scene's backend and hands it the clock's unscaled time and frame number each frame.
 */
#include "engine/audio/AudioSystem.h"

namespace engine {

AudioSystem::AudioSystem(Scene& scene) : scene_(scene), backend_(std::make_unique<RecordingAudioBackend>()) {
    backend_->update(scene.clock().unscaledTime, scene.clock().frameCount);
}

void AudioSystem::onInput(Scene& scene) { backend_->update(scene.clock().unscaledTime, scene.clock().frameCount); }

void AudioSystem::useBackend(std::unique_ptr<AudioBackend> backend) {
    // Null leaves the current backend in place, so backend() can return a reference.
    if (!backend) return;
    backend_ = std::move(backend);
    // Gives the new backend the current time before its first play.
    backend_->update(scene_.clock().unscaledTime, scene_.clock().frameCount);
}

}  // namespace engine
