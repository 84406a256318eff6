#pragma once

// A playing scene for the tests of the self-contained exercise kinds: objects
// added to it ready to play, records read back through it, and an object's
// click script that counts its runs.

#include "engine/testing/test_kind.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "objects/object_kinds.h"
#include "platform/stream.h"
#include "property_access.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

namespace mirelo::testing {

class ExerciseKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Scene.SetScriptRunner(&DefaultMacroRunner());
        Scene.EnableExecuteCode = true;
    }

    // A w x h object named "Ex" in the scene, prepared for play.
    template<typename T> T* Add(int32_t w = 300, int32_t h = 300)
    {
        auto owned = std::make_unique<T>();
        owned->FName = QStringLiteral("Ex");
        auto* obj = static_cast<T*>(Scene.AddObject(std::move(owned)));
        obj->SetSize(w, h);
        obj->BeforePlay();
        return obj;
    }

    std::unique_ptr<TVXObjBase> ReadBack(const QByteArray& record)
    {
        TMemoryStream stream(record);
        return Scene.ReadAnObject(stream, SceneFile::Version);
    }

    // The object's click script counts its runs in its Tag.
    void CountClicks(TVXObjBase& obj)
    {
        obj.SetEventMacro(EventSlotOfCode(ecClick), obj.CompileMacroText(QStringLiteral("Ex.Tag := Ex.Tag + 1")));
        obj.AnalyzeMacros();
    }

    TVXScene Scene;
};

} // namespace mirelo::testing
