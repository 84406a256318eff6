// What the sample course holds: every scene of the menu and of the three
// volumes (the downloaded one too) loaded and started as the program plays
// them, and every object in them - group members, the exercises the holder
// builds from its table, the objects of the documents shown - counted. A kind
// registered later without a sample in the course fails here.

#include "app_test_support.h"

#include "document/doc_view.h"
#include "document/fe_types.h"
#include "engine/vx_factory.h"
#include "exercise/exercise_model.h"
#include "objects/exercise/vx_document.h"
#include "objects/exercise/vx_exer_holder.h"
#include "objects/vx_label.h"
#include "objects/vx_speech.h"
#include "odf/odf_types.h"
#include "platform/files.h"
#include "sample_scene/toys_page.h"
#include "script/macro_runner.h"

#include <QDir>

#include <map>
#include <set>

namespace mirelo {
namespace {

struct TCourseContents {
    std::map<uint8_t, QString> Kinds; // kind code: a scene that has one
    std::set<uint16_t> DocumentObjects;
    std::set<QString> SpeechLanguages;
    int32_t SoundEntries = 0;
    bool BitmapFontText = false;
};

void Count(TVXObjBase* obj, const QString& scene, TCourseContents& c)
{
    c.Kinds.emplace(obj->Style(), scene);
    if (auto* holder = dynamic_cast<TVXObjExerHolder*>(obj)) {
        for (int32_t i = 0; i < holder->Count(); ++i)
            if (TVXObjBase* built = holder->Item(i)->Object())
                c.Kinds.emplace(built->Style(), scene + QStringLiteral(" (holder)"));
    }
    if (auto* document = dynamic_cast<TVXObjDocument*>(obj); document && document->View()) {
        for (int32_t i = 0; i < document->View()->ObjectCount(); ++i)
            c.DocumentObjects.insert(document->View()->GetObjectInfo(i)->oiStyle);
    }
    if (auto* speech = dynamic_cast<TVXObjSpeech*>(obj))
        c.SpeechLanguages.insert(speech->FLanguage.left(2));
    if (auto* label = dynamic_cast<TVXObjLabel*>(obj); label && label->FUseDibFont && label->CurrentFont())
        c.BitmapFontText = true;
}

// Loads and starts every scene file of folder (the files its objects read
// lie beside it) and counts what it holds.
void CountFolder(const QString& folder, TCourseContents& c)
{
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.gmf")}, QDir::Files, QDir::Name)) {
        ResetODFAreaTableForTesting();
        TVXScene scene;
        scene.SetScriptRunner(&DefaultMacroRunner());
        scene.EnableExecuteCode = true;
        ASSERT_TRUE(scene.LoadFromFile(QDir(folder).filePath(name))) << name.toStdString();
        scene.DataPath = folder;
        scene.BeforePlay();
        scene.DoAction(nullptr);
        scene.ForEachObject([&](TVXObjBase* obj) { Count(obj, name, c); });
        c.SoundEntries += scene.SoundCount();
        scene.EndPlay();
    }
    ResetODFAreaTableForTesting();
}

TEST(CourseKinds, TheSampleCourseHoldsEveryKindEveryDocumentObjectSpeechAndSound)
{
    RegisterObjectKinds();
    test::TempFolder folder;
    ASSERT_TRUE(course::WriteSampleCourse(folder.File(QStringLiteral("course"))));
    TCourseContents c;
    CountFolder(folder.File(QStringLiteral("course/Data")), c);
    for (int32_t n = 1; n <= course::DownloadedVolume; ++n) {
        // The files of the volume's archive, as the program unpacks them.
        const QString volume = folder.File(QStringLiteral("English%1").arg(n));
        ASSERT_TRUE(QDir().mkpath(volume));
        for (const auto& [name, bytes] : course::VolumeEntries(n))
            ASSERT_TRUE(platform::SaveFileAtomic(QDir(volume).filePath(name), bytes)) << name.toStdString();
        CountFolder(volume, c);
    }

    // A kind that cannot be in a course: the picture a script makes and
    // holds is never stored.
    const std::set<uint8_t> exempt {kind::ScriptPicture};
    for (int32_t code = 0; code < 256; ++code) {
        const TVXKindInfo* info = VXKinds::Find(uint8_t(code));
        if (!info || exempt.count(uint8_t(code)))
            continue;
        EXPECT_TRUE(c.Kinds.count(uint8_t(code)))
            << "kind " << code << " (" << info->ClassName.toStdString() << ") is in no scene of the sample course";
    }
    for (const auto& [code, scene] : c.Kinds)
        EXPECT_NE(VXKinds::Find(code), nullptr) << "scene " << scene.toStdString() << " holds unknown kind " << int(code);

    // Every kind of object a formatted document embeds.
    for (uint16_t style : {kObjPicture, kObjSound, kObjCaption, kObjDrawing, kObjTextBox, kObjEquation})
        EXPECT_TRUE(c.DocumentObjects.count(style)) << "no document of the course holds an object of style " << style;
    EXPECT_EQ(c.SpeechLanguages, (std::set<QString> {QStringLiteral("en"), QStringLiteral("vi")}));
    EXPECT_GT(c.SoundEntries, 0);
    EXPECT_TRUE(c.BitmapFontText) << "a label draws with the bitmap font of " << sample::ToysFontFile.toStdString();
}

} // namespace
} // namespace mirelo
