/*
 * Resolves the content, archive and data folders and builds file names under them. Each folder is
 * one function-local static string, set from the environment or a fallback at first use and
 * replaced by its setter, so a reference returned earlier shows the new value too. A data folder
 * still empty is worked out from HOME, and asking for it also tries to create it.
 */
#include "engine/storage/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {
namespace {
// A variable that is set but empty counts as unset.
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
std::string Paths::content(const std::string& relative) {
    if (!isSafeRelative(relative)) {
        logError("content path \"{}\" refused: paths stay inside the content folder", relative);
        return {};
    }
    return contentRoot() + "/" + relative;
}

bool Paths::isSafeRelative(const std::string& relative) {
    if (!relative.empty() && relative.front() == '/') return false;
    if (relative.find('\\') != std::string::npos || relative.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // Each pass compares one segment between slashes. "a/../b" fails at its second segment, while
    // "a..b" is a single segment and passes. An empty path is one empty segment and passes too.
    while (start <= relative.size()) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        if (relative.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

const std::string& Paths::archiveDir() { return archiveRoot(); }
void Paths::setArchiveDir(const std::string& dir) { archiveRoot() = dir; }

const std::string& Paths::dataDir() {
    std::string& d = dataRoot();
    if (d.empty()) {
        const char* home = std::getenv("HOME");
        d = std::string(home ? home : "/tmp") + "/.local/share/knockout-run";
    }
    // Creation is tried at every call and its failure ignored here; dataDirUsable() finds out
    // afterwards whether the folder exists.
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    return d;
}
void Paths::setDataDir(const std::string& dir) { dataRoot() = dir; }
std::string Paths::data(const std::string& relative) { return dataDir() + "/" + relative; }

bool Paths::dataDirUsable(std::string& why) {
    const std::string& dir = dataDir();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        why = "the data folder " + dir +
              (std::filesystem::exists(dir, ec) ? " is a file, not a folder" : " cannot be created");
        return false;
    }
    // Creating a file is the real test, since an existing folder may still refuse writes; the
    // probe is removed again.
    const std::string probe = dir + "/.write-test";
    FILE* f = std::fopen(probe.c_str(), "w");
    if (!f) {
        why = "the data folder " + dir + " cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    std::fclose(f);
    std::remove(probe.c_str());
    return true;
}

}  // namespace engine
