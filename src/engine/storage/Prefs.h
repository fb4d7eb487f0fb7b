#pragma once
// The persistent key-value preference store: one SQLite file in the player's data folder, one row
// per key, every write committed at once (WAL journal, so a killed process loses nothing committed).
//
// Reads of absent keys give the caller's default. A store file that cannot be opened or fails its
// integrity check is renamed aside ("<file>.corrupt-<timestamp>"), a log line says so, and a fresh
// store is used: the old file stays on disk for recovery.
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefsStore {
public:
    explicit PrefsStore(const std::string& file);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    bool ok() const { return db_ != nullptr; }
    const std::string& file() const { return file_; }
    // Path the unreadable previous store was moved to, if that happened when opening.
    const std::string& movedAside() const { return movedAside_; }

    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0) const;
    bool getBool(const std::string& key, bool fallback = false) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();
    // Every write is already committed and durable; nothing is left to flush. Kept for callers that
    // save after a batch of writes (SQLite checkpoints its journal on its own).
    void save();

private:
    bool open();
    bool healthy();
    void moveAside();
    std::optional<std::string> read(const std::string& key) const;
    void write(const std::string& key, const std::string& type, const std::string& value);

    std::string file_;
    std::string movedAside_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
};

// The game's store: <data folder>/prefs.db, opened on first use.
class Prefs {
public:
    static PrefsStore& store();
    // Closes the current store so that the next use reopens it (after --data-dir changes, in tests).
    static void reset();

    static void setInt(const std::string& key, int value) { store().setInt(key, value); }
    static void setFloat(const std::string& key, float value) { store().setFloat(key, value); }
    static void setBool(const std::string& key, bool value) { store().setBool(key, value); }
    static void setString(const std::string& key, const std::string& value) { store().setString(key, value); }
    static int getInt(const std::string& key, int fallback = 0) { return store().getInt(key, fallback); }
    static float getFloat(const std::string& key, float fallback = 0) { return store().getFloat(key, fallback); }
    static bool getBool(const std::string& key, bool fallback = false) { return store().getBool(key, fallback); }
    static std::string getString(const std::string& key, const std::string& fallback = "") {
        return store().getString(key, fallback);
    }
    static bool hasKey(const std::string& key) { return store().hasKey(key); }
    static void deleteKey(const std::string& key) { store().deleteKey(key); }
    static void deleteAll() { store().deleteAll(); }
    static void save() { store().save(); }
};

}  // namespace engine
