// The authored fighter content: the fighter controller, the skins, the weapons and the enemies as the
// fighter code relies on them.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/storage/Paths.h"

using namespace engine;

namespace {

// Each call reads and parses the file anew. Callers keep the result in a local, because their
// loops take references into it.
Json manifest() {
    const std::string file = Paths::content("animation/fighter_content.json");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return TemplateLoader::parse(text.str(), file);
}

// The player's node search: a direct child of a child (or deeper) of root, never root's own children.
GameObject* findNode(const std::string& name, GameObject* root) {
    // The search goes down one branch at a time, so a deep match under the first child wins over a
    // shallow one under the second. With A/X/Hand_L and B/Hand_L below root, the node under A is
    // returned. A node that is itself a child of root gives nullptr.
    for (GameObject* c : root->children()) {
        if (GameObject* direct = c->findChild(name)) return direct;
        if (GameObject* deeper = findNode(name, c)) return deeper;
    }
    return nullptr;
}

// Receives the events that the clips fire on the model it is added to. The run test reads the two
// counters to see that both feet step in turn.
class FootSink : public Component {
public:
    int right = 0, left = 0;
    std::vector<std::string> hits;
    static void reflect(Reflector<FootSink>& r) {
        // Events find their method by the reflected string, so these names have to equal the
        // function names stored in the clips, such as "aniEvent".
        r.method("footR", &FootSink::footR).method("footL", &FootSink::footL).method("aniEvent", &FootSink::aniEvent);
    }
    void footR() { ++right; }
    void footL() { ++left; }
    void aniEvent(const std::string& s, int i) { hits.push_back(s + ":" + std::to_string(i)); }
};
KNOCKOUT_COMPONENT(FootSink);

class FighterContent : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test starts with an empty scene. It is
    // made current before the test body spawns anything into it.
    void SetUp() override { scene.makeCurrent(); }

    // Looks up the prototype and puts an instance of it into the scene, leaving the stored one
    // alone. ASSERT macros need a void function, so a missing template is recorded with EXPECT and
    // nullptr is returned for the caller to check.
    GameObject* spawn(const std::string& templateName) {
        std::string error;
        GameObject* proto = TemplateStore::get(templateName, &error);
        EXPECT_NE(proto, nullptr) << templateName << ": " << error;
        if (!proto) return nullptr;
        return scene.instantiate(*proto);
    }

    // One frame is 1/60 s, so a fade of 0.05 s takes 3 frames and frames(60) is one second. The
    // counts in the tests are picked against the clip and fade lengths in this way.
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(1.0 / 60);
    }

    // The state the machine is heading to: the next state during a cross-fade, else the current one.
    static bool headsTo(const Animator& a, const std::string& fullName) {
        return a.isInTransition() ? a.nextStateName() == fullName : a.currentStateIs(fullName);
    }

    // Fires an attack the way the attack routine does and reports whether the named state was
    // entered: its cross-fade starts within three frames and it is current once the fade is over.
    bool attackEnters(Animator& a, int aniIndex, const std::string& state) {
        // Going back to Idle first lets one model try many attacks in a row, whatever state the
        // last one left it in. The trigger and attackType are both set before the next frame, so
        // the machine sees them together.
        a.play("Idle");
        a.setTrigger("attack");
        a.setInteger("attackType", aniIndex);
        // The manifest holds bare state names, while the state checks compare against the name
        // with its layer in front.
        const std::string full = "Base Layer." + state;
        bool started = false;
        // Stops at the first frame that heads for the state. A wrong attackType would lead
        // elsewhere and use up the three frames.
        for (int i = 0; i < 3 && !started; ++i) {
            scene.frame(1.0 / 60);
            started = headsTo(a, full);
        }
        if (!started) return false;
        // The check comes before the step, so the state is tested after 0 to 9 further frames,
        // which leaves the fade up to 0.15 s. A fade that takes longer counts as a failure.
        for (int i = 0; i < 10; ++i) {
            if (a.currentStateIs(full)) return true;
            scene.frame(1.0 / 60);
        }
        return false;
    }

    Scene scene;
};

}  // namespace

TEST_F(FighterContent, ControllerHasEveryParameterAndStateTheFightersDrive) {
    auto c = AnimationLibrary::controller("fighter");
    const std::pair<const char*, ParameterType> params[] = {
        {"idleType", ParameterType::Int},  {"isMove", ParameterType::Bool},     {"attack", ParameterType::Trigger},
        {"attackType", ParameterType::Int}, {"isDance", ParameterType::Bool},    {"danceType", ParameterType::Int},
        {"damage", ParameterType::Trigger}, {"down", ParameterType::Trigger},    {"getup", ParameterType::Trigger},
        {"deaddown", ParameterType::Trigger}, {"revive", ParameterType::Trigger}, {"downType", ParameterType::Int},
        {"attackSpeed", ParameterType::Float}};
    // The type is checked along with the name, since the fighters set an Int, a Bool, a Float and
    // a Trigger through different calls.
    for (const auto& [name, type] : params) EXPECT_TRUE(c->hasParameter(name, type)) << name;
    for (const char* s : {"Idle", "Idle_1", "Idle_2", "Run", "Damage", "Down_0", "Down_1", "Getup", "DeadDown", "Revive"})
        EXPECT_GE(c->stateIndex(std::string("Base Layer.") + s), 0) << s;
    // Dances are numbered from 1, and the number is also the danceType value that selects the
    // state, as the run test below drives it.
    for (int n = 1; n <= 12; ++n) EXPECT_GE(c->stateIndex("Base Layer.Dance_" + std::to_string(n)), 0) << n;
}

// Follows each weapon from its manifest entry to its model templates, then to its two controller
// states, their clip events and the live transition into them. ASSERT guards the values that later
// lines index or dereference, and EXPECT lets the rest of the weapon be checked.
TEST_F(FighterContent, EveryWeaponHasModelsAndTwoAttackStatesWithHitAndFlashEvents) {
    const Json m = manifest();
    auto c = AnimationLibrary::controller("fighter");
    ASSERT_EQ(m["weapons"].size(), 10u);
    // The loop reads weaponGroups at the weapon's own position, so both lists need the same length
    // and the same order.
    ASSERT_EQ(m["weaponData"]["weaponGroups"].size(), 10u);
    // A single model plays all the attacks. This works because attackEnters returns it to Idle
    // before each one.
    GameObject* model = spawn("templates/models/skins/skin_00");
    ASSERT_NE(model, nullptr);
    Animator* a = model->getComponent<Animator>();
    std::set<std::string> names;
    for (size_t i = 0; i < m["weapons"].size(); ++i) {
        const Json& w = m["weapons"][i];
        SCOPED_TRACE(w["name"].get<std::string>());
        // The stored index has to equal the list position, so that an entry can be reached by its
        // index.
        EXPECT_EQ(w["index"].get<int>(), static_cast<int>(i));
        ASSERT_FALSE(w["weapon"].empty());
        for (const Json& holder : w["weapon"]) {
            const std::string ref = holder["obj"].get<std::string>();
            // rfind with position 0 can match only at the start, so this tests for a leading "@".
            // The mark is then cut off, and "@a/b" is looked up as "a/b".
            ASSERT_EQ(ref.rfind("@", 0), 0u);
            GameObject* proto = TemplateStore::get(ref.substr(1));
            ASSERT_NE(proto, nullptr) << ref;
            EXPECT_FALSE(proto->getComponentsInChildren<MeshRenderer>(true).empty()) << ref;
            EXPECT_TRUE(holder["hand"] == 0 || holder["hand"] == 1);
        }
        for (const char* kind : {"normal", "power"}) {
            const Json& info = w[kind];
            const std::string state = info["aniStateName"].get<std::string>();
            // The set lives across all weapons, so the ten weapons with two kinds each must give
            // twenty different names. insert reports false in second for a repeat.
            EXPECT_TRUE(names.insert(state).second) << "state names are unique: " << state;
            const int idx = c->stateIndex("Base Layer." + state);
            ASSERT_GE(idx, 0) << state;
            int hits = 0, flashes = 0;
            for (const AnimationEvent& e : c->states[static_cast<size_t>(idx)].clip->events) {
                // Each comparison adds 0 or 1. A normal clip has to send "attack" and a power clip
                // "power", so a clip carrying the other kind's string counts no hit. kind is
                // wrapped in std::string because == on two char pointers would compare addresses.
                hits += e.function == "aniEvent" && e.stringParameter == (std::string(kind) == "normal" ? "attack" : "power");
                flashes += e.function == "weaponEvent";
            }
            EXPECT_GE(hits, 1) << state;
            EXPECT_GE(flashes, 1) << state;
            EXPECT_TRUE(attackEnters(*a, info["aniIndex"].get<int>(), state)) << state;
            // The manifest describes each attack twice, once with the weapon and once in the
            // weapon groups. The two must agree, or the code reading one would ask for a different
            // state than the other.
            const Json& group = m["weaponData"]["weaponGroups"][i][kind];
            EXPECT_EQ(group["aniStateName"], info["aniStateName"]);
            EXPECT_EQ(group["aniIndex"], info["aniIndex"]);
        }
    }
}

TEST_F(FighterContent, SkinsCarryTheAttachmentNodesAndLookDifferent) {
    const Json m = manifest();
    ASSERT_GE(m["skins"].size(), 12u);
    // Both lists describe the same skins, so an entry added to one needs its partner in the other.
    ASSERT_EQ(m["skinData"]["skin"].size(), m["skins"].size());
    std::set<std::string> looks;
    for (const Json& s : m["skins"]) {
        const std::string name = s["template"].get<std::string>();
        SCOPED_TRACE(name);
        GameObject* model = spawn(name);
        ASSERT_NE(model, nullptr);
        // These nodes must sit at least two levels below the model, because findNode does not see
        // the model's own children.
        for (const char* node : {"Hand_L", "Hand_R", "Ball_L", "Ball_R"}) EXPECT_NE(findNode(node, model), nullptr) << node;
        Animator* a = model->getComponent<Animator>();
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->controllerAsset(), nullptr);
        EXPECT_EQ(a->controllerAsset()->name, "fighter");
        // A look is the set of (part, colour) pairs; no two skins share one.
        std::string look;
        // Part names and colours are strung together in the order the renderers come back, with
        // ";" closing each part. Meshes are not included, so two skins with equal part names and
        // colours count as the same look even if their shapes differ.
        for (MeshRenderer* r : model->getComponentsInChildren<MeshRenderer>(true))
            look += r->gameObject()->name + std::to_string(r->material.color.r) + std::to_string(r->material.color.g) +
                    std::to_string(r->material.color.b) + ";";
        EXPECT_TRUE(looks.insert(look).second) << "looks like another skin";
    }
}

TEST_F(FighterContent, EnemiesHaveAlternativeHeadsAndTheirAttackStates) {
    const Json m = manifest();
    // The boss flag decides which of the two counters an entry raises, and the minimum for each is
    // checked once the loop is over.
    int kinds = 0, bosses = 0;
    for (const Json& e : m["enemies"]) {
        const std::string name = e["template"].get<std::string>();
        SCOPED_TRACE(name);
        (e["boss"].get<bool>() ? bosses : kinds)++;
        GameObject* model = spawn(name);
        ASSERT_NE(model, nullptr);
        for (const char* node : {"Hand_L", "Hand_R", "Ball_L", "Ball_R"}) EXPECT_NE(findNode(node, model), nullptr) << node;
        ASSERT_GE(e["heads"].size(), 2u);
        int shown = 0;
        for (const Json& path : e["heads"]) {
            // Head paths are resolved from the model itself through findChild, so they must be
            // written relative to the model's root.
            GameObject* head = model->findChild(path.get<std::string>());
            ASSERT_NE(head, nullptr) << path;
            // activeSelf adds 0 or 1, so the sum must come to exactly one: a model with no head
            // showing fails just as one with two does. No frame runs between the spawn and this
            // count, so it reads the heads as the template set them.
            shown += head->activeSelf();
        }
        EXPECT_EQ(shown, 1) << "one head shows before RandomHead picks";
        Animator* a = model->getComponent<Animator>();
        ASSERT_NE(a, nullptr);
        // Enemy groups are tried with their normal attack only. The single model is reused, as in
        // the weapon test.
        for (const Json& g : e["weaponData"]["weaponGroups"])
            EXPECT_TRUE(attackEnters(*a, g["normal"]["aniIndex"].get<int>(), g["normal"]["aniStateName"].get<std::string>()))
                << g["normal"]["aniStateName"];
        // There has to be one entry for each attack group, so adding a group means extending this
        // list too.
        EXPECT_EQ(e["randomAttackIndex"].size(), e["weaponData"]["weaponGroups"].size());
    }
    EXPECT_GE(kinds, 5);
    EXPECT_GE(bosses, 2);
}

// Checks names only: no frame is run and no clip is played. Each bone track of each controller
// state is looked up in each skin and enemy, so a node renamed in one model shows up with the
// model, the path and the clip. A track may name its node by path from the model or as a
// descendant.
TEST_F(FighterContent, EveryClipPosesEveryModelWithoutMissingNodes) {
    const Json m = manifest();
    std::vector<std::string> models;
    for (const Json& s : m["skins"]) models.push_back(s["template"].get<std::string>());
    for (const Json& e : m["enemies"]) models.push_back(e["template"].get<std::string>());
    auto c = AnimationLibrary::controller("fighter");
    for (const std::string& name : models) {
        GameObject* model = spawn(name);
        ASSERT_NE(model, nullptr);
        for (const AnimatorState& s : c->states)
            for (const BoneTrack& t : s.clip->bones)
                EXPECT_TRUE(model->findChild(t.path) || model->findDescendant(t.path))
                    << name << " lacks " << t.path << " for " << s.clip->name;
    }
}

// One model is walked through the whole controller without being reset. Each section relies on the
// one before it having ended in Idle, so a failure early on can make later checks fail as well.
TEST_F(FighterContent, RunStepsDownKnocksAndRevivesThroughTheController) {
    GameObject* model = spawn("templates/models/skins/skin_04");
    ASSERT_NE(model, nullptr);
    // The sink goes on the object that carries the Animator, which is where the step events
    // arrive.
    auto* feet = model->addComponent<FootSink>();
    Animator* a = model->getComponent<Animator>();
    a->setBool("isMove", true);
    frames(120);
    EXPECT_TRUE(a->currentStateIs("Base Layer.Run"));
    EXPECT_GE(feet->right, 3);
    EXPECT_GE(feet->left, 3);
    // Feet that take turns can differ by one at most: 4 and 3 is fine, while 5 and 3 would mean a
    // step was lost or doubled.
    EXPECT_LE(std::abs(feet->right - feet->left), 1);

    // isMove is cleared first, so that Damage leads back to Idle and not to Run.
    a->setBool("isMove", false);
    a->setTrigger("damage");
    // After one frame the fade may have only begun, so headsTo is used here. The strict check
    // follows once the three fade frames have passed.
    frames(1);
    EXPECT_TRUE(headsTo(*a, "Base Layer.Damage"));
    frames(3);  // the 0.05 s fade
    EXPECT_TRUE(a->currentStateIs("Base Layer.Damage"));
    frames(60);
    EXPECT_TRUE(a->currentStateIs("Base Layer.Idle"));

    for (int type : {0, 1}) {
        a->setTrigger("down");
        // The order of the trigger and the number does not matter, because no frame runs between
        // them.
        a->setInteger("downType", type);
        frames(4);  // the trigger's frame and the 0.05 s fade
        EXPECT_TRUE(a->currentStateIs("Base Layer.Down_" + std::to_string(type)));
        // Two seconds without any trigger show that the fallen state does not end by itself.
        frames(120);
        EXPECT_TRUE(a->currentStateIs("Base Layer.Down_" + std::to_string(type))) << "lies until told to get up";
        a->setTrigger("getup");
        frames(1);
        EXPECT_TRUE(headsTo(*a, "Base Layer.Getup"));
        EXPECT_TRUE(a->currentStateIs("Base Layer.Down_" + std::to_string(type))) << "current until the fade ends";
        // 0.15 s is 9 frames. With the frame already run this makes 11, so the fade is over.
        frames(10);  // the 0.15 s fade
        EXPECT_TRUE(a->currentStateIs("Base Layer.Getup"));
        // No trigger is set here: Getup has to play out and return to Idle by itself within 1.5 s.
        frames(90);
        EXPECT_TRUE(a->currentStateIs("Base Layer.Idle"));
    }

    a->setTrigger("deaddown");
    frames(200);
    EXPECT_TRUE(a->currentStateIs("Base Layer.DeadDown"));
    // Both triggers are waiting in the same frame, and Revive has to be entered first. Getup
    // follows it, so the pending getup must not take the fighter straight out of DeadDown.
    a->setTrigger("revive");
    a->setTrigger("getup");
    frames(1);
    EXPECT_TRUE(headsTo(*a, "Base Layer.Revive"));
    frames(7);  // the 0.1 s fade
    EXPECT_TRUE(a->currentStateIs("Base Layer.Revive"));
    frames(60);  // to 90 % of the clip, then the 0.15 s fade into Getup
    EXPECT_TRUE(a->currentStateIs("Base Layer.Getup"));
    frames(90);
    EXPECT_TRUE(a->currentStateIs("Base Layer.Idle"));

    for (int n = 1; n <= 12; ++n) {
        a->setBool("isDance", true);
        a->setInteger("danceType", n);
        frames(2);
        EXPECT_TRUE(headsTo(*a, "Base Layer.Dance_" + std::to_string(n)));
        // The 0.2 s fade is 12 frames, and 14 have run by the check, counting the two above.
        frames(12);  // the 0.2 s fade
        EXPECT_TRUE(a->currentStateIs("Base Layer.Dance_" + std::to_string(n)));
        a->setBool("isDance", false);
        // Half a second is allowed for the way back, so that each dance number starts from Idle.
        frames(30);
        EXPECT_TRUE(a->currentStateIs("Base Layer.Idle"));
    }
}

TEST_F(FighterContent, AStaggerDropsAnAttackAskedForInTheSameFrame) {
    GameObject* model = spawn("templates/models/skins/skin_00");
    Animator* a = model->getComponent<Animator>();
    // One frame settles the machine in its starting state before the two triggers compete.
    frames(1);
    a->setTrigger("attack");
    a->setInteger("attackType", 2);
    a->setTrigger("damage");
    frames(1);
    EXPECT_TRUE(headsTo(*a, "Base Layer.Damage"));
    // Losing is not enough, the attack trigger must also be cleared. If it stayed set, the attack
    // would start late, once the fighter was back in Idle. The last check, a second later, expects
    // plain Idle.
    EXPECT_FALSE(a->isTriggerSet("attack"));
    frames(60);
    EXPECT_TRUE(a->currentStateIs("Base Layer.Idle"));
}

TEST_F(FighterContent, IdleVariantsFollowIdleType) {
    GameObject* model = spawn("templates/models/enemies/thug");
    Animator* a = model->getComponent<Animator>();
    // This order covers Idle to a variant, one variant to another, and a variant back to Idle.
    for (int type : {1, 2, 0}) {
        a->setInteger("idleType", type);
        // Two fades of 0.25 s are 30 frames, so ten are left for the changes between them.
        frames(40);  // from one variant to another through Idle: two fades of 0.25 s
        EXPECT_TRUE(a->currentStateIs(type == 0 ? "Base Layer.Idle" : "Base Layer.Idle_" + std::to_string(type)));
    }
}
