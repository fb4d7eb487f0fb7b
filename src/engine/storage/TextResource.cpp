/*
 * Reads a whole content file into a string, trying the name with several endings and keeping no
 * copy between calls.
 */
#include "engine/storage/TextResource.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

namespace engine {

std::optional<std::string> TextResource::load(const std::string& name) {
    if (name.find("..") != std::string::npos) {
        logError("text resource \"{}\" refused: names stay inside the content folder", name);
        return std::nullopt;
    }
    // The order decides which file wins: the exact name comes first, then .csv before .txt before
    // .json. A file that cannot be opened is passed over for the next ending.
    for (const char* ext : {"", ".csv", ".txt", ".json"}) {
        const std::string file = Paths::content(name + ext);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    logError("text resource \"{}\" not found under {}", name, Paths::contentDir());
    return std::nullopt;
}

}  // namespace engine
