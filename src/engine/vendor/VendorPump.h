#pragma once
// The first system of every frame: hands the platform services' answers to the main loop
// (MainThreadQueue::drain) and runs the ad video's countdown. Any user of a platform service
// creates it with VendorPump::ensure(scene); in window mode that also brings the VideoPresenter.
#include "engine/scene/Scene.h"

namespace engine::vendor {

class VendorPump : public SceneSystem {
public:
    explicit VendorPump(Scene&) {}
    static VendorPump& ensure(Scene& scene);

    void onInput(Scene& scene) override;
    int order() const override { return -1000; }
};

}  // namespace engine::vendor
