#pragma once
// Builds a navigation mesh from triangle geometry with Recast (one tile, the whole stage).
//
// Builds are kept, a few at a time: a mesh asked for again with the same geometry and settings (a
// stage played again) is made from the kept tile, and a mesh can be built ahead on a worker thread
// (the stage after the one being played). Either way the tile is byte for byte the one build() makes:
// the same input goes through the same steps, and only an exact match of the input is reused.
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
    // As build(), from a kept or prepared build of the same input when there is one (waiting for a
    // prepared one still under way).
    static std::unique_ptr<NavMeshData> buildShared(const NavGeometry& geometry, const NavMeshSettings& settings,
                                                    std::string& error);
    // Starts building the mesh of this input on a worker thread, for a later buildShared().
    static void prepare(const NavGeometry& geometry, const NavMeshSettings& settings);

    struct Counts {
        int built = 0;   // meshes buildShared() built itself
        int reused = 0;  // meshes it made from a kept or prepared build
    };
    static Counts counts();
    // Forgets every kept build (waiting for those under way).
    static void forget();
};

}  // namespace engine
