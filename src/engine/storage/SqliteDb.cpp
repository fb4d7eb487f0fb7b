/*
 * Wraps one SQLite connection and sorts its result codes into a few kinds of fault. A call to
 * run() goes through query(), which takes a prepared statement from the cache, binds the
 * parameters, steps it and passes each row on as SqlValues; exec() skips the cache and can run
 * several statements in one text. The outcome lands in lastFault_ and lastError_, which the next
 * call overwrites, so a caller reads them at once.
 */
#include "engine/storage/SqliteDb.h"

#include <sqlite3.h>

#include <utility>

namespace engine {
namespace {

// Stops at the first value SQLite refuses, such as one more than the statement has placeholders.
// Too few values are accepted: the placeholders left over read as NULL, because statement()
// cleared the old bindings.
bool bindAll(sqlite3_stmt* s, const std::vector<SqlValue>& params) {
    for (size_t i = 0; i < params.size(); ++i) {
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
            // SQLITE_TRANSIENT makes SQLite copy the text. The cached statement keeps its bindings
            // after the query ends, when the caller's string may be gone.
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
            // The text is fetched before its byte count, since fetching may convert the value and
            // change its length. Blobs take this branch too.
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, i)));
        }
    }
}

}  // namespace

SqlFault classifySqlite(int resultCode) {
    // The low byte is the primary code, so extended codes fold into their family:
    // SQLITE_IOERR_READ is 266, and 266 & 0xff gives 10, SQLITE_IOERR.
    switch (resultCode & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE: return SqlFault::None;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return SqlFault::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return SqlFault::Busy;
        case SQLITE_FULL: return SqlFault::Full;
        case SQLITE_READONLY: return SqlFault::ReadOnly;
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_CANTOPEN: return SqlFault::Denied;
        case SQLITE_IOERR:
        case SQLITE_NOLFS: return SqlFault::Io;
        default: return SqlFault::Other;
    }
}

const char* describe(SqlFault fault) {
    switch (fault) {
        case SqlFault::None: return "no error";
        case SqlFault::Damaged: return "the file is damaged";
        case SqlFault::Busy: return "the file is locked by another program";
        case SqlFault::Full: return "the disk is full";
        case SqlFault::ReadOnly: return "the file or its folder is read-only";
        case SqlFault::Denied: return "the file cannot be opened (permission or missing folder)";
        case SqlFault::Io: return "the disk reported an input/output error";
        case SqlFault::Other: return "a database error";
    }
    return "a database error";
}

SqliteDb::~SqliteDb() { close(); }

bool SqliteDb::fail(int code, std::string* error) {
    lastFault_ = classifySqlite(code);
    lastError_ = db_ ? sqlite3_errmsg(db_) : "database not open";
    if (error) *error = lastError_;
    return false;
}

void SqliteDb::closeKeepingFault() {
    const SqlFault fault = lastFault_;
    std::string text = lastError_;
    close();
    lastFault_ = fault;
    lastError_ = std::move(text);
}

bool SqliteDb::succeed() {
    lastFault_ = SqlFault::None;
    lastError_.clear();
    return true;
}

bool SqliteDb::open(const std::string& path, Access access, std::string* error, int busyTimeoutMs) {
    close();
    int flags = SQLITE_OPEN_FULLMUTEX;
    flags |= access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (access == Access::Create) flags |= SQLITE_OPEN_CREATE;
    // A failed open usually still yields a handle. It holds the error text and has to be closed,
    // so fail() reads it before closeKeepingFault() drops it.
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (db_) sqlite3_extended_result_codes(db_, 1);
    if (rc != SQLITE_OK) {
        fail(rc, error);
        closeKeepingFault();
        return false;
    }
    path_ = path;
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    if (access == Access::ReadOnly) return succeed();
    if (!exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error)) {
        closeKeepingFault();
        return false;
    }
    return succeed();
}

bool SqliteDb::open(const std::string& path, bool create, std::string* error) {
    return open(path, create ? Access::Create : Access::ReadWrite, error);
}

void SqliteDb::close() {
    // Statements go first: sqlite3_close_v2 keeps a connection alive until its last statement is
    // finalized.
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    statements_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
}

bool SqliteDb::exec(const std::string& sql, std::string* error) {
    if (!db_) return fail(SQLITE_MISUSE, error);
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        lastFault_ = classifySqlite(sqlite3_extended_errcode(db_));
        lastError_ = message ? message : sqlite3_errmsg(db_);
        if (error) *error = lastError_;
        sqlite3_free(message);
        return false;
    }
    return succeed();
}

bool SqliteDb::run(const std::string& sql, const std::vector<SqlValue>& params, std::string* error) {
    return query(sql, params, [](const std::vector<SqlValue>&) {}, error);
}

// The cache key is the exact SQL text. Only the first statement in a text is compiled, so scripts
// belong in exec(). A text that fails to compile is not stored and is tried again next time.
sqlite3_stmt* SqliteDb::statement(const std::string& sql, std::string* error) {
    if (auto it = statements_.find(sql); it != statements_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        fail(rc, error);
        return nullptr;
    }
    statements_[sql] = st;
    return st;
}

bool SqliteDb::query(const std::string& sql, const std::vector<SqlValue>& params,
                     const std::function<void(const std::vector<SqlValue>&)>& row, std::string* error) {
    if (!db_) return fail(SQLITE_MISUSE, error);
    sqlite3_stmt* st = statement(sql, error);
    if (!st) return false;
    // Resets on every way out, even when row throws, because a statement left halfway would hold
    // its read transaction open. row must not run the same SQL text on this object: it would get
    // this very statement and restart it.
    struct ResetAfter {
        sqlite3_stmt* s;
        ~ResetAfter() { sqlite3_reset(s); }
    } resetAfter{st};
    if (!bindAll(st, params)) return fail(sqlite3_errcode(db_), error);
    const int columns = sqlite3_column_count(st);
    // One vector serves all rows, so row has to copy whatever it wants to keep.
    std::vector<SqlValue> values(static_cast<size_t>(columns));
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) return succeed();
        if (rc != SQLITE_ROW) return fail(sqlite3_extended_errcode(db_), error);
        for (int i = 0; i < columns; ++i) values[static_cast<size_t>(i)] = column(st, i);
        row(values);
    }
}

bool SqliteDb::readOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

int64_t SqliteDb::lastInsertId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

bool SqliteDb::quickCheck(std::string* error) {
    std::vector<std::string> findings;
    if (!query("PRAGMA quick_check;", {}, [&](const std::vector<SqlValue>& r) { findings.push_back(sqlText(r[0])); },
               error))
        return false;
    if (findings.size() == 1 && findings[0] == "ok") return true;
    lastFault_ = SqlFault::Damaged;
    lastError_ = findings.empty() ? "quick_check gave no answer" : findings[0];
    if (error) *error = lastError_;
    return false;
}

// A failed query gives an empty or partial list, which looks like a file with fewer tables;
// lastFault() tells the two apart.
std::vector<std::string> SqliteDb::tableNames() {
    std::vector<std::string> out;
    query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;", {},
          [&](const std::vector<SqlValue>& r) { out.push_back(sqlText(r[0])); });
    return out;
}

std::vector<std::string> SqliteDb::columnNames(const std::string& table) {
    std::vector<std::string> out;
    query("SELECT name FROM pragma_table_info(?1) ORDER BY cid;", {table},
          [&](const std::vector<SqlValue>& r) { out.push_back(sqlText(r[0])); });
    return out;
}

std::string sqlText(const SqlValue& v) {
    if (auto* t = std::get_if<std::string>(&v)) return *t;
    if (auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
    if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return {};
}

// Fractions are cut toward zero, so -2.7 gives -2. Text is not parsed: "12" gives 0, as NULL does.
int64_t sqlInt(const SqlValue& v) {
    if (auto* n = std::get_if<int64_t>(&v)) return *n;
    if (auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    return 0;
}

}  // namespace engine
