#pragma once
// The player's progress and settings in the preference store. A persistent singleton: the first one
// created stays `instance` for the whole run; every value is written to the store at once.
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class DataManager : public engine::Component {
public:
    using CoinUIUpdate = std::function<void(int curCoin)>;

    static inline engine::Ref<DataManager> instance;

    static constexpr int maxStage = 100;
    static inline const std::string keyCoin = "coin";
    static inline const std::string keyStage = "stage";
    static inline const std::string keyAttack = "attack";
    static inline const std::string keyDefense = "defense";
    static inline const std::string keySkin = "skin";
    static inline const std::string keyWeapon = "weapon";

    bool isDead = false;
    int coin = 0;
    CoinUIUpdate coinUpdate;

    static void reflect(engine::Reflector<DataManager>&) {}

    void awake() override;

    void init();
    void init(CoinUIUpdate cbCoin);
    int addCoin(int increase);
    int setCoin(int curCoin);
    int getCoin();
    // The stage being played: the session's start stage while one is set, else the stored one.
    int getStage() const;
    void setStage(int newStage);
    // Stored stage + 1, saturating. During a session override the session moves on and the store
    // takes the new number only if it is higher than what it holds.
    void stageClear();
    // A start stage for this run only (the command line's --stage): the store keeps its own number
    // until the run clears a stage beyond it.
    void startSessionAt(int stage);
    std::optional<int> sessionStage() const { return sessionStage_; }
    int getStoredStage() const;
    int getAttack() const;
    void setAttack(int newAttack);
    int getDefense() const;
    void setDefense(int newDefense);
    int getSkin() const;
    void setSkin(int index);
    int getWeapon() const;
    void setWeapon(int index);
    bool getSound() const;
    void setSound(bool on);
    bool getHaptic() const;
    void setHaptic(bool on);

private:
    void reportCoin();
    // A stored number below `minimum` reads as `minimum`, with one log line per key and value.
    int readAtLeast(const std::string& key, int minimum, int whenAbsent) const;

    std::optional<int> sessionStage_;
    mutable std::set<std::string> warned_;
};

}  // namespace game
