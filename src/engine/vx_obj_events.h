#pragma once

// Event codes of scene objects and the table of the 22 event-script slots.
//
// The code is the byte stored before each script list in an object record and
// the style of the script's run. Codes 15 to 18 and 22 are not stored events:
// kinds use them as the run style of their User script. Custom script n of a
// kind is stored under 100 + n.

#include "engine/vx_types.h"

#include <array>
#include <cstdint>

namespace mirelo {

enum TVXEventCode : uint8_t {
    ecClick = 1,
    ecMove = 2,
    ecEnd = 3,
    ecMouseDown = 4,
    ecMouseUp = 5,
    ecCollide = 6,
    ecAction = 7,
    ecDrop = 8,
    ecSoundEnd = 9,
    ecUser = 10,
    ecProc = 11,
    ecShow = 12,
    ecHide = 13,
    ecDraw = 14,
    ecMouseOver = 19,
    ecMouseLeave = 20,
    ecMouseWheel = 21,
    ecBeforeDraw = 23,
    ecDblClk = 24,
    ecSwipe = 25,
    ecTransform = 26,
    ecAnimationEnd = 27,
};

// Run styles kinds give the scripts of their own occasions (never stored as
// event codes); each declares its event variables (macro_runner.cpp).
enum TVXKindRunStyle : uint8_t {
    rsData = 15,        // "$DataID", "$DataText"
    rsItem = 16,        // "$ItemText", "$ItemHeight", "$ItemIndex"
    rsFrameChange = 17, // "$OldFrame", "$NewFrame"
    rsKey = 18,         // "$Key"
    rsPathObject = 22,  // "$Object", "$ItemIndex"
    rsEvent = 60,       // "$Event"
};

// The first code of custom scripts: custom script n is stored under 100 + n.
inline constexpr int32_t CustomMacroCodeBase = 100;
// Custom script numbers fit the code byte: 1..155.
inline constexpr int32_t MaxCustomMacroCount = 255 - CustomMacroCodeBase;

// The event-script slots of an object, in field order, which is also the order
// in which they are written, analysed and copied.
enum class TVXEventSlot : uint8_t {
    Proc,
    Click,
    Move,
    End,
    MouseDown,
    MouseUp,
    Collide,
    Action,
    Drop,
    SoundEnd,
    User,
    Show,
    Hide,
    Draw,
    BeforeDraw,
    MouseOver,
    MouseLeave,
    MouseWheel,
    DblClk,
    Swipe,
    Transform,
    AnimationEnd,
};
inline constexpr int32_t EventSlotCount = 22;

// The event code of each slot, in slot order.
inline constexpr std::array<uint8_t, EventSlotCount> EventSlotCodes = {
    ecProc, ecClick, ecMove, ecEnd, ecMouseDown, ecMouseUp, ecCollide, ecAction,
    ecDrop, ecSoundEnd, ecUser, ecShow, ecHide, ecDraw, ecBeforeDraw, ecMouseOver,
    ecMouseLeave, ecMouseWheel, ecDblClk, ecSwipe, ecTransform, ecAnimationEnd,
};

// The slot of a stored event code, or -1 for a code that is no object event.
int32_t EventSlotOfCode(int32_t code);

// The edge number the Collide script sees: left 1, right 2, top 4, bottom 8,
// added together (a different order from the bits of the set).
int32_t CollideEdgeNumber(TCollideEdges edges);

} // namespace mirelo
