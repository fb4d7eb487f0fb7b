#pragma once
// Blinks the player's model between its own material and a blink material, one switch every
// blinkTerm seconds of game time, for a given length (after a revive).
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class MeshBlink : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Material originalMat;
    engine::Material changeMat;
    float blinkTerm = 0.1f;
    bool isBlink = false;

    static void reflect(engine::Reflector<MeshBlink>& r) {
        r.field("meshRenderer", &MeshBlink::meshRenderer)
            .field("changeMat", &MeshBlink::changeMat)
            .field("blinkTerm", &MeshBlink::blinkTerm)
            .method("blink", &MeshBlink::blink);
    }

    void awake() override;
    void onDisable() override;

    // The model's renderer (a skin change); its current material becomes the one to return to.
    void setMesh(engine::MeshRenderer* newRenderer);
    // Starts blinking for `length` seconds unless a blink is running.
    void blink(float length);

private:
    engine::Routine OnBlink(float length);
    void putMaterial(const engine::Material& m);
};

}  // namespace game
