#include "combat/SpellInfo.h"

namespace game {

KNOCKOUT_COMPONENT(SpellInfo);

}  // namespace game
