#pragma once
// The phone's games service, a local implementation: sign-in, score posting and a leaderboard
// screen, with every posted score kept in SQLite (<data>/games.sqlite, table "scores").
// Answers are produced on the service's worker thread and run on the main thread.
//
// Settings: "games-signin" = ok (default) | fail; "games-ascending-boards" = comma-separated board
// ids whose best score is the lowest (times); other boards keep the highest.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SqliteDb;
}

namespace engine::vendor {

class Worker;
class GamesService {
public:
    static GamesService& instance();

    // Makes this the active social service of the platform.
    void activate() { active_ = true; }
    bool isActive() const { return active_; }

    bool isAuthenticated() const { return authenticated_; }
    bool isAuthenticating() const { return authenticating_; }
    // Sign-ins started since the last reset.
    uint64_t signInAttempts() const { return signInAttempts_; }
    // done(success, message) runs on the main thread. A second call while one runs only waits.
    void authenticate(std::function<void(bool success, const std::string& message)> done);

    // Stores one post; done(success) on the main thread. Fails when not signed in or for an
    // empty board id.
    void reportScore(int64_t score, const std::string& boardId, std::function<void(bool success)> done);

    struct Board {
        std::string boardId;
        int64_t best = 0;
        int64_t posts = 0;
    };
    struct Post {
        int64_t id = 0;
        std::string boardId;
        int64_t score = 0;
    };
    // Read straight from the table (main thread; waits for posts in flight).
    std::vector<Board> boards();
    std::vector<Post> recentPosts(size_t count);

    // The best scores of one board, best first (lowest first on an ascending board).
    std::vector<int64_t> bestScores(const std::string& boardId, size_t count);

    // The service's own leaderboard screen: every board's best score and the recent posts.
    // Headless it is written to the log; a window presenter draws screenLines() while open.
    void showLeaderboardUI();
    // The screen opened on one board: its best scores. screenBoard() names it while open.
    void showLeaderboardUI(const std::string& boardId);
    const std::string& screenBoard() const { return screenBoard_; }
    static constexpr size_t boardScreenRows = 10;
    bool screenOpen() const { return screenOpen_; }
    const std::vector<std::string>& screenLines() const { return screenLines_; }
    void closeScreen() { screenOpen_ = false; }
    uint64_t screenOpenCount() const { return screenOpenCount_; }

    void reset();

private:
    GamesService();
    ~GamesService();
    bool ensureOpenOnWorker(const std::string& path, std::string* error);
    void raise(std::function<void()> event);

    std::unique_ptr<Worker> worker_;
    std::unique_ptr<SqliteDb> db_;  // worker thread only
    bool active_ = false;
    bool authenticated_ = false;
    bool authenticating_ = false;
    uint64_t signInAttempts_ = 0;
    std::vector<std::function<void(bool, const std::string&)>> waiting_;
    bool screenOpen_ = false;
    uint64_t screenOpenCount_ = 0;
    std::vector<std::string> screenLines_;
    std::string screenBoard_;
    std::atomic<uint64_t> generation_{0};
};

}  // namespace engine::vendor
