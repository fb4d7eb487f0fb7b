// The feedback pieces as a play scene lists them: the camera rig aimed at the player by reference,
// the two canvas layers, and slow motion, all from one scene document.
#include "FeedbackFixture.h"
#include "combat/BulletTime.h"
#include "feedback/DamageTextManager.h"
#include "feedback/GxCam.h"
#include "feedback/GxHPBarGenerator.h"

using namespace engine;

namespace feedback_test {
namespace {

constexpr const char* kScene = R"({ "objects": [
  { "name": "Player" },
  { "name": "CameraRig", "template": "templates/feedback/camera_rig", "set": { "GxCam": { "target": "#Player" } } },
  { "name": "BulletTime", "components": [ { "type": "BulletTime" } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "template": "templates/feedback/hp_bars" },
      { "template": "templates/feedback/damage_numbers" } ] }
] })";

TEST_F(FeedbackTest, PlaySceneRecipeWiresEveryPiece) {
    std::string error;
    auto proto = TemplateLoader::build(TemplateLoader::parse(kScene, "recipe.json"), "recipe.json", true, error);
    ASSERT_TRUE(proto) << error;
    scene.instantiateChildren(*proto->root);
    run();
    ASSERT_TRUE(game::GxCam::instance);
    EXPECT_EQ(game::GxCam::instance->target.get(), scene.find("Player"));
    ASSERT_TRUE(game::BulletTime::instance);
    ASSERT_TRUE(game::DamageTextManager::instance);
    ASSERT_TRUE(game::GxHPBarGenerator::instance);
    GameObject* canvas = scene.find("Canvas");
    EXPECT_EQ(game::DamageTextManager::instance->canvas->gameObject()->parent(), canvas);
    EXPECT_EQ(game::GxHPBarGenerator::instance->rootCanvas->gameObject()->parent(), canvas);
    EXPECT_EQ(game::DamageTextManager::instance->canvas->size(), canvas->getComponent<Canvas>()->size());
}

}  // namespace
}  // namespace feedback_test
