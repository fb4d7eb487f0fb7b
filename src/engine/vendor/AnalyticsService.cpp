/*
 * Stores events in SQLite through one worker, whose tasks do all the work on the service's
 * connection. Callers settle the file path before posting, and the worker opens that file when it
 * is not the one already open. Answers and warnings return through the main-thread queue, while
 * events waits for the worker instead. The static readers open a connection of their own and need
 * no service.
 */
#include "engine/vendor/AnalyticsService.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/storage/Paths.h"
#include "engine/vendor/MainThreadQueue.h"
#include "engine/storage/SqliteDb.h"
#include "engine/vendor/Worker.h"

namespace engine::vendor {
namespace {

// Safe to repeat at each open because of IF NOT EXISTS. SQLite fills in id and at, so an insert
// supplies just the three texts.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
    "parameter TEXT NOT NULL, value TEXT NOT NULL, "
    "at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')));";
constexpr const char* kSelect = "SELECT id, name, parameter, value, at FROM events ORDER BY id";

DependencyStatus statusFromSetting() {
    const std::string v = Settings::get("analytics-deps", "available");
    if (v == "available") return DependencyStatus::Available;
    if (v == "disabled") return DependencyStatus::UnavailableDisabled;
    if (v == "invalid") return DependencyStatus::UnavailableInvalid;
    if (v == "missing") return DependencyStatus::UnavilableMissing;
    if (v == "permission") return DependencyStatus::UnavailablePermission;
    if (v == "updating") return DependencyStatus::UnavailableUpdating;
    if (v == "update-required") return DependencyStatus::UnavailableUpdaterequired;
    // Reached for "other" and for any value not listed above.
    return DependencyStatus::UnavailableOther;
}

// The positions follow the column order of kSelect; change both together.
AnalyticsService::Event eventFromRow(const std::vector<SqlValue>& r) {
    return {sqlInt(r[0]), sqlText(r[1]), sqlText(r[2]), sqlText(r[3]), sqlText(r[4])};
}

}  // namespace

const char* dependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavilableMissing: return "UnavilableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        default: return "UnavailableOther";
    }
}

AnalyticsService& AnalyticsService::instance() {
    static AnalyticsService service;
    return service;
}

AnalyticsService::AnalyticsService() : worker_(std::make_unique<Worker>("analytics")), db_(std::make_unique<SqliteDb>()) {}
// Members are destroyed in reverse order of declaration, which would take db_ away before the
// worker. Resetting the worker first keeps db_ alive for its tasks.
AnalyticsService::~AnalyticsService() { worker_.reset(); }

bool AnalyticsService::ensureOpenOnWorker(const std::string& path, std::string* error) {
    // The connection is reused while the path stays the same. After a change of data folder the
    // next task opens the new file and makes sure of its table.
    if (db_->isOpen() && db_->path() == path) return true;
    return db_->open(path, true, error) && db_->exec(kSchema, error);
}

void AnalyticsService::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    const DependencyStatus answer = statusFromSetting();
    // Compared again on the main thread: if reset has run in between, the numbers differ and done
    // is not called.
    const uint64_t gen = generation_.load();
    worker_->post([this, answer, gen, done = std::move(done)] {
        MainThreadQueue::post([this, answer, gen, done] {
            if (gen == generation_.load() && done) done(answer);
        });
    });
}

void AnalyticsService::logEvent(const std::string& name, const std::string& parameter, const std::string& value) {
    // Taken at the call, so the event goes to the folder current now, even if that changes before
    // the worker gets to it.
    const std::string path = Paths::data("analytics.sqlite");
    worker_->post([this, path, name, parameter, value] {
        std::string error;
        if (ensureOpenOnWorker(path, &error) &&
            db_->run("INSERT INTO events(name, parameter, value) VALUES(?, ?, ?)", {name, parameter, value}, &error))
            return;
        // A failed write is only logged: the event is dropped and the caller is not told.
        MainThreadQueue::post([error] { logWarn("analytics: event not stored: {}", error); });
    });
}

std::vector<AnalyticsService::Event> AnalyticsService::events() {
    std::vector<Event> out;
    const std::string path = Paths::data("analytics.sqlite");
    // Capturing locals by reference works because settle below keeps this function from returning
    // before the task has run.
    worker_->post([&] {
        std::string error;
        if (ensureOpenOnWorker(path, &error))
            db_->query(kSelect, {}, [&](const std::vector<SqlValue>& r) { out.push_back(eventFromRow(r)); });
    });
    worker_->settle();
    return out;
}

std::vector<AnalyticsService::Event> AnalyticsService::readEvents(const std::string& dataDir, std::string* error) {
    std::vector<Event> out;
    const std::string path = dataDir + "/analytics.sqlite";
    std::error_code ec;
    // A folder without the file gives an empty list and leaves error untouched.
    if (!std::filesystem::exists(path, ec)) return out;
    SqliteDb db;
    if (!db.open(path, false, error)) return out;
    // The file can exist without this table, for instance when only the sign-in code has written
    // to it, so the table is looked up before it is queried.
    bool hasTable = false;
    db.query("SELECT 1 FROM sqlite_master WHERE type='table' AND name='events'", {},
             [&](const std::vector<SqlValue>&) { hasTable = true; });
    if (hasTable) db.query(kSelect, {}, [&](const std::vector<SqlValue>& r) { out.push_back(eventFromRow(r)); }, error);
    return out;
}

std::string AnalyticsService::jsonLine(const Event& e) {
    // The ordered type keeps the keys in the order they are added here.
    nlohmann::ordered_json j;
    j["id"] = e.id;
    j["event"] = e.name;
    j["parameter"] = e.parameter;
    j["value"] = e.value;
    j["at"] = e.at;
    // An indent of -1 puts the object on one line, and line breaks inside values are escaped.
    // Invalid UTF-8 is replaced, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

size_t AnalyticsService::printEvents(std::ostream& out, const std::string& dataDir) {
    const auto list = readEvents(dataDir);
    for (const Event& e : list) out << jsonLine(e) << '\n';
    return list.size();
}

void AnalyticsService::reset() {
    // Queued writes finish first, against the open database. Raising the generation then cancels
    // dependency answers still on their way, and the close runs on the worker, which owns the
    // connection; the last settle waits for it. The next task opens the file again.
    worker_->settle();
    ++generation_;
    worker_->post([this] { db_->close(); });
    worker_->settle();
}

}  // namespace engine::vendor
