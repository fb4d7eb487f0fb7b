#pragma once
// Comma-separated tables (the localisation tables): a header line of column names, then one row
// per line, keyed by the header's names, numeric cells typed as numbers.
//
//   auto rows = GxCSVReader::Read("lang");     // the packaged text resource "lang"
//   std::get<std::string>(rows[0].at("id"));
//
// Lines are split with LINE_SPLIT_RE (the engine's PCRE2 regular expressions), fields where SPLIT_RE
// matches (a comma outside double quotes), found in one linear pass. A damaged table (empty, header
// only, unbalanced quotes, not UTF-8) is still read as far as it goes, with a log line. A line whose first cell is empty is skipped;
// cells lose their outer double quotes and every backslash; a cell that reads as a 32-bit whole
// number is stored as int, else one that reads as a decimal number as float, else as text.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace game {

using CSVValue = std::variant<std::string, int32_t, float>;
using CSVRow = std::map<std::string, CSVValue>;

class GxCSVReader {
public:
    static inline const std::string LINE_SPLIT_RE = R"(\r\n|\n\r|\n|\r)";
    static inline const std::string SPLIT_RE = R"(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))";
    static inline const std::string TRIM_CHARS = "\"";

    static constexpr const char* kTableFolder = "lang/";

    // Loads the text resource named `file` from the tables folder (content/lang); a missing
    // resource logs one line and gives no rows.
    static std::vector<CSVRow> Read(const std::string& file);
    // Parses table text (a leading UTF-8 byte-order mark is ignored).
    static std::vector<CSVRow> Parse(std::string_view text);

    static std::string clean(std::string_view cell);
    static CSVValue typed(const std::string& cleaned);
    // The value as text: strings as they are, numbers in their shortest decimal form.
    static std::string toText(const CSVValue& value);
};

}  // namespace game
