#pragma once
// The analytics service's user accounts, a local implementation: anonymous sign-in answered from
// the service's thread, the signed-in user kept across starts in <data>/analytics.sqlite (table
// "users"). State-change handlers and sign-in answers run on the main thread.
//
// Setting "analytics-signin": ok (default) | fail | cancel, the answer of the next sign-in.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class SqliteDb;
}

namespace engine::vendor {

class Worker;
struct AuthUser {
    std::string userId;
    std::string displayName;
    bool isAnonymous = true;
    friend bool operator==(const AuthUser& a, const AuthUser& b) { return a.userId == b.userId; }
};

struct SignInResult {
    bool cancelled = false;
    bool faulted = false;
    std::string error;
    std::optional<AuthUser> user;
};

class AuthService {
public:
    static AuthService& defaultInstance();

    // The signed-in user, if any (loaded from the data folder on first use).
    std::optional<AuthUser> currentUser();

    int subscribeStateChanged(std::function<void()> handler);
    void unsubscribeStateChanged(int token);

    // Signed in already: answers with that user and changes nothing. Otherwise a new anonymous
    // user is made and stored; the state-change handlers run, then `done`.
    void signInAnonymously(std::function<void(const SignInResult&)> done);
    void signOut();
    uint64_t signInAttempts() const { return signInAttempts_; }

    void reset();

private:
    AuthService();
    ~AuthService();
    bool ensureOpenOnWorker(const std::string& path, std::string* error);
    void loadIfNeeded();
    void notifyStateChanged();

    std::unique_ptr<Worker> worker_;
    std::unique_ptr<SqliteDb> db_;  // worker thread only
    std::string loadedFrom_;
    std::optional<AuthUser> current_;
    std::map<int, std::function<void()>> handlers_;
    int nextToken_ = 1;
    uint64_t signInAttempts_ = 0;
    std::atomic<uint64_t> generation_{0};
};

}  // namespace engine::vendor
