/*
 * Decides whether the game may start by testing the player's data folder, and turns an unusable
 * one into a message and an exit code. The message goes to the log and to standard error first, so
 * a headless run gets it too. A windowed run then builds a one-message scene in memory, registers
 * it under a fixed name and runs the engine on it. Registration has to come first, because the run
 * is given only the scene's name.
 */
#include "app/StartupNotice.h"

#include <iostream>
#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/storage/Paths.h"

namespace app {
namespace {

constexpr const char* kNoticeScene = "StartupNotice";

engine::Json noticeScene(const std::string& message) {
    using engine::Json;
    Json camera = {{"name", "Camera"}, {"tag", "MainCamera"},
                   {"components", Json::array({{{"type", "Camera"}, {"backgroundColor", "#1b1d2aff"}}})}};
    // With a zero sizeDelta the text box is exactly its anchored area, 84% of the canvas width and
    // 40% of its height.
    Json text = {{"name", "Message"},
                 {"components", Json::array({{{"type", "RectTransform"},
                                              {"anchorMin", {0.08, 0.3}},
                                              {"anchorMax", {0.92, 0.7}},
                                              {"sizeDelta", {0, 0}}},
                                             {{"type", "Text"},
                                              {"text", message},
                                              {"fontSize", 34},
                                              {"alignment", "middle-center"},
                                              {"wrap", true}}})}};
    Json canvas = {{"name", "Canvas"},
                   {"components", Json::array({{{"type", "RectTransform"}}, {{"type", "Canvas"}}})},
                   {"children", Json::array({text})}};
    return {{"objects", Json::array({camera, canvas})}};
}

void registerNotice(const std::string& message) {
    std::string error;
    std::shared_ptr<engine::Prototype> doc =
        engine::TemplateLoader::build(noticeScene(message), "<startup notice>", true, error);
    if (!doc) {
        engine::logError("the start-up notice cannot be shown: {}", error);
        return;
    }
    // The lambda holds its own shared_ptr, so the prototype outlives this function for as long as
    // the registered loader is kept.
    engine::SceneManager::registerScene(kNoticeScene, [doc](engine::Scene& scene) { scene.instantiateChildren(*doc->root); });
}

}  // namespace

int checkDataFolder(const engine::RunOptions& options) {
    std::string why;
    if (engine::Paths::dataDirUsable(why)) return -1;
    const std::string message = "The game cannot keep your progress: " + why +
                                ". Make it a folder you can write to, or choose another with --data-dir, "
                                "and start again.";
    engine::logError("{}", message);
    std::cerr << "error: " << message << "\n";
    if (options.headless) return kDataFolderExitCode;
    registerNotice(message);
    engine::RunOptions notice = options;
    notice.scene = kNoticeScene;
    // The result of this run is dropped, so closing the notice normally still ends with the
    // failure code.
    engine::Runner::run(notice);
    return kDataFolderExitCode;
}

}  // namespace app
