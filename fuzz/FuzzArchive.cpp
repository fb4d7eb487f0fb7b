// Arbitrary bytes as a stage archive file: opening never crashes or reads outside the file, and
// every template the index lists either loads or is refused with a reason.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/Archive.h"
#include "engine/storage/Paths.h"

namespace {
std::string& archivePath() {
    static std::string p;
    return p;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogLevel(engine::LogLevel::Error);
    const auto dir = std::filesystem::temp_directory_path() / ("knockout-fuzz-archive-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "content");
    engine::Paths::setContentDir((dir / "content").string());  // template references find nothing
    archivePath() = (dir / "levels").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(archivePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    auto archive = engine::Archive::openPath(archivePath(), error);
    if (!archive) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    for (const auto& entry : archive->entries()) {
        if (entry.offset + entry.size > size) std::abort();  // the index was checked against the file
        std::string loadError;
        auto proto = archive->load(entry.name, loadError);
        if (!proto && loadError.empty()) std::abort();
    }
    return 0;
}
