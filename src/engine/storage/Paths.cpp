#include "engine/storage/Paths.h"

#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {
std::string fromEnvOr(const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    return (v && *v) ? std::string(v) : std::string(fallback);
}
std::string& contentRoot() {
    static std::string d = fromEnvOr("KNOCKOUT_CONTENT", KNOCKOUT_DEFAULT_CONTENT_DIR);
    return d;
}
std::string& archiveRoot() {
    static std::string d = fromEnvOr("KNOCKOUT_ARCHIVES", KNOCKOUT_DEFAULT_ARCHIVE_DIR);
    return d;
}
std::string& dataRoot() {
    static std::string d = fromEnvOr("KNOCKOUT_DATA", "");
    return d;
}
}  // namespace

const std::string& Paths::contentDir() { return contentRoot(); }
void Paths::setContentDir(const std::string& dir) { contentRoot() = dir; }
std::string Paths::content(const std::string& relative) { return contentRoot() + "/" + relative; }

const std::string& Paths::archiveDir() { return archiveRoot(); }
void Paths::setArchiveDir(const std::string& dir) { archiveRoot() = dir; }

const std::string& Paths::dataDir() {
    std::string& d = dataRoot();
    if (d.empty()) {
        const char* home = std::getenv("HOME");
        d = std::string(home ? home : "/tmp") + "/.local/share/knockout-run";
    }
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    return d;
}
void Paths::setDataDir(const std::string& dir) { dataRoot() = dir; }
std::string Paths::data(const std::string& relative) { return dataDir() + "/" + relative; }

}  // namespace engine
