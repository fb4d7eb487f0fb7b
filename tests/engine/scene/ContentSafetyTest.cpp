// Loaders refuse paths that leave the content folder and trees too deep to build, and a reference
// to a destroyed object is caught in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/storage/Paths.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Wraps a leaf in the given number of parents, so depth 1 yields two objects, one inside the
// other. The text is built in loops, which keeps the helper itself free of deep recursion at
// 200000.
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"name\":\"n\",\"children\":[";
    text += "{\"name\":\"leaf\"}";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

TEST(ContentSafety, ChildrenNestedTooDeepAreRefusedWithAClearError) {
    struct Case {
        int depth;
        bool builds;
    };
    // The depths 62 and 64 sit on either side of the limit. The two huge ones must end in an
    // ordinary error and not exhaust the stack.
    for (const Case& c : {Case{20, true}, Case{62, true}, Case{64, false}, Case{20000, false}, Case{200000, false}}) {
        std::string error;
        auto proto = TemplateLoader::build(TemplateLoader::parse(nested(c.depth), "deep.json"), "deep.json", false, error);
        EXPECT_EQ(proto != nullptr, c.builds) << c.depth;
        // The message is cut to 200 characters because an error that carries the path of a very
        // deep tree could flood the test output.
        if (!c.builds) EXPECT_NE(error.find("nested deeper than 64"), std::string::npos) << error.substr(0, 200);
    }
}

TEST(ContentSafety, PathsFromContentNeverLeaveTheContentFolder) {
    struct Case {
        const char* relative;
        bool safe;
    };
    // Dots inside a name are fine, as in "a..b/c", while a whole ".." segment is refused even
    // where "a/../b" would stay inside. A backslash counts as a separator on every platform.
    for (const Case& c : {Case{"templates/coin", true}, Case{"scenes/Play.json", true}, Case{"a..b/c", true},
                          Case{"templates/../../../x", false}, Case{"..", false}, Case{"../scenes/Play", false},
                          Case{"/etc/passwd", false}, Case{"templates\\..\\x", false}, Case{"a/../b", false}}) {
        EXPECT_EQ(Paths::isSafeRelative(c.relative), c.safe) << c.relative;
        // For a refused path content() answers with an empty string, so callers can tell refusal
        // from a usable path.
        EXPECT_EQ(Paths::content(c.relative).empty(), !c.safe) << c.relative;
    }
}

TEST(ContentSafety, TemplatesAndScenesNamingAnEscapeAreRefused) {
    testing_support::TempDir root;
    // The content folder and the template store are shared by the whole process, so both are put
    // back at the end for the tests that follow.
    const std::string saved = Paths::contentDir();
    std::filesystem::create_directories(root.file("content/templates"));
    std::filesystem::create_directories(root.file("content/scenes"));
    // The escape target really exists: from content/templates, two steps up lead to this file. The
    // refusals below therefore come from the path check and not from a missing file.
    std::ofstream(root.file("outside.json")) << "{ \"name\": \"Outside\" }";
    std::ofstream(root.file("content/scenes/Inside.json")) << "{ \"objects\": [] }";
    Paths::setContentDir(root.file("content"));
    TemplateStore::clear();

    std::string error;
    EXPECT_EQ(TemplateStore::get("templates/../../outside", &error), nullptr);
    EXPECT_NE(error.find("leaves the content folder"), std::string::npos) << error;
    auto stage = TemplateLoader::build(TemplateLoader::parse(R"({ "name": "Stage", "children": [
        { "template": "@templates/../../outside" } ] })", "stage.json"), "stage.json", false, error);
    EXPECT_EQ(stage, nullptr) << "a stage naming an escaping template does not build";
    EXPECT_NE(error.find("leaves the content folder"), std::string::npos) << error;
    EXPECT_TRUE(SceneManager::hasScene("Inside"));
    // This path would lead back to the existing Inside.json, yet it is refused for its ".." alone.
    EXPECT_FALSE(SceneManager::hasScene("../scenes/Inside"));
    EXPECT_FALSE(SceneManager::hasScene("../outside"));

    Paths::setContentDir(saved);
    TemplateStore::clear();
}

TEST(ContentSafetyDeathTest, AStaleReferenceIsCaughtInEveryBuild) {
    // In this style the child process runs the test binary afresh instead of continuing from a
    // bare fork, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Scene scene;
            GameObject* o = scene.createObject("Doomed");
            Ref<GameObject> ref(o);
            scene.destroy(o);
            scene.frame(1.0 / 60.0);
            ref->name = "after";  // would write into freed memory
        },
        "dereferencing a destroyed or empty Ref");
}

}  // namespace
