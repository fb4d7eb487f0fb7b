#include "engine/storage/Prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

namespace engine {

PrefsStore::PrefsStore(const std::string& file) : file_(file) {
    if (!open()) {
        moveAside();
        if (!open()) logError("preference store {} cannot be created; settings will not be kept", file_);
    }
}

PrefsStore::~PrefsStore() {
    if (get_) sqlite3_finalize(get_);
    if (put_) sqlite3_finalize(put_);
    if (db_) sqlite3_close(db_);
}

bool PrefsStore::open() {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ec);
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    if (!healthy()) {
        if (get_) sqlite3_finalize(get_);
        if (put_) sqlite3_finalize(put_);
        get_ = put_ = nullptr;
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

bool PrefsStore::healthy() {
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, type TEXT NOT NULL, value TEXT NOT NULL);";
    if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    sqlite3_stmt* check = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check;", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        ok = t && std::string(t) == "ok";
    }
    sqlite3_finalize(check);
    if (!ok) return false;
    return sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1;", -1, &get_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_,
                              "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value;",
                              -1, &put_, nullptr) == SQLITE_OK;
}

void PrefsStore::moveAside() {
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    movedAside_ = file_ + ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(file_, movedAside_, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignore;
        std::filesystem::rename(file_ + suffix, movedAside_ + suffix, ignore);
    }
    if (ec) {
        logError("preference store {} is unreadable and could not be moved aside: {}", file_, ec.message());
        movedAside_.clear();
    } else {
        logError("preference store {} is unreadable; moved it to {} and started a fresh store", file_, movedAside_);
    }
}

std::optional<std::string> PrefsStore::read(const std::string& key) const {
    if (!db_) return std::nullopt;
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<std::string> out;
    if (sqlite3_step(get_) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
        out = t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(get_, 0))) : std::string();
    }
    sqlite3_reset(get_);
    return out;
}

void PrefsStore::write(const std::string& key, const std::string& type, const std::string& value) {
    if (!db_) return;
    sqlite3_reset(put_);
    sqlite3_bind_text(put_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(put_, 2, type.c_str(), static_cast<int>(type.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(put_, 3, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(put_) != SQLITE_DONE) logError("preference \"{}\" not written: {}", key, sqlite3_errmsg(db_));
    sqlite3_reset(put_);
}

void PrefsStore::setInt(const std::string& key, int value) { write(key, "int", std::to_string(value)); }
void PrefsStore::setFloat(const std::string& key, float value) { write(key, "float", fmt::format("{}", value)); }
void PrefsStore::setBool(const std::string& key, bool value) { write(key, "bool", value ? "1" : "0"); }
void PrefsStore::setString(const std::string& key, const std::string& value) { write(key, "string", value); }

int PrefsStore::getInt(const std::string& key, int fallback) const {
    auto v = read(key);
    if (!v) return fallback;
    try {
        return std::stoi(*v);
    } catch (...) {
        return fallback;
    }
}

float PrefsStore::getFloat(const std::string& key, float fallback) const {
    auto v = read(key);
    if (!v) return fallback;
    try {
        return std::stof(*v);
    } catch (...) {
        return fallback;
    }
}

bool PrefsStore::getBool(const std::string& key, bool fallback) const {
    auto v = read(key);
    return v ? (*v == "1") : fallback;
}

std::string PrefsStore::getString(const std::string& key, const std::string& fallback) const {
    auto v = read(key);
    return v ? *v : fallback;
}

bool PrefsStore::hasKey(const std::string& key) const { return read(key).has_value(); }

void PrefsStore::deleteKey(const std::string& key) {
    if (!db_) return;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1;", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
}

void PrefsStore::deleteAll() {
    if (db_) sqlite3_exec(db_, "DELETE FROM prefs;", nullptr, nullptr, nullptr);
}

void PrefsStore::save() {}

namespace {
std::unique_ptr<PrefsStore>& globalStore() {
    static std::unique_ptr<PrefsStore> s;
    return s;
}
}  // namespace

PrefsStore& Prefs::store() {
    auto& s = globalStore();
    if (!s) s = std::make_unique<PrefsStore>(Paths::data("prefs.db"));
    return *s;
}

void Prefs::reset() { globalStore().reset(); }

}  // namespace engine
