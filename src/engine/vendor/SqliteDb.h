#pragma once
// A small SQLite connection for the platform services' tables (scores, analytics events).
// Values are always bound as parameters, never pasted into SQL text.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine::vendor {

using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string>;

class SqliteDb {
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens (creating when asked) the file in WAL mode with synchronous=NORMAL.
    bool open(const std::string& path, bool create, std::string* error = nullptr);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    bool exec(const std::string& sql, std::string* error = nullptr);
    bool run(const std::string& sql, const std::vector<SqlValue>& params, std::string* error = nullptr);
    // Calls row(values) for each result row.
    bool query(const std::string& sql, const std::vector<SqlValue>& params,
               const std::function<void(const std::vector<SqlValue>&)>& row, std::string* error = nullptr);
    int64_t lastInsertId() const;

private:
    sqlite3* db_ = nullptr;
    std::string path_;
};

std::string sqlText(const SqlValue& v);
int64_t sqlInt(const SqlValue& v);

}  // namespace engine::vendor
