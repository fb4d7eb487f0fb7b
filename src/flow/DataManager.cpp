#include "flow/DataManager.h"
#include "flow/GxSingleton.h"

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
    Prefs::setString("firstinit", "ok");
    Prefs::setInt(keyCoin, 0);
    Prefs::setInt(keyStage, 1);
    Prefs::setInt(keyAttack, 0);
    Prefs::setInt(keyDefense, 0);
    Prefs::setInt(keySkin, 0);
    Prefs::setInt(keyWeapon, 0);
    Prefs::setInt("skinUnlockCount", 3);
    Prefs::setInt("weaponUnlockCount", 1);
    Prefs::setBool("sound", true);
    Prefs::setBool("haptic", true);
}

void DataManager::init(CoinUIUpdate cbCoin) {
    coinUpdate = std::move(cbCoin);
    coin = Prefs::getInt(keyCoin, 0);
    reportCoin();
}

void DataManager::reportCoin() {
    if (coinUpdate) coinUpdate(coin);
}

int DataManager::addCoin(int increase) {
    coin += increase;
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

int DataManager::getStage() const { return Prefs::getInt(keyStage, 0); }
void DataManager::setStage(int newStage) { Prefs::setInt(keyStage, newStage); }
void DataManager::stageClear() { Prefs::setInt(keyStage, getStage() + 1); }
int DataManager::getAttack() const { return Prefs::getInt(keyAttack, 0); }
void DataManager::setAttack(int v) { Prefs::setInt(keyAttack, v); }
int DataManager::getDefense() const { return Prefs::getInt(keyDefense, 0); }
void DataManager::setDefense(int v) { Prefs::setInt(keyDefense, v); }
int DataManager::getSkin() const { return Prefs::getInt(keySkin, 0); }
void DataManager::setSkin(int index) { Prefs::setInt(keySkin, index); }
int DataManager::getWeapon() const { return Prefs::getInt(keyWeapon, 0); }
void DataManager::setWeapon(int index) { Prefs::setInt(keyWeapon, index); }
bool DataManager::getSound() const { return Prefs::getBool("sound", false); }
void DataManager::setSound(bool on) { Prefs::setBool("sound", on); }
bool DataManager::getHaptic() const { return Prefs::getBool("haptic", false); }
void DataManager::setHaptic(bool on) { Prefs::setBool("haptic", on); }

}  // namespace game
