#pragma once
// Packaged template archives (the stage archives "levels", "levels2", ... "speciallevel"): one file
// in the read-only data folder holding named template documents.
//
// File layout:
//   KNOCKOUT-ARCHIVE 1\n                      magic line and format version
//   <index length in bytes>\n                  decimal
//   <index JSON>                               {"name": "levels", "templates": [
//                                                 {"name": "Stage1", "offset": 0, "size": 812,
//                                                  "fnv1a": "9f0c...."}, ...]}
//   <payload>                                  the template documents back to back; offsets count
//                                              from the first payload byte
//
// Opening reads and checks the index only; a template's text is read, checked against its FNV-1a
// hash and parsed when it is loaded, so opening an archive of many stages stays cheap. Every failure
// (missing file, wrong magic, truncated index or payload, bad hash, broken JSON, a template that does
// not build) comes back as a false/null result with a reason naming the file and what is wrong.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Template.h"

namespace engine {

class Archive {
public:
    static constexpr const char* kMagic = "KNOCKOUT-ARCHIVE";
    static constexpr int kVersion = 1;

    struct Entry {
        std::string name;
        uint64_t offset = 0;
        uint64_t size = 0;
        uint64_t hash = 0;
    };

    // Opens the archive file `fileName` of the read-only data folder (Paths::archiveDir()).
    // Null with `error` set when it cannot be opened.
    static std::unique_ptr<Archive> open(const std::string& fileName, std::string& error);
    // Opens an archive file by its full path.
    static std::unique_ptr<Archive> openPath(const std::string& path, std::string& error);

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<std::string> templateNames() const;
    bool contains(const std::string& templateName) const;

    // The raw document text of a template; false with `error` when absent or damaged.
    bool readText(const std::string& templateName, std::string& text, std::string& error) const;
    // Parses and builds a template into a prototype (TemplateLoader::build); null with `error`.
    std::unique_ptr<Prototype> load(const std::string& templateName, std::string& error) const;
    // Loads a template once and keeps it in the TemplateStore under "<archive>/<template>"; later
    // calls return the kept prototype. Null with `error` on failure (nothing is kept then).
    GameObject* loadCached(const std::string& templateName, std::string& error) const;

    // 64-bit FNV-1a of a byte string (the entries' check value).
    static uint64_t fnv1a(const std::string& bytes);

    // Writes an archive file (the stage generator's format, also used by tests). False with `error`.
    static bool write(const std::string& path, const std::string& archiveName,
                      const std::vector<std::pair<std::string, std::string>>& templates, std::string& error);

private:
    const Entry* find(const std::string& templateName) const;

    std::string name_;
    std::string path_;
    uint64_t payloadStart_ = 0;
    uint64_t fileSize_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace engine
