#pragma once
// Blinks the player's model between its own materials and a blink material, one switch every
// blinkTerm seconds of game time, for a given length (after a revive). A model is built of many part
// renderers: every one of them blinks together and returns to its own material.
#include <vector>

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

    // The model to blink (a skin change): every renderer at and below `model`; their current
    // materials become the ones to return to. meshRenderer is the first of them.
    void setMesh(engine::GameObject* model);
    // A model of one renderer.
    void setMesh(engine::MeshRenderer* newRenderer);
    size_t partCount() const { return parts_.size(); }
    // Starts blinking for `length` seconds unless a blink is running.
    void blink(float length);

private:
    struct Part {
        engine::Ref<engine::MeshRenderer> renderer;
        engine::Material original;
    };

    engine::Routine OnBlink(float length);
    void putBlinkMaterial();
    void putOriginalMaterials();
    void addPart(engine::MeshRenderer* renderer);

    std::vector<Part> parts_;
};

}  // namespace game
