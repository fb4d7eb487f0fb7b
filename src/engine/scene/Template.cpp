/*
 * Builds prototype trees from JSON and caches them by name. TemplateStore::get reads a file and
 * hands it to TemplateLoader, whose NodeBuilder walks the nodes recursively. A node that names
 * another template leads back into TemplateStore::get, so an included template is loaded and
 * cached before the one that uses it. Names being loaded sit in a shared set, which stops circular
 * includes. Content errors inside a tree travel as exceptions up to TemplateLoader::build, which
 * turns them into a null result and a message.
 */
#include "engine/scene/Template.h"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace {

// Creates the nodes of one document. It keeps references to the context and to the list that owns
// the nodes, so both must outlive it. The code after a ctx_.fail call relies on that call not
// returning.
class NodeBuilder {
public:
    NodeBuilder(ReadContext& ctx, NodeList& nodes) : ctx_(ctx), nodes_(nodes) {}

    // Deeper trees than this are no authored content; building them would exhaust the stack.
    static constexpr int kMaxDepth = 64;

    GameObject* build(const Json& j, GameObject* parent) {
        if (!j.is_object()) ctx_.fail("expected an object node");
        // depth_ counts the build calls in progress, so a chain of 64 nodes is accepted and the
        // 65th fails. Each template file gets its own builder, so its count starts again at 0.
        if (depth_ >= kMaxDepth) ctx_.fail("children nested deeper than " + std::to_string(kMaxDepth) + " levels");
        // Lowers the count on every way out, including when a failure unwinds the recursion.
        struct Deeper {
            int& d;
            explicit Deeper(int& depth) : d(depth) { ++d; }
            ~Deeper() { --d; }
        } deeper(depth_);
        GameObject* node = nullptr;
        if (j.contains("template")) {
            ReadContext::Scope s(ctx_, "template");
            if (!j["template"].is_string()) ctx_.fail("expected a template name");
            std::string name = j["template"].get<std::string>();
            // A leading '@' is optional: "@templates/a" and "templates/a" name the same template.
            if (!name.empty() && name[0] == '@') name = name.substr(1);
            GameObject* proto = ctx_.resolveTemplate(name);
            RemapContext map;
            // Both copy steps finish before any key of this node is applied; otherwise the copied
            // values would overwrite the node's own.
            node = ObjectCopier::copyInto(*proto, nodes_, map);
            ObjectCopier::copyFieldsAndRemap(map);
        } else {
            nodes_.push_back(std::make_unique<GameObject>("GameObject"));
            node = nodes_.back().get();
        }
        if (parent) node->setParent(parent, false);
        // Keys take effect in the iteration order of the JSON object. A "set" entry can reach only
        // components and children that exist when its turn comes; those of a copied template are
        // already there.
        for (auto it = j.begin(); it != j.end(); ++it) applyKey(*node, it.key(), it.value());
        return node;
    }

private:
    void applyKey(GameObject& node, const std::string& key, const Json& v) {
        // Adds the key to the error path for as long as it is being handled. Array loops add the
        // index the same way, so nested scopes spell out the place of a fault.
        ReadContext::Scope s(ctx_, key);
        if (key == "template") return;
        if (key == "name") {
            FieldCodec<std::string>::read(v, node.name, ctx_);
        } else if (key == "tag") {
            FieldCodec<std::string>::read(v, node.tag, ctx_);
        } else if (key == "layer") {
            if (v.is_number_integer()) {
                node.setLayer(v.get<int>());
            } else {
                std::string l;
                FieldCodec<std::string>::read(v, l, ctx_);
                if (Layers::index(l) < 0) ctx_.fail("unknown layer \"" + l + "\"");
                node.setLayer(l);
            }
        } else if (key == "active") {
            bool a = true;
            FieldCodec<bool>::read(v, a, ctx_);
            node.setActive(a);
        } else if (key == "position" || key == "localPosition") {
            Vector3 p;
            FieldCodec<Vector3>::read(v, p, ctx_);
            node.transform().setLocalPosition(p);
        } else if (key == "rotation" || key == "localRotation") {
            Quaternion q;
            FieldCodec<Quaternion>::read(v, q, ctx_);
            node.transform().setLocalRotation(q);
        } else if (key == "scale" || key == "localScale") {
            Vector3 sc;
            // A bare number is shorthand for a uniform scale: 2 means the same as [2, 2, 2].
            if (v.is_number()) {
                float f = v.get<float>();
                sc = Vector3(f);
            } else {
                FieldCodec<Vector3>::read(v, sc, ctx_);
            }
            node.transform().setLocalScale(sc);
        } else if (key == "components") {
            if (!v.is_array()) ctx_.fail("expected an array of components");
            for (size_t i = 0; i < v.size(); ++i) {
                ReadContext::Scope si(ctx_, std::to_string(i));
                addComponent(node, v[i]);
            }
        } else if (key == "children") {
            if (!v.is_array()) ctx_.fail("expected an array of child nodes");
            for (size_t i = 0; i < v.size(); ++i) {
                ReadContext::Scope si(ctx_, std::to_string(i));
                build(v[i], &node);
            }
        } else if (key == "set") {
            applyOverrides(node, v);
        } else if (key == "comment" || key == "//") {
        } else {
            // Rejecting unknown keys turns a misspelt one into a load error instead of a silently
            // ignored setting.
            ctx_.fail("unknown node key \"" + key + "\"");
        }
    }

    void addComponent(GameObject& node, const Json& j) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) ctx_.fail("a component needs a \"type\"");
        const std::string type = j["type"].get<std::string>();
        const TypeInfo* t = Registry::find(type);
        if (!t) ctx_.fail("unknown component type \"" + type + "\"");
        // The component has to exist first, because the fields are read straight into it.
        Component* c = node.addComponent(*t);
        readComponentFields(*c, *t, j);
    }

    // Serves both new components and overrides. Fields absent from the JSON keep their present
    // value: the default for a new component, the copied value for an override. The TypeInfo must
    // be that of c, since it supplies the address the fields are written through.
    void readComponentFields(Component& c, const TypeInfo& t, const Json& j) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "type" || k == "comment") continue;
            ReadContext::Scope s(ctx_, k);
            if (k == "enabled") {
                bool e = true;
                FieldCodec<bool>::read(it.value(), e, ctx_);
                c.setEnabled(e);
                continue;
            }
            const FieldInfo* f = t.fields().field(k);
            if (!f) ctx_.fail("unknown field \"" + k + "\" of " + t.name);
            f->read(t.self(&c), it.value(), ctx_);
        }
    }

    // Splits each key at its last colon. "Body/Head:MeshRenderer" has it at index 9, giving the
    // child path "Body/Head" and the type "MeshRenderer"; "Stats" has none and refers to this node
    // itself.
    void applyOverrides(GameObject& node, const Json& v) {
        if (!v.is_object()) ctx_.fail("expected an object of overrides");
        for (auto it = v.begin(); it != v.end(); ++it) {
            ReadContext::Scope s(ctx_, it.key());
            const std::string& target = it.key();
            const size_t colon = target.rfind(':');
            GameObject* where = &node;
            std::string type = target;
            if (colon != std::string::npos) {
                where = node.findChild(target.substr(0, colon));
                type = target.substr(colon + 1);
                if (!where) ctx_.fail("no node \"" + target.substr(0, colon) + "\" to override");
            }
            Component* c = where->getComponent(type);
            // An override changes an existing component and never adds one.
            if (!c) ctx_.fail("no component \"" + type + "\" to override");
            readComponentFields(*c, *c->typeInfo(), it.value());
        }
    }

    ReadContext& ctx_;
    NodeList& nodes_;
    int depth_ = 0;
};

// Names whose build is in progress. If A includes B and B includes A, the second request for A
// finds it here and fails instead of recursing without end.
std::set<std::string>& loadingNow() {
    static std::set<std::string> s;
    return s;
}

std::unordered_map<std::string, std::unique_ptr<Prototype>>& cache() {
    static std::unordered_map<std::string, std::unique_ptr<Prototype>> c;
    return c;
}

}  // namespace

Json TemplateLoader::parse(const std::string& text, const std::string& file) {
    try {
        // The arguments mean no callback, exceptions on, comments ignored. Library exceptions are
        // converted so that callers need to catch only ContentError.
        return Json::parse(text, nullptr, true, true);
    } catch (const Json::exception& e) {  // a syntax fault, or a number beyond a double
        throw ContentError(file + ": " + e.what());
    }
}

std::unique_ptr<Prototype> TemplateLoader::build(const Json& document, const std::string& file, bool isScene,
                                                 std::string& error) {
    auto proto = std::make_unique<Prototype>();
    ReadContext ctx;
    ctx.file = file;
    ctx.resolveTemplate = [&ctx](const std::string& name) -> GameObject* {
        // The inner message is put into the outer one, so a fault deep in a chain of includes
        // shows each template on the way.
        std::string err;
        GameObject* p = TemplateStore::get(name, &err);
        if (!p) ctx.fail("template \"" + name + "\" cannot be used: " + err);
        return p;
    };
    try {
        NodeBuilder builder(ctx, proto->nodes);
        if (isScene) {
            // A holder that gives the document's objects a common parent, so a scene has a single
            // root like a template.
            proto->nodes.push_back(std::make_unique<GameObject>("<scene>"));
            proto->root = proto->nodes.back().get();
            if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
                ctx.fail("a scene document needs an \"objects\" array");
            ReadContext::Scope s(ctx, "objects");
            const Json& objs = document["objects"];
            for (size_t i = 0; i < objs.size(); ++i) {
                ReadContext::Scope si(ctx, std::to_string(i));
                builder.build(objs[i], proto->root);
            }
        } else {
            proto->root = builder.build(document, nullptr);
        }
        ctx.documentRoot = proto->root;
        // Deferred steps wait until the whole tree and documentRoot are in place, so they can
        // refer to nodes that come later in the document.
        for (auto& fix : ctx.deferred) fix();
    } catch (const ContentError& e) {
        error = e.what();
        // Leaving here destroys proto and with it the nodes built so far.
        return nullptr;
    } catch (const std::exception& e) {
        error = file + ": " + ctx.where() + ": " + e.what();
        return nullptr;
    }
    return proto;
}

// The cache is consulted before the path check and the disk, so names registered through add need
// no file behind them. Failures are not cached, and a later call tries again. The error argument
// is written only on failure.
GameObject* TemplateStore::get(const std::string& name, std::string* error) {
    auto& c = cache();
    if (auto it = c.find(name); it != c.end()) return it->second->root;
    std::string err;
    if (!Paths::isSafeRelative(name)) {
        err = "template name \"" + name + "\" leaves the content folder";
    } else if (loadingNow().count(name)) {
        err = "template \"" + name + "\" includes itself";
    } else {
        const std::string file = Paths::content(name + ".json");
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            err = "template file not found: " + file;
        } else {
            std::stringstream ss;
            ss << in.rdbuf();
            loadingNow().insert(name);
            try {
                Json doc = TemplateLoader::parse(ss.str(), file);
                auto proto = TemplateLoader::build(doc, file, false, err);
                if (proto) {
                    loadingNow().erase(name);
                    return add(name, std::move(proto));
                }
            } catch (const ContentError& e) {
                err = e.what();
            }
            loadingNow().erase(name);
        }
    }
    logError("template \"{}\" not loaded: {}", name, err);
    if (error) *error = err;
    return nullptr;
}

// An entry already under this name is replaced and its prototype destroyed, which invalidates
// roots handed out for it earlier.
GameObject* TemplateStore::add(const std::string& name, std::unique_ptr<Prototype> prototype) {
    GameObject* root = prototype->root;
    cache()[name] = std::move(prototype);
    return root;
}

// The name also stands in for the file name in messages. Nothing is registered until parsing and
// building succeed, so failed text leaves an earlier entry untouched.
GameObject* TemplateStore::addFromText(const std::string& name, const std::string& text, std::string* error) {
    std::string err;
    try {
        Json doc = TemplateLoader::parse(text, name);
        if (auto proto = TemplateLoader::build(doc, name, false, err)) return add(name, std::move(proto));
    } catch (const ContentError& e) {
        err = e.what();
    }
    logError("template \"{}\" not loaded: {}", name, err);
    if (error) *error = err;
    return nullptr;
}

// Looks only at the cache: false for a template on disk that has not been loaded yet.
bool TemplateStore::has(const std::string& name) { return cache().count(name) > 0; }
void TemplateStore::clear() {
    // Scene documents go first, so none is left pointing into a destroyed template prototype.
    SceneManager::clearDocuments();
    cache().clear();
}

}  // namespace engine
