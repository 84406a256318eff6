// The bitmap-font object (kind 40): its record and property text, where it
// finds its font file, package entries chosen by its text, shared fonts of the
// font manager, kerning, clones, fonts the reader refuses, and the labels that
// borrow its font.

#include "objects/vx_dib_font.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_scene.h"
#include "graphics/dib_font.h"
#include "graphics/dib_font_builders.h"
#include "graphics/dib_font_manager.h"
#include "objects/object_kinds.h"
#include "objects/vx_label.h"
#include "platform/files.h"
#include "platform/stream.h"
#include "script/macro_runner.h"

#include <QDir>

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// A synthetic font whose cell height tells it apart.
QByteArray FontOfHeight(int16_t height)
{
    // Only the cell height and a baseline two rows above it are set, so height 12 gives baseline
    // 10; HeightOf reads this height back, which is how each test tells which file or entry was
    // loaded.
    test::TSyntheticFont shape;
    shape.Height = height;
    shape.Baseline = int16_t(height - 2);
    return test::SyntheticFontBytes(shape);
}

// Each test gets its own temporary folder with a scene and a data subfolder, a scene pointed at
// both, and a script runner, so fonts can be loaded from disk and changed by macro text.
class DibFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kinds are registered first so that ReadAnObject can build a font object from its kind
        // byte.
        RegisterObjectKinds();
        // An ASSERT in SetUp ends the test before any file is written if the temporary folder
        // could not be made.
        ASSERT_TRUE(Folder.Valid());
        ASSERT_TRUE(QDir().mkpath(SceneDir()));
        ASSERT_TRUE(QDir().mkpath(DataDir()));
        // Both paths are given a trailing slash, the form the scene's path fields hold here.
        Scene.ScenePath = SceneDir() + u'/';
        Scene.DataPath = DataDir() + u'/';
        // ExecuteMacroText in the tests below runs through this runner; scripts such as
        // Font.Filename := ... only take effect with EnableExecuteCode set.
        Scene.SetScriptRunner(&DefaultMacroRunner());
        Scene.EnableExecuteCode = true;
    }
    // The font manager outlives the scene, so shared fonts registered by one test, as in the
    // UseSystem test, are dropped before the next test starts.
    void TearDown() override { ResetDibFontManager(); }

    QString SceneDir() const { return Folder.FilePath(QStringLiteral("scene")); }
    QString DataDir() const { return Folder.FilePath(QStringLiteral("data")); }
    // The ASSERT here only ends this helper on a failed save; the test goes on and fails later on
    // a missing font.
    void Write(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(platform::SaveFileAtomic(path, bytes)); }

    // A font object read from its record in the scene, as a scene file gives it.
    TVXObjDibFont* ReadFontObject(const QString& fileName, const QString& text = {})
    {
        // The object is named Font so that scripts (Font.Filename) and labels (FFontName) can find
        // it by that name.
        TVXObjDibFont source;
        source.FName = QStringLiteral("Font");
        source.FFileName = fileName;
        source.FTextID = text;
        // The object goes through its serialized record and ReadAnObject, the same path a scene
        // file takes, so the file lookup and load that reading does are what the tests see.
        TMemoryStream stream(testing::RecordOf(source));
        std::unique_ptr<TVXObjBase> read = Scene.ReadAnObject(stream, SceneFile::Version);
        // The scene owns the object from here; the returned pointer stays valid until the scene
        // frees it, and the static cast holds because the record's kind is the font kind.
        return static_cast<TVXObjDibFont*>(Scene.AddObject(std::move(read)));
    }

    // Gives 0 when no font is loaded, so a missing font and a loaded one compare as plain numbers.
    static int32_t HeightOf(const TVXObjDibFont* obj) { return obj->Font() ? obj->Font()->Header().dfHeight : 0; }

    platform::TTempFolder Folder;
    TVXScene Scene;
};

TEST_F(DibFontTest, TheRecordRoundTripsByteForByte)
{
    TVXObjDibFont font;
    font.FName = QStringLiteral("Font");
    // The text holds a size followed by style letters, the same form SetInfo takes in the package
    // test.
    font.FTextID = QStringLiteral("12 B I");
    font.FFileName = QStringLiteral("fonts\\Vn.dfp");
    font.FFontColor = 0x00112233;
    font.FOutline = true;
    font.FOutColor = 0x00445566;
    font.FShadow = true;
    font.FShadColor = 0x00778899;
    font.FKerning = -2;
    font.FUseSystem = true;
    font.FFontname = QStringLiteral("Times");
    font.FFontSize = 24;
    font.FFontBold = true;
    font.FFontItalic = true;
    // Reading a record turns the object active, so the source is set active too; otherwise the
    // record written back would differ in that flag.
    font.FActive = true; // as reading leaves it
    // Property text lines are split at carriage returns (char 13); the last 12 are the font's own,
    // after the base object's lines, with colours written as $ and eight hex digits.
    const QStringList lines = font.PropertiesToText().split(QChar(13), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.mid(lines.size() - 12),
        (QStringList {"Filename:fonts\\Vn.dfp", "FontColor:$00112233", "Outline:1", "OColor:$00445566", "Shadow:1",
            "SColor:$00778899", "Kerning:-2", "UseSystem:1", "FontName:Times", "Size:24", "Bold:1", "Italic:1"}));
    const QByteArray record = testing::RecordOf(font);
    TMemoryStream stream(record);
    // No a.dfu-style file exists for this name, so reading finds no font, yet the object still
    // comes back active and does not throw.
    std::unique_ptr<TVXObjBase> read = Scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjDibFont*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Active()); // reading activates (no font found here)
    EXPECT_EQ(back->FKerning, -2);
    // Serializing the read object again must give the very bytes that were read.
    EXPECT_EQ(testing::RecordOf(*back), record);

    TVXObjDibFont defaults;
    // Text that is not a number leaves the kerning at 0 and the size at 10.
    defaults.SetPropertyFromText(QStringLiteral("Kerning"), QStringLiteral("x"));
    defaults.SetPropertyFromText(QStringLiteral("Size"), QStringLiteral("big"));
    EXPECT_EQ(defaults.FKerning, 0);
    EXPECT_EQ(defaults.FFontSize, 10);

    TDataStringList list;
    defaults.GetPropsToList(list);
    TDataStringList base;
    TVXObjBase().GetPropsToList(base);
    // The codes the font adds after the base object's codes, in the order the list must hold them;
    // the loop below checks that order entry by entry.
    const std::vector<int32_t> own = {pcPath, pcFilename, pcFontColor, pcOutlineColor, pcShadowColor, pcShadow,
        pcOutline, pcUseSystem, pcFontName, pcBold, pcItalic, pcSize};
    ASSERT_EQ(list.Count(), base.Count() + int32_t(own.size()));
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(list.GetData(base.Count() + int32_t(i)), own[i]);
}

TEST_F(DibFontTest, TheFileIsLookedForInTheSceneFolderThenTheDataFolderThenAsNamed)
{
    // Three fonts of different heights, 20 in scene/sub, 12 in the scene folder and 14 only in the
    // data folder, so each height names the place the file was found.
    ASSERT_TRUE(QDir().mkpath(SceneDir() + QStringLiteral("/sub")));
    Write(SceneDir() + QStringLiteral("/sub/Face.dfu"), FontOfHeight(20));
    Write(SceneDir() + QStringLiteral("/face.dfu"), FontOfHeight(12));
    Write(DataDir() + QStringLiteral("/only.dfu"), FontOfHeight(14));
    // The scene folder's file of that name wins over the subfolder's, whatever
    // the letter case and the slashes.
    EXPECT_EQ(HeightOf(ReadFontObject(QStringLiteral("SUB\\FACE.DFU"))), 12);
    // fonts/only.dfu is not in the scene folder, so its bare name is found in the data folder
    // (14).
    EXPECT_EQ(HeightOf(ReadFontObject(QStringLiteral("fonts/only.dfu"))), 14);
    ASSERT_TRUE(QFile::remove(SceneDir() + QStringLiteral("/face.dfu")));
    // With scene/face.dfu gone, the name is tried as written under the scene folder and reaches
    // sub/Face.dfu (20).
    EXPECT_EQ(HeightOf(ReadFontObject(QStringLiteral("sub\\face.dfu"))), 20);
    // Nothing outside the content folders is read.
    Write(Folder.FilePath(QStringLiteral("outside.dfu")), FontOfHeight(16));
    // A relative name that climbs out with .. is refused, as is an absolute path outside the scene
    // and data folders, even though the file exists.
    EXPECT_EQ(ReadFontObject(QStringLiteral("../outside.dfu"))->Font(), nullptr);
    EXPECT_EQ(ReadFontObject(Folder.FilePath(QStringLiteral("outside.dfu")))->Font(), nullptr);
    // A name that matches no file also leaves the font null rather than throwing.
    EXPECT_EQ(ReadFontObject(QStringLiteral("missing.dfu"))->Font(), nullptr);
}

TEST_F(DibFontTest, APackageEntryIsChosenByTheObjectsText)
{
    // Each entry gives size, bold and italic flags, then the font bytes; the last entry is
    // nominally size 24 but holds a height-25 font, so a height of 25 proves that entry was
    // picked.
    Write(SceneDir() + QStringLiteral("/Vn.dfp"),
        test::PackageBytes(QStringLiteral("Vn;"), {{12, false, false, test::SizedFontBytes(12)},
                                                       {24, false, false, test::SizedFontBytes(24)},
                                                       {26, true, false, test::SizedFontBytes(26, true)},
                                                       {24, true, false, test::SizedFontBytes(25, true)}}));
    // vn.DFP matches Vn.dfp despite the letter case; 24 B passes over the second entry (not bold)
    // and the third (size 26) and picks the fourth.
    TVXObjDibFont* font = ReadFontObject(QStringLiteral("vn.DFP"), QStringLiteral("24 B"));
    EXPECT_EQ(HeightOf(font), 25); // bold, not italic, size 24
    // A text with no size takes the first bold entry in package order, the size-26 one, not the
    // bold size-24 entry after it.
    font->SetInfo(QStringLiteral("B")); // any size: the first bold entry
    EXPECT_EQ(HeightOf(font), 26);
    // A size with no style letters picks the plain size-12 entry.
    font->SetInfo(QStringLiteral("12"));
    EXPECT_EQ(HeightOf(font), 12);
}

TEST_F(DibFontTest, ANewFilenameReloadsAndTheLabelsTakeTheNewFont)
{
    Write(SceneDir() + QStringLiteral("/a.dfu"), FontOfHeight(11));
    Write(SceneDir() + QStringLiteral("/b.dfu"), FontOfHeight(15));
    TVXObjDibFont* font = ReadFontObject(QStringLiteral("a.dfu"));
    // The label asks for font in lower case; the match to the object named Font ignores case.
    auto owned = std::make_unique<TVXObjLabel>();
    owned->FName = QStringLiteral("Caption");
    owned->FUseDibFont = true;
    owned->FFontName = QStringLiteral("font");
    auto* label = static_cast<TVXObjLabel*>(Scene.AddObject(std::move(owned)));
    // ResolveFont makes the label hold the very pointer the font object owns, not a copy.
    label->ResolveFont();
    ASSERT_EQ(label->CurrentFont(), font->Font());
    TDibFont* first = font->Font();
    // The generation is kept to show below that a name differing only in case does not reload.
    const uint32_t generation = font->FontGeneration();

    // A.DFU equals a.dfu apart from case, so the font pointer and generation stay as they were.
    ExecuteMacroText(Scene, nullptr, QStringLiteral("Font.Filename := \"A.DFU\""));
    EXPECT_EQ(font->Font(), first); // the same name in other letters: nothing
    EXPECT_EQ(font->FontGeneration(), generation);
    // A different name reloads: b.dfu has height 15, and the label moves to the new pointer
    // without any call of its own.
    ExecuteMacroText(Scene, nullptr, QStringLiteral("Font.Filename := \"b.dfu\""));
    EXPECT_EQ(HeightOf(font), 15);
    EXPECT_EQ(label->CurrentFont(), font->Font()); // told by the scene
}

TEST_F(DibFontTest, ALabelNeverKeepsAFontItsOwnerLetGo)
{
    Write(SceneDir() + QStringLiteral("/a.dfu"), FontOfHeight(11));
    TVXObjDibFont* font = ReadFontObject(QStringLiteral("a.dfu"));
    auto owned = std::make_unique<TVXObjLabel>();
    owned->FUseDibFont = true;
    owned->FFontName = QStringLiteral("Font");
    auto* label = static_cast<TVXObjLabel*>(Scene.AddObject(std::move(owned)));
    label->ResolveFont();
    ASSERT_NE(label->CurrentFont(), nullptr);
    // Deactivating frees the font without telling the scene: the label's
    // reference is gone with it.
    ExecuteMacroText(Scene, nullptr, QStringLiteral("Font.Active := 0"));
    EXPECT_EQ(font->Font(), nullptr);
    EXPECT_EQ(label->CurrentFont(), nullptr);
    EXPECT_EQ(label->KindFont().Font, nullptr);
    // A text change reloads: the label takes the new font when it next looks.
    font->SetActive(true);
    font->SetInfo(QStringLiteral("new"));
    // After this reload the label is not told; it keeps null until EnsureFont looks up the owner's
    // new font.
    EXPECT_EQ(label->CurrentFont(), nullptr);
    label->EnsureFont();
    EXPECT_EQ(label->CurrentFont(), font->Font());
    // The owner freed: the label is told and falls back to the scene's font.
    Scene.DeleteThis(font);
    Scene.FreeMarkedObjects();
    EXPECT_EQ(label->CurrentFont(), nullptr);
}

TEST_F(DibFontTest, KerningByScriptReachesTheFontAtOnceByTextAtTheNextLoad)
{
    Write(SceneDir() + QStringLiteral("/a.dfu"), FontOfHeight(11));
    TVXObjDibFont* font = ReadFontObject(QStringLiteral("a.dfu"));
    // The script value 2.6 becomes 3, so it is rounded rather than cut, and it is pushed into the
    // loaded font at once.
    ExecuteMacroText(Scene, nullptr, QStringLiteral("Font.Kerning := 2.6"));
    EXPECT_EQ(font->FKerning, 3);
    EXPECT_EQ(font->Font()->Kerning, 3);
    // The text setter changes only the object's field; the loaded font keeps 3 until ReloadFont
    // carries -1 into it.
    font->SetPropertyFromText(QStringLiteral("Kerning"), QStringLiteral("-1"));
    EXPECT_EQ(font->Font()->Kerning, 3);
    font->ReloadFont();
    EXPECT_EQ(font->Font()->Kerning, -1);
}

TEST_F(DibFontTest, UseSystemSharesAFontOfTheManagerAndGivesItBack)
{
    // The package folder sits beside the scene and data folders, so the Arial font can only come
    // from the manager.
    const QString packages = Folder.FilePath(QStringLiteral("packages"));
    ASSERT_TRUE(QDir().mkpath(packages));
    Write(packages + QStringLiteral("/arial.dfp"),
        test::PackageBytes(QStringLiteral("Arial;"), {{20, false, false, test::SizedFontBytes(20)}}));
    // After registering, the manager can hand out Arial at size 20 by name.
    DibFontManager()->AutoRegisterPackages(packages);
    Write(SceneDir() + QStringLiteral("/a.dfu"), FontOfHeight(11));
    TVXObjDibFont* font = ReadFontObject(QStringLiteral("a.dfu"));
    ASSERT_EQ(HeightOf(font), 11);
    // Name and size are set before UseSystem in the same script, so switching on finds Arial 20
    // and replaces the height-11 file font.
    ExecuteMacroText(Scene, nullptr, QStringLiteral("Font.FontName := \"Arial\"\nFont.Size := 20\nFont.UseSystem := 1"));
    ASSERT_NE(font->Font(), nullptr);
    EXPECT_TRUE(font->FontIsShared());
    EXPECT_EQ(HeightOf(font), 20);
    TDFManFontItem* item = DibFontManager()->FindItem(font->Font());
    ASSERT_NE(item, nullptr);
    // A use count of 1 shows this object is the only holder of the manager's font.
    EXPECT_EQ(item->UsedCount, 1);
    TDibFont* shared = font->Font();
    ExecuteMacroText(Scene, nullptr, QStringLiteral("Font.UseSystem := 0"));
    // Switching off gives the font back; with no user left the manager drops its entry, and the
    // object loads a.dfu again (height 11).
    EXPECT_EQ(DibFontManager()->FindItem(shared), nullptr); // given back and freed
    EXPECT_FALSE(font->FontIsShared());
    EXPECT_EQ(HeightOf(font), 11);
}

TEST_F(DibFontTest, ACloneHasNoFontUntilActivated)
{
    Write(SceneDir() + QStringLiteral("/a.dfu"), FontOfHeight(11));
    TVXObjDibFont* font = ReadFontObject(QStringLiteral("a.dfu"));
    // The kerning is set on the field directly, to show the clone copies it.
    font->FKerning = 1;
    // NewFrom copies file name and kerning, but the clone starts inactive with no font, an empty
    // font name and size 0.
    auto* copy = dynamic_cast<TVXObjDibFont*>(Scene.NewFrom(font));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Font(), nullptr);
    EXPECT_FALSE(copy->Active());
    EXPECT_TRUE(copy->FFontname.isEmpty());
    EXPECT_EQ(copy->FFontSize, 0);
    EXPECT_EQ(copy->FFileName, QStringLiteral("a.dfu"));
    EXPECT_EQ(copy->FKerning, 1);
    // Activating loads from the copied file name, giving the same height-11 font.
    copy->SetActive(true);
    EXPECT_EQ(HeightOf(copy), 11);
}

TEST_F(DibFontTest, AFontTheReaderRefusesLeavesNoFontAndNoException)
{
    test::TSyntheticFont shape;
    // One font is in the old format the reader refuses, the other is a valid font cut to its first
    // 100 bytes.
    Write(SceneDir() + QStringLiteral("/old.dfu"), test::OldFontBytes(1, shape));
    Write(SceneDir() + QStringLiteral("/cut.dfu"), FontOfHeight(11).left(100));
    // Both reads finish without an exception escaping the test and leave the font null.
    EXPECT_EQ(ReadFontObject(QStringLiteral("old.dfu"))->Font(), nullptr);
    EXPECT_EQ(ReadFontObject(QStringLiteral("cut.dfu"))->Font(), nullptr);
}

} // namespace
} // namespace mirelo
