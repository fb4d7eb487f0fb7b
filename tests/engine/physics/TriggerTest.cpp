/*
 * Checks when trigger and collision callbacks arrive, and at whom, while colliders meet, part,
 * move, change layer, are switched off or are destroyed. Scenes are built with the fixture, an
 * Events component is hung on the objects of interest, run(n) steps the scene, and the log is
 * compared: "enter:", "exit:" or "hit:" followed by the other object's name, in order of arrival.
 * Small components declared among the tests change the scene from inside a callback, which the
 * step has to survive without losing or repeating a report. An overlapCount() of 0 at the end
 * shows that no pair was left behind. Layer rules and scene queries are checked as well.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PhysicsFixture.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Registry.h"
#include "engine/storage/Paths.h"

using namespace engine;
using physics_test::Events;
using physics_test::PhysicsTest;

namespace {

// Destroys its own object at the first thing it touches, like a one-hit attack volume.
class OneHit : public Component {
public:
    // The destroy takes effect at the end of the frame, not here, so further enters found in the
    // same step still reach this object. The name is copied into a list the test owns, because
    // this component is gone by the time the test looks.
    void onTriggerEnter(Collider& other) override {
        hits->push_back(other.gameObject()->name);
        scene()->destroy(gameObject());
    }
    // Not owned. It has to be set before the first step and to outlive the object.
    std::vector<std::string>* hits = nullptr;
};

// Switches a collider off from inside the callback that reports it.
class DisableOnEnter : public Component {
public:
    void onTriggerEnter(Collider& other) override {
        ++enters;
        // Ends the overlap being reported at this very moment. The exit it causes comes back to
        // this same component, after the enters of the step.
        other.setEnabled(false);
    }
    void onTriggerExit(Collider&) override { ++exits; }
    int enters = 0, exits = 0;
};

// Builds and tears down colliders from inside the callbacks, as attack objects and effects do.
class Busy : public Component {
public:
    // The spark is a new trigger put where the runner is, inside the volume, while the step's
    // contacts are still being handed out. The test's count of six enters also requires that the
    // sparks are not reported to the volume.
    void onTriggerEnter(Collider& other) override {
        GameObject* spark = scene()->createObject("Spark");
        spark->setLayer("Effect");
        spark->transform().setPosition(other.transform().position());
        auto* s = spark->addComponent<SphereCollider>();
        s->isTrigger = true;
        ++enters;
    }
    // Switches off and destroys the collider whose exit is being reported, so it must stay valid
    // until this call returns. The extra box is added at height 5, clear of the volume, whose top
    // is at 2.
    void onTriggerExit(Collider& other) override {
        other.setEnabled(false);
        scene()->destroy(other.gameObject());
        GameObject* extra = scene()->createObject("Extra");
        extra->transform().setPosition({0, 5, 0});
        extra->addComponent<BoxCollider>()->size = Vector3(0.5f);
        ++exits;
    }
    int enters = 0, exits = 0;
};

class TriggerTest : public PhysicsTest {
protected:
    // A static trigger volume 2 × 2 × 2 centred at x = 0 on the given layer.
    Events* volume(const std::string& layer) {
        GameObject* v = object("Volume", {0, 1, 0}, layer);
        box(v, Vector3(2), true);
        // The component returned belongs to the volume's object; tests reach the volume through
        // its gameObject().
        return v->addComponent<Events>();
    }
    // A gravity-free body sliding along x through the volume.
    GameObject* runner(const std::string& name, const std::string& layer, float startX, float speed) {
        // The height matches the volume's centre, and with gravity off the body keeps it, so the
        // times of entering and leaving follow from startX and speed alone.
        GameObject* o = object(name, {startX, 1, 0}, layer);
        Rigidbody* b = body(o, 1, false);
        sphere(o, 0.25f);
        b->setVelocity({speed, 0, 0});
        return o;
    }
};

TEST_F(TriggerTest, BodyPassingThroughReportsOneEnterAndOneExitOnBothSides) {
    Events* v = volume("Event");
    GameObject* r = runner("Runner", "Player", -4, 5);
    Events* re = r->addComponent<Events>();
    run(100);  // 2 s at 5 m/s: in at about 0.55 s, out at about 1.25 s
    EXPECT_EQ(v->log, (std::vector<std::string>{"enter:Runner", "exit:Runner"}));
    EXPECT_EQ(re->log, (std::vector<std::string>{"enter:Volume", "exit:Volume"}));
    EXPECT_EQ(world().overlapCount(), 0u);
}

TEST_F(TriggerTest, EnterIsReportedInTheStepTheOverlapBegins) {
    Events* v = volume("Event");
    GameObject* r = runner("Runner", "Player", -1.3f, 5);  // sphere edge at -1.05, volume edge at -1
    run(1);  // after one step the sphere spans [-1.45, -0.95]
    EXPECT_EQ(v->count("enter:Runner"), 1u);
    // A jump of more than ten metres in one go: the exit has to come from the overlap being gone,
    // not from the body sliding across the volume's side.
    r->transform().setPosition({10, 1, 0});
    run(1);
    EXPECT_EQ(v->count("exit:Runner"), 1u);
}

TEST_F(TriggerTest, LayersThatDoNotReachEachOtherReportNothing) {
    Events* v = volume("Event");
    runner("Enemy", "Enemy", -4, 5);
    runner("Attack", "PlayerAttack", -4.5f, 5);
    // 2 s at 5 m/s are 10 m, so both bodies pass right through the volume and out again.
    run(100);
    EXPECT_TRUE(v->log.empty());
}

TEST_F(TriggerTest, CollisionMatrixComesFromContent) {
    const LayerMatrix& m = LayerMatrix::active();
    // Looks the layers up by name, so the test does not depend on their order in the content file.
    auto reach = [&m](const char* a, const char* b) { return m.collides(Layers::index(a), Layers::index(b)); };
    EXPECT_TRUE(reach("PlayerAttack", "Enemy"));
    EXPECT_TRUE(reach("PlayerAttack", "FieldObj"));
    EXPECT_TRUE(reach("EnemyAttack", "Player"));
    EXPECT_TRUE(reach("PlayerAttack", "EnemyAttack"));
    EXPECT_TRUE(reach("Event", "Player"));
    EXPECT_FALSE(reach("PlayerAttack", "Player"));
    EXPECT_FALSE(reach("EnemyAttack", "Enemy"));
    EXPECT_FALSE(reach("Event", "Enemy"));
    EXPECT_FALSE(reach("UI", "Default"));
    for (const char* layer : {"Default", "Player", "Enemy", "PlayerAttack", "EnemyAttack", "Event", "FieldObj", "UI"})
        EXPECT_GE(Layers::index(layer), 0) << layer;
}

TEST(LayerMatrixText, LayerNamesAreTheOnesListedInContent) {
    std::ifstream in(Paths::content("layers.json"));
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    // The last argument allows comments in the file; the one before it makes malformed text throw.
    const Json doc = Json::parse(text.str(), nullptr, true, true);
    EXPECT_EQ(Layers::names(), doc["layers"].get<std::vector<std::string>>());
}

TEST(LayerMatrixText, MalformedDocumentsAreRefusedAndLeaveTheMatrixAsItWas) {
    LayerMatrix m;
    // Starts from a matrix where everything meets. Each refused document would, if applied even in
    // part, leave layer 0 without its reach to layer 1, which the last check would show.
    m.reachEverything();
    std::string error;
    EXPECT_FALSE(m.loadText("{ \"layers\": [\"Default\"], \"collisions\": { \"Nope\": [] } }", error));
    EXPECT_NE(error.find("Nope"), std::string::npos);
    EXPECT_FALSE(m.loadText("{ not json", error));
    // An unknown name is refused in the list of partners too, not just as a key as in the first
    // document.
    EXPECT_FALSE(m.loadText("{ \"layers\": [\"Default\"], \"collisions\": { \"Default\": [\"Ghost\"] } }", error));
    EXPECT_TRUE(m.collides(0, 1));
}

TEST_F(TriggerTest, DisablingAColliderInsideGivesExitAndReenablingGivesEnter) {
    Events* v = volume("Event");
    GameObject* o = object("Stander", {0, 1, 0}, "Player");
    body(o, 1, false);
    SphereCollider* c = sphere(o, 0.5f);
    run(2);
    ASSERT_EQ(v->log, (std::vector<std::string>{"enter:Stander"}));
    // Switching off reports the exit at once, without a step. Switching on again waits for the
    // next step, because the overlap has to be found anew.
    c->setEnabled(false);
    EXPECT_EQ(v->log, (std::vector<std::string>{"enter:Stander", "exit:Stander"}));
    run(3);
    EXPECT_EQ(v->log.size(), 2u);
    c->setEnabled(true);
    run(1);
    EXPECT_EQ(v->log, (std::vector<std::string>{"enter:Stander", "exit:Stander", "enter:Stander"}));
}

TEST_F(TriggerTest, DeactivatingOrDestroyingEitherSideEndsTheOverlap) {
    Events* v = volume("Event");
    GameObject* a = object("A", {0, 1, 0}, "Player");
    body(a, 1, false);
    sphere(a, 0.3f);
    GameObject* b = object("B", {0.5f, 1, 0}, "Player");
    body(b, 1, false);
    sphere(b, 0.3f);
    std::vector<std::string> bLog;
    // This list belongs to the test, so what b heard can still be read after b and its component
    // are gone.
    b->addComponent<Events>()->outlives = &bLog;
    run(2);
    ASSERT_EQ(v->count("enter:A") + v->count("enter:B"), 2u);

    // Deactivating gives the exit immediately, like disabling the collider, while the destroy
    // below needs a frame to take effect.
    a->setActive(false);
    EXPECT_EQ(v->count("exit:A"), 1u);
    scene.destroy(b);
    run(1);  // destroyed at the end of this frame
    EXPECT_EQ(v->count("exit:B"), 1u);
    EXPECT_EQ(std::count(bLog.begin(), bLog.end(), "exit:Volume"), 0) << "an object being destroyed receives nothing more";

    a->setActive(true);
    run(1);
    EXPECT_EQ(v->count("enter:A"), 2u);
    // From here on `v` must not be used, as it dies with its object; the check turns to the
    // world's count instead.
    scene.destroy(v->gameObject());
    run(1);
    EXPECT_EQ(world().overlapCount(), 0u);
}

TEST_F(TriggerTest, DisablingTheOtherColliderInsideTheEnterCallbackGivesItsExit) {
    GameObject* v = object("Volume", {0, 1, 0}, "Event");
    box(v, Vector3(2), true);
    auto* d = v->addComponent<DisableOnEnter>();
    GameObject* o = object("Victim", {0, 1, 0}, "Player");
    body(o, 1, false);
    sphere(o, 0.5f);
    Events* oe = o->addComponent<Events>();
    // Several steps are run so that a second enter would show if the disabled collider were found
    // again.
    run(3);
    EXPECT_EQ(d->enters, 1);
    EXPECT_EQ(d->exits, 1);
    EXPECT_EQ(oe->log, (std::vector<std::string>{"enter:Volume", "exit:Volume"}))
        << "the victim still hears of the enter found in that step, then of the exit";
}

// A contact that switches the victim's collider off does not drop the other contacts found in the
// same step: two overlapping knock-down volumes both reach the victim, and every side sees its
// enter before its exit.
TEST_F(TriggerTest, SwitchingAVictimOffInACallbackKeepsTheOtherEntersOfThatStep) {
    std::vector<DisableOnEnter*> volumes;
    for (const char* name : {"First", "Second"}) {
        GameObject* v = object(name, {0, 1, 0}, "Event");
        box(v, Vector3(2), true);
        volumes.push_back(v->addComponent<DisableOnEnter>());
    }
    // The victim stands at the centre of both volumes, so both overlaps begin in the same step.
    // The first callback already switches its collider off, before the second enter is handed out.
    GameObject* o = object("Victim", {0, 1, 0}, "Player");
    body(o, 1, false);
    sphere(o, 0.5f);
    Events* oe = o->addComponent<Events>();
    run(3);
    for (DisableOnEnter* d : volumes) {
        EXPECT_EQ(d->enters, 1) << d->gameObject()->name;
        EXPECT_EQ(d->exits, 1) << d->gameObject()->name;
    }
    // Both enters come before either exit: the exits caused by the first callback are held back
    // until the enters of the step are delivered.
    EXPECT_EQ(oe->log, (std::vector<std::string>{"enter:First", "enter:Second", "exit:First", "exit:Second"}));
    EXPECT_EQ(world().overlapCount(), 0u);
}

// Deactivates its own object at the first volume it meets, like a collected pooled pickup.
class Pickup : public Component {
public:
    void onTriggerEnter(Collider&) override {
        ++collected;
        // Unlike a destroy, this takes effect straight away. That is why the coin misses the
        // second enter, while a OneHit object still gets its own.
        gameObject()->setActive(false);
    }
    int collected = 0;
};

TEST_F(TriggerTest, AnObjectDeactivatedInACallbackHearsNoMoreEntersOfThatStep) {
    for (const char* name : {"First", "Second"}) {
        GameObject* v = object(name, {0, 1, 0}, "Event");
        box(v, Vector3(2), true);
    }
    GameObject* o = object("Coin", {0, 1, 0}, "Player");
    body(o, 1, false);
    sphere(o, 0.5f);
    auto* pickup = o->addComponent<Pickup>();
    // Both volumes hold the coin from the first step on, so a count of 1 means the second enter
    // was dropped, and the later steps did not bring it back.
    run(3);
    EXPECT_EQ(pickup->collected, 1);
    EXPECT_EQ(world().overlapCount(), 0u);
}

TEST_F(TriggerTest, LayerSwitchedToPlayerAttackStartsHittingEnemiesAtTheNextStep) {
    GameObject* enemy = object("Enemy", {0, 1, 0}, "Enemy");
    body(enemy, 1, false);
    sphere(enemy, 0.5f);
    Events* ee = enemy->addComponent<Events>();

    // The shot sits 0.3 from the enemy with radii 0.4 and 0.5, so the shapes overlap from the
    // start. The layers alone keep them from meeting, and nothing has to move for the enter to
    // come later.
    GameObject* shot = object("Shot", {0.3f, 1, 0}, "EnemyAttack");
    body(shot, 1, false);
    sphere(shot, 0.4f, true);
    Events* se = shot->addComponent<Events>();
    run(3);
    EXPECT_TRUE(se->log.empty()) << "an enemy attack does not reach enemies";

    shot->setLayer("PlayerAttack");
    // One step is enough: the pair has to be looked at again because of the layer change, though
    // neither body moved.
    run(1);
    EXPECT_EQ(se->log, (std::vector<std::string>{"enter:Enemy"}));
    EXPECT_EQ(ee->log, (std::vector<std::string>{"enter:Shot"}));
}

TEST_F(TriggerTest, NewOneHitVolumeOverlappingTwoVictimsReachesBothInItsFirstStep) {
    // The victims reach from 0.2 to 1.0 on either side, and the swing box is 2 wide, from -1 to 1,
    // so it overlaps both at once.
    for (float x : {-0.6f, 0.6f}) {
        GameObject* e = object(x < 0 ? "Left" : "Right", {x, 1, 0}, "Enemy");
        body(e, 1, false);
        sphere(e, 0.4f);
        e->addComponent<Events>();
    }
    run(2);
    GameObject* swing = object("Swing", {0, 1, 0}, "PlayerAttack");
    box(swing, {2, 1, 1}, true);
    std::vector<std::string> hits;
    swing->addComponent<OneHit>()->hits = &hits;
    run(1);
    // The order in which the two are hit is not part of the rule, so it is sorted away.
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (std::vector<std::string>{"Left", "Right"}));
    for (const char* n : {"Left", "Right"}) EXPECT_EQ(scene.find(n)->getComponent<Events>()->count("enter:Swing"), 1u);
    // The swing asked for its own destruction in its first callback and is gone after that one
    // step, yet both victims were reported.
    EXPECT_EQ(scene.find("Swing"), nullptr);
    run(2);
    EXPECT_EQ(world().overlapCount(), 0u);
}

TEST_F(TriggerTest, TriggerBelowABodyMovesWithItAndReportsToTheBodysObject) {
    GameObject* target = object("Target", {3, 1, 0}, "Enemy");
    sphere(target, 0.5f);  // static
    GameObject* shooter = object("Projectile", {0, 1, 0}, "PlayerAttack");
    Rigidbody* b = body(shooter, 1, false);
    Events* bodyEvents = shooter->addComponent<Events>();
    // The blade has a trigger but no body, so it belongs to the body of the object above it. An
    // enter is therefore told to the blade itself and to the projectile.
    GameObject* blade = scene.createObject("Blade", shooter);
    sphere(blade, 0.25f, true);
    Events* bladeEvents = blade->addComponent<Events>();
    b->setVelocity({5, 0, 0});
    // Contact begins when the blade's centre is at 3 - 0.5 - 0.25 = 2.25, after 0.45 s; 30 steps
    // are 0.6 s.
    run(30);
    EXPECT_EQ(bladeEvents->count("enter:Target"), 1u);
    EXPECT_EQ(bodyEvents->count("enter:Target"), 1u);
    EXPECT_NEAR(blade->transform().position().x, shooter->transform().position().x, 1e-4f);
}

// Volumes without a body are not looked at again by the step itself: moved by code, they must be met
// where they now stand, also far from where they were.
TEST_F(TriggerTest, StaticVolumesMovedByCodeAreMetWhereTheyNowStand) {
    Events* gate = volume("Default");
    GameObject* resting = object("Resting", {10, 1, 0});
    body(resting, 1, false);
    sphere(resting, 0.25f);
    GameObject* shelf = object("Shelf", {-20, 2, 0});
    box(shelf, {4, 1, 4});
    GameObject* crate = object("Crate", {0, 6, 10});
    body(crate);
    box(crate, Vector3(1));
    // Lets the gate and the shelf settle in the world at their old places first, so the moves
    // below are real moves and not first placements.
    run(3);
    EXPECT_EQ(gate->count("enter:Resting"), 0u);
    gate->gameObject()->transform().setPosition({10, 1, 0});
    // The shelf jumps to just below the crate's path. Its top is then at 2.5 and the crate, half a
    // metre from centre to base, comes to rest at 3.
    shelf->transform().setPosition({0, 2, 10});
    // The body inside the gate has not moved. The step must notice the overlap from the trigger's
    // side alone.
    run(1);
    EXPECT_EQ(gate->count("enter:Resting"), 1u) << "a trigger moved onto a body";
    run(100);
    EXPECT_NEAR(crate->transform().position().y, 3.0f, 0.03f) << "a shelf moved under a falling crate holds it";
}

// A trigger riding on a body that creeps up to a box and back: the enter comes in the step the two
// first overlap and the exit in the step they part, however little the trigger moved in between.
TEST_F(TriggerTest, ACreepingTriggerEntersAndExitsInTheStepsTheOverlapBeginsAndEnds) {
    GameObject* crate = object("Crate", {0, 1, 0});
    box(crate, Vector3(1));
    GameObject* walker = object("Walker", {-2, 1, 0});
    // Kinematic, so that nothing but the test moves the walker and its position tells exactly when
    // the shapes meet.
    body(walker, 1, false)->isKinematic = true;
    GameObject* reach = scene.createObject("Reach", walker);
    auto* heard = reach->addComponent<Events>();
    sphere(reach, 0.5f, true);
    // The sphere's radius and the box's half width are 0.5 each, so they touch at x = -1.
    const auto overlapsNow = [&] { return walker->transform().position().x > -1.0f; };  // sphere meets box
    // Two round trips, one at 4 mm a step and one at 3 cm. The slow approach from -2 to -0.6 takes
    // about 350 steps, which the limit of 400 leaves room for.
    for (const float speed : {0.004f, -0.004f, 0.03f, -0.03f}) {
        for (int i = 0; i < 400; ++i) {
            const bool before = overlapsNow();
            const size_t enters = heard->count("enter:Crate"), exits = heard->count("exit:Crate");
            walker->transform().setPosition(walker->transform().position() + Vector3(speed, 0, 0));
            run(1);
            const bool after = overlapsNow();
            // Each step is judged by itself: an enter is due exactly when the walker crossed the
            // line inwards in that step, so a report one step early or late fails.
            ASSERT_EQ(heard->count("enter:Crate") - enters, !before && after ? 1u : 0u) << "speed " << speed << " step " << i;
            ASSERT_EQ(heard->count("exit:Crate") - exits, before && !after ? 1u : 0u) << "speed " << speed << " step " << i;
            // Turns round once the trigger is 0.4 past touching on the way in, or 0.6 clear on the
            // way out.
            if (speed > 0 ? walker->transform().position().x > -0.6f : walker->transform().position().x < -1.6f) break;
        }
    }
    EXPECT_EQ(heard->count("enter:Crate"), 2u);
    EXPECT_EQ(heard->count("exit:Crate"), 2u);
}

TEST_F(TriggerTest, ATriggerReportsOnlyTheShapesOfABodyItTouches) {
    GameObject* crate = object("Crate", {0, 3, 0});
    body(crate, 1, false);
    GameObject* left = scene.createObject("Left", crate);
    left->transform().setLocalPosition({-1, 0, 0});
    sphere(left, 0.4f);
    GameObject* right = scene.createObject("Right", crate);
    right->transform().setLocalPosition({1, 0, 0});
    box(right, Vector3(0.8f));
    // The box spans 0.6 to 1.4 and the left sphere -1.4 to -0.6. From 1.9 the probe, with radius
    // 0.7, reaches in to 1.2 and so meets the box alone, although both shapes are on one body.
    GameObject* probe = object("Probe", {1.9f, 3, 0});
    sphere(probe, 0.7f, true);
    Events* events = probe->addComponent<Events>();
    run(2);
    EXPECT_EQ(events->log, (std::vector<std::string>{"enter:Right"}));
    // From 0 it reaches 0.7 either way, just past both inner edges at 0.6. The box is still
    // touched, so it gives no second enter.
    probe->transform().setPosition({0, 3, 0});  // between the two, touching both
    run(2);
    EXPECT_EQ(events->log, (std::vector<std::string>{"enter:Right", "enter:Left"}));
    probe->transform().setPosition({-1.9f, 3, 0});
    run(2);
    EXPECT_EQ(events->log, (std::vector<std::string>{"enter:Right", "enter:Left", "exit:Right"}));
}

TEST_F(TriggerTest, TwoTriggersReachingEachOtherBothReport) {
    GameObject* a = object("Deflector", {0, 1, 0}, "PlayerAttack");
    sphere(a, 0.5f, true);
    Events* ae = a->addComponent<Events>();
    // The bullet alone has a body; the deflector is a static trigger and must hear of the meeting
    // all the same.
    GameObject* b = object("Bullet", {0.5f, 1, 0}, "EnemyAttack");
    body(b, 1, false);
    sphere(b, 0.2f, true);
    Events* be = b->addComponent<Events>();
    run(2);
    EXPECT_EQ(ae->log, (std::vector<std::string>{"enter:Bullet"}));
    EXPECT_EQ(be->log, (std::vector<std::string>{"enter:Deflector"}));
}

TEST_F(TriggerTest, SolidContactsReportCollisionEnterOnce) {
    GameObject* wall = object("Wall", {3, 1, 0});
    wall->tag = "wall";
    box(wall, {1, 2, 4});
    // The crate's base is at 0.5 - 0.4 = 0.1, clear of the ground, so that the wall is the one
    // thing it can hit.
    GameObject* crate = object("Crate", {0, 0.5f, 0}, "FieldObj");
    Rigidbody* b = body(crate, 1, false);
    box(crate, Vector3(0.8f));
    Events* ce = crate->addComponent<Events>();
    Events* we = wall->addComponent<Events>();
    b->setVelocity({6, 0, 0});
    // The crate's front reaches the wall's face at 2.5 after about 18 steps; the steps that remain
    // would show a hit reported again while the contact lasts.
    run(60);
    EXPECT_EQ(ce->count("hit:Wall"), 1u);
    EXPECT_EQ(we->count("hit:Crate"), 1u);
    EXPECT_EQ(ce->lastCollision.collider->tag(), "wall");
    EXPECT_LT(ce->lastCollision.normal.x, -0.9f) << "the normal points from the wall towards the crate";
    EXPECT_EQ(ce->count("hit:Ground"), 0u) << "gravity off and no ground contact";
}

TEST_F(TriggerTest, FallingCrateHitsTheGroundOnceAndALaunchedOneHitsTheWallNotTheFloor) {
    GameObject* wall = object("Wall", {8, 1.5f, 0});
    wall->tag = "wall";
    box(wall, {1, 3, 6});
    GameObject* crate = object("Crate", {0, 2, 0}, "FieldObj");
    Rigidbody* b = body(crate, 1);
    box(crate, Vector3(1));
    Events* e = crate->addComponent<Events>();
    // The crate lands and then lies on the ground for the rest of the 2 s, which must add no
    // further hits.
    run(100);
    EXPECT_EQ(e->log, (std::vector<std::string>{"hit:Ground"}));

    // Launched like a knocked field object: it becomes a player attack, floats and flies.
    crate->setLayer("PlayerAttack");
    b->useGravity = false;
    b->angularDrag = 0.05f;
    // 1000 N over one step of 0.02 s gives a body of 1 kg 20 m/s, so the 7 m to the wall take
    // about 0.35 s of the 1.2 s run.
    b->addForce({1000, 0, 0});
    run(60);
    EXPECT_EQ(e->log, (std::vector<std::string>{"hit:Ground", "hit:Wall"}));
}

TEST_F(TriggerTest, CallbacksMayAddDisableAndDestroyColliders) {
    GameObject* v = object("Volume", {0, 1, 0}, "Default");
    box(v, Vector3(2), true);
    auto* busy = v->addComponent<Busy>();
    for (int i = 0; i < 6; ++i) {
        // The runners start a metre apart with radius 0.3, so they do not touch each other and
        // arrive one by one. The last has its centre at z = 1, on the volume's side face, and
        // still overlaps it.
        GameObject* r = object("Runner", {-3.0f - i, 1, 0.2f * static_cast<float>(i)}, "Player");
        body(r, 1, false)->setVelocity({6, 0, 0});
        sphere(r, 0.3f);
    }
    // 120 steps at 6 m/s are 14.4 m, enough for the last runner to get from -8 past the far side.
    run(120);
    EXPECT_EQ(busy->enters, 6);
    EXPECT_EQ(busy->exits, 6);
    // The runners are missing from this count because each was destroyed on its exit.
    EXPECT_EQ(scene.findWithTag("Untagged").size(), 1u + 6 + 6) << "the volume, six sparks and six extras";
    v->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(world().overlapCount(), 0u);
    // Two more steps after the volume is switched off must run without tripping over colliders
    // removed in the meantime.
    run(2);
}

TEST_F(TriggerTest, QueriesFindCollidersByLayer) {
    GameObject* wall = object("Wall", {5, 1, 0});
    box(wall, {1, 2, 2});
    GameObject* enemy = object("Enemy", {0, 1, 4}, "Enemy");
    sphere(enemy, 0.5f);
    GameObject* zone = object("Zone", {0, 1, -4}, "Event");
    sphere(zone, 1.0f, true);
    // One step brings the new colliders into the world before it is queried.
    run(1);

    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 1, 0}, {1, 0, 0}, 20, hit));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // The same ray as before, but the mask leaves out the wall's layer and nothing else lies on
    // its way.
    EXPECT_FALSE(world().raycast({0, 1, 0}, {1, 0, 0}, 20, hit, LayerMatrix::mask({"Enemy"})));
    ASSERT_TRUE(world().raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider, &world().ground());
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    // The last argument says whether triggers count: the same ray misses the zone without them and
    // hits it with them.
    EXPECT_FALSE(world().raycast({0, 1, 0}, {0, 0, -1}, 10, hit, kAllLayers, false));
    EXPECT_TRUE(world().raycast({0, 1, 0}, {0, 0, -1}, 10, hit, kAllLayers, true));

    // The enemy's centre is about 1.12 away, within the two radii of 1 + 0.5. The ground, 1.5
    // below, is out of reach, so one collider is found.
    auto near = world().overlapSphere({0, 1.5f, 3}, 1.0f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->gameObject(), enemy);
    EXPECT_TRUE(world().overlapSphere({0, 1, -3.5f}, 0.2f, kAllLayers, false).empty());
    EXPECT_EQ(world().overlapSphere({0, 1, -3.5f}, 0.2f).size(), 1u);
}

}  // namespace
