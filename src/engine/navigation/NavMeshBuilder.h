#pragma once
// Builds a navigation mesh from triangle geometry with Recast (one tile, the whole stage).
#include <memory>
#include <string>

#include "engine/navigation/NavGeometry.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshSettings.h"

namespace engine {

class NavMeshBuilder {
public:
    // Null with `error` set when the geometry or the settings cannot make a mesh.
    static std::unique_ptr<NavMeshData> build(const NavGeometry& geometry, const NavMeshSettings& settings,
                                              std::string& error);
};

}  // namespace engine
