#pragma once
// The engine's one SQLite connection type: the preference store and the platform services' tables
// (scores, analytics events) all open, classify errors and run statements through it.
// Values are always bound as parameters, never pasted into SQL text; statements are prepared once
// per connection and kept.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string>;

// What kind of failure a SQLite result code is. Only `Damaged` says anything about the file's
// contents; every other kind is a passing condition of the disk, the folder or another process.
enum class SqlFault { None, Damaged, Busy, Full, ReadOnly, Denied, Io, Other };

SqlFault classifySqlite(int resultCode);
const char* describe(SqlFault fault);

class SqliteDb {
public:
    enum class Access { ReadOnly, ReadWrite, Create };

    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens the file. ReadOnly never writes anything to it (no journal change, no schema);
    // ReadWrite and Create switch it to WAL with synchronous=NORMAL. The busy timeout applies to
    // every later statement as well.
    bool open(const std::string& path, Access access, std::string* error = nullptr, int busyTimeoutMs = 2000);
    // The platform services' form: ReadWrite, or Create when `create`.
    bool open(const std::string& path, bool create, std::string* error = nullptr);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // True when SQLite opened the file read-only although writing was asked (a write-protected file).
    bool readOnly() const;
    const std::string& path() const { return path_; }

    bool exec(const std::string& sql, std::string* error = nullptr);
    bool run(const std::string& sql, const std::vector<SqlValue>& params, std::string* error = nullptr);
    // Calls row(values) for each result row. Rows read before a failure have been delivered.
    bool query(const std::string& sql, const std::vector<SqlValue>& params,
               const std::function<void(const std::vector<SqlValue>&)>& row, std::string* error = nullptr);
    int64_t lastInsertId() const;

    // The kind and the text of the last failure of open/exec/run/query (None after a success).
    SqlFault lastFault() const { return lastFault_; }
    const std::string& lastError() const { return lastError_; }

    // "PRAGMA quick_check": true when SQLite finds the file sound. A file that reports problems
    // sets lastFault() to Damaged.
    bool quickCheck(std::string* error = nullptr);
    std::vector<std::string> tableNames();
    std::vector<std::string> columnNames(const std::string& table);

private:
    bool fail(int code, std::string* error);
    bool succeed();
    // Closes after a failed open, keeping that failure for lastFault()/lastError().
    void closeKeepingFault();
    sqlite3_stmt* statement(const std::string& sql, std::string* error);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::map<std::string, sqlite3_stmt*> statements_;
    SqlFault lastFault_ = SqlFault::None;
    std::string lastError_;
};

std::string sqlText(const SqlValue& v);
int64_t sqlInt(const SqlValue& v);

}  // namespace engine
