/*
 * Turns table text into rows of typed cells. Read loads the resource and hands its text to Parse,
 * which splits it into lines, splits each line into fields, and sends every kept cell through
 * clean and then typed. The file-local helpers do the splitting and number parsing and keep no
 * state apart from the compiled line pattern. Damage to a table is logged, not thrown, so callers
 * get whatever rows could be read, possibly none.
 */
#include "ui/GxCSVReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/text/Utf8.h"
#include "engine/format/Regex.h"
#include "engine/storage/TextResource.h"

namespace game {
namespace {

// Compiled on first use and then shared by later parses.
const engine::Regex& lineSplit() {
    static const engine::Regex re(GxCSVReader::LINE_SPLIT_RE);
    return re;
}

// Splits where SPLIT_RE does - at a comma followed by an even number of double quotes up to the end
// of the line - in one pass: the pattern itself rescans the rest of the line at every comma, which is
// quadratic in the line's length.
std::vector<std::string> splitFields(std::string_view line) {
    // Holds the number of quotes still ahead of i; an even number means the comma lies outside
    // quotes. In a,"b,c",d the three commas see 2, 1 and 0 quotes ahead, so the line is split at
    // the first and the third.
    size_t quotesAfter = static_cast<size_t>(std::count(line.begin(), line.end(), '"'));
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            --quotesAfter;
        } else if (line[i] == ',' && quotesAfter % 2 == 0) {
            out.emplace_back(line.substr(from, i - from));
            from = i + 1;
        }
    }
    // The rest after the last comma is a field even when empty, so the result has at least one
    // entry.
    out.emplace_back(line.substr(from));
    return out;
}

bool unbalancedQuotes(std::string_view line) { return std::count(line.begin(), line.end(), '"') % 2 != 0; }

// Written out because std::isspace depends on the locale and is undefined for negative char
// values, which UTF-8 bytes can be.
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trimWhite(std::string_view s) {
    while (!s.empty() && isWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && isWhite(s.back())) s.remove_suffix(1);
    return s;
}

bool parseWhole(std::string_view s, int32_t& out) {
    s = trimWhite(s);
    // from_chars accepts a leading minus but no plus, so the plus is removed by hand.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole cell must be used up and fit. "3000000000" overflows int32_t and goes on to
    // parseDecimal, while "12a" ends up as text.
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
    // Cells such as "-" or "e" pass the character filter but hold no number.
    if (!digit) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

// Quotes are removed at both ends only, backslashes everywhere: "a\"b" with its outer quotes
// becomes a"b.
std::string GxCSVReader::clean(std::string_view cell) {
    const size_t b = cell.find_first_not_of(TRIM_CHARS);
    // Stops an empty cell or one made of quotes alone. After this a character other than a quote
    // exists, so find_last_not_of below cannot fail.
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
    // Whole numbers are tried first because parseDecimal would accept them too: "12" becomes the
    // int 12, "1.5" a float, "1.5x" stays text.
    if (parseWhole(cleaned, whole)) return whole;
    float decimal = 0;
    if (parseDecimal(cleaned, decimal)) return decimal;
    return cleaned;
}

std::string GxCSVReader::toText(const CSVValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
    // 32 characters are more than the shortest form of a float needs, so the empty result on an
    // error is only a fallback.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value));
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::vector<CSVRow> GxCSVReader::Read(const std::string& file) {
    // Tables live in content/lang; the resource layer logs what it looked for when one is missing.
    const auto text = engine::TextResource::load(std::string(kTableFolder) + file);
    // To the caller a missing table looks the same as one without rows.
    if (!text) return {};
    return Parse(*text);
}

std::vector<CSVRow> GxCSVReader::Parse(std::string_view text) {
    std::vector<CSVRow> rows;
    std::string error;
    std::vector<std::string> lines;
    // Has to happen before the split, or the mark would become part of the first column's name and
    // look-ups by that name would miss.
    text = engine::text::stripUtf8Bom(text);
    if (!engine::text::isValidUtf8(text)) engine::logWarn("GxCSVReader: the table is not valid UTF-8");
    if (!lineSplit().split(text, lines, &error)) {
        engine::logError("GxCSVReader: cannot split the table into lines: {}", error);
        return rows;
    }
    // The header is not counted as a row. With no lines at all the offset stays 0, since begin() +
    // 1 would step past the end.
    const bool anyRowLine = std::any_of(lines.begin() + (lines.empty() ? 0 : 1), lines.end(),
                                        [](const std::string& l) { return !l.empty(); });
    if (!anyRowLine) {
        engine::logWarn("GxCSVReader: the table is {}", trimWhite(text).empty() ? "empty" : "a header line without rows");
        return rows;
    }
    if (unbalancedQuotes(lines[0])) engine::logWarn("GxCSVReader: line 1 (the header) has an unbalanced double quote");
    const std::vector<std::string> header = splitFields(lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) {
        if (unbalancedQuotes(lines[i])) engine::logWarn("GxCSVReader: line {} has an unbalanced double quote", i + 1);
        const std::vector<std::string> cells = splitFields(lines[i]);
        // Blank lines end here as well, because splitFields gives them one empty cell.
        if (cells.empty() || cells[0].empty()) continue;
        CSVRow row;
        // Cells beyond the header are dropped, and a short line lacks its last columns: 3 names
        // and 2 cells give 2 entries. Readers must therefore expect a column to be absent, as
        // LangDataSet does with find.
        const size_t n = std::min(header.size(), cells.size());
        for (size_t j = 0; j < n; ++j) row[header[j]] = typed(clean(cells[j]));
        rows.push_back(std::move(row));
    }
    if (rows.empty()) engine::logWarn("GxCSVReader: the table has no rows with a key");
    return rows;
}

}  // namespace game
