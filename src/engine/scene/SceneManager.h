#pragma once
// Scene documents by name. A name resolves to a builder registered from code, or else to the
// document content/scenes/<name>.json (parsed once). Loading replaces the current scene at the end
// of the frame (Scene::loadScene); persistent objects survive.
#include <functional>
#include <string>

namespace engine {

class Scene;

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    static void registerScene(const std::string& name, Builder builder);
    static bool hasScene(const std::string& name);
    // Builds the named scene into `scene` now; false (logged) if it is unknown or malformed.
    static bool build(Scene& scene, const std::string& name);
    // Asks the current scene to load `name` at the end of this frame.
    static void loadScene(const std::string& name);
    static const std::string& activeSceneName();
    // Forgets parsed scene documents (they hold references to template prototypes).
    static void clearDocuments();
};

}  // namespace engine
