#pragma once
// Clips and controllers by name, loaded from the content folder on first use and kept for the run:
//   clip "fighter_idle"         content/animation/clips/fighter_idle.json
//   controller "fighter"        content/animation/controllers/fighter.json
// Documents may carry comments. Tests and tools can add documents from memory under a name.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"

namespace engine {

class AnimationLibrary {
public:
    // Throw ContentError (naming the file and the key) when missing or malformed.
    static std::shared_ptr<const AnimationClip> clip(const std::string& name);
    static std::shared_ptr<const AnimatorController> controller(const std::string& name);

    // Logged and null instead of throwing.
    static std::shared_ptr<const AnimatorController> tryController(const std::string& name, std::string* error = nullptr);

    static std::shared_ptr<const AnimationClip> addClip(const std::string& name, const nlohmann::json& document);
    static std::shared_ptr<const AnimatorController> addController(const std::string& name,
                                                                   const nlohmann::json& document);
    static std::shared_ptr<const AnimatorController> addControllerFromText(const std::string& name,
                                                                           const std::string& text);
    static std::shared_ptr<const AnimationClip> addClipFromText(const std::string& name, const std::string& text);

    // Names of the documents in the content folder (without ".json"), sorted.
    static std::vector<std::string> contentClipNames();
    static std::vector<std::string> contentControllerNames();

    // Forgets every loaded document (live animators keep theirs).
    static void clear();
};

}  // namespace engine
