/*
 * Counts the pictures objects make against one picture's limits and the scene's shared budget, and
 * holds one such picture. TOwnPicture takes its share before it makes a picture and gives it back
 * on every reset.
 */
#include "objects/own_picture.h"

#include "engine/vx_scene.h"
#include "graphics/picture_budget.h"
#include "graphics/vx_dib_obj.h"
#include "objects/objects_log.h"

namespace mirelo {

bool TObjectPictureShare::Take(TVXScene* scene, int64_t w, int64_t h, const char* what)
{
    bool fits = PictureFits(w, h);
    if (fits && scene) {
        // The budget is fetched once and kept, so later takes and the release reach the same
        // budget.
        if (!FBudget)
            FBudget = scene->ObjectPictures();
        fits = !FBudget || FBudget->Take(w, h);
    }
    if (!fits) {
        // Only the first refusal of a share is logged.
        if (!FLogged)
            qCWarning(lcObjects).noquote() << "object picture refused:" << what << w << "x" << h
                                           << "passes one picture's limits or the scene's total of"
                                           << TVXScene::kMaxObjectPictureBytes << "bytes";
        FLogged = true;
        return false;
    }
    // Sizes are recorded only when a budget counted them, so Release gives back exactly what was
    // taken.
    if (scene && FBudget)
        FTaken.emplace_back(w, h);
    return true;
}

void TObjectPictureShare::Release()
{
    if (FBudget) {
        for (const auto& [w, h] : FTaken)
            FBudget->Give(w, h);
    }
    FTaken.clear();
}

TOwnPicture::TOwnPicture() = default;

TOwnPicture::~TOwnPicture() = default;

TDibObject* TOwnPicture::Make(TVXScene* scene, int32_t w, int32_t h, const char* what)
{
    Reset();
    // Reset runs first, so a refused size leaves no picture and no share behind.
    if (w <= 0 || h <= 0 || !FShare.Take(scene, w, h, what))
        return nullptr;
    FDib = std::make_unique<TDibObject>(true);
    FDib->SetSize(w, h);
    return FDib.get();
}

TDibObject* TOwnPicture::MakeEmpty()
{
    Reset();
    FDib = std::make_unique<TDibObject>(true);
    return FDib.get();
}

void TOwnPicture::Reset()
{
    // The picture is dropped before its share is returned.
    FDib.reset();
    FShare.Release();
}

} // namespace mirelo
