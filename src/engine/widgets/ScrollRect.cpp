/*
 * Moves scrolling content with the pointer, glides and springs it after release, and arranges
 * lists and grids of children. Pointer moves are converted to view units, and drag(), lateUpdate()
 * and setNormalizedPosition() all end in moveContent(), which drops the axes that are switched
 * off. Content bounds are measured afresh in the view's space each time, so no scroll offset is
 * stored. A drag must start with beginDrag(), and lateUpdate() leaves the content alone until
 * endDrag().
 */
#include "engine/widgets/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"

namespace engine {

KNOCKOUT_COMPONENT(ScrollRect);
KNOCKOUT_COMPONENT(LayoutGroup);

RectTransform* ScrollRect::view() const { return gameObject()->getComponent<RectTransform>(); }

Vector2 ScrollRect::toViewUnits(Vector2 d) const {
    const Vector3 s = transform().lossyScale();
    // An axis scaled to almost nothing yields no movement instead of a division by zero.
    return Vector2(std::abs(s.x) > 1e-6f ? d.x / s.x : 0, std::abs(s.y) > 1e-6f ? d.y / s.y : 0);
}

// Content bounds in the view's own space.
static UiRect boundsInView(const RectTransform& view, const RectTransform& content) {
    // Taking the extremes of all four corners also covers content that is rotated or scaled
    // relative to the view.
    const auto corners = content.worldCorners();
    Vector2 lo(1e9f), hi(-1e9f);
    for (const Vector2& c : corners) {
        const Vector2 p(view.transform().inverseTransformPoint(Vector3(c, 0)));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return UiRect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 ScrollRect::overscroll() const {
    RectTransform* v = view();
    RectTransform* c = content.get();
    if (!v || !c) return Vector2(0.0f);
    const UiRect vr = v->rect();
    const UiRect cr = boundsInView(*v, *c);
    Vector2 fix(0.0f);
    if (horizontal) {
        // Content that fits is held at the left edge; wider content is corrected only when one of
        // its edges has come inside the view.
        if (cr.width <= vr.width)
            fix.x = vr.x - cr.x;
        else if (cr.x > vr.x)
            fix.x = vr.x - cr.x;
        else if (cr.x + cr.width < vr.x + vr.width)
            fix.x = vr.x + vr.width - (cr.x + cr.width);
    }
    if (vertical) {
        const float cTop = cr.y + cr.height, vTop = vr.y + vr.height;
        // Content that fits is held at the top. For taller content, a top at 70 in a view whose
        // top is 100 gives a fix of +30.
        if (cr.height <= vr.height)
            fix.y = vTop - cTop;
        else if (cTop < vTop)
            fix.y = vTop - cTop;
        else if (cr.y > vr.y)
            fix.y = vr.y - cr.y;
    }
    return fix;
}

void ScrollRect::moveContent(Vector2 delta) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    if (delta == Vector2(0.0f)) return;
    // View units to the content's parent units.
    const Vector3 vs = transform().lossyScale();
    const Vector3 ps = c->transform().parent() ? c->transform().parent()->lossyScale() : Vector3(1.0f);
    // With a view scale of 2 and a parent scale of 1, 10 view units become 20 parent units; the
    // scales cancel when the view is the content's parent.
    const Vector2 d(delta.x * vs.x / ps.x, delta.y * vs.y / ps.y);
    c->setAnchoredPosition(c->getAnchoredPosition() + d);
}

void ScrollRect::beginDrag(Vector2 p) {
    dragging_ = true;
    lastPointer_ = p;
    velocity_ = Vector2(0.0f);
}

void ScrollRect::drag(Vector2 p) {
    if (!dragging_) return;
    Vector2 delta = toViewUnits(p - lastPointer_);
    lastPointer_ = p;
    // Half the pull beyond the edges, like a rubber band.
    const Vector2 over = overscroll();
    // The correction and the pull having opposite signs means the content is being dragged further
    // out: with over.x = 30, a delta of -10 becomes -5, while +10 stays whole.
    if (over.x != 0 && (over.x > 0) != (delta.x > 0)) delta.x *= 0.5f;
    if (over.y != 0 && (over.y > 0) != (delta.y > 0)) delta.y *= 0.5f;
    moveContent(delta);
    const float dt = std::max(Time::unscaledDeltaTime(), 1e-3f);
    // Averages with the earlier speed to smooth out jitter: two moves of 10 units in 0.02 s each
    // give 250, then 375 units per second. The floor on dt avoids dividing by zero.
    velocity_ = velocity_ * 0.5f + (delta / dt) * 0.5f;
}

// The velocity is kept, so lateUpdate() can glide on from it.
void ScrollRect::endDrag() { dragging_ = false; }

void ScrollRect::lateUpdate() {
    if (dragging_ || !content) return;
    const float dt = Time::unscaledDeltaTime();
    if (dt <= 0) return;
    const Vector2 over = overscroll();
    Vector2 move(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        // The spring takes over an axis that is out of bounds and clears its glide, which would
        // otherwise push the content out again.
        if (over[axis] != 0) {
            float v = springVelocity_[axis];
            const float step = smoothApproach(0.0f, over[axis], v, elasticity, dt);
            springVelocity_[axis] = v;
            move[axis] = step;
            velocity_[axis] = 0;
        } else if (inertia) {
            springVelocity_[axis] = 0;
            // The power of dt makes the slowdown independent of frame rate: at 0.135, a speed of
            // 1000 falls to about 367 after half a second and 135 after one.
            velocity_[axis] *= std::pow(decelerationRate, dt);
            if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
            move[axis] = velocity_[axis] * dt;
        }
    }
    moveContent(move);
}

Vector2 ScrollRect::normalizedPosition() {
    RectTransform* v = view();
    RectTransform* c = content.get();
    if (!v || !c) return Vector2(0.0f);
    const UiRect vr = v->rect();
    const UiRect cr = boundsInView(*v, *c);
    Vector2 out(0.0f);
    const float spanX = cr.width - vr.width, spanY = cr.height - vr.height;
    // Content that fits reports left and top (0 and 1), matching where overscroll() holds it.
    out.x = spanX > 0 ? std::clamp((vr.x - cr.x) / spanX, 0.0f, 1.0f) : 0.0f;
    out.y = spanY > 0 ? std::clamp((vr.y - cr.y) / spanY, 0.0f, 1.0f) : 1.0f;
    return out;
}

void ScrollRect::setNormalizedPosition(Vector2 n) {
    RectTransform* v = view();
    RectTransform* c = content.get();
    if (!v || !c) return;
    const UiRect vr = v->rect();
    const UiRect cr = boundsInView(*v, *c);
    Vector2 delta(0.0f);
    const float spanX = cr.width - vr.width, spanY = cr.height - vr.height;
    if (spanX > 0) delta.x = (vr.x - spanX * std::clamp(n.x, 0.0f, 1.0f)) - cr.x;
    // With content 300 high in a view of 100 the span is 200, so n.y = 0.25 puts the content's
    // bottom 50 below the view's. An axis that fits is not moved.
    if (spanY > 0) delta.y = (vr.y - spanY * std::clamp(n.y, 0.0f, 1.0f)) - cr.y;
    // Stops an earlier glide from carrying the content away from the requested position.
    velocity_ = Vector2(0.0f);
    moveContent(delta);
}

void ScrollRect::setVerticalNormalizedPosition(float v) { setNormalizedPosition(Vector2(normalizedPosition().x, v)); }

void LayoutGroup::arrange() {
    RectTransform* self = gameObject()->getComponent<RectTransform>();
    if (!self) return;
    std::vector<RectTransform*>& items = items_;
    // The list is rebuilt on each call; inactive children are skipped and leave no gap.
    items.clear();
    for (GameObject* c : gameObject()->children())
        if (c->activeSelf())
            if (RectTransform* rt = c->getComponent<RectTransform>()) items.push_back(rt);
    const float left = padding.x, right = padding.y, top = padding.z, bottom = padding.w;
    const bool grid = kind == "grid", horizontalList = kind == "horizontal";
    int cols = 1;
    if (grid) {
        // One spacing is added because the last column has no gap after it: a width of 320 with
        // cells of 100 and gaps of 10 gives 330 / 110 = 3 columns.
        cols = columns > 0 ? columns
                           : std::max(1, static_cast<int>((self->size().x - left - right + spacing.x) /
                                                          std::max(1.0f, cellSize.x + spacing.x)));
    } else if (horizontalList) {
        cols = std::max(1, static_cast<int>(items.size()));
    }
    // Rounds up, so 7 items in 3 columns take 3 rows.
    const int rows = items.empty() ? 0 : (static_cast<int>(items.size()) + cols - 1) / cols;
    for (size_t i = 0; i < items.size(); ++i) {
        const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        RectTransform* rt = items[i];
        const Vector2 cell = grid ? cellSize : rt->size();
        // Positions below are measured from the parent's top left corner, with y negative going
        // down.
        if (rt->anchorMin != Vector2(0, 1) || rt->anchorMax != Vector2(0, 1)) rt->setAnchors(Vector2(0, 1), Vector2(0, 1));
        if (grid) rt->setSizeDelta(cellSize);
        float x = left, y = -top;
        if (grid || horizontalList) {
            // In a horizontal list the column adds only the gaps, and the widths of earlier items
            // follow: after items of 50 and 80 with gaps of 10, the third starts at 150 plus the
            // left padding.
            x += static_cast<float>(col) * ((grid ? cellSize.x : 0) + spacing.x);
            if (horizontalList)
                for (size_t k = 0; k < i; ++k) x += items[k]->size().x;
            y -= static_cast<float>(row) * (cellSize.y + spacing.y);
        } else {
            for (size_t k = 0; k < i; ++k) y -= items[k]->size().y + spacing.y;
        }
        // Moves from the cell's top left corner to the pivot: a 100x100 cell at (110, 0) with a
        // centred pivot gives (160, -50).
        const Vector2 target(x + rt->pivot.x * cell.x, y - (1 - rt->pivot.y) * cell.y);
        if (rt->getAnchoredPosition() != target) rt->setAnchoredPosition(target);
    }
    // An empty group keeps its size, which also keeps the gap counts below from going under zero.
    if (!fitContent || items.empty()) return;
    Vector2 size = self->size();
    if (grid) {
        // A grid fits only its height, since its width may decide the number of columns.
        size.y = top + bottom + static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
    } else if (horizontalList) {
        float w = left + right;
        for (RectTransform* rt : items) w += rt->size().x;
        size.x = w + static_cast<float>(items.size() - 1) * spacing.x;
    } else {
        float h = top + bottom;
        for (RectTransform* rt : items) h += rt->size().y;
        size.y = h + static_cast<float>(items.size() - 1) * spacing.y;
    }
    // Resizing lays the children out again, so they follow the moved top left corner with their
    // anchored positions unchanged.
    if (size != self->size()) self->setSize(size);
}

}  // namespace engine
