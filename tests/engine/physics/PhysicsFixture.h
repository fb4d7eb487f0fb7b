#pragma once
// A real scene with its physics world, stepped one fixed step per frame, and a component that
// records the physics callbacks it receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

// A yard played the same way by the tests that compare two settings of the world: listened objects, a
// wall and a trigger gate, and three kinematic walkers (A and B walk east along the wall's side, C north
// through the gate; A is handed to the physics at step 20, inside B). Objects are made in the order the
// calls come, so two plays of one yard number them alike.
struct Yard {
    using Heard = std::map<std::string, std::vector<std::string>>;  // object name -> its events in order

    explicit Yard(engine::Scene& s) : scene(s) {
        object("Wall", {3, 1.5f, 0})->addComponent<engine::BoxCollider>()->size = {1, 3, 6};
        auto* gate = object("Gate", {0, 1, 2})->addComponent<engine::BoxCollider>();
        gate->isTrigger = true;
        gate->size = {2, 2, 1};
        walkers = {walker("A", {-3, 0, 0}), walker("B", {-3, 0, 0.5f}), walker("C", {0, 0, -1})};
    }
    engine::GameObject* object(const std::string& name, const engine::Vector3& at) {
        engine::GameObject* o = scene.createObject(name);
        o->transform().setPosition(at);
        listeners.push_back(o->addComponent<Events>());
        return o;
    }
    engine::GameObject* walker(const std::string& name, const engine::Vector3& at) {
        engine::GameObject* o = object(name, at);
        auto* b = o->addComponent<engine::Rigidbody>();
        b->isKinematic = true;
        b->constraints = engine::FreezeRotation;
        auto* c = o->addComponent<engine::CapsuleCollider>();
        c->radius = 0.4f;
        c->height = 1.8f;
        c->center = {0, 0.9f, 0};
        return o;
    }
    // Moves the walkers for step `i` and plays it.
    void play(int i) {
        const float step = scene.clock().fixedDeltaTime;
        for (engine::GameObject* w : {walkers[0], walkers[1]})
            if (w->getComponent<engine::Rigidbody>()->isKinematic) w->transform().setPosition(w->transform().position() + engine::Vector3(3 * step, 0, 0));
        walkers[2]->transform().setPosition(walkers[2]->transform().position() + engine::Vector3(0, 0, 2 * step));
        if (i == 20) {
            auto* handed = walkers[0]->getComponent<engine::Rigidbody>();
            handed->isKinematic = false;
            handed->setVelocity({8, 0, 0});
        }
        scene.frame(step);
    }
    Heard heard() const {
        Heard out;
        for (Events* e : listeners) out[e->gameObject()->name] = e->log;
        return out;
    }
    static bool heardThat(const Heard& heard, const std::string& who, const std::string& what) {
        const auto& log = heard.at(who);
        return std::find(log.begin(), log.end(), what) != log.end();
    }

    engine::Scene& scene;
    std::vector<Events*> listeners;
    std::vector<engine::GameObject*> walkers;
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
