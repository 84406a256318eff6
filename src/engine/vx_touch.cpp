/*
 * Tracks up to five fingers as fixed slots. TouchEvent hands point i to slot i, and the slot turns
 * the action into its own down, move or up call with the shared handlers. Whenever the number of
 * points changes, or an up arrives, every touched slot is released first so that each slot's down
 * and up stay paired.
 */
#include "engine/vx_touch.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

void TVXTouchItem::TouchDown(TPointF Pt)
{
    // A second down does not fire OnItemDown again.
    if (Touched)
        return;
    Touched = true;
    Location = Pt;
    if (OnItemDown)
        OnItemDown(this);
}

void TVXTouchItem::TouchMove(TPointF Pt)
{
    // A move on an untouched slot fires OnItemDown, not OnItemMove.
    if (!Touched) {
        TouchDown(Pt);
        return;
    }
    Location = Pt;
    if (OnItemMove)
        OnItemMove(this);
}

void TVXTouchItem::TouchUp(TPointF)
{
    if (!Touched)
        return;
    // Touched is cleared before the handler runs. Control is reset only afterwards, so the up
    // handler still sees the object that took the press. The point argument is unused: Location
    // keeps the last down or move.
    Touched = false;
    if (OnItemUp)
        OnItemUp(this);
    Control.Reset();
}

bool TVXTouchItem::HasTouch(const std::vector<TTouchPoint>& Touches) const
{
    // Both 10.4 and 9.6 round to 10, so nearby points can match.
    const auto lx = std::lround(Location.X);
    const auto ly = std::lround(Location.Y);
    return std::any_of(Touches.begin(), Touches.end(), [&](const TTouchPoint& p) {
        return std::lround(p.Location.X) == lx && std::lround(p.Location.Y) == ly;
    });
}

TVXTouchManager::TVXTouchManager()
{
    for (auto& slot : FTouches)
        slot = std::make_unique<TVXTouchItem>();
    // Only slot 0 is marked as the first finger.
    FTouches[0]->FirstFinger = true;
}

TVXTouchManager::~TVXTouchManager() = default;

void TVXTouchManager::ReleaseAll()
{
    for (auto& slot : FTouches)
        if (slot->Touched)
            slot->TouchUp(slot->Location);
}

void TVXTouchManager::TouchEvent(const std::vector<TTouchPoint>& Touches, TTouchAction Action)
{
    // Going from two points to one releases both slots; slot 0 then takes the new action, so a
    // Move starts it again as a down.
    const int32_t count = int32_t(std::min<size_t>(Touches.size(), SlotCount));
    // Compared with the capped count, so a sixth finger does not release the
    // others on every move.
    if (count != FTouchCount)
        ReleaseAll();
    FTouchCount = count;
    for (int32_t i = 0; i < count; ++i) {
        const TPointF pt = Touches[size_t(i)].Location;
        switch (Action) {
        case TTouchAction::Up:
            FTouches[size_t(i)]->TouchUp(pt);
            break;
        case TTouchAction::Down:
            FTouches[size_t(i)]->TouchDown(pt);
            break;
        case TTouchAction::Move:
            FTouches[size_t(i)]->TouchMove(pt);
            break;
        case TTouchAction::Cancel:
            // Cancel sends nothing to the slots, but a change in the point count still releases
            // them.
            break;
        }
    }
    if (Action == TTouchAction::Up) {
        // An up action releases every slot, also those beyond the points in Touches.
        ReleaseAll();
        FTouchCount = 0;
    }
}

void TVXTouchManager::DisableTouches()
{
    for (auto& slot : FTouches) {
        // No handlers run, unlike ReleaseAll.
        slot->Touched = false;
        slot->Control.Reset();
    }
    FTouchCount = 0;
}

void TVXTouchManager::SetOnItemDown(TNotifyEvent handler)
{
    for (auto& slot : FTouches)
        slot->OnItemDown = handler;
}

void TVXTouchManager::SetOnItemMove(TNotifyEvent handler)
{
    for (auto& slot : FTouches)
        slot->OnItemMove = handler;
}

void TVXTouchManager::SetOnItemUp(TNotifyEvent handler)
{
    for (auto& slot : FTouches)
        slot->OnItemUp = handler;
}

} // namespace mirelo
