#pragma once

// A scene for the tests of the picture kinds that move and animate: pictures
// made here (strips and frame tables whose frames each have one colour),
// objects placed on scene pictures, frames stepped by hand, pointer events,
// the records round trip, and a runner that records every script run.

#include "engine/property_codes.h"
#include "engine/testing/recording_runner.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "picture_helpers.h"
#include "platform/bitmap.h"
#include "platform/clock.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <vector>

namespace mirelo::testing {

// The colour of frame i (0-based) of the test strips: opaque and distinct.
inline uint32_t FrameColor(int32_t i)
{
    return 0xFF000000u | uint32_t(40 + 20 * i) << 16 | uint32_t(200 - 20 * i) << 8 | 0x30u;
}

// A strip of `frames` cells of cellW x h side by side, cell i in FrameColor(i).
inline std::unique_ptr<TDibObject> StripPicture(int32_t frames, int32_t cellW, int32_t h)
{
    auto dib = std::make_unique<TDibObject>(true);
    dib->SetSize(frames * cellW, h);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = dib->Image()->ScanLine(y);
        for (int32_t x = 0; x < frames * cellW; ++x)
            row[x] = FrameColor(x / cellW);
    }
    dib->CreateAlphaBuffer();
    return dib;
}

// The same strip with a frame table of its cells.
inline std::unique_ptr<TDibObject> FramePicture(int32_t frames, int32_t cellW, int32_t h)
{
    auto dib = StripPicture(frames, cellW, h);
    dib->CreateFrames(frames, true);
    return dib;
}

// A w x h picture in four quadrants: top-left red, top-right green,
// bottom-left blue, bottom-right white; opaque.
inline constexpr uint32_t QuadRed = 0xFFFF0000u;
inline constexpr uint32_t QuadGreen = 0xFF00FF00u;
inline constexpr uint32_t QuadBlue = 0xFF0000FFu;
inline constexpr uint32_t QuadWhite = 0xFFFFFFFFu;
inline std::unique_ptr<TDibObject> QuadrantPicture(int32_t w, int32_t h)
{
    auto dib = std::make_unique<TDibObject>(true);
    dib->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = dib->Image()->ScanLine(y);
        for (int32_t x = 0; x < w; ++x) {
            const bool right = x >= w / 2;
            const bool bottom = y >= h / 2;
            row[x] = bottom ? (right ? QuadWhite : QuadBlue) : (right ? QuadGreen : QuadRed);
        }
    }
    dib->CreateAlphaBuffer();
    return dib;
}

class KindScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        scene.SetDibAttr(200, 200);
        scene.SetViewTo(200, 200);
        scene.SetScriptRunner(&runner);
        platform::GlobalRandom().SetSeed(12345);
    }

    // An object of kind T on a new scene picture (none for a null picture), in the scene.
    template<typename T>
    T* Place(std::unique_ptr<TDibObject> picture, float x = 0, float y = 0, const QString& name = QString())
    {
        auto obj = std::make_unique<T>();
        obj->FName = name.isEmpty() ? QStringLiteral("Obj%1").arg(++FCount) : name;
        obj->Fx = x;
        obj->Fy = y;
        if (picture) {
            const int32_t id = scene.AddDib(std::move(picture), QString());
            obj->FID = int16_t(id);
            obj->SetDibObject(scene.GetDib(id));
        }
        obj->FParent = &scene;
        obj->UpdateLocalRect();
        return static_cast<T*>(scene.AddObject(std::move(obj)));
    }

    // A script for an event of the object, recorded by the runner when it runs.
    static void On(TVXObjBase& obj, uint8_t eventCode, const QString& text = QStringLiteral("event"))
    {
        obj.SetEventMacro(EventSlotOfCode(eventCode), std::make_unique<TMacroList>(text));
    }

    // The runs of one event code (or run style) so far.
    std::vector<TRecordingRunner::TRun> RunsOf(int32_t style) const
    {
        std::vector<TRecordingRunner::TRun> runs;
        for (const auto& run : runner.Runs) {
            if (run.Style == style)
                runs.push_back(run);
        }
        return runs;
    }

    void Frames(TVXObjBase& obj, int32_t n = 1)
    {
        for (int32_t i = 0; i < n; ++i)
            obj.Action(Context);
    }

    // Draws the object alone onto a cleared surface.
    void Render(TVXObjBase& obj)
    {
        Context.Clear();
        ASSERT_TRUE(Context.BeginScene());
        obj.Draw(Context);
        Context.EndScene();
    }
    uint32_t Pixel(int32_t x, int32_t y) const { return Context.Bitmap()->Pixel(x, y); }

    // The object's record read back through the kind table gives the same bytes.
    void ExpectRecordRoundTrip(const TVXObjBase& obj)
    {
        const QByteArray record = RecordOf(obj);
        TMemoryStream stream(record);
        std::unique_ptr<TVXObjBase> back = scene.ReadAnObject(stream, SceneFile::Version);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Style(), obj.Style());
        EXPECT_EQ(stream.Position(), stream.Size()) << "the whole record is read";
        EXPECT_EQ(RecordOf(*back), record) << qPrintable(obj.PropertiesToText());
    }

    static double Get(TVXObjBase& obj, int32_t code)
    {
        double number = 0;
        QString text;
        TVXObjBase* object = nullptr;
        obj.GetValue(uint16_t(code), number, text, object);
        return number;
    }
    static void Set(TVXObjBase& obj, int32_t code, double value)
    {
        obj.SetValue(uint16_t(code), value, QString(), nullptr);
    }

    TRecordingRunner runner;
    TVXScene scene;
    TVXDibContext Context {200, 200, TCanvasQuality::HighQuality};

private:
    int32_t FCount = 0;
};

} // namespace mirelo::testing
