// Pictures that scripts make, hold in variables, draw and free: the picture
// functions, DrawDib and FreeDib, and the weak references left behind.

#include "engine/kind_services.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "graphics/dib_canvas.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/font.h"
#include "script/handle_table.h"
#include "script/macro_list.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/script_caps.h"
#include "script/script_pictures.h"
#include "script/script_variables.h"

#include "graphics/dex_builders.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>

namespace mirelo {
namespace {

class TFakeLabel final : public TVXObjBase, public IVXFontKind {
public:
    TVXKindFont KindFont() const override
    {
        TVXKindFont font;
        font.Name = TFont::DefaultFamily();
        font.Size = 14;
        return font;
    }
};

// Fixture with a 120 x 90 scene whose data folder is a fresh temporary folder, two named scene
// objects (Runner, which runs the scripts, and Label) and two picture entries.
class ScriptPictures : public ::testing::Test {
protected:
    // The entries are added in this order so that "tile" is entry 1, the number the scripts pass
    // to SCALEDIBID; entry 0, "none", is one that the WhatGivesNoPicture cases show yields no
    // picture.
    ScriptPictures()
    {
        FScene.SetDibAttr(120, 90);
        FScene.SetViewTo(120, 90);
        FScene.SetDataPath(FFolder.Path());
        FScene.EnableExecuteCode = true;
        FRunner = Add<TVXObjBase>("Runner");
        Add<TFakeLabel>("Label");
        // Entry 1: a 6 x 4 picture, opaque blue with one transparent pixel.
        auto tile = std::make_unique<TDibObject>(true);
        tile->SetSize(6, 4);
        tile->Image()->Clear(0xFF2040C0u);
        // Pixel (0,0) is the transparent one, so a picture drawn at (x, y) leaves its own top-left
        // pixel unchanged, which DrawDibDrawsHeldPicturesOnly checks.
        tile->Image()->ScanLine(0)[0] = 0;
        tile->CreateAlphaBuffer();
        FScene.AddDib(std::make_unique<TDibObject>(), QStringLiteral("none"));
        FScene.AddDib(std::move(tile), QStringLiteral("tile"));
    }

    // Hands the object to the scene and returns a raw pointer to it, which stays usable while the
    // scene owns the object.
    template<typename T> T* Add(const char* name)
    {
        auto obj = std::make_unique<T>();
        obj->SetObjName(QString::fromLatin1(name));
        T* raw = obj.get();
        FScene.AddObject(std::move(obj));
        return raw;
    }

    // Runs the lines with FVars as their local variables, kept between runs.
    void Run(const QString& text)
    {
        // Parse, then analyze against this scene with Runner as the owner, then execute; a text
        // that fails to parse stops the calling test with that text in the message.
        std::unique_ptr<TMacroList> list = DefaultMacroRunner().ParseMacroText(text, false);
        ASSERT_TRUE(list) << text.toStdString();
        DefaultMacroRunner().AnalyzeMacroList(&FScene, FRunner, *list);
        ExecuteCustom(*list, FRunner, FVars);
    }

    // Gives -1 for a variable that was never set, so that a missing variable cannot pass for a
    // result of 0.
    double Number(const char* name) const
    {
        const TVariableItem* v = FVars.GetVar(QString::fromLatin1(name));
        return v ? v->Value : -1;
    }
    // Gives null both for an unset variable and for one whose object reference no longer leads to
    // a live object, as after FreeDib.
    TVXObjBase* Object(const char* name) const
    {
        const TVariableItem* v = FVars.GetVar(QString::fromLatin1(name));
        return v ? v->ObjValue.Get() : nullptr;
    }

    TScriptPictures& Pictures() { return TSceneScriptState::Of(FScene).ObjectManager().Pictures(); }
    // Reads the raw 32-bit value at row y, column x of the scene's canvas.
    uint32_t Pixel(int32_t x, int32_t y) { return FScene.Canvas().Bitmap()->ScanLine(y)[x]; }

    platform::TTempFolder FFolder;
    TVXScene FScene;
    TVXObjBase* FRunner = nullptr;
    TVariableList FVars;
};

TEST_F(ScriptPictures, FunctionsMakeAndMeasurePictures)
{
    // SCALEDIBID(1, 12, 8.6) gives a height of 9, so 8.6 is rounded. (12, 0) lies just past the
    // last column of a 12-wide picture, so its alpha is 0. The four living pictures are $p, $q,
    // $text and the empty $plainText.
    Run(QStringLiteral("$p := SCALEDIBID(1, 12, 8.6)\n"
                       "$w := GETDIBWIDTH($p)\n$h := GETDIBHEIGHT($p)\n"
                       "$q := SCALEDIB($p, 3, 2)\n$qw := GETDIBWIDTH($q)\n"
                       "$inside := GETDIBALPHA($p, 5, 5)\n$outside := GETDIBALPHA($p, 12, 0)\n"
                       "$text := CREATEDIBFROMTEXT(Label, \"Hi\", 255)\n$tw := GETDIBWIDTH($text)\n"
                       "$plainText := CREATEDIBFROMTEXT(Runner, \"Hi\", 255)\n"));
    EXPECT_NE(Object("$p"), nullptr);
    EXPECT_EQ(Number("$w"), 12);
    EXPECT_EQ(Number("$h"), 9);
    EXPECT_EQ(Number("$qw"), 3);
    EXPECT_EQ(Number("$inside"), 255);
    EXPECT_EQ(Number("$outside"), 0);
    EXPECT_GT(Number("$tw"), 5);
    // A scene object without text settings gives an empty picture.
    ASSERT_NE(ScriptPictureOf(Object("$plainText")), nullptr);
    EXPECT_EQ(ScriptPictureOf(Object("$plainText"))->Width(), 0);
    EXPECT_EQ(Pictures().Count(), 4);
    // Script pictures never join the scene's objects.
    EXPECT_EQ(FScene.GetObjectName(QStringLiteral("Runner")), FRunner);
    for (int32_t i = 0; i < FScene.ObjectCount(); ++i)
        EXPECT_EQ(ScriptPictureOf(FScene.GetObject(i)), nullptr);
}

TEST_F(ScriptPictures, WhatGivesNoPicture)
{
    const struct {
        const char* Formula;
    } cases[] = {
        { "SCALEDIBID(0, 5, 5)" },        // entry number 0
        { "SCALEDIBID(9, 5, 5)" },        // no such entry
        { "SCALEDIBID(\"1\", 5, 5)" },    // not a number
        { "SCALEDIBID(1, 5)" },           // too few arguments
        { "SCALEDIB(Runner, 5, 5)" },     // a scene object is no picture
        { "SCALEDIB(3, 5, 5)" },          // nor is a number
        { "SCALEDIBID(1, 20000, 20000)" }, // past one picture's limits
        { "CREATEDIBFROMTEXT(Nobody, \"x\", 0)" },
        { "DIBFROMLIB(\"missing.res\", 1)" },
        { "DIBFROMLIB(\"../outside.res\", 1)" },
        { "DIBFROMJPGLIB(1)" },
    };
    // The variables are cleared before each case so that a picture left by the previous case
    // cannot satisfy the checks. The count and byte total stay 0, so no failing call keeps
    // anything.
    for (const auto& c : cases) {
        FVars.FreeAll();
        Run(QStringLiteral("$x := %1\n$n := GETDIBWIDTH($x)").arg(QString::fromLatin1(c.Formula)));
        EXPECT_EQ(Object("$x"), nullptr) << c.Formula;
        EXPECT_EQ(Number("$n"), 0) << c.Formula;
    }
    EXPECT_EQ(Pictures().Count(), 0);
    EXPECT_EQ(Pictures().BytesUsed(), 0);

    // A size below 1 gives an empty picture, as text without a font does.
    Run(QStringLiteral("$x := SCALEDIBID(1, -4, 3)\n$n := GETDIBHEIGHT($x)"));
    EXPECT_NE(Object("$x"), nullptr);
    EXPECT_EQ(Number("$n"), 0);
}

TEST_F(ScriptPictures, LibraryPicturesComeFromAResourcePackageInsideTheDataFolder)
{
    // Stores a 3 x 2 grey picture as the only entry of a resource package at art/pics.res inside
    // the data folder.
    TDibObject source;
    source.SetSize(3, 2);
    source.Image()->Clear(0xFF808080u);
    QByteArray dex;
    source.SaveDexToBuffer(dex, 100);
    ASSERT_TRUE(QDir(FFolder.Path()).mkpath(QStringLiteral("art")));
    ASSERT_TRUE(platform::SaveFileAtomic(FFolder.FilePath(QStringLiteral("art/pics.res")),
        test::BuildResourcePackage({ { 0, dex, { 0, 0, 0, 0 }, {} } })));
    // The first path is written with a backslash separator. Entry numbers start at 1, so entry 2
    // lies past the single entry in the package.
    Run(QStringLiteral("$a := DIBFROMLIB(\"art\\\\pics.res\", 1)\n$w := GETDIBWIDTH($a)\n"
                       "$b := DIBFROMLIB(\"art/pics.res\", 2)\n"));
    EXPECT_NE(Object("$a"), nullptr);
    EXPECT_EQ(Number("$w"), 3);
    EXPECT_EQ(Object("$b"), nullptr) << "no second entry";
}

TEST_F(ScriptPictures, DrawDibDrawsHeldPicturesOnly)
{
    // The canvas is cleared to 0 so that any non-zero pixel must have been drawn by the script.
    FScene.Canvas().Bitmap()->Clear(0);
    // The 6 x 4 picture drawn at (20, 30) covers x 20 to 25 and y 30 to 33, so (22, 32) lies
    // inside it and (19, 30) just left of it. Runner is a scene object and $none was never set, so
    // neither draws anything.
    Run(QStringLiteral("$p := SCALEDIBID(1, 6, 4)\nDrawDib $p 20, 30\nDrawDib Runner 50, 50\nDrawDib $none 60, 60"));
    EXPECT_NE(Pixel(22, 32), 0u);
    EXPECT_EQ(Pixel(20, 30), 0u) << "the transparent pixel stays clear";
    EXPECT_EQ(Pixel(19, 30), 0u);
    EXPECT_EQ(Pixel(52, 52), 0u);
    EXPECT_EQ(Pixel(62, 62), 0u);
}

TEST_F(ScriptPictures, FreedPicturesReadAsNoObjectEverywhere)
{
    // $copy and the global @Value1 refer to the same picture as $p. After FreeDib every reference
    // reads as no object, and calls given any of them act as they do for no picture.
    Run(QStringLiteral("$p := SCALEDIBID(1, 6, 4)\n$copy := $p\n@Value1 := $p\nFreeDib $p\n"
                       "$w := GETDIBWIDTH($copy)\n$alpha := GETDIBALPHA($p, 1, 1)\n"
                       "$again := SCALEDIB($copy, 2, 2)\n$drawn := 1\n"));
    EXPECT_EQ(Object("$p"), nullptr);
    EXPECT_EQ(Object("$copy"), nullptr);
    EXPECT_EQ(FScene.GlobalObject1.Get(), nullptr);
    EXPECT_EQ(Number("$w"), 0);
    EXPECT_EQ(Number("$alpha"), 0);
    EXPECT_EQ(Object("$again"), nullptr);
    EXPECT_EQ(Pictures().Count(), 0);
    EXPECT_EQ(Pictures().BytesUsed(), 0);

    // Drawing and freeing it again do nothing; FreeDib leaves other objects alone.
    FScene.Canvas().Bitmap()->Clear(0);
    // The second run frees an already freed picture, a number and a scene object; none of these
    // removes anything or changes a value.
    Run(QStringLiteral("DrawDib $copy 10, 10\nFreeDib $copy\n$n := 5\nFreeDib $n\nFreeDib Runner"));
    EXPECT_EQ(Pixel(12, 12), 0u);
    EXPECT_EQ(FScene.GetObjectName(QStringLiteral("Runner")), FRunner);
    EXPECT_EQ(Number("$n"), 5);
}

TEST_F(ScriptPictures, EmptyingTheSceneFreesThePictures)
{
    Run(QStringLiteral("$p := SCALEDIBID(1, 6, 4)"));
    // A reference held outside the script follows the picture, so clearing the scene's script
    // state leaves it empty.
    TVXObjRef held(Object("$p"));
    ASSERT_TRUE(held);
    TSceneScriptState::Of(FScene).Clear();
    EXPECT_FALSE(held);
    EXPECT_EQ(Pictures().Count(), 0);
}

TEST_F(ScriptPictures, ALoopThatNeverFreesIsHeldToTheLimits)
{
    // Each pass assigns a new picture to $p without freeing the old one, so the list fills to
    // kMaxScriptPictures and the next call fails. Freeing the one still held in $p makes room for
    // exactly one more.
    Run(QStringLiteral("$i := 0\nWhile $i < %1\n$p := SCALEDIBID(1, 2, 2)\n$i := $i + 1\nEndWhile\n"
                       "$last := SCALEDIBID(1, 2, 2)")
            .arg(kMaxScriptPictures));
    EXPECT_EQ(Pictures().Count(), kMaxScriptPictures);
    EXPECT_EQ(Object("$last"), nullptr);
    Run(QStringLiteral("FreeDib $p\n$last := SCALEDIBID(1, 2, 2)"));
    EXPECT_NE(Object("$last"), nullptr);

    // The byte budget: a whole 256 MiB fits into an empty list, not beside
    // another picture.
    TScriptPictures pictures;
    EXPECT_TRUE(pictures.CanTake(8192, 8192));
    auto small = std::make_unique<TDibObject>();
    small->SetSize(64, 64);
    ASSERT_NE(pictures.Adopt(std::move(small)), nullptr);
    EXPECT_FALSE(pictures.CanTake(8192, 8192));
    EXPECT_TRUE(pictures.CanTake(8192, 8000));
}

} // namespace
} // namespace mirelo
