#pragma once
// The analytics service, a local implementation: a start-up dependency check answered from the
// service's thread, and events appended to SQLite (<data>/analytics.sqlite, table "events").
// Every answer runs on the main thread. `knockout --events` prints the stored events.
//
// Setting "analytics-deps": the dependency check's answer (available by default; missing,
// disabled, invalid, permission, updating, update-required or other).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
class SqliteDb;
}

namespace engine::vendor {

class Worker;

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavilableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
const char* dependencyStatusName(DependencyStatus status);

class AnalyticsService {
public:
    static AnalyticsService& instance();

    void checkAndFixDependencies(std::function<void(DependencyStatus)> done);
    // Queued and stored in the background; never waits.
    void logEvent(const std::string& name, const std::string& parameter, const std::string& value);

    struct Event {
        int64_t id = 0;
        std::string name;
        std::string parameter;
        std::string value;
        std::string at;  // UTC, ISO 8601
    };
    // Every stored event of the current data folder, oldest first (waits for writes in flight).
    std::vector<Event> events();
    // The events of a data folder, oldest first, without the service (empty when there is no table).
    static std::vector<Event> readEvents(const std::string& dataDir, std::string* error = nullptr);
    static std::string jsonLine(const Event& e);
    // Writes jsonLine of every event, newest last; returns how many.
    static size_t printEvents(std::ostream& out, const std::string& dataDir);

    void reset();

private:
    AnalyticsService();
    ~AnalyticsService();
    bool ensureOpenOnWorker(const std::string& path, std::string* error);

    std::unique_ptr<Worker> worker_;
    std::unique_ptr<SqliteDb> db_;  // worker thread only
    std::atomic<uint64_t> generation_{0};
};

}  // namespace engine::vendor
