#pragma once
// Scores to the phone's games service and its leaderboard screen. A persistent singleton, reached
// as GxLeaderboard::instance; callers test that instance exists. Nothing waits for the service:
// while the player is not signed in, posts and the screen are skipped.
//
//   if (GxLeaderboard::instance) GxLeaderboard::instance->scoreUpdate("level", stage);
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "flow/GxSingleton.h"

namespace game {

struct LeaderboardInfo {
    std::string _name;
    std::string iosID;
    std::string andID;

    const std::string& getID() const { return andID; }

    static void reflect(engine::Reflector<LeaderboardInfo>& r) {
        r.field("_name", &LeaderboardInfo::_name).field("iosID", &LeaderboardInfo::iosID).field("andID", &LeaderboardInfo::andID);
    }
};

class GxLeaderboard : public GxSingletonDontDestroy<GxLeaderboard> {
public:
    std::vector<LeaderboardInfo> leaderboards = defaultBoards();

    // "level", "attack", "defense" and "timeattack" with the local service's board ids.
    static std::vector<LeaderboardInfo> defaultBoards();

    static void reflect(engine::Reflector<GxLeaderboard>& r) { r.field("leaderboards", &GxLeaderboard::leaderboards); }

    void awake() override;

    void login();
    void showLeaderboard();
    // The service's screen opened on one board (its best scores); an unknown name opens nothing.
    void showLeaderboard(const std::string& boardName);
    void scoreUpdate(const std::string& boardName, int64_t my_score);
    // The first board with that name, or null.
    const LeaderboardInfo* getBoard(const std::string& target) const;
    bool isAuthenicated() const;

    static inline const std::string ascendingBoardsSetting = "games-ascending-boards";

private:
    void keepLowestTimes() const;
};

}  // namespace game
