/*
 * Hands each sound to the shared manager, and stays silent while none exists.
 */
#include "combat/CharacterSound.h"

#include "feedback/SoundManager.h"

namespace game {

KNOCKOUT_COMPONENT(CharacterSound);

void CharacterSound::play(const SoundInfo& si) {
    if (SoundManager::instance) SoundManager::instance->playOneShot(si);
}

}  // namespace game
