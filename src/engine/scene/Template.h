#pragma once
// Template and scene documents: JSON (comments allowed) describing a tree of objects.
//
//   { "name": "Enemy", "tag": "en", "layer": "Enemy", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Stats", "enabled": true, "bornHP": 100 } ],
//     "children": [ { "name": "Model", "template": "templates/models/humanoid" } ] }
//
// A node with "template" is a copy of that template's tree; its own name, tag, layer, active and
// transform keys override the copy's, "components" adds components, and "set" overrides fields:
//   "set": { "Stats": { "bornHP": 300 }, "Body/Head:MeshRenderer": { "color": "#ff0000" } }
// A scene document is { "objects": [ node, ... ] }: each node becomes a top-level object.
//
// Documents are parsed once into prototypes (objects outside any scene that never run) and
// instantiated by copying (Scene::instantiate). Any error - bad JSON, unknown component type or field,
// a field of the wrong type, a broken reference - names the file and the JSON path; nothing of a
// failed document is kept.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/scene/ObjectCopier.h"
#include "engine/scene/Registry.h"

namespace engine {

// A parsed document: the prototype tree and the nodes it owns.
struct Prototype {
    NodeList nodes;
    GameObject* root = nullptr;
};

class TemplateLoader {
public:
    // Builds a prototype from a parsed template node (or a scene document when isScene).
    // Returns null and fills `error` on failure.
    static std::unique_ptr<Prototype> build(const Json& document, const std::string& file, bool isScene,
                                            std::string& error);
    // Parses JSON text with comments; throws ContentError with the file name on a syntax error.
    static Json parse(const std::string& text, const std::string& file);
};

// Templates under the content folder by name ("templates/fighters/player" for
// content/templates/fighters/player.json). Parsed on first use and kept for the run.
class TemplateStore {
public:
    // The prototype root, or null (logged) when the template is missing or malformed.
    static GameObject* get(const std::string& name, std::string* error = nullptr);
    // Registers an already-built prototype under a name (tests, generated content).
    static GameObject* add(const std::string& name, std::unique_ptr<Prototype> prototype);
    // Builds a prototype from JSON text and registers it; null and `error` on failure.
    static GameObject* addFromText(const std::string& name, const std::string& text, std::string* error = nullptr);
    static bool has(const std::string& name);
    // Forgets every template, and the parsed scene documents that may point at them. Objects already
    // instantiated are unaffected; prototypes handed out before are gone.
    static void clear();
};

}  // namespace engine
