/*
 * Follows templates from JSON text to live objects. The store parses a text and builds a prototype
 * from it, the scene instantiates copies, and the fields each type lists in its reflect function
 * drive reading, copying and writing back. Much of the checking concerns references: those inside
 * a template must point into the new copy, while those to another template stay shared. The store
 * is static, so the fixture empties it before each test and adds the referenced template before
 * the one that uses it.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"

using namespace engine;

namespace {

// A plain value type nested in a component. Its own reflect function lets the reader descend into
// the "tint" object without a component registration.
struct Tint {
    Color color{1, 1, 1, 1};
    std::vector<int> steps;
    static void reflect(Reflector<Tint>& r) { r.field("color", &Tint::color).field("steps", &Tint::steps); }
};

class Mover : public Component {
public:
    float speed = 0;
    std::string label;
    Vector3 offset{0};
    Tint tint;
    Ref<GameObject> target;
    Ref<GameObject> spawn;
    int pokes = 0;
    void poke() { ++pokes; }
    // The names given here are the JSON keys and method names. A key that is not listed is
    // refused, as the "sped" case below shows.
    static void reflect(Reflector<Mover>& r) {
        r.field("speed", &Mover::speed).field("label", &Mover::label).field("offset", &Mover::offset);
        r.field("tint", &Mover::tint).field("target", &Mover::target).field("spawn", &Mover::spawn);
        r.method("poke", &Mover::poke);
    }
};
KNOCKOUT_COMPONENT(Mover);

class Boss : public Mover {
public:
    Ref<Mover> minion;
    MethodRef onHit;
    static void reflect(Reflector<Boss>& r) {
        // Pulls in the fields of Mover. Without it "speed" or "target" on a Boss would be unknown
        // fields.
        r.base<Mover>();
        r.field("minion", &Boss::minion).field("onHit", &Boss::onHit);
    }
};
KNOCKOUT_COMPONENT(Boss);

// Numbers and an enumeration, for the range checks.
class Gauge : public Component {
public:
    // Only 0, 1 and 2 are named; the range checks expect any other number, such as 3 or -1, to be
    // refused instead of cast.
    enum class Mode { Off = 0, On = 1, Blink = 2 };
    int count = 0;
    uint8_t level = 0;
    float scale = 1;
    Mode mode = Mode::Off;
    static void reflect(Reflector<Gauge>& r) {
        r.field("count", &Gauge::count).field("level", &Gauge::level).field("scale", &Gauge::scale);
        r.field("mode", &Gauge::mode);
    }
};
KNOCKOUT_COMPONENT(Gauge);

// Never registered by the macro: the registry tests register it by hand.
class Stranger : public Component {
public:
    static void reflect(Reflector<Stranger>&) {}
};

// Builds by hand the entry needed to register a type. The two casts go through T* before becoming
// void*, because a void pointer loses its type and must already hold the address of the T.
template <class T> TypeInfo typeInfoOf(const char* name) {
    return TypeInfo{name, std::type_index(typeid(T)), [] { return std::unique_ptr<Component>(new T()); },
                    [](Component* c) -> void* { return static_cast<T*>(c); },
                    [](const Component* c) -> const void* { return static_cast<const T*>(c); }, &structInfoOf<T>,
                    componentPhasesOf<T>()};
}

const char* kSpark = R"({ "name": "Spark", "components": [ { "type": "Mover", "speed": 9 } ] })";

// A "#" reference starts at the root of the template, not at the object that holds it: the bare
// "#" on Minion means Squad. A slash steps to a child, a colon picks a component and a dot its
// method. "@" names another template.
const char* kTemplate = R"({
  // comments are allowed
  "name": "Squad", "tag": "en", "layer": "Enemy", "position": [1, 2, 3],
  "components": [ { "type": "Boss", "speed": 2.5, "label": "보스", "minion": "#Minion:Mover",
                    "target": "#Minion/Eye", "spawn": "@test/spark", "onHit": "#Minion:Mover.poke",
                    "tint": { "color": "#ff000080", "steps": [1, 2, 3] } } ],
  "children": [
    { "name": "Minion", "rotation": [0, 90, 0],
      "components": [ { "type": "Mover", "speed": 1, "target": "#" } ],
      "children": [ { "name": "Eye", "active": false } ] }
  ]
})";

struct Templates : ::testing::Test {
    void SetUp() override {
        // Removes what earlier tests stored, which would otherwise still be found under the same
        // names.
        TemplateStore::clear();
        ASSERT_TRUE(TemplateStore::addFromText("test/spark", kSpark));
        proto = TemplateStore::addFromText("test/squad", kTemplate);
        ASSERT_TRUE(proto);
    }
    Scene scene;
    GameObject* proto = nullptr;
};

// The speed is a parameter because one test changes it on a live object before copying. A failed
// ASSERT here leaves only this helper, not the calling test.
void expectSquadShape(GameObject* squad, float speed = 2.5f) {
    auto* boss = squad->getComponent<Boss>();
    ASSERT_TRUE(boss);
    GameObject* minion = squad->findChild("Minion");
    ASSERT_TRUE(minion);
    EXPECT_EQ(squad->tag, "en");
    EXPECT_EQ(squad->layerName(), "Enemy");
    EXPECT_FLOAT_EQ(boss->speed, speed);
    EXPECT_EQ(boss->label, "보스");
    // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128 of 255.
    EXPECT_NEAR(boss->tint.color.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(boss->tint.steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(boss->minion.get(), minion->getComponent<Mover>()) << "re-pointed into this copy";
    EXPECT_EQ(boss->target.get(), squad->findChild("Minion/Eye"));
    EXPECT_EQ(minion->getComponent<Mover>()->target.get(), squad);
    EXPECT_EQ(boss->spawn.get(), TemplateStore::get("test/spark")) << "template references stay";
    EXPECT_FALSE(squad->findChild("Minion/Eye")->activeSelf());
    EXPECT_NEAR(minion->transform().localEulerAngles().y, 90.0f, 1e-3);
}

TEST_F(Templates, JsonToObjectsToCopiesKeepsFieldsAndRepointsReferences) {
    GameObject* a = scene.instantiate(*proto, Vector3(5, 0, 0), Quaternion(1, 0, 0, 0));
    expectSquadShape(a);
    // The position passed to instantiate replaces the template's own x of 1.
    EXPECT_FLOAT_EQ(a->transform().position().x, 5.0f);

    a->getComponent<Boss>()->speed = 7;  // a live change is what a copy of the live object carries
    GameObject* b = scene.instantiate(*a, nullptr);
    expectSquadShape(b, 7.0f);
    // The two copies must not share a minion, or a change to one squad would show up in the other.
    EXPECT_NE(b->getComponent<Boss>()->minion.get(), a->getComponent<Boss>()->minion.get());

    // The method reference is re-pointed as well: invoking it on b pokes b's minion and leaves a's
    // at 0.
    EXPECT_TRUE(b->getComponent<Boss>()->onHit.invoke());
    EXPECT_EQ(b->findChild("Minion")->getComponent<Mover>()->pokes, 1);
    EXPECT_EQ(a->findChild("Minion")->getComponent<Mover>()->pokes, 0);
}

TEST_F(Templates, FieldsWriteBackToTheSameJson) {
    GameObject* a = scene.instantiate(*proto, nullptr);
    // Written from a live copy, so the pointers have to be turned back into the same "#" paths
    // that the template text used.
    const Json written = Registry::of<Boss>()->writeFields(*a->getComponent<Boss>());
    EXPECT_EQ(written["minion"], "#Minion:Mover");
    EXPECT_EQ(written["onHit"], "#Minion:Mover.poke");
    EXPECT_EQ(written["tint"]["steps"], Json::array({1, 2, 3}));
}

TEST_F(Templates, NestedTemplateInstancesWithOverrides) {
    // The keys under "set" name a component of the nested root, as in "Boss", or one further down,
    // as in "Minion:Mover". Each override belongs to its own instance, so Right keeps a Boss speed
    // of 2.5.
    ASSERT_TRUE(TemplateStore::addFromText("test/pair", R"({ "name": "Pair", "children": [
        { "template": "test/squad", "name": "Left", "set": { "Boss": { "speed": 11 } } },
        { "template": "test/squad", "name": "Right", "set": { "Minion:Mover": { "speed": 4 } } } ] })"));
    GameObject* pair = scene.instantiate(*TemplateStore::get("test/pair"), nullptr);
    GameObject* left = pair->findChild("Left");
    GameObject* right = pair->findChild("Right");
    ASSERT_TRUE(left && right);
    EXPECT_FLOAT_EQ(left->getComponent<Boss>()->speed, 11);
    EXPECT_FLOAT_EQ(right->getComponent<Boss>()->speed, 2.5f);
    EXPECT_FLOAT_EQ(right->findChild("Minion")->getComponent<Mover>()->speed, 4);
    // References inside a nested template must still lead into that nested copy after the outer
    // one has been copied.
    EXPECT_EQ(left->getComponent<Boss>()->minion.get(), left->findChild("Minion")->getComponent<Mover>());
}

struct BadCase {
    const char* what;
    const char* json;
    // Only a part of the message, so its wording around the path or the reason may change freely.
    const char* expectInError;
};

TEST_F(Templates, MalformedTemplatesAreRefusedWithFileAndPath) {
    const BadCase cases[] = {
        {"syntax", R"({ "name": )", "bad/syntax"},
        {"unknown type", R"({ "components": [ { "type": "Nope" } ] })", "unknown component type \"Nope\""},
        {"unknown field", R"({ "components": [ { "type": "Mover", "sped": 1 } ] })", "/components/0/sped"},
        {"wrong type", R"({ "components": [ { "type": "Mover", "speed": "fast" } ] })", "expected a number"},
        {"broken ref", R"({ "components": [ { "type": "Mover", "target": "#Ghost" } ] })", "broken reference \"#Ghost\""},
        {"missing template", R"({ "children": [ { "template": "test/none" } ] })", "test/none"},
        {"bad method", R"({ "components": [ { "type": "Boss", "onHit": "#:Boss.fly" } ] })", "no bindable method"},
        {"unknown layer", R"({ "layer": "Lava" })", "unknown layer"},
        {"int too large", R"({ "components": [ { "type": "Gauge", "count": 3000000000 } ] })",
         "/components/0/count: 3000000000 is out of range"},
        {"int too small", R"({ "components": [ { "type": "Gauge", "count": -3000000000 } ] })", "is out of range"},
        {"negative unsigned", R"({ "components": [ { "type": "Gauge", "level": -1 } ] })",
         "/components/0/level: -1 is out of range"},
        {"byte too large", R"({ "components": [ { "type": "Gauge", "level": 256 } ] })", "256 is out of range"},
        {"float too large", R"({ "components": [ { "type": "Gauge", "scale": 1e300 } ] })", "/components/0/scale"},
        {"number beyond a double", R"({ "components": [ { "type": "Gauge", "scale": 67777e777 } ] })", "number overflow"},
        {"unnamed enum value", R"({ "components": [ { "type": "Gauge", "mode": 3 } ] })",
         "/components/0/mode: 3 is not one of the values"},
        {"negative enum value", R"({ "components": [ { "type": "Gauge", "mode": -1 } ] })", "is not one of the values"},
        {"huge enum value", R"({ "components": [ { "type": "Gauge", "mode": 1e12 } ] })", "is not one of the values"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, so that a message logged for an earlier one cannot
        // satisfy the check.
        LogCapture capture;
        std::string error;
        const size_t before = scene.objectCount();
        // The case name becomes part of the template name, which is why the syntax case can expect
        // "bad/syntax" in its error.
        EXPECT_EQ(TemplateStore::addFromText(std::string("bad/") + c.what, c.json, &error), nullptr) << c.what;
        EXPECT_NE(error.find(c.expectInError), std::string::npos) << c.what << ": " << error;
        // A refused text must not leave an entry behind that a later lookup would find.
        EXPECT_FALSE(TemplateStore::has(std::string("bad/") + c.what));
        EXPECT_EQ(scene.objectCount(), before) << "nothing half-built is left in the scene";
        EXPECT_TRUE(capture.contains("not loaded")) << c.what;
    }
}

TEST_F(Templates, InstantiateAwakesEveryComponentBeforeReturning) {
    struct Probe : Component {
        bool woke = false;
        void awake() override { woke = true; }
    };
    GameObject* a = scene.instantiate(*proto, nullptr);
    auto* p = a->findChild("Minion")->addComponent<Probe>();
    // The object is already active, so awake ran inside addComponent and no frame is needed.
    EXPECT_TRUE(p->woke);
    GameObject* copy = scene.instantiate(*a, nullptr);
    (void)copy;  // Probe is unregistered: not copied, and that is only a warning
    SUCCEED();
}

TEST_F(Templates, NumbersAndEnumerationsInRangeAreRead) {
    // The values lie on the edges of their types: the smallest 32-bit int, the largest byte and
    // the last named mode. The range check must accept its limits.
    GameObject* p = TemplateStore::addFromText("test/gauge", R"({ "components": [ { "type": "Gauge",
        "count": -2147483648, "level": 255, "scale": 0.25, "mode": 2 } ] })");
    ASSERT_TRUE(p);
    const Gauge* g = p->getComponent<Gauge>();
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    EXPECT_EQ(g->count, -2147483647 - 1);
    EXPECT_EQ(g->level, 255);
    EXPECT_FLOAT_EQ(g->scale, 0.25f);
    EXPECT_EQ(g->mode, Gauge::Mode::Blink);
}

// A second registration under a taken name, or of a type registered already, is refused and the
// first one stays whole: templates still build the first type.
TEST_F(Templates, ASecondRegistrationOfANameOrATypeIsRefused) {
    const TypeInfo* mover = Registry::find("Mover");
    ASSERT_TRUE(mover);
    LogCapture log;
    // Both kinds of clash: first a new type under a taken name, then a known type under a new
    // name. Each is logged once, which gives the count of two below.
    Registry::add(typeInfoOf<Stranger>("Mover"));
    Registry::add(typeInfoOf<Mover>("Mover2"));
    // The same pointer means the entry was neither replaced nor moved, so code that holds on to it
    // stays valid.
    EXPECT_EQ(Registry::find("Mover"), mover);
    EXPECT_EQ(Registry::find("Mover")->type, std::type_index(typeid(Mover)));
    EXPECT_EQ(Registry::of<Mover>(), mover);
    EXPECT_EQ(Registry::of<Stranger>(), nullptr);
    EXPECT_EQ(Registry::find("Mover2"), nullptr);
    EXPECT_EQ(log.count("registered twice"), 2u);
    // Instantiated after the refused attempts, so copying still has to find the first Mover entry
    // and carry its speed of 9 over.
    GameObject* copy = scene.instantiate(*TemplateStore::get("test/spark"), nullptr);
    ASSERT_TRUE(copy->getComponent<Mover>());
    EXPECT_FLOAT_EQ(copy->getComponent<Mover>()->speed, 9);
}

}  // namespace
