/*
 * Lends a scene object the font of a bitmap-font object, or the scene's font. Each Get re-checks
 * that the owner still exists, has the same font generation and still holds the same font pointer.
 * When any check fails, Get gives none.
 */
#include "objects/borrowed_font.h"

#include "engine/vx_scene.h"
#include "objects/vx_dib_font.h"

namespace mirelo {

TDibFont* TBorrowedFont::Get(const TVXScene* scene) const
{
    if (FSceneFont)
        return scene ? scene->Font : nullptr;
    if (!FFont)
        return nullptr;
    const auto* owner = dynamic_cast<const TVXObjDibFont*>(FSource.Get());
    if (!owner || owner->FontGeneration() != FGeneration || owner->Font() != FFont)
        return nullptr;
    return FFont;
}

bool TBorrowedFont::Borrow(TVXScene* scene, const QString& name)
{
    auto* owner = scene && !name.isEmpty() ? dynamic_cast<TVXObjDibFont*>(scene->GetObjectName(name)) : nullptr;
    if (!owner)
        return false;
    owner->SetActive(true);
    owner->Update();
    // An owner without a font switches the borrower to the scene font, and the call still counts
    // as success.
    if (!owner->Font()) {
        UseSceneFont();
        return true;
    }
    FFont = owner->Font();
    FSource = owner;
    FGeneration = owner->FontGeneration();
    FSceneFont = false;
    return true;
}

void TBorrowedFont::UseSceneFont()
{
    FFont = nullptr;
    FSource.Reset();
    FSceneFont = true;
}

void TBorrowedFont::Clear()
{
    FFont = nullptr;
    FSource.Reset();
    FSceneFont = false;
}

} // namespace mirelo
