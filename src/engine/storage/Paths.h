#pragma once
// Where things live:
//   content   authored data (content/ of the source tree unless KNOCKOUT_CONTENT or --content say)
//   archives  the read-only data folder holding the stage archives (generated at build time)
//   data      the player's writable folder (prefs, scores, events): --data-dir or SDL's pref path
#include <string>

namespace engine {

class Paths {
public:
    static const std::string& contentDir();
    static void setContentDir(const std::string& dir);
    // The file under the content folder; empty (and a log line) for a name that would leave it.
    static std::string content(const std::string& relative);
    // True for a relative path that stays inside its folder: not absolute, no ".." segment, no
    // backslash or NUL byte.
    static bool isSafeRelative(const std::string& relative);

    static const std::string& archiveDir();
    static void setArchiveDir(const std::string& dir);

    static const std::string& dataDir();
    static void setDataDir(const std::string& dir);
    static std::string data(const std::string& relative);
    // True when the data folder exists (or can be made) and can be written; else `why` says what
    // is wrong with it.
    static bool dataDirUsable(std::string& why);
};

}  // namespace engine
