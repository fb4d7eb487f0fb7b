/*
 * Swaps the materials of a model's renderers back and forth from a routine that checks the game
 * time each frame. setMesh() records each renderer with its current material, and the blink
 * routine and the clean-up paths use those records to restore the model. isBlink is true while the
 * blink material may be showing.
 */
#include "combat/MeshBlink.h"

#include "engine/time/Clock.h"

namespace game {

using engine::Time;

KNOCKOUT_COMPONENT(MeshBlink);

void MeshBlink::awake() {
    // Skipped when setMesh() has already filled the list, so a model chosen earlier is kept.
    if (parts_.empty() && meshRenderer) setMesh(meshRenderer.get());
}

void MeshBlink::addPart(engine::MeshRenderer* renderer) {
    parts_.push_back({engine::Ref<engine::MeshRenderer>(renderer), renderer->getMaterial()});
}

void MeshBlink::setMesh(engine::GameObject* model) {
    // The old model gets its materials back before its records are dropped. A running routine is
    // not stopped: it goes on with the new parts.
    if (isBlink) putOriginalMaterials();
    parts_.clear();
    meshRenderer.reset();
    if (!model) return;
    for (engine::MeshRenderer* r : model->getComponentsInChildren<engine::MeshRenderer>(true)) addPart(r);
    if (parts_.empty()) return;
    meshRenderer = parts_.front().renderer;
    originalMat = parts_.front().original;
}

void MeshBlink::setMesh(engine::MeshRenderer* newRenderer) {
    if (isBlink) putOriginalMaterials();
    parts_.clear();
    meshRenderer = newRenderer;
    if (!newRenderer) return;
    addPart(newRenderer);
    originalMat = newRenderer->getMaterial();
}

void MeshBlink::blink(float length) {
    if (isBlink) return;
    startRoutine("OnBlink", OnBlink(length));
}

void MeshBlink::putBlinkMaterial() {
    for (Part& p : parts_)
        if (p.renderer) p.renderer->setMaterial(changeMat);
}

void MeshBlink::putOriginalMaterials() {
    for (Part& p : parts_)
        if (p.renderer) p.renderer->setMaterial(p.original);
}

engine::Routine MeshBlink::OnBlink(float length) {
    isBlink = true;
    const double start = Time::time();
    // Starting from 0 makes the first switch come at once when the game time is already past
    // blinkTerm.
    double lastSwitch = 0;
    bool nextIsChange = true;
    for (;;) {
        const double now = Time::time();
        if (now > lastSwitch + blinkTerm) {
            lastSwitch = now;
            if (nextIsChange) putBlinkMaterial();
            else putOriginalMaterials();
            nextIsChange = !nextIsChange;
            // The end is tested only at a switch, so the blink can outlast its length by about one
            // blinkTerm: with 0.1 and a length of 3 it stops between 3 and roughly 3.1 seconds.
            if (now > start + length) {
                putOriginalMaterials();
                isBlink = false;
                co_return;
            }
        }
        co_await engine::nextFrame();
    }
}

// Switching the model off ends the blink routine; the model must not keep the blink material.
void MeshBlink::onDisable() {
    // If the routine is still running, it will restore the materials itself.
    if (isBlink && !isRoutineRunning("OnBlink")) {
        putOriginalMaterials();
        isBlink = false;
    }
}

}  // namespace game
