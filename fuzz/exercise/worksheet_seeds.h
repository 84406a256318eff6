#pragma once

// Seeds shared by the worksheet-family targets: worksheets made by our own
// writers, and the steps every loaded worksheet goes through.

#include "exercise/exer_complex.h"
#include "graphics/dib_canvas.h"
#include "graphics/large_image.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"

#include <QString>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace mirelo::fuzz {

// A w x h picture in strips of at most limit pixels.
inline std::unique_ptr<TLargeImage> SeedPicture(int32_t w, int32_t h, int32_t limit)
{
    TBitmap bm(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            bm.ScanLine(y)[x] = 0xFF000000u | uint32_t(x * 9 % 256) << 8 | uint32_t(y * 5 % 256);
    auto picture = std::make_unique<TLargeImage>(limit);
    picture->SplitFromBitmap(bm);
    return picture;
}

// A small picture of two frames for buttons.
inline std::unique_ptr<TDibObject> SeedButtonPicture()
{
    auto bm = std::make_unique<TBitmap>(16, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            bm->ScanLine(y)[x] = x == 0 ? 0u : (x < 8 ? 0xFF2040C0u : 0xFFC04020u);
    auto dib = std::make_unique<TDibObject>(true);
    dib->AssignBitmap(std::move(bm));
    return dib;
}

// One item of every kind, embedded exercises with their headers included.
inline void AddSeedItems(TExerComplexModel& m)
{
    using Type = TExerComplexItemType;
    m.AddItem({ 4, 4, 40, 16 }, QStringLiteral("go\\went"), Type::diEdit, 1);
    m.AddItem({ 4, 20, 14, 30 }, QStringLiteral("1#2"), Type::diCheck, 0);
    m.AddItem({ 4, 34, 60, 46 }, QStringLiteral("đỏ\\`xanh\\vàng"), Type::diList, 0);
    m.AddItem({ 4, 50, 60, 80 }, QStringLiteral("Tôi đi học."), Type::diMulti, 0x000C0001);
    m.AddItem({ 4, 84, 30, 94 }, QStringLiteral("cat"), Type::diUnderline, 0);
    m.AddItem({ 4, 98, 20, 108 }, QStringLiteral("k"), Type::diLeftConnect, 0);
    m.AddItem({ 50, 98, 70, 108 }, QStringLiteral("k"), Type::diRightConnect, 0);
    m.AddItem({ 0, 110, 60, 120 }, QStringLiteral("t:0000100-0000200"), Type::diTrack, 0);
    m.AddItem({ 70, 4, 100, 30 }, QStringLiteral("sun"), Type::diSpace, 0);
    m.AddItem({ 0, 120, 100, 200 },
        QStringLiteral("005Arial012001$00000080001001$000000FF001$00C0C0C0$00CB6C00one\r\ntwo\r\nthree\\\r\n3,1,2"),
        Type::diArranger, 0);
    m.AddItem({ 0, 200, 100, 300 },
        QStringLiteral("000012000$00000000000001$00000000030Where?\\1\\here\r\nthere\\"), Type::diQA, 0);
}

// Draws, points, presses, hints, scores and reveals: what a learner does.
inline void Exercise(TExerComplexModel& m)
{
    m.PrepareContext();
    TDibCanvas& canvas = m.DibCanvas();
    if (canvas.BeginScene()) {
        canvas.Clear();
        m.DrawControl(canvas);
        canvas.EndScene();
    }
    for (const float y : { 5.0f, 25.0f, 60.0f, 100.0f, 150.0f }) {
        m.MouseMove(0, 10, y);
        m.MouseDown(0, 10, y);
        m.MouseMove(0, 60, y + 3);
        m.MouseUp(0, 60, y + 3);
        m.DoTapped(0, 10, y);
    }
    m.ChangeOrigin(40);
    m.Hint();
    m.SentenceSpans();
    const float score = m.Done();
    if (!std::isfinite(score) || score < 0 || score > 1)
        std::abort();
    m.Answer();
    m.ReDo();
}

} // namespace mirelo::fuzz
