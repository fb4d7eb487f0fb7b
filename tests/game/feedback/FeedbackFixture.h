#pragma once
// A real scene stepped at 60 frames a second, with the feedback templates of content/ and a
// screen-space canvas for the marks that follow fighters.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Random.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/time/Clock.h"
#include "engine/widgets/Canvas.h"

namespace feedback_test {

constexpr double kFrame = 1.0 / 60.0;

class FeedbackTest : public ::testing::Test {
protected:
    engine::Scene scene;

    void SetUp() override {
        engine::Screen::reset();
        engine::Random::seed(7);
        scene.makeCurrent();
    }

    void run(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene.frame(kFrame);
    }
    // Runs frames until the game clock has advanced `s` seconds.
    void runSeconds(double s) {
        const double end = scene.clock().time + s;
        while (scene.clock().time < end - 1e-9) scene.frame(kFrame);
    }
    // Runs frames until pred() holds; the number of frames it took, or -1 after `limit` frames.
    template <class Pred> int runUntil(Pred pred, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return i;
            scene.frame(kFrame);
        }
        return pred() ? limit : -1;
    }

    engine::GameObject* spawn(const std::string& templateName, engine::GameObject* parent = nullptr) {
        std::string error;
        engine::GameObject* proto = engine::TemplateStore::get(templateName, &error);
        EXPECT_NE(proto, nullptr) << error;
        if (!proto) return nullptr;
        return scene.instantiate(*proto, parent, false);
    }

    engine::GameObject* makeCanvas() {
        engine::GameObject* o = scene.createObject("Canvas");
        o->addComponent<engine::Canvas>();
        run();
        return o;
    }
};

}  // namespace feedback_test
