/*
 * Checks the buffer size, creates the parent folders and encodes four-channel rows.
 */
#include "engine/window/Screenshot.h"

#include <stb_image_write.h>

#include <filesystem>

namespace engine {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    const std::filesystem::path p(path);
    // With an error code a failed folder doesn't throw; the write below then reports false.
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine
