/*
 * Hands out clips and controllers by name from two process-wide maps, reading a content file only
 * when the name is not there yet. A miss goes from the file path through readDocument to addClip
 * or addController, which build the object first and store it after. Controllers get their clips
 * through clip() again, so loading one can fill both maps.
 */
#include "engine/animation/AnimationLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/Template.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Cache {
    std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> clips;
    std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> controllers;
};

Cache& cache() {
    static Cache c;
    return c;
}

std::string clipFile(const std::string& name) { return Paths::content("animation/clips/" + name + ".json"); }
std::string controllerFile(const std::string& name) {
    return Paths::content("animation/controllers/" + name + ".json");
}

// Refuses ".." anywhere, so a name like "run..2" is turned away too. Forward slashes inside a name
// are allowed: "ui/open" reads from a subfolder.
bool safeName(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name.front() != '/' &&
           name.find('\\') == std::string::npos;
}

nlohmann::json readDocument(const std::string& file, const std::string& what, const std::string& name) {
    if (!safeName(name)) throw ContentError("bad " + what + " name \"" + name + "\"");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError("no " + what + " \"" + name + "\" (" + file + ")");
    std::stringstream text;
    text << in.rdbuf();
    return TemplateLoader::parse(text.str(), file);
}

std::vector<std::string> jsonNames(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception.
    // Subfolders are not searched.
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimationLibrary::clip(const std::string& name) {
    auto it = cache().clips.find(name);
    if (it != cache().clips.end()) return it->second;
    const std::string file = clipFile(name);
    try {
        return addClip(name, readDocument(file, "clip", name));
    } catch (const ContentError& e) {
        const std::string what = e.what();
        // An error from the document itself, such as "clip 'run': /length: missing", does not name
        // the file, so the path is put in front; a message that already contains it is left alone.
        // Nothing was stored, so the next call reads the file again.
        throw ContentError(what.find(file) == std::string::npos ? file + ": " + what : what);
    }
}

std::shared_ptr<const AnimatorController> AnimationLibrary::controller(const std::string& name) {
    auto it = cache().controllers.find(name);
    if (it != cache().controllers.end()) return it->second;
    const std::string file = controllerFile(name);
    try {
        // A controller that fails is not stored, but clips loaded for it by then remain in the
        // cache.
        return addController(name, readDocument(file, "controller", name));
    } catch (const ContentError& e) {
        const std::string what = e.what();
        throw ContentError(what.find(file) == std::string::npos ? file + ": " + what : what);
    }
}

std::shared_ptr<const AnimatorController> AnimationLibrary::tryController(const std::string& name, std::string* error) {
    try {
        return controller(name);
    } catch (const ContentError& e) {
        logError("{}", e.what());
        // Written only on failure; on success the caller's string keeps its old content.
        if (error) *error = e.what();
        return nullptr;
    }
}

// Replaces an earlier clip of that name for later lookups, while holders of the old pointer keep
// it.
std::shared_ptr<const AnimationClip> AnimationLibrary::addClip(const std::string& name, const nlohmann::json& doc) {
    std::shared_ptr<const AnimationClip> c = AnimationClip::fromJson(doc, name);
    cache().clips[name] = c;
    return c;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::addController(const std::string& name,
                                                                          const nlohmann::json& doc) {
    // The callback looks in the cache before the content folder, so clips held in memory must be
    // added before the controller that uses them.
    std::shared_ptr<const AnimatorController> c =
        AnimatorController::fromJson(doc, name, [](const std::string& clipName) { return clip(clipName); });
    cache().controllers[name] = c;
    return c;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::addControllerFromText(const std::string& name,
                                                                                  const std::string& text) {
    return addController(name, TemplateLoader::parse(text, "controller " + name));
}

std::shared_ptr<const AnimationClip> AnimationLibrary::addClipFromText(const std::string& name, const std::string& text) {
    return addClip(name, TemplateLoader::parse(text, "clip " + name));
}

std::vector<std::string> AnimationLibrary::contentClipNames() { return jsonNames(Paths::content("animation/clips")); }
std::vector<std::string> AnimationLibrary::contentControllerNames() {
    return jsonNames(Paths::content("animation/controllers"));
}

// Documents added from memory are dropped as well and must be added again; those in the content
// folder are read anew on demand.
void AnimationLibrary::clear() {
    cache().clips.clear();
    cache().controllers.clear();
}

}  // namespace engine
