#pragma once

// Tiny pictures for the object kinds' tests: every pixel has its own opaque
// colour (so a probe tells which source pixel landed where) unless a predicate
// makes it transparent.

#include "engine/vx_obj_base.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo::testing {

// The colour the test pictures give pixel (x, y): opaque, red and green from x and y.
inline uint32_t ProbeColor(int32_t x, int32_t y)
{
    return 0xFF000000u | uint32_t(20 + 20 * x) << 16 | uint32_t(20 + 20 * y) << 8 | 0x40u;
}

// A w x h picture with an alpha plane, ProbeColor where solid(x, y), transparent elsewhere.
inline std::unique_ptr<TDibObject> ProbePicture(
    int32_t w, int32_t h, const std::function<bool(int32_t, int32_t)>& solid = [](int32_t, int32_t) { return true; })
{
    auto dib = std::make_unique<TDibObject>(true);
    dib->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = dib->Image()->ScanLine(y);
        for (int32_t x = 0; x < w; ++x)
            row[x] = solid(x, y) ? ProbeColor(x, y) : 0u;
    }
    dib->CreateAlphaBuffer();
    return dib;
}

// The object drawn alone into a new, transparent w x h context.
inline std::unique_ptr<TVXDibContext> RenderAlone(TVXObjBase& obj, int32_t w = 64, int32_t h = 64)
{
    auto context = std::make_unique<TVXDibContext>(w, h);
    if (context->BeginScene()) {
        obj.Draw(*context);
        context->EndScene();
    }
    return context;
}

} // namespace mirelo::testing
