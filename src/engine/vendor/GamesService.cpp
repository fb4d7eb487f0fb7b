/*
 * Runs sign-in, score posting and leaderboard queries, with the SQL work done on one worker
 * thread. Sign-in and posting hand the worker a job whose answer comes back through raise() and
 * the main-thread queue. The reading calls post a job too, but block in settle(), so the job can
 * fill the caller's locals by reference and sees scores posted earlier. Sign-in and screen fields
 * stay on the main thread and need no lock, while generation_ is atomic because the worker reads
 * it as well.
 */
#include "engine/vendor/GamesService.h"

#include <algorithm>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/storage/Paths.h"
#include "engine/vendor/MainThreadQueue.h"
#include "engine/storage/SqliteDb.h"
#include "engine/vendor/Worker.h"

namespace engine::vendor {
namespace {

std::vector<std::string> ascendingBoards() {
    // Empty items are skipped but spaces are kept: "a,, b" gives "a" and " b", and the latter does
    // not match a board named "b".
    std::vector<std::string> out;
    std::stringstream in(Settings::get("games-ascending-boards"));
    for (std::string id; std::getline(in, id, ',');)
        if (!id.empty()) out.push_back(id);
    return out;
}

bool isAscending(const std::vector<std::string>& ascending, const std::string& board) {
    return std::find(ascending.begin(), ascending.end(), board) != ascending.end();
}

// AUTOINCREMENT never reuses an id, so a higher id means a later insert; recentPosts() and the
// tie-break in bestScores() rely on that.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS scores(id INTEGER PRIMARY KEY AUTOINCREMENT, board TEXT NOT NULL, "
    "score INTEGER NOT NULL, posted_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')));";

}  // namespace

GamesService& GamesService::instance() {
    static GamesService service;
    return service;
}

GamesService::GamesService() : worker_(std::make_unique<Worker>("games-service")), db_(std::make_unique<SqliteDb>()) {}
GamesService::~GamesService() {
    // Members are destroyed in reverse order of declaration, which would otherwise take db_ before
    // worker_.
    worker_.reset();  // joins before the connection goes
}

// The generation is read when the event is raised and compared when it runs, so reset() cancels
// queued answers: an event raised at 3 and run at 4 does nothing.
void GamesService::raise(std::function<void()> event) {
    const uint64_t gen = generation_.load();
    MainThreadQueue::post([this, gen, event = std::move(event)] {
        if (gen == generation_.load()) event();
    });
}

// Called at the start of each database job, so the file is opened by the first job that needs it
// and again by the first one after reset().
bool GamesService::ensureOpenOnWorker(const std::string& path, std::string* error) {
    if (db_->isOpen() && db_->path() == path) return true;
    return db_->open(path, true, error) && db_->exec(kSchema, error);
}

// Callers share one attempt: three calls before the answer count as one sign-in and give three
// callbacks with the same result.
void GamesService::authenticate(std::function<void(bool, const std::string&)> done) {
    if (done) waiting_.push_back(std::move(done));
    if (authenticating_) return;
    authenticating_ = true;
    ++signInAttempts_;
    const bool succeeds = Settings::get("games-signin", "ok") != "fail";
    worker_->post([this, succeeds] {
        raise([this, succeeds] {
            authenticating_ = false;
            authenticated_ = succeeds;
            const std::string message = succeeds ? "signed in" : "sign-in failed: the service refused";
            // Moved out first because a callback may call authenticate() again and append to
            // waiting_ during the loop; authenticating_ is already false, so that call starts a
            // new attempt.
            auto callbacks = std::move(waiting_);
            waiting_.clear();
            for (auto& cb : callbacks) cb(succeeds, message);
        });
    });
}

void GamesService::reportScore(int64_t score, const std::string& boardId, std::function<void(bool)> done) {
    // Decided at call time on the caller's thread, so a sign-in that completes later does not
    // rescue this post.
    const bool allowed = authenticated_ && !boardId.empty();
    const std::string path = Paths::data("games.sqlite");
    worker_->post([this, allowed, score, boardId, path, done = std::move(done)] {
        bool ok = false;
        std::string error = allowed ? "" : "not signed in or no board id";
        if (allowed && ensureOpenOnWorker(path, &error))
            ok = db_->run("INSERT INTO scores(board, score) VALUES(?, ?)", {boardId, score}, &error);
        raise([ok, error, done] {
            if (!ok && !error.empty()) logWarn("games service: score not stored: {}", error);
            if (done) done(ok);
        });
    });
}

std::vector<GamesService::Board> GamesService::boards() {
    std::vector<Board> out;
    const std::string path = Paths::data("games.sqlite");
    const auto ascending = ascendingBoards();
    worker_->post([&] {
        std::string error;
        if (!ensureOpenOnWorker(path, &error)) return;
        db_->query("SELECT board, MAX(score), MIN(score), COUNT(*) FROM scores GROUP BY board ORDER BY board", {},
                   [&](const std::vector<SqlValue>& r) {
                       const std::string board = sqlText(r[0]);
                       // Both extremes are fetched because the direction is chosen per board here:
                       // with scores 30 and 50, an ascending board gets 30 and another gets 50.
                       out.push_back({board, sqlInt(isAscending(ascending, board) ? r[2] : r[1]), sqlInt(r[3])});
                   });
    });
    worker_->settle();
    return out;
}

std::vector<GamesService::Post> GamesService::recentPosts(size_t count) {
    std::vector<Post> out;
    const std::string path = Paths::data("games.sqlite");
    worker_->post([&] {
        std::string error;
        if (!ensureOpenOnWorker(path, &error)) return;
        db_->query("SELECT id, board, score FROM scores ORDER BY id DESC LIMIT ?", {static_cast<int64_t>(count)},
                   [&](const std::vector<SqlValue>& r) { out.push_back({sqlInt(r[0]), sqlText(r[1]), sqlInt(r[2])}); });
    });
    worker_->settle();
    return out;
}

std::vector<int64_t> GamesService::bestScores(const std::string& boardId, size_t count) {
    std::vector<int64_t> out;
    const std::string path = Paths::data("games.sqlite");
    const char* sql = isAscending(ascendingBoards(), boardId)
                          ? "SELECT score FROM scores WHERE board = ? ORDER BY score ASC, id ASC LIMIT ?"
                          : "SELECT score FROM scores WHERE board = ? ORDER BY score DESC, id ASC LIMIT ?";
    worker_->post([&] {
        std::string error;
        if (!ensureOpenOnWorker(path, &error)) return;
        db_->query(sql, {boardId, static_cast<int64_t>(count)},
                   [&](const std::vector<SqlValue>& r) { out.push_back(sqlInt(r[0])); });
    });
    worker_->settle();
    return out;
}

void GamesService::showLeaderboardUI(const std::string& boardId) {
    if (!authenticated_) return;
    screenLines_.clear();
    screenLines_.push_back("Leaderboard " + boardId);
    const std::vector<int64_t> scores = bestScores(boardId, boardScreenRows);
    if (scores.empty()) screenLines_.push_back("No scores yet");
    for (size_t i = 0; i < scores.size(); ++i) screenLines_.push_back(std::to_string(i + 1) + ". " + std::to_string(scores[i]));
    screenBoard_ = boardId;
    screenOpen_ = true;
    ++screenOpenCount_;
    for (const std::string& line : screenLines_) logInfo("[leaderboard] {}", line);
}

void GamesService::showLeaderboardUI() {
    if (!authenticated_) return;
    screenLines_.clear();
    screenBoard_.clear();
    screenLines_.push_back("Leaderboards");
    for (const Board& b : boards())
        screenLines_.push_back(b.boardId + ": best " + std::to_string(b.best) + " (" + std::to_string(b.posts) + " posts)");
    screenLines_.push_back("Recent posts");
    for (const Post& p : recentPosts(10)) screenLines_.push_back(p.boardId + " " + std::to_string(p.score));
    screenOpen_ = true;
    ++screenOpenCount_;
    for (const std::string& line : screenLines_) logInfo("[leaderboard] {}", line);
}

// The first settle() lets jobs raise their answers under the old generation, and the increment
// then voids them. The close is posted because db_ belongs to the worker. Waiting sign-in
// callbacks are dropped uncalled, while stored rows stay in the file.
void GamesService::reset() {
    worker_->settle();
    ++generation_;
    worker_->post([this] { db_->close(); });
    worker_->settle();
    active_ = authenticated_ = authenticating_ = screenOpen_ = false;
    signInAttempts_ = screenOpenCount_ = 0;
    waiting_.clear();
    screenLines_.clear();
    screenBoard_.clear();
}

}  // namespace engine::vendor
