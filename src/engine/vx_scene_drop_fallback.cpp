// Weak stand-ins for the scene's z-order and drop-target operations that the
// pointer and drag code calls. The scene's own definitions (vx_scene.cpp)
// replace these at link time; this file goes once they are in every branch.

#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "platform/arith.h"

#include <algorithm>

namespace mirelo {

[[gnu::weak]] void TVXScene::BringToFront(TVXObjBase* obj)
{
    if (Designing || !obj)
        return;
    TVXObjList& list = ListOf(obj);
    const int32_t at = IndexIn(list, obj);
    if (at >= 0)
        std::rotate(list.begin() + at, list.begin() + at + 1, list.end());
}

[[gnu::weak]] TVXObjBase* TVXScene::SearchObjBelow(TVXObjBase* obj)
{
    if (!obj)
        return nullptr;
    TVXObjList& list = ListOf(obj);
    const int32_t at = IndexIn(list, obj);
    if (at <= 0)
        return nullptr;
    const TRectF own = obj->ObjRect();
    const TRect rect {Round(own.Left), Round(own.Top), Round(own.Right), Round(own.Bottom)};
    TVXObjBase* winner = nullptr;
    int64_t best = 0;
    for (int32_t i = at - 1; i >= 0 && i < int32_t(list.size()); --i) {
        TVXObjBase* candidate = list[size_t(i)]->IntersectWith(obj, rect);
        if (!candidate)
            continue;
        const TRectF other = candidate->ObjRect();
        const double w = double(std::min(own.Right, other.Right)) - double(std::max(own.Left, other.Left));
        const double h = double(std::min(own.Bottom, other.Bottom)) - double(std::max(own.Top, other.Top));
        if (!(w > 0) || !(h > 0))
            continue;
        const int64_t area = Round64(w * h);
        if (area > best) {
            best = area;
            winner = candidate;
        }
    }
    return winner;
}

} // namespace mirelo
