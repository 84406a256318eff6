#pragma once

// The drawn pointer: an animated picture the player draws into the scene
// bitmap at the pointer position, from a list of cursor entries (picture,
// frame count, speed, hot spot) that the player keeps and scripts extend.

#include <cstdint>
#include <functional>

namespace mirelo {

class TDibObject;
class TObject;
class TVXDibContext;

// One cursor entry. The picture is either a horizontal strip of equal frames
// or a picture with a frame list. Not owned: it belongs to a scene's picture
// entries or to the engine's picture resources.
struct TDibCursorInfoItem {
    TDibObject* dciDib = nullptr;
    // Frames of the strip; replaced by the frame list's count when the picture
    // has one. Kept at least 1 by the cursor.
    uint16_t dciFrames = 0;
    // Player frames per cursor frame; below 1 acts as 1.
    int32_t dciSpeed = 0;
    // The pixel of the picture that sits at the pointer position.
    int32_t dciHotX = 0;
    int32_t dciHotY = 0;
};

// The scene's cursor requests.
using TAddCursorProc = std::function<void(TObject* Sender, TDibObject* ADib, int32_t AFrameCount, int32_t ASpeed,
                                          int32_t AHotX, int32_t AHotY, int32_t& ID)>;
using TReplaceCursorProc = std::function<void(TObject* Sender, int32_t ID, TDibObject* ADib, int32_t AFrameCount,
                                              int32_t ASpeed, int32_t AHotX, int32_t AHotY)>;
using TShowCursorProc = std::function<void(TObject* Sender, bool AVisible)>;
using TGetCursorCountProc = std::function<void(TObject* Sender, int32_t& ACount)>;
using TGetCursorVisibleProc = std::function<void(TObject* Sender, bool& AVisible)>;

class TDibCursor {
public:
    TDibCursor() = default;

    // Shows the entry (none: keeps showing nothing new) from its first frame.
    void SetCursor(TDibCursorInfoItem* AInfo);
    TDibCursorInfoItem* Info() const { return FInfo; }
    // One player frame: counts down, advances the frame when due, then draws.
    void Action(TVXDibContext& ADib);
    // Draws the current frame with the hot spot at (X, Y).
    void DrawOn(TVXDibContext& ADib) const;
    // The shown entry forgets its picture (its scene is being emptied).
    void InvalidDib();

    void SetPosition(int32_t x, int32_t y)
    {
        FX = x;
        FY = y;
    }
    int32_t X() const { return FX; }
    int32_t Y() const { return FY; }
    uint16_t CurrentFrame() const { return FCurrentFrame; }
    int32_t FrameWidth() const { return FWidth; }
    int32_t FrameHeight() const { return FHeight; }

private:
    // The entry's speed, at least 1.
    int32_t Speed() const;
    bool HasFrameList() const;

    TDibCursorInfoItem* FInfo = nullptr;
    uint16_t FCurrentFrame = 0;
    int32_t FCount = 0;
    int32_t FX = 0;
    int32_t FY = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
};

} // namespace mirelo
