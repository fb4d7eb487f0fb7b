#include "ui/LangDataSet.h"

namespace game {

const CSVRow* LangDataSet::findRow(const std::string& id) const {
    for (const CSVRow& row : data) {
        auto it = row.find("id");
        if (it == row.end()) continue;
        // Ids are text; a numeric id cell still matches its written form.
        if (GxCSVReader::toText(it->second) == id) return &row;
    }
    return nullptr;
}

std::optional<std::string> LangDataSet::getString(const std::string& id, const std::string& langID) const {
    const CSVRow* row = findRow(id);
    if (!row) return std::nullopt;
    auto it = row->find(langID);
    if (it == row->end()) return std::nullopt;
    return GxCSVReader::toText(it->second);
}

}  // namespace game
