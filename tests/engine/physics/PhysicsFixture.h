#pragma once
// A real scene with its physics world, stepped one fixed step per frame, and a component that
// records the physics callbacks it receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"

namespace physics_test {

class Events : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override { note("enter:" + other.gameObject()->name); }
    void onTriggerExit(engine::Collider& other) override { note("exit:" + other.gameObject()->name); }
    void onCollisionEnter(engine::Collision& c) override {
        note("hit:" + c.gameObject->name);
        lastCollision = c;
    }
    size_t count(const std::string& entry) const { return static_cast<size_t>(std::count(log.begin(), log.end(), entry)); }
    void note(const std::string& entry) {
        log.push_back(entry);
        if (outlives) outlives->push_back(entry);
    }
    std::vector<std::string> log;
    std::vector<std::string>* outlives = nullptr;  // a copy of the log that survives the component
    engine::Collision lastCollision;
};

class PhysicsTest : public ::testing::Test {
protected:
    engine::Scene scene;

    engine::PhysicsWorld& world() { return scene.system<engine::PhysicsWorld>(); }
    float step() const { return const_cast<engine::Scene&>(scene).clock().fixedDeltaTime; }
    void run(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene.frame(scene.clock().fixedDeltaTime);
    }
    engine::GameObject* object(const std::string& name, const engine::Vector3& position, const std::string& layer = "Default") {
        engine::GameObject* o = scene.createObject(name);
        o->transform().setPosition(position);
        o->setLayer(layer);
        return o;
    }
    engine::Rigidbody* body(engine::GameObject* o, float mass = 1, bool gravity = true) {
        auto* b = o->addComponent<engine::Rigidbody>();
        b->mass = mass;
        b->useGravity = gravity;
        return b;
    }
    engine::BoxCollider* box(engine::GameObject* o, const engine::Vector3& size, bool trigger = false) {
        auto* c = o->addComponent<engine::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    engine::SphereCollider* sphere(engine::GameObject* o, float radius, bool trigger = false) {
        auto* c = o->addComponent<engine::SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return c;
    }
    engine::CapsuleCollider* capsule(engine::GameObject* o, float radius, float height) {
        auto* c = o->addComponent<engine::CapsuleCollider>();
        c->radius = radius;
        c->height = height;
        c->center = {0, height / 2, 0};
        return c;
    }
};

}  // namespace physics_test
