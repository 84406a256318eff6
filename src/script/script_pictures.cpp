/*
 * Owns the pictures scripts make, wrapping each in a script-picture object that formulas refer to,
 * and charges their pixel sizes to a picture budget. Adopt checks the count cap first and then the
 * byte budget; Free gives back what an entry was charged, and Clear resets the budget.
 */
#include "script/script_pictures.h"

#include "engine/kind_services.h"
#include "graphics/vx_dib_obj.h"
#include "script/script_caps.h"
#include "script/script_log.h"

#include <algorithm>

namespace mirelo {

TVXScriptPicture::TVXScriptPicture(std::unique_ptr<TDibObject> picture)
    : FPicture(std::move(picture))
{
    FStyle = kind::ScriptPicture;
    FWidth = FPicture->Width();
    FHeight = FPicture->Height();
}

TVXScriptPicture::~TVXScriptPicture() = default;

TDibObject* ScriptPictureOf(const TVXObjBase* obj)
{
    const auto* held = dynamic_cast<const TVXScriptPicture*>(obj);
    return held ? &held->Picture() : nullptr;
}

TScriptPictures::TScriptPictures()
    : FBudget(kMaxScriptPictureBytes)
{
}

TScriptPictures::~TScriptPictures() = default;

TVXObjBase* TScriptPictures::Adopt(std::unique_ptr<TDibObject> picture)
{
    if (!picture)
        return nullptr;
    const int64_t w = picture->Width();
    const int64_t h = picture->Height();
    if (Count() >= kMaxScriptPictures) {
        qCWarning(lcScript) << "script picture refused: already holding" << Count() << "pictures";
        return nullptr;
    }
    // A picture with no width or height is kept but charged nothing, and its entry records 0 x 0
    // so that Free gives nothing back.
    const bool empty = w <= 0 || h <= 0;
    if (!empty && !FBudget.Take(w, h)) {
        qCWarning(lcScript) << "script picture refused:" << w << "x" << h << "passes the pictures' budget of"
                            << FBudget.Max() << "bytes (" << FBudget.Used() << "in use)";
        return nullptr;
    }
    FList.push_back({ std::make_unique<TVXScriptPicture>(std::move(picture)), empty ? 0 : w, empty ? 0 : h });
    return FList.back().FObject.get();
}

bool TScriptPictures::Free(const TVXObjBase* obj)
{
    auto it = std::find_if(FList.begin(), FList.end(), [obj](const TEntry& e) { return e.FObject.get() == obj; });
    if (it == FList.end())
        return false;
    // Out of the list first, then freed.
    TEntry doomed = std::move(*it);
    FList.erase(it);
    // FWidth is zero only for an empty picture, which was never charged.
    if (doomed.FWidth > 0)
        FBudget.Give(doomed.FWidth, doomed.FHeight);
    return true;
}

bool TScriptPictures::CanTake(int64_t w, int64_t h) const
{
    if (Count() >= kMaxScriptPictures)
        return false;
    if (w <= 0 || h <= 0)
        return true;
    return PictureFits(w, h) && PictureBytes(w, h) <= FBudget.Max() - FBudget.Used();
}

void TScriptPictures::Clear()
{
    // The entries are swapped out, so the list is already empty while the pictures are destroyed;
    // the budget is reset instead of being given back entry by entry.
    std::vector<TEntry> doomed;
    doomed.swap(FList);
    FBudget.Reset();
}

} // namespace mirelo
