/*
 * Keeps at most one signed-in user, in current_ and in a one-row table of the file that also holds
 * the events. Sign-in, sign-out and currentUser first load the stored row if the data folder is
 * new to them. Database work runs on the worker; state changes are announced from the main-thread
 * queue. Sign-in sets current_ after the row is stored, whereas sign-out clears it at once and
 * announces it after the delete task.
 */
#include "engine/vendor/AuthService.h"

#include <random>

#include "engine/core/Settings.h"
#include "engine/storage/Paths.h"
#include "engine/vendor/MainThreadQueue.h"
#include "engine/storage/SqliteDb.h"
#include "engine/vendor/Worker.h"

namespace engine::vendor {
namespace {

// The CHECK admits slot 1 alone, so a second user can only replace the first.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS users(slot INTEGER PRIMARY KEY CHECK(slot = 1), uid TEXT NOT NULL, "
    "name TEXT NOT NULL);";

// Ids are drawn from a source seeded by the run's seed and the data folder, so a headless run
// repeats; they only need to differ between installs.
std::string newUserId(uint64_t seed, const std::string& path) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::seed_seq seq{seed, static_cast<uint64_t>(std::hash<std::string>{}(path))};
    std::mt19937_64 random(seq);
    std::string id;
    // sizeof counts the closing zero byte; less 1 it is 62, so the index runs from 0 to 61.
    for (int i = 0; i < 28; ++i) id += kAlphabet[random() % (sizeof kAlphabet - 1)];
    return id;
}

std::string dbPath() { return Paths::data("analytics.sqlite"); }

}  // namespace

AuthService& AuthService::defaultInstance() {
    static AuthService service;
    return service;
}

AuthService::AuthService() : worker_(std::make_unique<Worker>("analytics-auth")), db_(std::make_unique<SqliteDb>()) {}
// The worker goes before db_, which its tasks use; the default order of destruction would be the
// reverse.
AuthService::~AuthService() { worker_.reset(); }

bool AuthService::ensureOpenOnWorker(const std::string& path, std::string* error) {
    if (db_->isOpen() && db_->path() == path) return true;
    return db_->open(path, true, error) && db_->exec(kSchema, error);
}

void AuthService::loadIfNeeded() {
    const std::string path = dbPath();
    // The path is remembered even when no user is found, so a signed-out folder is not queried on
    // every call.
    if (loadedFrom_ == path) return;
    loadedFrom_ = path;
    std::optional<AuthUser> stored;
    worker_->post([&] {
        std::string error;
        if (!ensureOpenOnWorker(path, &error)) return;
        db_->query("SELECT uid, name FROM users WHERE slot = 1", {},
                   [&](const std::vector<SqlValue>& r) { stored = AuthUser{sqlText(r[0]), sqlText(r[1]), true}; });
    });
    // Waits for the task, which writes to locals of this function. current_ is then set on the
    // calling thread, and becomes empty if the folder has no user.
    worker_->settle();
    current_ = stored;
}

std::optional<AuthUser> AuthService::currentUser() {
    loadIfNeeded();
    return current_;
}

int AuthService::subscribeStateChanged(std::function<void()> handler) {
    const int token = nextToken_++;
    handlers_[token] = std::move(handler);
    return token;
}

void AuthService::unsubscribeStateChanged(int token) { handlers_.erase(token); }

void AuthService::notifyStateChanged() {
    // Handlers may subscribe or unsubscribe while they run. Looping over a copy keeps the
    // iteration valid, the count check skips a handler removed by an earlier one, and one added
    // now waits for the next change.
    auto snapshot = handlers_;
    for (auto& [token, handler] : snapshot)
        if (handlers_.count(token) && handler) handler();
}

void AuthService::signInAnonymously(std::function<void(const SignInResult&)> done) {
    loadIfNeeded();
    // Counts every call, also those answered with the user already signed in.
    ++signInAttempts_;
    const std::string answer = Settings::get("analytics-signin", "ok");
    const uint64_t seed = static_cast<uint64_t>(Settings::getInt("seed", 1));
    const std::string path = dbPath();
    const uint64_t gen = generation_.load();
    // The worker gets a copy, so it never reads current_ itself.
    const std::optional<AuthUser> already = current_;
    worker_->post([this, answer, seed, path, gen, already, done = std::move(done)] {
        SignInResult result;
        bool created = false;
        // Comes before the setting: a signed-in user is returned even when the answer is "fail" or
        // "cancel".
        if (already) {
            result.user = already;
        } else if (answer == "cancel") {
            result.cancelled = true;
        } else if (answer == "fail") {
            result.faulted = true;
            result.error = "network error: the sign-in service cannot be reached";
        } else {
            AuthUser user{newUserId(seed, path), "", true};
            std::string error;
            if (ensureOpenOnWorker(path, &error) &&
                db_->run("INSERT OR REPLACE INTO users(slot, uid, name) VALUES(1, ?, ?)", {user.userId, user.displayName},
                         &error)) {
                result.user = user;
                // Tells the main thread that there is a new user to announce; an existing one is
                // passed to done without a notification.
                created = true;
            } else {
                result.faulted = true;
                result.error = "cannot store the user: " + error;
            }
        }
        MainThreadQueue::post([this, gen, result, created, done] {
            // After a reset the answer is dropped whole: current_ stays as it is and neither the
            // handlers nor done run.
            if (gen != generation_.load()) return;
            if (created) {
                // Set before notifying, so a handler that asks for currentUser sees the new user.
                current_ = result.user;
                notifyStateChanged();
            }
            if (done) done(result);
        });
    });
}

void AuthService::signOut() {
    loadIfNeeded();
    // With nobody signed in there is nothing to delete and no notification.
    if (!current_) return;
    current_.reset();
    const std::string path = dbPath();
    const uint64_t gen = generation_.load();
    worker_->post([this, path, gen] {
        std::string error;
        if (ensureOpenOnWorker(path, &error)) db_->run("DELETE FROM users", {}, &error);
        MainThreadQueue::post([this, gen] {
            if (gen == generation_.load()) notifyStateChanged();
        });
    });
}

void AuthService::reset() {
    // The first settle lets queued tasks finish before the generation changes, and the second
    // waits until the worker has closed the database. Clearing loadedFrom_ makes the next call
    // read the stored user again.
    worker_->settle();
    ++generation_;
    worker_->post([this] { db_->close(); });
    worker_->settle();
    loadedFrom_.clear();
    current_.reset();
    handlers_.clear();
    // Tokens are handed out from 1 again, so one kept from before the reset may now name another
    // handler.
    nextToken_ = 1;
    signInAttempts_ = 0;
}

}  // namespace engine::vendor
