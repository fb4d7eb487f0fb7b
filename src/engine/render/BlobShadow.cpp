/*
 * Enters the blob in the RenderWorld's shadow set on enable and takes it out on disable.
 */
#include "engine/render/BlobShadow.h"

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {

KNOCKOUT_COMPONENT(BlobShadow);

void BlobShadow::onEnable() { scene()->system<RenderWorld>().shadows.add(this); }
void BlobShadow::onDisable() { scene()->system<RenderWorld>().shadows.remove(this); }

}  // namespace engine
