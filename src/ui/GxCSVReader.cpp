#include "ui/GxCSVReader.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/text/Utf8.h"
#include "engine/format/Regex.h"
#include "engine/storage/TextResource.h"

namespace game {
namespace {

const engine::Regex& lineSplit() {
    static const engine::Regex re(GxCSVReader::LINE_SPLIT_RE);
    return re;
}

const engine::Regex& fieldSplit() {
    static const engine::Regex re(GxCSVReader::SPLIT_RE);
    return re;
}

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trimWhite(std::string_view s) {
    while (!s.empty() && isWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && isWhite(s.back())) s.remove_suffix(1);
    return s;
}

bool parseWhole(std::string_view s, int32_t& out) {
    s = trimWhite(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Digits with an optional point, optional sign, optional exponent; no hex, no inf/nan words.
bool parseDecimal(std::string_view s, float& out) {
    s = trimWhite(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    bool digit = false;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return false;
    }
    if (!digit) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

std::string GxCSVReader::clean(std::string_view cell) {
    const size_t b = cell.find_first_not_of(TRIM_CHARS);
    if (b == std::string_view::npos) return {};
    cell = cell.substr(b);
    cell = cell.substr(0, cell.find_last_not_of(TRIM_CHARS) + 1);
    std::string out;
    out.reserve(cell.size());
    for (char c : cell)
        if (c != '\\') out += c;
    return out;
}

CSVValue GxCSVReader::typed(const std::string& cleaned) {
    int32_t whole = 0;
    if (parseWhole(cleaned, whole)) return whole;
    float decimal = 0;
    if (parseDecimal(cleaned, decimal)) return decimal;
    return cleaned;
}

std::string GxCSVReader::toText(const CSVValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value));
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::vector<CSVRow> GxCSVReader::Read(const std::string& file) {
    // Tables live in content/lang; the resource layer logs what it looked for when one is missing.
    const auto text = engine::TextResource::load(std::string(kTableFolder) + file);
    if (!text) return {};
    return Parse(*text);
}

std::vector<CSVRow> GxCSVReader::Parse(std::string_view text) {
    std::vector<CSVRow> rows;
    std::string error;
    std::vector<std::string> lines;
    if (!lineSplit().split(engine::text::stripUtf8Bom(text), lines, &error)) {
        engine::logError("GxCSVReader: cannot split the table into lines: {}", error);
        return rows;
    }
    if (lines.size() <= 1) return rows;
    std::vector<std::string> header;
    if (!fieldSplit().split(lines[0], header, &error)) {
        engine::logError("GxCSVReader: cannot split the header: {}", error);
        return rows;
    }
    std::vector<std::string> cells;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!fieldSplit().split(lines[i], cells, &error)) {
            engine::logError("GxCSVReader: line {} skipped: {}", i + 1, error);
            continue;
        }
        if (cells.empty() || cells[0].empty()) continue;
        CSVRow row;
        const size_t n = std::min(header.size(), cells.size());
        for (size_t j = 0; j < n; ++j) row[header[j]] = typed(clean(cells[j]));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace game
