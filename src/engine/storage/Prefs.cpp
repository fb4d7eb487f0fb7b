/*
 * Keeps key/value preferences in memory and mirrors them to an SQLite file. Opening inspects an
 * existing non-empty file read-only first, then uses it, moves it aside or runs without saving.
 * Getters read rows_ alone; setters change rows_, note the key in changed_ and call flush(), which
 * commits the noted keys in one transaction. A failed commit keeps them noted, so the next write
 * or save() tries again. Values from damaged files moved aside are merged in once a store is open.
 * Prefs hands out one shared store, created at first use.
 */
#include "engine/storage/Prefs.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"
#include "engine/storage/SqliteDb.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, type TEXT NOT NULL, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS recovered (file TEXT PRIMARY KEY);";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value;";
// The tag decides what happens later: offerSetAsideFiles() looks for this one and passes over
// files set aside as foreign.
constexpr const char* kCorruptTag = ".corrupt-";
constexpr const char* kForeignTag = ".foreign-";

bool hasSuffix(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A whole number clamped into int; false for text that is no number at all.
bool parseClampedInt(const std::string& text, int& out, bool& clamped, bool& rounded) {
    clamped = false;
    rounded = false;
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && *b == ' ') ++b;
    long long wide = 0;
    auto [end, ec] = std::from_chars(b, e, wide);
    // The number is too large even for long long. The rest must be plain digits; then
    // "99999999999999999999" becomes the largest int, and with a leading minus the smallest.
    if (ec == std::errc::result_out_of_range) {
        const bool negative = b < e && *b == '-';
        const char* digits = b + (negative ? 1 : 0);
        if (digits == e || !std::all_of(digits, e, [](char c) { return c >= '0' && c <= '9'; })) return false;
        out = negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        clamped = true;
        return true;
    }
    // Text such as "2.5" or "1e3" stops the integer parse early and is read again as a double: 2.5
    // becomes 3, since std::round moves halves away from zero, and 1e3 becomes 1000.
    if (ec != std::errc() || end != e) {
        double real = 0;
        auto [rend, rec] = std::from_chars(b, e, real);
        if (rec != std::errc() || rend != e || !std::isfinite(real)) return false;
        // Limiting to 9.0e18, just inside the range of long long, keeps the cast defined.
        wide = static_cast<long long>(std::clamp(std::round(real), -9.0e18, 9.0e18));
        rounded = true;
    }
    if (wide > std::numeric_limits<int>::max() || wide < std::numeric_limits<int>::min()) {
        out = wide > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
        clamped = true;
        return true;
    }
    out = static_cast<int>(wide);
    return true;
}

// Strict, unlike parseClampedInt(): no spaces, no clamping, no trailing text. merge() uses it so
// that a value it cannot compare exactly leaves the stored one in place.
bool parseInt(const std::string& text, long long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

PrefsStore::PrefsStore(const std::string& file, int busyTimeoutMs) : file_(file), busyTimeoutMs_(busyTimeoutMs) {
    open();
}

PrefsStore::~PrefsStore() = default;

void PrefsStore::open() {
    std::error_code ec;
    fs::create_directories(fs::path(file_).parent_path(), ec);
    const bool exists = fs::exists(file_, ec);
    if (!exists || (fs::is_regular_file(file_, ec) && fs::file_size(file_, ec) == 0)) {
        if (exists) logWarn("preference store {} is empty (0 bytes); using it as a new store", file_);
        if (!openWritable(true)) return runWithoutSaving(problem_, true);
        offerSetAsideFiles();
        return;
    }
    std::string why;
    // When the result is Store, inspect() has already filled rows_ from the file.
    switch (inspect(why)) {
        case Found::Store:
            if (!openWritable(false)) return runWithoutSaving(problem_, true);
            offerSetAsideFiles();
            return;
        case Found::Empty:
            logWarn("preference store {} holds no table; using it as a new store", file_);
            if (!openWritable(false)) return runWithoutSaving(problem_, true);
            offerSetAsideFiles();
            return;
        case Found::Foreign:
            setAside(kForeignTag, why);
            break;
        case Found::Damaged:
            setAside(kCorruptTag, why);
            break;
        case Found::Unavailable:
            // The file could not be read in full, so its content is unknown here. Passing false
            // keeps save() from writing over it later in this run.
            return runWithoutSaving(why, false);
    }
    // The file still being there means the rename did not succeed. What can be read from it serves
    // this run, but nothing is written.
    if (fs::exists(file_, ec)) {
        rows_ = salvage(file_);
        return runWithoutSaving(why + ", and it could not be moved aside", false);
    }
    if (!openWritable(true)) {
        // Play on with what the set-aside file still holds; it is offered again at the next start.
        if (!movedAside_.empty()) rows_ = salvage(movedAside_);
        return runWithoutSaving(problem_, true);
    }
    offerSetAsideFiles();
}

// Looks at an existing file without writing anything to it.
PrefsStore::Found PrefsStore::inspect(std::string& why) {
    SqliteDb ro;
    // Among the faults only Damaged lets open() move the file away; any other one counts as
    // Unavailable and leaves it in place.
    auto unavailable = [&] {
        why = std::string(describe(ro.lastFault())) + " (" + ro.lastError() + ")";
        return ro.lastFault() == SqlFault::Damaged ? Found::Damaged : Found::Unavailable;
    };
    if (!ro.open(file_, SqliteDb::Access::ReadOnly, nullptr, busyTimeoutMs_)) return unavailable();
    if (!ro.quickCheck()) return unavailable();
    const std::vector<std::string> tables = ro.tableNames();
    // Tested before the empty check, so that a failed listing is not taken for a database without
    // tables and used as a new store.
    if (ro.lastFault() != SqlFault::None) return unavailable();
    if (tables.empty()) return Found::Empty;
    if (std::find(tables.begin(), tables.end(), "prefs") == tables.end()) {
        why = "it is a database of another program (no prefs table)";
        return Found::Foreign;
    }
    if (ro.columnNames("prefs") != std::vector<std::string>{"key", "type", "value"}) {
        why = "its prefs table is not the store's";
        return Found::Foreign;
    }
    // Collected in a local map first, so a query that fails halfway leaves rows_ unchanged.
    std::map<std::string, Row> rows;
    if (!ro.query("SELECT key, type, value FROM prefs;", {},
                  [&](const std::vector<SqlValue>& r) { rows[sqlText(r[0])] = {sqlText(r[1]), sqlText(r[2])}; }))
        return unavailable();
    rows_ = std::move(rows);
    return Found::Store;
}

// On failure problem_ holds the reason and db_ is null again, so a non-null db_ afterwards means a
// store opened for writing. The reason comes from db_ and has to be read before reset().
bool PrefsStore::openWritable(bool create) {
    db_ = std::make_unique<SqliteDb>();
    std::string why;
    const auto access = create ? SqliteDb::Access::Create : SqliteDb::Access::ReadWrite;
    if (!db_->open(file_, access, nullptr, busyTimeoutMs_) || !db_->exec(kSchema)) {
        problem_ = std::string(describe(db_->lastFault())) + " (" + db_->lastError() + ")";
        db_.reset();
        return false;
    }
    if (db_->readOnly()) {
        problem_ = describe(SqlFault::ReadOnly);
        db_.reset();
        return false;
    }
    saving_ = true;
    return true;
}

void PrefsStore::setAside(const char* kind, const std::string& why) {
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::string target = file_ + kind + std::to_string(stamp);
    // A name already taken gets a counter: prefs.db.corrupt-5000 is followed by
    // prefs.db.corrupt-5000-1 and then prefs.db.corrupt-5000-2.
    for (int n = 1; fs::exists(target); ++n) target = file_ + kind + std::to_string(stamp) + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(file_, target, ec);
    if (ec) {
        logError("preference store {} cannot be used ({}) and could not be moved aside: {}", file_, why, ec.message());
        return;
    }
    // SQLite finds these side files by the database's name. The -wal file may hold committed rows,
    // and left behind it would sit beside the fresh store under that store's name.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignore;
        if (fs::exists(file_ + suffix, ignore)) fs::rename(file_ + suffix, target + suffix, ignore);
    }
    movedAside_ = target;
    logError("preference store {} cannot be used ({}); moved it to {} and started a fresh store", file_, why, target);
}

// Every row that can still be read from a set-aside file, read-only.
std::map<std::string, PrefsStore::Row> PrefsStore::salvage(const std::string& path) const {
    std::map<std::string, Row> out;
    SqliteDb ro;
    if (!ro.open(path, SqliteDb::Access::ReadOnly, nullptr, busyTimeoutMs_)) return out;
    ro.query("SELECT key, type, value FROM prefs;", {},
             [&](const std::vector<SqlValue>& r) { out[sqlText(r[0])] = {sqlText(r[1]), sqlText(r[2])}; });
    return out;
}

void PrefsStore::offerSetAsideFiles() {
    if (!db_) return;
    const fs::path dir = fs::path(file_).parent_path();
    const std::string prefix = fs::path(file_).filename().string() + kCorruptTag;
    std::vector<std::string> candidates;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || hasSuffix(name, "-wal") || hasSuffix(name, "-shm") ||
            hasSuffix(name, "-journal"))
            continue;
        candidates.push_back(name);
    }
    // Directory order is unspecified, and the order matters: of two files holding a key the store
    // lacks, the first supplies it, and a later one replaces it only with a larger int. Sorting
    // puts older stamps of equal length first.
    std::sort(candidates.begin(), candidates.end());
    for (const std::string& name : candidates) {
        bool offered = false;
        db_->query("SELECT 1 FROM recovered WHERE file = ?1;", {name}, [&](const std::vector<SqlValue>&) { offered = true; });
        if (offered) continue;
        const std::string path = (dir / name).string();
        // The order is merge, commit, record. If the run ends between commit and record, the file
        // is offered again, and merging the same values into unchanged rows takes nothing.
        const int copied = merge(salvage(path));
        if (!flush()) return;  // not recorded: offered again at the next start
        db_->run("INSERT OR IGNORE INTO recovered (file) VALUES (?1);", {name});
        recovered_ += copied;
        logWarn("recovered {} value(s) from the set-aside preference store {}", copied, path);
    }
}

// Takes what a set-aside file holds into the store: keys the store lacks, and numbers larger than
// the stored ones (progress only grows). Returns how many values were taken.
int PrefsStore::merge(const std::map<std::string, Row>& found) {
    int taken = 0;
    for (const auto& [key, row] : found) {
        auto it = rows_.find(key);
        bool take = it == rows_.end();
        long long mine = 0, theirs = 0;
        // For a key both sides have, only two ints are compared: stored 5 and found 8 takes 8,
        // while a found 3, or a row of another type, leaves the stored value.
        if (!take && row.type == "int" && it->second.type == "int" && parseInt(it->second.value, mine) &&
            parseInt(row.value, theirs))
            take = theirs > mine;
        if (!take) continue;
        rows_[key] = row;
        changed_.insert(key);
        ++taken;
    }
    return taken;
}

void PrefsStore::runWithoutSaving(const std::string& why, bool fileWasRead) {
    saving_ = false;
    mayWriteLater_ = fileWasRead;
    db_.reset();
    // why may refer to problem_ itself, as in calls from open(). The right side is built
    // completely before the assignment, so problem_ must not be cleared earlier.
    problem_ = "progress is not being saved: the store " + file_ + " cannot be used: " + why;
    if (!fileWasRead) problem_ += "; it is left untouched and nothing is written to it during this run";
    logError("{}", problem_);
}

void PrefsStore::write(const std::string& key, const std::string& type, const std::string& value) {
    rows_[key] = {type, value};
    changed_.insert(key);
    flush();
}

void PrefsStore::erase(const std::string& key) {
    rows_.erase(key);
    // A key in changed_ without a row in rows_ is how flush() recognises a deletion.
    changed_.insert(key);
    flush();
}

// Commits every change not yet on disk in one transaction.
bool PrefsStore::flush() {
    if (!db_) {
        unsaved_ = true;
        return false;
    }
    if (changed_.empty() && !clearAll_) return true;
    // IMMEDIATE takes the write lock at once, so a database locked by another writer fails here
    // and not halfway through the changes.
    bool done = db_->exec("BEGIN IMMEDIATE;");
    // The clear runs before the single keys, so values set after deleteAll() survive it.
    if (done && clearAll_) done = db_->exec("DELETE FROM prefs;");
    for (auto key = changed_.begin(); done && key != changed_.end(); ++key) {
        auto it = rows_.find(*key);
        done = it == rows_.end() ? db_->run("DELETE FROM prefs WHERE key = ?1;", {*key})
                                 : db_->run(kUpsert, {*key, it->second.type, it->second.value});
    }
    if (done) done = db_->exec("COMMIT;");
    if (!done) {
        // Reported before ROLLBACK, because the message reads db_'s last fault, which a further
        // statement could replace. changed_ and clearAll_ stay as they are for the next try.
        reportWriteFailure();
        db_->exec("ROLLBACK;");
        return false;
    }
    changed_.clear();
    clearAll_ = false;
    if (unsaved_) logWarn("preference store {} is saving again", file_);
    unsaved_ = false;
    problem_.clear();
    return true;
}

void PrefsStore::reportWriteFailure() {
    const std::string now = "progress is not being saved yet: " + std::string(describe(db_->lastFault())) + " (" +
                            db_->lastError() + "); the change is kept and written at the next save";
    unsaved_ = true;
    // An unchanged message is not logged again while saving keeps failing; flush() clears problem_
    // on success, so the same fault is logged anew if it returns.
    if (now != problem_) logError("preference store {}: {}", file_, now);
    problem_ = now;
}

const std::string* PrefsStore::read(const std::string& key) const {
    auto it = rows_.find(key);
    return it == rows_.end() ? nullptr : &it->second.value;
}

void PrefsStore::warnOnce(const std::string& key, const std::string& text) const {
    if (warned_.insert(key + "\n" + text).second) logWarn("preference \"{}\" {}", key, text);
}

// The type is stored, but the getters do not look at it: a string "12" reads as 12 through
// getInt().
void PrefsStore::setInt(const std::string& key, int value) { write(key, "int", std::to_string(value)); }
void PrefsStore::setFloat(const std::string& key, float value) { write(key, "float", fmt::format("{}", value)); }
void PrefsStore::setBool(const std::string& key, bool value) { write(key, "bool", value ? "1" : "0"); }
void PrefsStore::setString(const std::string& key, const std::string& value) { write(key, "string", value); }

int PrefsStore::getInt(const std::string& key, int fallback) const {
    const std::string* v = read(key);
    if (!v) return fallback;
    int out = fallback;
    bool clamped = false, rounded = false;
    if (!parseClampedInt(*v, out, clamped, rounded)) {
        warnOnce(key, fmt::format("holds \"{}\", not a number; read as {}", *v, fallback));
        return fallback;
    }
    if (clamped) warnOnce(key, fmt::format("holds \"{}\", out of range; read as {}", *v, out));
    else if (rounded) warnOnce(key, fmt::format("holds \"{}\", not a whole number; read as {}", *v, out));
    return out;
}

float PrefsStore::getFloat(const std::string& key, float fallback) const {
    const std::string* v = read(key);
    if (!v) return fallback;
    float out = 0;
    auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    // from_chars also accepts "inf" and "nan", which the isfinite test refuses.
    if (ec != std::errc() || end != v->data() + v->size() || !std::isfinite(out)) {
        warnOnce(key, fmt::format("holds \"{}\", not a usable number; read as {}", *v, fallback));
        return fallback;
    }
    return out;
}

bool PrefsStore::getBool(const std::string& key, bool fallback) const {
    const std::string* v = read(key);
    // Stored text other than "1", "true" included, reads as false; fallback serves only a missing
    // key.
    return v ? (*v == "1") : fallback;
}

std::string PrefsStore::getString(const std::string& key, const std::string& fallback) const {
    const std::string* v = read(key);
    return v ? *v : fallback;
}

bool PrefsStore::hasKey(const std::string& key) const { return read(key) != nullptr; }

void PrefsStore::deleteKey(const std::string& key) { erase(key); }

void PrefsStore::deleteAll() {
    rows_.clear();
    // Pending single changes are dropped because the table delete covers them; clearAll_ stays set
    // until a commit succeeds. The recovered table is kept, so files already recorded there do not
    // bring old values back.
    changed_.clear();
    clearAll_ = true;
    flush();
}

void PrefsStore::save() {
    if (!db_ && mayWriteLater_) {
        std::error_code ec;
        const bool fresh = !fs::exists(file_, ec);
        if (!openWritable(fresh)) return;
        // Everything this run holds goes to the file: it was read at the open, or it did not exist.
        for (const auto& [key, row] : rows_) changed_.insert(key);
        logWarn("preference store {} can be written again", file_);
    }
    flush();
}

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

// The next store() call builds a new store in the data folder set by then. References obtained
// from store() earlier are invalid after this.
void Prefs::reset() { globalStore().reset(); }

}  // namespace engine
