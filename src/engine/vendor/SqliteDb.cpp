/*
 * Wraps one SQLite connection with typed parameters and row callbacks. run() and query() share one
 * path: prepare, bind, step, and convert each column to an SqlValue. Failures return false and, if
 * the caller passed an error string, put SQLite's message in it.
 */
#include "engine/vendor/SqliteDb.h"

#include <sqlite3.h>

namespace engine::vendor {
namespace {

struct Stmt {
    sqlite3_stmt* s = nullptr;
    // Finalizes on each return path of query(); a null statement is harmless here.
    ~Stmt() { sqlite3_finalize(s); }
};

// Returns false in every case, so callers can return its result directly. The message belongs to
// the connection's latest call, so it must be fetched before another one.
bool fail(sqlite3* db, std::string* error) {
    if (error) *error = db ? sqlite3_errmsg(db) : "database not open";
    return false;
}

bool bindAll(sqlite3_stmt* s, const std::vector<SqlValue>& params) {
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, so params[0] binds to the first placeholder.
        const int at = static_cast<int>(i + 1);
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(params[i]))
            rc = sqlite3_bind_null(s, at);
        else if (auto* n = std::get_if<int64_t>(&params[i]))
            rc = sqlite3_bind_int64(s, at, *n);
        else if (auto* d = std::get_if<double>(&params[i]))
            rc = sqlite3_bind_double(s, at, *d);
        else {
            const std::string& t = std::get<std::string>(params[i]);
            // SQLITE_TRANSIENT makes SQLite copy the text, so the statement does not depend on the
            // caller's string.
            rc = sqlite3_bind_text(s, at, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

SqlValue column(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(s, i));
        case SQLITE_FLOAT: return sqlite3_column_double(s, i);
        case SQLITE_NULL: return nullptr;
        default: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            // The byte count is asked for after the text conversion, so it matches the converted
            // text; using it keeps embedded zero bytes.
            return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, i)));
        }
    }
}

}  // namespace

SqliteDb::~SqliteDb() { close(); }

bool SqliteDb::open(const std::string& path, bool create, std::string* error) {
    close();
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails: it carries the error message and
        // must still be closed, in that order.
        fail(db_, error);
        close();
        return false;
    }
    path_ = path;
    // Waits up to 2000 ms for a lock held by another connection before reporting busy.
    sqlite3_busy_timeout(db_, 2000);
    return exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error);
}

void SqliteDb::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
}

bool SqliteDb::exec(const std::string& sql, std::string* error) {
    if (!db_) return fail(db_, error);
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        if (error) *error = message ? message : "sqlite error";
        // The message is allocated by SQLite and must be released with its own free, after the
        // copy above.
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteDb::run(const std::string& sql, const std::vector<SqlValue>& params, std::string* error) {
    return query(sql, params, [](const std::vector<SqlValue>&) {}, error);
}

bool SqliteDb::query(const std::string& sql, const std::vector<SqlValue>& params,
                     const std::function<void(const std::vector<SqlValue>&)>& row, std::string* error) {
    if (!db_) return fail(db_, error);
    Stmt st;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st.s, nullptr) != SQLITE_OK)
        return fail(db_, error);
    if (!bindAll(st.s, params)) return fail(db_, error);
    const int columns = sqlite3_column_count(st.s);
    // One buffer is reused for all rows, so the callback must copy whatever it keeps.
    std::vector<SqlValue> values(static_cast<size_t>(columns));
    for (;;) {
        const int rc = sqlite3_step(st.s);
        if (rc == SQLITE_DONE) return true;
        if (rc != SQLITE_ROW) return fail(db_, error);
        for (int i = 0; i < columns; ++i) values[static_cast<size_t>(i)] = column(st.s, i);
        row(values);
    }
}

int64_t SqliteDb::lastInsertId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

std::string sqlText(const SqlValue& v) {
    if (auto* t = std::get_if<std::string>(&v)) return *t;
    if (auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
    if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return {};
}

// Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Null and text give 0, even text
// such as "12".
int64_t sqlInt(const SqlValue& v) {
    if (auto* n = std::get_if<int64_t>(&v)) return *n;
    if (auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    return 0;
}

}  // namespace engine::vendor
