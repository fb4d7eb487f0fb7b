/*
 * Turns each getter and setter into a read or write of one key in the preference store, with a few
 * values kept in memory beside it. The init without arguments seeds a new store and comes first;
 * the init with a callback then loads the coins and keeps the callback for later changes. Levels,
 * stage and selections are read through readAtLeast, which lifts numbers that are too low. A
 * session stage, once set, hides the stored one from getStage, and stageClear moves both forward.
 */
#include "flow/DataManager.h"
#include "flow/GxSingleton.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Saturate.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Prefs.h"

namespace game {

using engine::Prefs;

KNOCKOUT_COMPONENT(DataManager);

void DataManager::awake() {
    keepFirstPersistent(instance, this);
}

void DataManager::init() {
    if (!instance || Prefs::hasKey("firstinit")) return;
    // A store recovered from a damaged file may hold progress without the first-run mark: the
    // first-run values fill only the keys that are missing.
    auto first = [](const std::string& key, auto write) {
        if (!Prefs::hasKey(key)) write();
    };
    // With this mark set, later calls return at the guard. A key that goes missing afterwards gets
    // its getter's fallback, not the value below: stage 0 instead of 1, sound off instead of on.
    Prefs::setString("firstinit", "ok");
    first(keyCoin, [] { Prefs::setInt(keyCoin, 0); });
    first(keyStage, [] { Prefs::setInt(keyStage, 1); });
    first(keyAttack, [] { Prefs::setInt(keyAttack, 0); });
    first(keyDefense, [] { Prefs::setInt(keyDefense, 0); });
    first(keySkin, [] { Prefs::setInt(keySkin, 0); });
    first(keyWeapon, [] { Prefs::setInt(keyWeapon, 0); });
    first("skinUnlockCount", [] { Prefs::setInt("skinUnlockCount", 3); });
    first("weaponUnlockCount", [] { Prefs::setInt("weaponUnlockCount", 1); });
    first("sound", [] { Prefs::setBool("sound", true); });
    first("haptic", [] { Prefs::setBool("haptic", true); });
}

// Reports at once, so the display shows the stored coins before the first change.
void DataManager::init(CoinUIUpdate cbCoin) {
    coinUpdate = std::move(cbCoin);
    coin = Prefs::getInt(keyCoin, 0);
    reportCoin();
}

void DataManager::reportCoin() {
    if (coinUpdate) coinUpdate(coin);
}

// Adds to the member, not to the stored number, so the coins must have been loaded before: with
// 500 stored and the member still 0, adding 10 would store 10.
int DataManager::addCoin(int increase) {
    coin = engine::saturatingAdd(coin, increase);
    Prefs::setInt(keyCoin, coin);
    reportCoin();
    return coin;
}

int DataManager::setCoin(int curCoin) {
    coin = curCoin;
    Prefs::setInt(keyCoin, coin);
    reportCoin();
    return coin;
}

int DataManager::getCoin() {
    coin = Prefs::getInt(keyCoin, 0);
    return coin;
}

// Keeps a missing key apart from a bad value. For the stage (minimum 1, absent 0) no key gives 0,
// a stored -4 gives 1 and a stored 7 gives 7. The store itself is not corrected.
int DataManager::readAtLeast(const std::string& key, int minimum, int whenAbsent) const {
    if (!Prefs::hasKey(key)) return whenAbsent;
    const int stored = Prefs::getInt(key, minimum);
    if (stored >= minimum) return stored;
    if (warned_.insert(key + "=" + std::to_string(stored)).second)
        engine::logWarn("stored \"{}\" is {}, below its least value; read as {}", key, stored, minimum);
    return minimum;
}

int DataManager::getStoredStage() const { return readAtLeast(keyStage, 1, 0); }
int DataManager::getStage() const { return sessionStage_ ? *sessionStage_ : getStoredStage(); }
void DataManager::setStage(int newStage) { Prefs::setInt(keyStage, newStage); }

void DataManager::startSessionAt(int stage) {
    sessionStage_ = std::max(stage, 1);
    engine::logInfo("starting this run at stage {}; the stored stage {} is kept", *sessionStage_, getStoredStage());
}

// With 12 stored and a session at 5, a clear gives session 6 and leaves 12; a session at 12 moves
// to 13 and stores 13.
void DataManager::stageClear() {
    if (!sessionStage_) {
        Prefs::setInt(keyStage, engine::saturatingAdd(getStoredStage(), 1));
        return;
    }
    sessionStage_ = engine::saturatingAdd(*sessionStage_, 1);
    if (*sessionStage_ > getStoredStage()) Prefs::setInt(keyStage, *sessionStage_);
}

int DataManager::getAttack() const { return readAtLeast(keyAttack, 0, 0); }
void DataManager::setAttack(int v) { Prefs::setInt(keyAttack, v); }
int DataManager::getDefense() const { return readAtLeast(keyDefense, 0, 0); }
void DataManager::setDefense(int v) { Prefs::setInt(keyDefense, v); }
int DataManager::getSkin() const { return readAtLeast(keySkin, 0, 0); }
void DataManager::setSkin(int index) { Prefs::setInt(keySkin, index); }
int DataManager::getWeapon() const { return readAtLeast(keyWeapon, 0, 0); }
void DataManager::setWeapon(int index) { Prefs::setInt(keyWeapon, index); }
bool DataManager::getSound() const { return Prefs::getBool("sound", false); }
void DataManager::setSound(bool on) { Prefs::setBool("sound", on); }
bool DataManager::getHaptic() const { return Prefs::getBool("haptic", false); }
void DataManager::setHaptic(bool on) { Prefs::setBool("haptic", on); }

}  // namespace game
