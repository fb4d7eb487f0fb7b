/*
 * Reads and writes single-file archives of named template documents. openPath() checks the header
 * and the index and records where each document lies, without reading the payload; readText()
 * later reopens the file, fetches one document and compares its hash. load() builds a prototype
 * from that text, and loadCached() keeps the result in TemplateStore so that a second request does
 * no file work. write() produces the layout that openPath() expects, so the two have to change
 * together.
 */
#include "engine/storage/Archive.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Error.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace {

// The index is small; anything bigger than this is not an archive of ours.
constexpr uint64_t kMaxIndexBytes = 16u << 20;

// False both when the input ends before a newline and when the line grows past maxLength, which
// bounds how much of a foreign file is read. With a limit of 20, twenty characters and a newline
// pass, and a twenty-first character fails.
bool readLine(std::istream& in, std::string& line, size_t maxLength) {
    line.clear();
    char c;
    while (in.get(c)) {
        if (c == '\n') return true;
        if (line.size() >= maxLength) return false;
        line.push_back(c);
    }
    return false;
}

// to_chars writes no leading zeros, so they are added to reach 16 digits: 0x9f becomes fourteen
// zeros followed by 9f.
std::string hex64(uint64_t v) {
    char buf[17];
    auto [end, ec] = std::to_chars(buf, buf + 16, v, 16);
    (void)ec;
    std::string s(buf, end);
    return std::string(16 - s.size(), '0') + s;
}

// Takes 1 to 16 hex digits and nothing else: from_chars knows no 0x prefix, and the end test
// refuses trailing characters. Sixteen digits fit exactly into 64 bits.
bool parseHex64(const std::string& s, uint64_t& out) {
    if (s.empty() || s.size() > 16) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseEntry(const Json& j, Archive::Entry& e, std::string& why) {
    if (!j.is_object()) {
        why = "an index entry is not an object";
        return false;
    }
    auto str = [&](const char* k) { return j.contains(k) && j[k].is_string(); };
    // Negative and fractional numbers are not unsigned in the parsed Json, so they are refused
    // here rather than converted into huge offsets.
    auto uns = [&](const char* k) { return j.contains(k) && j[k].is_number_unsigned(); };
    if (!str("name") || j["name"].get<std::string>().empty()) {
        why = "an index entry has no name";
        return false;
    }
    e.name = j["name"].get<std::string>();
    if (!uns("offset") || !uns("size")) {
        why = "entry \"" + e.name + "\" lacks a valid offset or size";
        return false;
    }
    e.offset = j["offset"].get<uint64_t>();
    e.size = j["size"].get<uint64_t>();
    if (!str("fnv1a") || !parseHex64(j["fnv1a"].get<std::string>(), e.hash)) {
        why = "entry \"" + e.name + "\" lacks a valid fnv1a check value";
        return false;
    }
    return true;
}

}  // namespace

uint64_t Archive::fnv1a(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    // unsigned char keeps bytes from 0x80 up from being sign-extended into the high bits of h. The
    // XOR comes before the multiplication, which wraps modulo 2^64; an empty string returns the
    // start value.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::unique_ptr<Archive> Archive::open(const std::string& fileName, std::string& error) {
    // An archive name is a plain file name inside the data folder, never a path out of it.
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos ||
        fileName == "." || fileName == "..") {
        error = "archive name \"" + fileName + "\" is not a plain file name";
        return nullptr;
    }
    return openPath(Paths::archiveDir() + "/" + fileName, error);
}

std::unique_ptr<Archive> Archive::openPath(const std::string& path, std::string& error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Archive> {
        error = "archive " + path + ": " + why;
        return nullptr;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return fail("file not found");
    const uint64_t fileSize = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot read its size: " + ec.message());
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be opened");

    std::string line;
    const std::string expected = std::string(kMagic) + " " + std::to_string(kVersion);
    if (!readLine(in, line, 64)) return fail("not an archive (no header line)");
    // The magic word is tested alone first, so that a file starting with "KNOCKOUT-ARCHIVE 2" is
    // reported as an unsupported version and not as a foreign file.
    if (line.rfind(kMagic, 0) != 0) return fail("not an archive (wrong header)");
    if (line != expected) return fail("unsupported archive version \"" + line + "\" (expected \"" + expected + "\")");
    if (!readLine(in, line, 20)) return fail("truncated before the index length");
    uint64_t indexSize = 0;
    {
        auto [end, perr] = std::from_chars(line.data(), line.data() + line.size(), indexSize);
        if (perr != std::errc() || end != line.data() + line.size() || line.empty())
            return fail("bad index length \"" + line + "\"");
    }
    // Checked before the buffer is allocated, so a damaged length cannot ask for more than 16 MiB;
    // it also keeps the sum below from overflowing.
    if (indexSize == 0 || indexSize > kMaxIndexBytes) return fail("bad index length " + std::to_string(indexSize));
    // The header line takes 19 bytes. With an index length of 120 the second line takes 4, so the
    // index starts at byte 23 and the payload at byte 143.
    const uint64_t indexStart = static_cast<uint64_t>(in.tellg());
    if (indexStart + indexSize > fileSize) return fail("truncated index");
    std::string indexText(indexSize, '\0');
    if (!in.read(indexText.data(), static_cast<std::streamsize>(indexSize))) return fail("truncated index");

    Json index;
    try {
        index = Json::parse(indexText);
    } catch (const std::exception& e) {
        return fail(std::string("malformed index: ") + e.what());
    }
    if (!index.is_object() || !index.contains("templates") || !index["templates"].is_array())
        return fail("malformed index: no \"templates\" list");

    auto archive = std::make_unique<Archive>();
    archive->path_ = path;
    archive->name_ = index.contains("name") && index["name"].is_string() ? index["name"].get<std::string>()
                                                                          : std::filesystem::path(path).filename().string();
    archive->payloadStart_ = indexStart + indexSize;
    archive->fileSize_ = fileSize;
    std::set<std::string> seen;
    for (const Json& j : index["templates"]) {
        Entry e;
        std::string why;
        if (!parseEntry(j, e, why)) return fail("malformed index: " + why);
        if (!seen.insert(e.name).second) return fail("malformed index: template \"" + e.name + "\" listed twice");
        // The first two tests bound both values by the file size, so the sum in the third cannot
        // wrap around. With a payload start of 143 and a file of 1000 bytes, offset 800 and size
        // 100 end at 1043 and are refused.
        if (e.offset > fileSize || e.size > fileSize - archive->payloadStart_ ||
            archive->payloadStart_ + e.offset + e.size > fileSize)
            return fail("truncated: template \"" + e.name + "\" extends past the end of the file");
        archive->entries_.push_back(std::move(e));
    }
    return archive;
}

std::vector<std::string> Archive::templateNames() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.name);
    return out;
}

const Archive::Entry* Archive::find(const std::string& templateName) const {
    for (const Entry& e : entries_)
        if (e.name == templateName) return &e;
    return nullptr;
}

bool Archive::contains(const std::string& templateName) const { return find(templateName) != nullptr; }

// text may already have been overwritten when this returns false, so a caller may use it only
// after true.
bool Archive::readText(const std::string& templateName, std::string& text, std::string& error) const {
    const Entry* e = find(templateName);
    if (!e) {
        error = "archive " + path_ + ": no template \"" + templateName + "\"";
        return false;
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        error = "archive " + path_ + ": cannot be opened";
        return false;
    }
    text.assign(e->size, '\0');
    in.seekg(static_cast<std::streamoff>(payloadStart_ + e->offset));
    if (!in.read(text.data(), static_cast<std::streamsize>(e->size))) {
        error = "archive " + path_ + ": template \"" + templateName + "\" is truncated";
        return false;
    }
    if (fnv1a(text) != e->hash) {
        error = "archive " + path_ + ": template \"" + templateName + "\" is damaged (check value mismatch)";
        return false;
    }
    return true;
}

std::unique_ptr<Prototype> Archive::load(const std::string& templateName, std::string& error) const {
    std::string text;
    if (!readText(templateName, text, error)) return nullptr;
    const std::string file = path_ + ":" + templateName;
    try {
        Json doc = TemplateLoader::parse(text, file);
        std::string buildError;
        auto proto = TemplateLoader::build(doc, file, false, buildError);
        if (!proto) error = "archive " + buildError;
        return proto;
    } catch (const ContentError& e) {
        error = std::string("archive ") + e.what();
        return nullptr;
    }
}

// A key already in the store returns before any file access. The key is built from the archive's
// name, not its path: template Stage1 of archive levels becomes levels/Stage1.
GameObject* Archive::loadCached(const std::string& templateName, std::string& error) const {
    const std::string key = name_ + "/" + templateName;
    if (TemplateStore::has(key)) return TemplateStore::get(key);
    auto proto = load(templateName, error);
    if (!proto) return nullptr;
    return TemplateStore::add(key, std::move(proto));
}

bool Archive::write(const std::string& path, const std::string& archiveName,
                    const std::vector<std::pair<std::string, std::string>>& templates, std::string& error) {
    Json index;
    index["name"] = archiveName;
    index["templates"] = Json::array();
    uint64_t offset = 0;
    std::string payload;
    for (const auto& [name, text] : templates) {
        // offset is used before this text is added to it: sizes 812 and 300 give offsets 0 and
        // 812, counted from the payload start.
        index["templates"].push_back({{"name", name}, {"offset", offset}, {"size", text.size()}, {"fnv1a", hex64(fnv1a(text))}});
        payload += text;
        offset += text.size();
    }
    const std::string indexText = index.dump();
    // The archive is written beside its target and then renamed, so a failed write leaves an
    // existing archive at path as it was.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + tmp;
            return false;
        }
        out << kMagic << ' ' << kVersion << '\n' << indexText.size() << '\n' << indexText << payload;
        if (!out.flush()) {
            error = "cannot write " + tmp;
            return false;
        }
    }
    // The inner scope has closed the stream by now, so the file is complete before it is renamed.
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = "cannot move " + tmp + " to " + path + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace engine
