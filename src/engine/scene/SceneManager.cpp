/*
 * Turns a scene name into objects in a Scene. A builder registered from code wins over a JSON
 * document of the same name. A document is parsed into a Prototype on first use, kept in a static
 * map and copied into the scene on each build. Loading by name is only passed on to the current
 * Scene, and does nothing when there is none.
 */
#include "engine/scene/SceneManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace {
std::unordered_map<std::string, SceneManager::Builder>& builders() {
    static std::unordered_map<std::string, SceneManager::Builder> b;
    return b;
}
std::unordered_map<std::string, std::unique_ptr<Prototype>>& documents() {
    static std::unordered_map<std::string, std::unique_ptr<Prototype>> d;
    return d;
}

// Returns a borrowed pointer that stays valid until clearDocuments. Failures are not stored, so a
// scene whose file was missing or malformed is read again on the next call.
const Prototype* document(const std::string& name, std::string& error) {
    auto& docs = documents();
    if (auto it = docs.find(name); it != docs.end()) return it->second.get();
    const std::string file = Paths::content("scenes/" + name + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "scene file not found: " + file;
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        auto proto = TemplateLoader::build(TemplateLoader::parse(ss.str(), file), file, true, error);
        if (!proto) return nullptr;
        auto* raw = proto.get();
        docs[name] = std::move(proto);
        return raw;
    } catch (const ContentError& e) {
        // parse throws, while TemplateLoader::build fills error and returns null; both reach the
        // caller as null plus a message.
        error = e.what();
        return nullptr;
    }
}
}  // namespace

void SceneManager::registerScene(const std::string& name, Builder builder) { builders()[name] = std::move(builder); }

bool SceneManager::hasScene(const std::string& name) {
    // Checks only that the file exists, so build can still fail on a malformed document.
    return builders().count(name) > 0 || std::filesystem::exists(Paths::content("scenes/" + name + ".json"));
}

bool SceneManager::build(Scene& scene, const std::string& name) {
    if (auto it = builders().find(name); it != builders().end()) {
        it->second(scene);
        return true;
    }
    std::string error;
    const Prototype* doc = document(name, error);
    if (!doc) {
        logError("scene \"{}\" not loaded: {}", name, error);
        return false;
    }
    scene.instantiateChildren(*doc->root);
    return true;
}

void SceneManager::loadScene(const std::string& name) {
    if (Scene* s = Scene::current()) s->loadScene(name);
}

void SceneManager::clearDocuments() { documents().clear(); }

const std::string& SceneManager::activeSceneName() {
    static const std::string none;
    Scene* s = Scene::current();
    return s ? s->sceneName() : none;
}

}  // namespace engine
