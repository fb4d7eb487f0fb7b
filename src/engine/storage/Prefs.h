#pragma once
// The persistent key-value preference store: one SQLite file in the player's data folder, one row
// per key, every write committed at once (WAL journal, so a killed process loses nothing committed).
//
// Opening never risks what the file holds. An existing file is first opened read-only and checked
// (quick_check, the store's own table); nothing is written to it before that check passes.
//   - A file SQLite reports as damaged is set aside ("<file>.corrupt-<ms>"), intact; the values that
//     can still be read from it are copied into the fresh store.
//   - A SQLite file of another program (tables, but not the store's) is set aside the same way
//     ("<file>.foreign-<ms>"), never given a table of ours.
//   - A 0-byte or table-less file becomes the store, with a log line saying so.
//   - Busy, locked, full, read-only, permission and I/O errors leave the file untouched. When the
//     file could be read the run goes on with its values and writes that fail are kept in memory and
//     retried at the next write; when it could not be read, nothing is written to it during this run
//     (the run would otherwise save defaults over the player's progress). Either way `problem()` says
//     what happened, for the player.
// Set-aside files that were never recovered into the store (for instance because the fresh store
// could not be written then) are offered again at the next open; a recovered number never lowers one
// the store already holds.
//
// Values are read from memory after the open, so a read never fails; a stored number outside the
// int range reads as the nearest int, text that is not a number reads as the caller's default, each
// with one log line.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class SqliteDb;

class PrefsStore {
public:
    explicit PrefsStore(const std::string& file, int busyTimeoutMs = 2000);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // True while the values are backed by the file and every write so far has been committed.
    bool ok() const { return saving_ && unsaved_ == false; }
    // False when nothing of this run can reach the file (it could not be read, or not opened for writing).
    bool saving() const { return saving_; }
    // What is wrong with the store, worded for the player; empty when nothing is.
    const std::string& problem() const { return problem_; }
    const std::string& file() const { return file_; }
    // Path the damaged or foreign previous store was moved to, if that happened when opening.
    const std::string& movedAside() const { return movedAside_; }
    // Values copied from set-aside files during the open.
    int recoveredValues() const { return recovered_; }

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
    // Every write is committed at once; this retries writes that failed (a full disk, a lock).
    void save();

    struct Row {
        std::string type;
        std::string value;
    };

private:
    enum class Found { Store, Empty, Foreign, Damaged, Unavailable };
    void open();
    Found inspect(std::string& why);
    bool openWritable(bool create);
    void setAside(const char* kind, const std::string& why);
    std::map<std::string, Row> salvage(const std::string& path) const;
    void offerSetAsideFiles();
    int merge(const std::map<std::string, Row>& found);
    void runWithoutSaving(const std::string& why, bool fileWasRead);
    void write(const std::string& key, const std::string& type, const std::string& value);
    void erase(const std::string& key);
    bool flush();
    void reportWriteFailure();
    const std::string* read(const std::string& key) const;
    void warnOnce(const std::string& key, const std::string& text) const;

    std::string file_;
    int busyTimeoutMs_;
    std::unique_ptr<SqliteDb> db_;
    std::map<std::string, Row> rows_;
    std::set<std::string> changed_;  // keys written or deleted since the last commit that worked
    bool clearAll_ = false;
    bool saving_ = false;
    bool mayWriteLater_ = false;  // the file was read (or absent): a later save may write it
    bool unsaved_ = false;
    std::string problem_;
    std::string movedAside_;
    int recovered_ = 0;
    mutable std::set<std::string> warned_;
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
