// getComponent finds components by base class, derived class and side interface alike, for registered
// and unregistered types, and the answers stay right when asked again.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Not a Component. As a second base it sits at another address within LookupDerived, so a lookup
// must adjust the pointer instead of reusing the component's address.
struct Side {
    virtual ~Side() = default;
    int side = 7;
};
struct LookupBase : Component {
    static void reflect(Reflector<LookupBase>&) {}
};
struct LookupDerived : LookupBase, Side {
    static void reflect(Reflector<LookupDerived>&) {}
};
struct LookupOther : Component {
    static void reflect(Reflector<LookupOther>&) {}
};
// Has no registration of its own, yet must be found through its registered base.
struct Unregistered : LookupBase {};

KNOCKOUT_COMPONENT(LookupBase);
KNOCKOUT_COMPONENT(LookupDerived);
KNOCKOUT_COMPONENT(LookupOther);

TEST(GetComponent, ByExactBaseAndSideTypeRepeatedly) {
    Scene scene;
    GameObject* a = scene.createObject("a");
    auto* other = a->addComponent<LookupOther>();
    auto* derived = a->addComponent<LookupDerived>();
    GameObject* b = scene.createObject("b");
    auto* unregistered = b->addComponent<Unregistered>();
    // The second round repeats the same questions, including those answered with null, so that an
    // answer kept from the first round is checked as well.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(a->getComponent<LookupOther>(), other);
        EXPECT_EQ(a->getComponent<LookupDerived>(), derived);
        EXPECT_EQ(a->getComponent<LookupBase>(), static_cast<LookupBase*>(derived));
        // An assertion, because the next line dereferences the result; reading 7 there shows that
        // the pointer really leads to the Side part.
        ASSERT_EQ(a->getComponent<Side>(), static_cast<Side*>(derived));
        EXPECT_EQ(a->getComponent<Side>()->side, 7);
        EXPECT_EQ(a->getComponents<LookupBase>().size(), 1u);
        EXPECT_EQ(b->getComponent<LookupBase>(), unregistered);
        // Unregistered and LookupDerived share only their base, so one must not be found as the
        // other.
        EXPECT_EQ(b->getComponent<LookupDerived>(), nullptr);
        EXPECT_EQ(b->getComponent<LookupOther>(), nullptr);
    }
}

}  // namespace
