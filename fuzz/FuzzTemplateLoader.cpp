// Arbitrary bytes as a template or scene document: parsing and building never crash, overflow the
// stack or leak; a failed document always comes back with a reason. The first byte picks a
// template (even) or a scene document (odd).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/Template.h"
#include "engine/storage/Paths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogLevel(engine::LogLevel::Error);
    const auto dir = std::filesystem::temp_directory_path() / ("knockout-fuzz-template-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    engine::Paths::setContentDir(dir.string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool isScene = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    try {
        const engine::Json doc = engine::TemplateLoader::parse(text, "fuzz.json");
        auto proto = engine::TemplateLoader::build(doc, "fuzz.json", isScene, error);
        if (!proto && error.empty()) std::abort();
        if (proto && !proto->root) std::abort();
    } catch (const engine::ContentError& e) {
        if (std::string(e.what()).empty()) std::abort();
    }
    return 0;
}
