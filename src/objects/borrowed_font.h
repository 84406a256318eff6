#pragma once

// A bitmap font that a scene object borrows from a bitmap-font object of its
// scene (kind 40), named by the object's font name, or else the scene's own
// font. The borrower holds the owner by a weak reference and notes the
// owner's font generation, so a font the owner reloaded, released or took
// away with it is never used.

#include "engine/vx_weak.h"

#include <QString>

#include <cstdint>

namespace mirelo {

class TDibFont;
class TVXScene;

class TBorrowedFont {
public:
    // The font in use: the owner's while it still holds it, or the scene's
    // own font after UseSceneFont; none otherwise.
    TDibFont* Get(const TVXScene* scene) const;
    // Looks the bitmap-font object of that name up, makes it active and
    // updated, and borrows its font (the scene's font when it holds none).
    // False, with nothing changed, when the scene has no such object.
    bool Borrow(TVXScene* scene, const QString& name);
    void UseSceneFont();
    bool SceneFont() const { return FSceneFont; }
    void Clear();

private:
    TDibFont* FFont = nullptr;
    TVXObjRef FSource;
    uint32_t FGeneration = 0;
    bool FSceneFont = false;
};

} // namespace mirelo
