#pragma once
// One localisation table: the packaged text resource `filename` (also the set name of look-ups)
// and its parsed rows, in file order.
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "ui/GxCSVReader.h"

namespace game {

struct LangDataSet {
    std::string filename;
    std::vector<CSVRow> data;

    // Column langID of the first row whose "id" is `id`; none when no row has that id or the
    // row has no such column.
    std::optional<std::string> getString(const std::string& id, const std::string& langID) const;
    // The first row whose "id" is `id`, or null.
    const CSVRow* findRow(const std::string& id) const;

    static void reflect(engine::Reflector<LangDataSet>& r) { r.field("filename", &LangDataSet::filename); }
};

}  // namespace game
