#include "combat/MeshBlink.h"

#include "engine/time/Clock.h"

namespace game {

using engine::Time;

KNOCKOUT_COMPONENT(MeshBlink);

void MeshBlink::awake() {
    if (meshRenderer) originalMat = meshRenderer->getMaterial();
}

void MeshBlink::setMesh(engine::MeshRenderer* newRenderer) {
    meshRenderer = newRenderer;
    if (newRenderer) originalMat = newRenderer->getMaterial();
}

void MeshBlink::blink(float length) {
    if (isBlink) return;
    startRoutine("OnBlink", OnBlink(length));
}

void MeshBlink::putMaterial(const engine::Material& m) {
    if (meshRenderer) meshRenderer->setMaterial(m);
}

engine::Routine MeshBlink::OnBlink(float length) {
    isBlink = true;
    const double start = Time::time();
    double lastSwitch = 0;
    bool nextIsChange = true;
    for (;;) {
        const double now = Time::time();
        if (now > lastSwitch + blinkTerm) {
            lastSwitch = now;
            putMaterial(nextIsChange ? changeMat : originalMat);
            nextIsChange = !nextIsChange;
            if (now > start + length) {
                putMaterial(originalMat);
                isBlink = false;
                co_return;
            }
        }
        co_await engine::nextFrame();
    }
}

// Switching the model off ends the blink routine; the model must not keep the blink material.
void MeshBlink::onDisable() {
    if (isBlink && !isRoutineRunning("OnBlink")) {
        putMaterial(originalMat);
        isBlink = false;
    }
}

}  // namespace game
