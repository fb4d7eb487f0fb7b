/*
 * Finds boards by their short name and passes the matching id to the games service. Signing in is
 * asked for by login() and its callback only logs; the score and screen methods query the
 * service's sign-in state afresh on each call. The sign-in test comes before the name lookup, so
 * an unknown name is logged only while signed in.
 */
#include "services/GxLeaderboard.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/vendor/GamesService.h"
#include "engine/vendor/VendorPump.h"

namespace game {

KNOCKOUT_COMPONENT(GxLeaderboard);

namespace {
engine::vendor::GamesService& service() { return engine::vendor::GamesService::instance(); }
}  // namespace

// Both id fields get the same text, for example "board.level" for "level". The list is the initial
// value of leaderboards, which reflection also exposes as a field.
std::vector<LeaderboardInfo> GxLeaderboard::defaultBoards() {
    std::vector<LeaderboardInfo> boards;
    for (const char* name : {"level", "attack", "defense", "timeattack"})
        boards.push_back(LeaderboardInfo{name, std::string("board.") + name, std::string("board.") + name});
    return boards;
}

void GxLeaderboard::awake() {
    // A later copy has just had its object destroyed, so it must not go on to the set-up below.
    if (!onCreated()) return;
    engine::vendor::VendorPump::ensure(*scene());
    keepLowestTimes();
}

// Times are better the lower they are: unless the service is configured otherwise, the local
// service ranks the time-attack board lowest first.
void GxLeaderboard::keepLowestTimes() const {
    // A value already present is left alone. Otherwise the id comes from the board list,
    // "board.timeattack" by default, and a list without that board sets nothing.
    if (!engine::Settings::get(ascendingBoardsSetting).empty()) return;
    if (const LeaderboardInfo* board = getBoard("timeattack")) engine::Settings::set(ascendingBoardsSetting, board->getID());
}

void GxLeaderboard::login() {
    service().activate();
    // Makes repeated calls harmless once the player is signed in.
    if (service().isAuthenticated()) return;
    service().authenticate([](bool success, const std::string& message) {
        if (success)
            engine::debugLog("Login Success");
        else
            engine::debugLog("Login Fail: " + message);
    });
}

void GxLeaderboard::showLeaderboard() {
    if (isAuthenicated()) service().showLeaderboardUI();
}

void GxLeaderboard::showLeaderboard(const std::string& boardName) {
    if (!isAuthenicated()) return;
    const LeaderboardInfo* board = getBoard(boardName);
    if (!board) {
        engine::logWarn("Leaderboard: no board is named '{}'; its screen is not opened", boardName);
        return;
    }
    service().showLeaderboardUI(board->getID());
}

void GxLeaderboard::scoreUpdate(const std::string& boardName, int64_t my_score) {
    if (!isAuthenicated()) return;
    const LeaderboardInfo* board = getBoard(boardName);
    if (!board) {
        engine::logWarn("Leaderboard: no board is named '{}'; the score {} is not posted", boardName, my_score);
        return;
    }
    service().reportScore(my_score, board->getID(), [](bool success) {
        engine::debugLog(success ? "Update Score Success" : "Update Score Fail");
    });
}

// The pointer refers into leaderboards, so it must not be kept across a change to that vector.
const LeaderboardInfo* GxLeaderboard::getBoard(const std::string& target) const {
    for (const LeaderboardInfo& info : leaderboards)
        if (info._name == target) return &info;
    return nullptr;
}

bool GxLeaderboard::isAuthenicated() const { return service().isAuthenticated(); }

}  // namespace game
