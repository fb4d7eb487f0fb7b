#pragma once
// A fresh temporary folder, removed with the object; also points the player's data folder at it.
#include <filesystem>
#include <random>
#include <string>

#include "engine/storage/Paths.h"
#include "engine/storage/Prefs.h"

namespace testing_support {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("knockout-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Uses this folder as the player's data folder until the object dies.
    void useAsDataDir() {
        engine::Prefs::reset();
        engine::Paths::setDataDir(str());
    }

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
