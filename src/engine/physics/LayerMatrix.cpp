/*
 * Keeps a bit mask for each of 32 layers, saying which layers it reaches, and fills it from a JSON
 * document or from code. loadText() and setCollides() write both directions of a pair, so the
 * table stays symmetric and collides() needs to read only one row. loadText() builds its result
 * aside and commits it at the end, together with the names in Layers. active() hands out one
 * shared matrix that starts with every layer reaching every other and loads the default file on
 * first use.
 */
#include "engine/physics/LayerMatrix.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Layers.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace {
// Guards both the row index and the shift count in the methods below; a negative shift would be
// undefined.
bool validLayer(int l) { return l >= 0 && l < Layers::kMaxLayers; }
}  // namespace

LayerMatrix& LayerMatrix::active() {
    static LayerMatrix matrix = [] {
        LayerMatrix m;
        m.reachEverything();
        return m;
    }();
    static bool loaded = false;
    if (!loaded) {
        // Set before loading because loadDefault() calls active() itself; the nested call then
        // returns the matrix instead of recursing. A failed load is not retried here.
        loaded = true;
        loadDefault();
    }
    return matrix;
}

bool LayerMatrix::loadDefault() {
    const std::string path = Paths::content("layers.json");
    std::string error;
    LayerMatrix& m = active();
    if (!m.loadFile(path, error)) {
        logWarn("physics layers: {} ({}); every layer reaches every other", error, path);
        // loadFile() leaves the old rows in place on failure, so a failed reload has to reset them
        // explicitly.
        m.reachEverything();
        return false;
    }
    return true;
}

void LayerMatrix::reachEverything() { rows_.fill(kAllLayers); }

bool LayerMatrix::loadFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return loadText(text.str(), error);
}

bool LayerMatrix::loadText(const std::string& text, std::string& error) {
    nlohmann::json doc;
    try {
        // The last two arguments keep exceptions on, which the handler below relies on, and allow
        // comments in the file.
        doc = nlohmann::json::parse(text, nullptr, true, true);
    } catch (const std::exception& e) {
        error = std::string("malformed JSON: ") + e.what();
        return false;
    }
    if (!doc.is_object() || !doc.contains("layers") || !doc["layers"].is_array()) {
        error = "\"layers\" must be an array of names";
        return false;
    }
    std::vector<std::string> names;
    for (const auto& n : doc["layers"]) {
        if (!n.is_string() || n.get<std::string>().empty()) {
            error = "every layer name must be a non-empty string";
            return false;
        }
        names.push_back(n.get<std::string>());
    }
    if (names.empty() || names.size() > static_cast<size_t>(Layers::kMaxLayers)) {
        error = "between 1 and 32 layers are needed";
        return false;
    }
    auto indexIn = [&names](const std::string& n) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == n) return static_cast<int>(i);
        return -1;
    };
    std::array<LayerMask, 32> rows{};
    // The key is optional, but without it all rows stay 0 and no layer reaches any other, unlike
    // the case of an unreadable file.
    const auto& collisions = doc.value("collisions", nlohmann::json::object());
    if (!collisions.is_object()) {
        error = "\"collisions\" must be an object of layer name to list of layer names";
        return false;
    }
    for (const auto& [layer, reached] : collisions.items()) {
        const int a = indexIn(layer);
        if (a < 0) {
            error = "collisions: unknown layer \"" + layer + "\"";
            return false;
        }
        if (!reached.is_array()) {
            error = "collisions." + layer + " must be an array";
            return false;
        }
        for (const auto& r : reached) {
            // An entry that is not a string becomes an empty name, which no layer can have, so it
            // ends in the unknown layer error.
            const std::string other = r.is_string() ? r.get<std::string>() : std::string();
            if (other == "*") {
                for (size_t b = 0; b < names.size(); ++b) {
                    rows[static_cast<size_t>(a)] |= 1u << b;
                    rows[b] |= 1u << a;
                }
                continue;
            }
            const int b = indexIn(other);
            if (b < 0) {
                error = "collisions." + layer + ": unknown layer \"" + other + "\"";
                return false;
            }
            // With layers Default, Player and Event, listing Player under Event gives a = 2 and b
            // = 1: row 2 gains bit 1 (value 2) and row 1 gains bit 2 (value 4).
            rows[static_cast<size_t>(a)] |= 1u << b;
            rows[static_cast<size_t>(b)] |= 1u << a;
        }
    }
    // Reached only once the whole document has passed, so a malformed one changes neither names
    // nor rows.
    if (Layers::names() != names) Layers::setNames(names);
    rows_ = rows;
    return true;
}

bool LayerMatrix::collides(int a, int b) const {
    return validLayer(a) && validLayer(b) && (rows_[static_cast<size_t>(a)] & (1u << b)) != 0;
}

void LayerMatrix::setCollides(int a, int b, bool collide) {
    if (!validLayer(a) || !validLayer(b)) return;
    if (collide) {
        rows_[static_cast<size_t>(a)] |= 1u << b;
        rows_[static_cast<size_t>(b)] |= 1u << a;
    } else {
        rows_[static_cast<size_t>(a)] &= ~(1u << b);
        rows_[static_cast<size_t>(b)] &= ~(1u << a);
    }
}

LayerMask LayerMatrix::maskOf(int layer) const { return validLayer(layer) ? rows_[static_cast<size_t>(layer)] : 0; }

LayerMask LayerMatrix::mask(const std::vector<std::string>& layerNames) {
    LayerMask m = 0;
    for (const auto& n : layerNames) {
        // Names are looked up in the shared Layers table, which loadText() may have renamed, not
        // in a particular matrix.
        const int l = Layers::index(n);
        if (l < 0)
            logWarn("layer mask: unknown layer \"{}\"", n);
        else
            m |= 1u << l;
    }
    return m;
}

}  // namespace engine
