#pragma once
// Text resources by name from the content folder: "lang/lang" reads content/lang/lang.csv (or .txt,
// or the exact name). A missing resource yields nothing and one log line naming what was looked for.
#include <optional>
#include <string>

namespace engine {

class TextResource {
public:
    static std::optional<std::string> load(const std::string& name);
};

}  // namespace engine
