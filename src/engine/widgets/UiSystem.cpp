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

constexpr float kDragThresholdPixels = 12.0f;

Vector4 screenBounds(const RectTransform& rt) {
    Vector2 lo(1e9f), hi(-1e9f);
    for (const Vector2& c : rt.worldCorners()) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return Vector4(lo, hi);
}

Vector4 intersect(const Vector4& a, const Vector4& b) {
    return Vector4(std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w));
}

bool inside(const Vector4& clip, Vector2 p) { return p.x >= clip.x && p.x <= clip.z && p.y >= clip.y && p.y <= clip.w; }

// The parts of an object the layout pass reads, found in one walk over its components.
struct LayoutParts {
    RectTransform* rect = nullptr;
    LayoutGroup* group = nullptr;  // the first one, enabled or not
};

LayoutParts layoutParts(const GameObject* o) {
    LayoutParts parts;
    for (const auto& c : o->components()) {
        if (c->removed()) continue;
        if (!parts.rect)
            if (auto* rt = GameObject::componentAs<RectTransform>(c.get())) {
                parts.rect = rt;
                continue;
            }
        if (!parts.group) parts.group = GameObject::componentAs<LayoutGroup>(c.get());
    }
    return parts;
}

// Lays out the children of an active object. `area` is the rectangle the object itself was just laid
// out in (its parentArea()), so its own rectangle needs no walk up the parents; null for a root.
void layoutNode(GameObject* o, const LayoutParts& own, const UiRect* area) {
    if (own.group && own.group->enabled()) own.group->arrange();
    if (o->children().empty()) return;
    // Laying out the children moves them but never resizes this object, so its rectangle holds for all.
    const UiRect parent = !own.rect                            ? RectTransform::rectOf(o)
                          : area && !own.rect->isCanvasRoot() ? own.rect->rectIn(*area)
                                                              : own.rect->rect();
    UiRect safe;
    const UiRect* safeArea = nullptr;
    if (own.rect && own.rect->isCanvasRoot())
        if (const Canvas* canvas = o->getComponent<Canvas>()) {
            safe = canvas->safeRect();
            safeArea = &safe;
        }
    for (GameObject* c : o->children()) {
        const LayoutParts parts = layoutParts(c);
        UiRect childArea;
        if (parts.rect) {
            childArea = parts.rect->areaIn(parent, safeArea);
            parts.rect->layoutIn(childArea);
        }
        if (c->activeInHierarchy()) layoutNode(c, parts, parts.rect ? &childArea : nullptr);
    }
}

// What a raycast reads of one object, found in one walk over its components.
struct RaycastParts {
    CanvasGroup* group = nullptr;  // the first one
    RectTransform* rect = nullptr;
    bool mask = false;
    Graphic* target = nullptr;  // the last enabled Graphic with raycastTarget: it is drawn on top
};

RaycastParts raycastParts(const GameObject* o) {
    RaycastParts parts;
    for (const auto& c : o->components()) {
        if (c->removed()) continue;
        Component* raw = c.get();
        if (auto* g = GameObject::componentAs<Graphic>(raw)) {
            if (g->enabled() && g->raycastTarget) parts.target = g;
        } else if (!parts.rect && (parts.rect = GameObject::componentAs<RectTransform>(raw))) {
        } else if (!parts.group && (parts.group = GameObject::componentAs<CanvasGroup>(raw))) {
        } else if (!parts.mask) {
            parts.mask = GameObject::componentAs<RectMask>(raw) != nullptr;
        }
    }
    return parts;
}

void raycastNode(GameObject* o, Vector2 p, Vector4 clip, Graphic*& best) {
    if (!o->activeInHierarchy()) return;
    const RaycastParts parts = raycastParts(o);
    if (CanvasGroup* g = parts.group; g && g->enabled() && (!g->blocksRaycasts || !g->interactable)) return;
    RectTransform* rt = parts.rect;
    if (rt && parts.mask) {
        clip = intersect(clip, screenBounds(*rt));
        if (!inside(clip, p)) return;
    }
    // Every graphic of one object shares its rectangle: the last one that takes events is on top.
    if (parts.target && rt && inside(clip, p) && rt->containsWorldPoint(p)) best = parts.target;
    for (GameObject* c : o->children()) raycastNode(c, p, clip, best);
}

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
        world = glm::translate(Matrix4(1.0f), c) * glm::scale(Matrix4(1.0f), Vector3(b->pressedScale, b->pressedScale, 1)) *
                glm::translate(Matrix4(1.0f), -c) * world;
    }
    if (geo.alpha > 0.002f) {
        geo.setMatrix(world);
        for (const auto& c : o->components())
            if (auto* g = GameObject::componentAs<Graphic>(c.get()); g && !g->removed() && g->enabled()) g->buildGeometry(geo);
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

const std::vector<Canvas*>& UiSystem::orderedCanvases() const {
    std::vector<Canvas*>& out = ordered_;
    out.clear();
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->gameObject()->siblingIndex() < b->gameObject()->siblingIndex();
    });
    return out;
}

void UiSystem::layout() {
    for (Canvas* c : orderedCanvases()) {
        c->refresh();
        GameObject* root = c->gameObject();
        layoutNode(root, layoutParts(root), nullptr);
    }
}

Graphic* UiSystem::raycast(Vector2 p) const {
    const auto& ordered = orderedCanvases();
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        Graphic* best = nullptr;
        raycastNode((*it)->gameObject(), p, Vector4(-1e9f, -1e9f, 1e9f, 1e9f), best);
        if (best) return best;
    }
    return nullptr;
}

void UiSystem::buildGeometry(std::vector<UiVertex>& out) {
    UiGeometry geo(out);
    for (Canvas* c : orderedCanvases()) {
        GameObject* root = c->gameObject();
        const Transform* parent = root->transform().parent();
        geometryNode(root, parent ? parent->localToWorldMatrix() : Matrix4(1.0f), geo);
    }
}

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
                if (p.button || p.scroll) pointers_.push_back(p);
                break;
            }
            case TouchPhase::Moved: {
                Pointer* p = pointer(t.fingerId);
                if (!p) break;
                if (ScrollRect* s = p->scroll.get(); s && !p->dragging &&
                                                     glm::length(t.position - p->start) > kDragThresholdPixels) {
                    p->dragging = true;
                    if (Button* b = p->button.get()) b->setPressed(false);
                    p->button.reset();
                    s->beginDrag(t.position);
                }
                if (p->dragging) {
                    if (ScrollRect* s = p->scroll.get()) s->drag(t.position);
                } else if (Button* b = p->button.get()) {
                    b->setPressed(buttonAt(raycast(t.position)) == b);
                }
                break;
            }
            case TouchPhase::Ended:
            case TouchPhase::Canceled: {
                Pointer* p = pointer(t.fingerId);
                if (!p) break;
                if (ScrollRect* s = p->scroll.get(); s && p->dragging) s->endDrag();
                Ref<Button> button = p->button;
                releasePointer(t.fingerId);
                if (Button* b = button.get()) {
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
    world->setUiBuilder([this](std::vector<UiVertex>& out) { buildGeometry(out); });
}

void UiSystem::onEndFrame(Scene&) { layout(); }

UiSystem* EventSystem::system() {
    Scene* s = Scene::current();
    return s ? &s->system<UiSystem>() : nullptr;
}

bool EventSystem::isPointerOverUI(Vector2 p) {
    UiSystem* ui = system();
    return ui && ui->isPointerOverUI(p);
}

bool EventSystem::isPointerOverGameObject(int fingerId) {
    Scene* s = Scene::current();
    InputSystem* input = s ? s->findSystem<InputSystem>() : nullptr;
    const Touch* t = input ? input->findTouch(fingerId) : nullptr;
    return t && isPointerOverUI(t->position);
}

}  // namespace engine
