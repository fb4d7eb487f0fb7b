/*
 * Lays out the widgets of the canvases, finds the graphic under a touch and turns touches into
 * button presses and scroll drags. Each canvas's hierarchy is flattened into a cached preorder
 * array, which layoutEntry and raycastEntry walk by index, while drawing walks the live objects
 * instead. Drawing goes through canvases and children in order and raycasts pick the last match in
 * that same order, so what is painted on top is also what gets hit. onInput runs the layout before
 * the touches because raycasts test the rectangles it places.
 */
#include "engine/widgets/UiSystem.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/input/InputSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/ScrollRect.h"
#include "engine/widgets/UiGeometry.h"

namespace engine {
namespace {

// A touch must travel more than this from its start before it scrolls: 12 pixels is still a press,
// 13 is a drag.
constexpr float kDragThresholdPixels = 12.0f;

// Axis-aligned box as (min x, min y, max x, max y). For a rotated element it is larger than the
// element itself.
Vector4 screenBounds(const RectTransform& rt) {
    Vector2 lo(1e9f), hi(-1e9f);
    for (const Vector2& c : rt.worldCorners()) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return Vector4(lo, hi);
}

// Disjoint boxes give an inverted result that inside() rejects for every point: (0, 0, 10, 10)
// with (20, 0, 30, 10) gives (20, 0, 10, 10), and no x is both >= 20 and <= 10.
Vector4 intersect(const Vector4& a, const Vector4& b) {
    return Vector4(std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w));
}

bool inside(const Vector4& clip, Vector2 p) { return p.x >= clip.x && p.x <= clip.z && p.y >= clip.y && p.y <= clip.w; }

// Emits an object's quads, then its children's, so children are painted over their parent.
// geo.alpha and geo.clip act as a stack: they are narrowed for the subtree and put back on the way
// out, so siblings are unaffected.
void geometryNode(GameObject* o, const Matrix4& parentWorld, UiGeometry& geo) {
    if (!o->activeInHierarchy()) return;
    const float outerAlpha = geo.alpha;
    const Vector4 outerClip = geo.clip;
    Matrix4 world = parentWorld * o->transform().localMatrix();
    if (CanvasGroup* g = o->getComponent<CanvasGroup>(); g && g->enabled()) geo.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
    RectTransform* rt = o->getComponent<RectTransform>();
    if (Button* b = o->getComponent<Button>(); b && b->pressed() && rt) {
        // Pressed buttons shrink about their centre, children included.
        const Vector3 c(Vector2(world * Vector4(rt->rect().center(), 0, 1)), 0);
        // Moves the centre to the origin, scales, then moves it back. With the centre at x = 200
        // and a scale of 0.9, a corner at 100 lands at 110. Only this local matrix changes, not
        // the Transform, so drawing the press never disturbs the layout.
        world = glm::translate(Matrix4(1.0f), c) * glm::scale(Matrix4(1.0f), Vector3(b->pressedScale, b->pressedScale, 1)) *
                glm::translate(Matrix4(1.0f), -c) * world;
    }
    // Group alphas are clamped to 1 and multiplied, so nothing below can become more visible and
    // the whole subtree can be skipped.
    if (geo.alpha > 0.002f) {
        geo.setMatrix(world);
        for (const auto& c : o->components())
            if (auto* g = GameObject::componentAs<Graphic>(c.get()); g && !g->removed() && g->enabled()) g->buildGeometry(geo);
        // Set after the object's own graphics were built, so the mask clips the children, not the
        // object's own quads. The clip is the bounding box of the four transformed corners.
        if (rt && o->getComponent<RectMask>()) {
            Vector2 lo(1e9f), hi(-1e9f);
            const UiRect r = rt->rect();
            for (Vector2 corner : {r.min(), r.max(), Vector2(r.x, r.y + r.height), Vector2(r.x + r.width, r.y)}) {
                const Vector2 s(world * Vector4(corner, 0, 1));
                lo = glm::min(lo, s);
                hi = glm::max(hi, s);
            }
            geo.clip = intersect(geo.clip, Vector4(lo, hi));
        }
        for (GameObject* c : o->children()) geometryNode(c, world, geo);
    }
    geo.alpha = outerAlpha;
    geo.clip = outerClip;
}

// Climbs from the hit graphic to the nearest enabled button, so touching a label or icon inside a
// button counts as touching the button.
Button* buttonAt(Graphic* hit) {
    for (GameObject* o = hit ? hit->gameObject() : nullptr; o; o = o->parent())
        if (Button* b = o->getComponent<Button>(); b && b->enabled()) return b;
    return nullptr;
}

ScrollRect* scrollAt(Graphic* hit) {
    for (GameObject* o = hit ? hit->gameObject() : nullptr; o; o = o->parent())
        if (ScrollRect* s = o->getComponent<ScrollRect>(); s && s->enabled()) return s;
    return nullptr;
}

}  // namespace

// Refills one shared list and returns a reference to it, so a result is good only until the next
// call. The lowest sortingOrder comes first, which means painted first.
const std::vector<Canvas*>& UiSystem::orderedCanvases() const {
    std::vector<Canvas*>& out = ordered_;
    out.clear();
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Canvases equal in both keys keep their order in `canvases`, so they don't swap places from
    // frame to frame.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->gameObject()->siblingIndex() < b->gameObject()->siblingIndex();
    });
    return out;
}

// Marks an object that has no entry in the previous arrays, which makes addToTree read its
// components afresh.
constexpr uint32_t kNoEntry = ~0u;

// A rebuild copies the entries of every subtree whose structure stamp still holds from the previous
// arrays: the stamp changes whenever an object joins or leaves a subtree or a component joins or
// leaves one of its objects, so such a subtree reads exactly as it did. Objects of the previous
// arrays are only compared by address, never read: they may be gone (an address taken again by a new
// object comes with a new stamp, which no previous entry holds).
const UiSystem::CanvasTree& UiSystem::tree(GameObject* root) const {
    CanvasTree* t = nullptr;
    for (CanvasTree& k : trees_)
        if (k.root == root) t = &k;
    if (t && t->structure == root->structureStamp()) return *t;
    if (!t) t = &trees_.emplace_back();
    // The old arrays move to previous_ as the source for copying, and the tree takes over the
    // emptied vectors, reusing their memory.
    std::swap(t->entries, previous_.entries);
    std::swap(t->graphics, previous_.graphics);
    t->entries.clear();
    t->graphics.clear();
    // The old entries are useful only if they describe this root. A tree just added has none and
    // is built from scratch.
    const bool sameRoot = t->root == root && !previous_.entries.empty();
    t->root = root;
    t->structure = root->structureStamp();
    addToTree(*t, root, sameRoot ? 0 : kNoEntry);
    previous_.entries.clear();
    previous_.graphics.clear();
    return *t;
}

// Appends o and its subtree in preorder. `end` is the index just past the subtree: for a root with
// children A (holding A1) and B, the ends are 4, 3, 3, 4. `before` is o's index in the previous
// arrays, or kNoEntry.
void UiSystem::addToTree(CanvasTree& t, GameObject* o, uint32_t before) const {
    const std::vector<TreeEntry>& old = previous_.entries;
    const uint32_t index = static_cast<uint32_t>(t.entries.size());
    if (before != kNoEntry && old[before].structure == o->structureStamp()) {
        const uint32_t oldEnd = old[before].end;
        const uint32_t firstGraphic = old[before].firstGraphic;
        // A subtree's graphics are contiguous, so they stop where the next entry after the subtree
        // starts its own, or at the end of the array for the last subtree.
        const uint32_t graphicsEnd = oldEnd < old.size() ? old[oldEnd].firstGraphic : static_cast<uint32_t>(previous_.graphics.size());
        // May wrap below zero, which is harmless in unsigned arithmetic: moving from 10 to 4
        // shifts by -6, and a firstGraphic of 12 still becomes 6.
        const uint32_t graphicShift = static_cast<uint32_t>(t.graphics.size()) - firstGraphic;
        t.graphics.insert(t.graphics.end(), previous_.graphics.begin() + firstGraphic, previous_.graphics.begin() + graphicsEnd);
        for (uint32_t k = before; k < oldEnd; ++k) {
            TreeEntry e = old[k];
            // Rebases the index onto the new array: a subtree at 5 to 8 copied to index 7 gets its
            // end 8 turned into 8 - 5 + 7 = 10.
            e.end = e.end - before + index;
            e.firstGraphic += graphicShift;
            t.entries.push_back(e);
        }
        return;
    }
    TreeEntry e;
    e.object = o;
    e.structure = o->structureStamp();
    e.firstGraphic = static_cast<uint32_t>(t.graphics.size());
    for (const auto& c : o->components()) {
        if (c->removed()) continue;
        Component* raw = c.get();
        if (!e.layoutGroup) e.layoutGroup = GameObject::componentAs<LayoutGroup>(raw);
        if (!e.canvas) e.canvas = GameObject::componentAs<Canvas>(raw);
        // The raycast's reading of the components: a graphic is only a graphic.
        if (auto* g = GameObject::componentAs<Graphic>(raw)) {
            t.graphics.push_back(g);
            continue;
        }
        if (!e.rect && (e.rect = GameObject::componentAs<RectTransform>(raw))) continue;
        if (!e.canvasGroup && (e.canvasGroup = GameObject::componentAs<CanvasGroup>(raw))) continue;
        if (!e.mask) e.mask = GameObject::componentAs<RectMask>(raw) != nullptr;
    }
    // Must be counted before the children are added, since they append their graphics to the same
    // array.
    e.graphicCount = static_cast<uint32_t>(t.graphics.size()) - e.firstGraphic;
    t.entries.push_back(e);
    // Children keep their order, so each one's previous entry is searched for after the last found.
    uint32_t next = before != kNoEntry ? before + 1 : kNoEntry;
    const uint32_t oldEnd = before != kNoEntry ? old[before].end : 0;
    for (GameObject* c : o->children()) {
        uint32_t found = kNoEntry;
        // Hops from sibling to sibling through `end`. If A, B, C became A, C, the search for C
        // starts after A and passes over B. A child not found leaves `next` alone and is read
        // afresh, so a reordered child costs time, not correctness.
        for (uint32_t k = next; next != kNoEntry && k < oldEnd; k = old[k].end)
            if (old[k].object == c) {
                found = k;
                next = old[k].end;
                break;
            }
        addToTree(t, c, found);
    }
    // Known only once the children are in. It is written through the index because growing the
    // array may have moved the entries.
    t.entries[index].end = static_cast<uint32_t>(t.entries.size());
}

// Lays out the children of an active object. `area` is the rectangle the object itself was just laid
// out in (its parentArea()), so its own rectangle needs no walk up the parents; null for a root.
void UiSystem::layoutEntry(const CanvasTree& tree, uint32_t index, const UiRect* area) {
    const TreeEntry& own = tree.entries[index];
    // Comes before this object's rectangle is read, since a group with fitContent can resize its
    // own object.
    if (own.layoutGroup && own.layoutGroup->enabled()) own.layoutGroup->arrange();
    if (own.end == index + 1) return;
    // Laying out the children moves them but never resizes this object, so its rectangle holds for all.
    const UiRect parent = !own.rect                            ? RectTransform::rectOf(own.object)
                          : area && !own.rect->isCanvasRoot() ? own.rect->rectIn(*area)
                                                              : own.rect->rect();
    UiRect safe;
    const UiRect* safeArea = nullptr;
    // Only a canvas root passes on a safe area, so it affects direct children; deeper elements
    // follow their parent's rectangle.
    if (own.rect && own.rect->isCanvasRoot() && own.canvas) {
        safe = own.canvas->safeRect();
        safeArea = &safe;
    }
    // Stepping to `end` visits direct children only. An inactive child is still placed itself, but
    // its subtree is not entered.
    for (uint32_t i = index + 1; i < own.end; i = tree.entries[i].end) {
        const TreeEntry& child = tree.entries[i];
        UiRect childArea;
        if (child.rect) {
            childArea = child.rect->areaIn(parent, safeArea);
            // Most elements stand still from frame to frame: only those that would move are placed.
            if (!child.rect->placedIn(childArea, child.object->transform().localStamp())) child.rect->layoutIn(childArea);
        }
        // A leaf has nothing to lay out but its own list, which it lacks most of the time.
        if (child.object->activeInHierarchy() && (child.end != i + 1 || child.layoutGroup))
            layoutEntry(tree, i, child.rect ? &childArea : nullptr);
    }
}

// Leaves in `best` the last matching graphic in paint order, so a child or later sibling overrides
// an earlier hit. `clip` is passed by value, so a mask narrows it for its own subtree alone.
void UiSystem::raycastEntry(const CanvasTree& tree, uint32_t index, Vector2 p, Vector4 clip, Graphic*& best) const {
    const TreeEntry& e = tree.entries[index];
    // A group that doesn't block raycasts or isn't interactable hides its whole subtree from
    // touches, its own graphics included.
    if (CanvasGroup* g = e.canvasGroup; g && g->enabled() && (!g->blocksRaycasts || !g->interactable)) return;
    RectTransform* rt = e.rect;
    if (rt && e.mask) {
        clip = intersect(clip, screenBounds(*rt));
        if (!inside(clip, p)) return;
    }
    // Every graphic of one object shares its rectangle: the last one that takes events is on top.
    Graphic* target = nullptr;
    for (uint32_t k = 0; k < e.graphicCount; ++k)
        if (Graphic* g = tree.graphics[e.firstGraphic + k]; g->enabled() && g->raycastTarget) target = g;
    if (target && rt && inside(clip, p) && rt->containsWorldPoint(p)) best = target;
    // Children are tested even when the point misses this object, because without a mask they may
    // stick out of its rectangle.
    for (uint32_t i = index + 1; i < e.end; i = tree.entries[i].end)
        if (tree.entries[i].object->activeInHierarchy()) raycastEntry(tree, i, p, clip, best);
}

void UiSystem::layout() {
    const auto& ordered = orderedCanvases();
    // Trees of canvases that are no longer laid out are dropped (their roots may be gone).
    std::erase_if(trees_, [&](const CanvasTree& t) {
        return std::none_of(ordered.begin(), ordered.end(), [&](Canvas* c) { return c->gameObject() == t.root; });
    });
    for (Canvas* c : ordered) {
        c->refresh();
        layoutEntry(tree(c->gameObject()), 0, nullptr);
    }
}

// Goes from the topmost canvas down and stops at the first one with a hit. tree() compares the
// stamp here too, so objects added or removed since the last layout are taken into account.
Graphic* UiSystem::raycast(Vector2 p) const {
    const auto& ordered = orderedCanvases();
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        Graphic* best = nullptr;
        const CanvasTree& t = tree((*it)->gameObject());
        // raycastEntry checks only the children for being active, so the root is checked here.
        if (t.root->activeInHierarchy()) raycastEntry(t, 0, p, Vector4(-1e9f, -1e9f, 1e9f, 1e9f), best);
        if (best) return best;
    }
    return nullptr;
}

void UiSystem::buildGeometry(std::vector<UiVertex>& out) {
    UiGeometry geo(out);
    for (Canvas* c : orderedCanvases()) {
        GameObject* root = c->gameObject();
        // geometryNode applies the root's own local matrix, so it must start from the parent's
        // world matrix, or identity without a parent.
        const Transform* parent = root->transform().parent();
        geometryNode(root, parent ? parent->localToWorldMatrix() : Matrix4(1.0f), geo);
    }
}

// The result points into pointers_, so it must not be used after an entry is added or removed.
UiSystem::Pointer* UiSystem::pointer(int fingerId) {
    for (Pointer& p : pointers_)
        if (p.fingerId == fingerId) return &p;
    return nullptr;
}

void UiSystem::releasePointer(int fingerId) {
    pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(),
                                   [fingerId](const Pointer& p) { return p.fingerId == fingerId; }),
                    pointers_.end());
}

void UiSystem::handleTouches() {
    InputSystem* input = scene_.findSystem<InputSystem>();
    if (!input) return;
    for (const Touch& t : input->touches()) {
        switch (t.phase) {
            case TouchPhase::Began: {
                // Drops any entry left under this finger id, so pointer() can't find an older
                // touch first.
                releasePointer(t.fingerId);
                Graphic* hit = raycast(t.position);
                Pointer p;
                p.fingerId = t.fingerId;
                p.start = t.position;
                if (Button* b = buttonAt(hit); b && b->interactable) {
                    p.button = b;
                    b->setPressed(true);
                }
                p.scroll = scrollAt(hit);
                // A touch that met neither a button nor a scroll view isn't tracked, and its later
                // phases are ignored.
                if (p.button || p.scroll) pointers_.push_back(p);
                break;
            }
            case TouchPhase::Moved: {
                Pointer* p = pointer(t.fingerId);
                if (!p) break;
                if (ScrollRect* s = p->scroll.get(); s && !p->dragging &&
                                                     glm::length(t.position - p->start) > kDragThresholdPixels) {
                    // The scroll takes the touch over for good: the button is released and
                    // forgotten, so lifting the finger after a drag never clicks.
                    p->dragging = true;
                    if (Button* b = p->button.get()) b->setPressed(false);
                    p->button.reset();
                    s->beginDrag(t.position);
                }
                if (p->dragging) {
                    if (ScrollRect* s = p->scroll.get()) s->drag(t.position);
                } else if (Button* b = p->button.get()) {
                    // Sliding off the button shows it released and sliding back presses it again,
                    // as long as no drag has begun.
                    b->setPressed(buttonAt(raycast(t.position)) == b);
                }
                break;
            }
            case TouchPhase::Ended:
            case TouchPhase::Canceled: {
                Pointer* p = pointer(t.fingerId);
                if (!p) break;
                if (ScrollRect* s = p->scroll.get(); s && p->dragging) s->endDrag();
                // Copied out because releasePointer erases the entry that p points to.
                Ref<Button> button = p->button;
                releasePointer(t.fingerId);
                if (Button* b = button.get()) {
                    // Only a touch that ends over the same button clicks. A cancelled one just
                    // releases it.
                    const bool inside = t.phase == TouchPhase::Ended && buttonAt(raycast(t.position)) == b;
                    b->setPressed(false);
                    if (inside) b->clickNow();
                }
                break;
            }
            case TouchPhase::Stationary: break;
        }
    }
}

void UiSystem::onInput(Scene&) {
    layout();
    handleTouches();
}

void UiSystem::onRender(Scene& scene) {
    RenderWorld* world = scene.findSystem<RenderWorld>();
    if (!world || !world->rendering()) return;
    // The callback captures this system, so the system must still exist whenever the callback is
    // run.
    world->setUiBuilder([this](std::vector<UiVertex>& out) { buildGeometry(out); });
}

// Lays out once more, so elements moved or resized since onInput are placed again.
void UiSystem::onEndFrame(Scene&) { layout(); }

UiSystem* EventSystem::system() {
    Scene* s = Scene::current();
    return s ? &s->system<UiSystem>() : nullptr;
}

bool EventSystem::isPointerOverUI(Vector2 p) {
    UiSystem* ui = system();
    return ui && ui->isPointerOverUI(p);
}

// False when there is no current scene, no input system or no touch with this id.
bool EventSystem::isPointerOverGameObject(int fingerId) {
    Scene* s = Scene::current();
    InputSystem* input = s ? s->findSystem<InputSystem>() : nullptr;
    const Touch* t = input ? input->findTouch(fingerId) : nullptr;
    return t && isPointerOverUI(t->position);
}

}  // namespace engine
