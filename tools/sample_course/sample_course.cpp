#include "sample_course/sample_course.h"

#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_sound_entry.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_background.h"
#include "objects/vx_draw.h"
#include "platform/files.h"
#include "platform/zip_archive.h"
#include "sample_course/keyboards.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/sample_scene.h"
#include "script/macro_runner.h"

#include "../../tests/graphics/dex_builders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace mirelo::course {

namespace {

// $AARRGGBB as the background's $00BBGGRR.
uint32_t ToTColor(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

void AddBackground(TVXScene& scene, uint32_t color)
{
    scene.SetDibAttr(SceneWidth, SceneHeight);
    scene.SetViewTo(SceneWidth, SceneHeight);
    auto back = std::make_unique<TVXObjBackground>();
    back->FName = QStringLiteral("Background");
    back->SetSize(SceneWidth, SceneHeight);
    back->SetColor(ToTColor(color));
    scene.AddObject(std::move(back));
}

// A rounded button face with a white band across its middle.
std::unique_ptr<TDibObject> ButtonPicture(int32_t w, int32_t h, uint32_t color)
{
    return sample::PaintPicture(w, h, [w, h, color](int32_t x, int32_t y) -> uint32_t {
        const int32_t r = 12;
        const int32_t cx = x < r ? r - x : (x >= w - r ? x - (w - r - 1) : 0);
        const int32_t cy = y < r ? r - y : (y >= h - r ? y - (h - r - 1) : 0);
        if (cx * cx + cy * cy > r * r)
            return 0u;
        return y >= h / 2 - 4 && y < h / 2 + 4 ? 0xFFFFFFFFu : color;
    });
}

// A five-point star's outline approximated by a disc with a ring.
std::unique_ptr<TDibObject> StarPicture()
{
    return sample::PaintPicture(StarSize, StarSize, [](int32_t x, int32_t y) -> uint32_t {
        const int32_t dx = 2 * x + 1 - StarSize, dy = 2 * y + 1 - StarSize;
        const int32_t d = dx * dx + dy * dy;
        if (d > StarSize * StarSize)
            return 0u;
        return d > (StarSize - 12) * (StarSize - 12) ? 0xFFFFFFFFu : StarColor;
    });
}

TVXObjDraw* AddButton(TVXScene& scene, const QString& name, std::unique_ptr<TDibObject> picture, float x, float y,
    const QString& script)
{
    TVXObjDraw* button = sample::AddPictureObject(scene, name, std::move(picture), name, x, y);
    button->SetIgnoreClick(false);
    button->SetEventMacro(EventSlotOfCode(ecClick), button->CompileMacroText(script));
    return button;
}

QByteArray SceneBytes(void (*build)(TVXScene&, int32_t), int32_t n)
{
    platform::TTempFolder folder;
    TVXScene scene;
    scene.SetScriptRunner(&DefaultMacroRunner());
    build(scene, n);
    const QString path = folder.FilePath(QStringLiteral("scene.gmf"));
    if (!folder.Valid() || !scene.SaveToFile(path))
        return {};
    return platform::ReadFileBounded(path, int64_t(64) << 20).value_or(QByteArray());
}

} // namespace

QString VolumeButtonScript(int32_t n)
{
    if (n == DownloadedVolume)
        return QStringLiteral("RaiseString NULL %1, \"English%2\"").arg(10000 + n).arg(n);
    return QStringLiteral("If QUERYVALUE(\"Available_%1\") = 1\nRaiseEvent NULL 101, %1\nElse\nRaiseEvent NULL 2000, %1\n"
                          "EndIf")
        .arg(n);
}

QString MenuAppScript()
{
    // A volume unpacked (900) opens; a downloaded one (10000) is unpacked.
    return QStringLiteral("If $ApplicationID = 900\nRaiseEvent NULL 101, $ApplicationValue\nEndIf\n"
                          "If $ApplicationID = 10000\nRaiseEvent NULL 101, %1\nEndIf")
        .arg(DownloadedVolume);
}

QString HomeButtonScript() { return QStringLiteral("RaiseEvent NULL 102, 0"); }

QString LessonButtonScript(const QString& page) { return QStringLiteral("LoadScene \"%1\"").arg(page); }

QString BackButtonScript() { return LessonButtonScript(QStringLiteral("User.gmf")); }

void AddBackButton(TVXScene& page)
{
    // In the page's top-left corner, sized for the page (pages of other sizes
    // than the course's are stretched onto the stage).
    const int32_t width = page.Width() > 0 ? page.Width() : SceneWidth;
    const int32_t size = std::max(16, HomeSize * width / SceneWidth);
    const float margin = float(size) / 4;
    AddButton(page, QStringLiteral("BackToLessons"), ButtonPicture(size, size, HomeColor), margin, margin,
        BackButtonScript());
}

void BuildMenuScene(TVXScene& scene)
{
    AddBackground(scene, MenuColor);
    for (int32_t n = 1; n <= DownloadedVolume; ++n)
        AddButton(scene, QStringLiteral("Volume%1").arg(n),
            ButtonPicture(ButtonWidth, ButtonHeight, VolumeButtonColor[n - 1]), ButtonLeft(n), ButtonTop,
            VolumeButtonScript(n));
    if (TScriptRunner* runner = scene.ScriptRunner())
        scene.SetSceneMacro(SceneMacro::OnApp, runner->ParseMacroText(MenuAppScript(), false));
}

void BuildUserScene(TVXScene& scene, int32_t n)
{
    AddBackground(scene, VolumeColor[(n - 1) % 3]);
    AddButton(scene, QStringLiteral("Home"), ButtonPicture(HomeSize, HomeSize, HomeColor), HomeX, HomeY,
        HomeButtonScript());
    AddButton(scene, QStringLiteral("Star"), StarPicture(), StarX, StarY, QStringLiteral("PlaySound Star \"tone\", 1"));
    auto tone = std::make_unique<TSoundEntry>();
    tone->SoundName = QStringLiteral("tone");
    tone->SetBuffer(sample::ToneWav(200, 440 + 110 * n));
    tone->LoadWhenUsed = false;
    scene.AppendSoundEntry(std::move(tone));
    if (n != 1)
        return;
    const std::vector<sample::TSamplePage>& pages = sample::SamplePages();
    for (size_t i = 0; i < pages.size(); ++i)
        AddButton(scene, QStringLiteral("Lesson%1").arg(i + 1), ButtonPicture(LessonSize, LessonSize, pages[i].Color),
            LessonLeft + float(i) * LessonStep, LessonTop, LessonButtonScript(pages[i].FileName));
}

void BuildVolumeScene(TVXScene& scene, int32_t n)
{
    AddBackground(scene, VolumeColor[(n - 1) % 3]);
    AddButton(scene, QStringLiteral("Home"), ButtonPicture(HomeSize, HomeSize, HomeColor), HomeX, HomeY,
        HomeButtonScript());
}

void BuildGlobalsScene(TVXScene& scene) { AddBackground(scene, 0xFF000000u); }

std::vector<std::pair<QString, QByteArray>> VolumeEntries(int32_t n)
{
    std::vector<std::pair<QString, QByteArray>> entries = {
        { QStringLiteral("User.gmf"), SceneBytes(&BuildUserScene, n) },
        { QStringLiteral("English%1.gmf").arg(n), SceneBytes(&BuildVolumeScene, n) },
        { QStringLiteral("globals.gmf"), SceneBytes([](TVXScene& s, int32_t) { BuildGlobalsScene(s); }, n) },
        // The volume's music: a tone in a WAV file (the sound layer reads what
        // the bytes are, not what the name says).
        { QStringLiteral("music.mp3"), sample::ToneWav(500, 330) },
    };
    if (n == 1) {
        for (const sample::TSamplePage& page : sample::SamplePages()) {
            const QByteArray bytes = SceneBytes(
                [](TVXScene& scene, int32_t i) {
                    sample::SamplePages()[size_t(i)].Build(scene);
                    AddBackButton(scene);
                },
                int32_t(&page - sample::SamplePages().data()));
            entries.push_back({ page.FileName, bytes });
            if (page.Files) {
                for (sample::TSampleFile& file : page.Files())
                    entries.push_back(std::move(file));
            }
        }
    }
    return entries;
}

QByteArray VolumeArchive(int32_t n)
{
    std::vector<platform::TZipEntry> entries;
    for (auto& [name, bytes] : VolumeEntries(n)) {
        if (bytes.isEmpty())
            return {};
        entries.push_back({ name, bytes });
    }
    return platform::BuildZip(entries);
}

QByteArray ResourcePackage()
{
    // The keyboards in entries 1 to 3.
    std::vector<test::TPackageEntry> entries(3);
    const char* names[3] = { "kbUpper", "kbLower", "kbNumber" };
    const TKeyboardKind kinds[3] = { TKeyboardKind::Upper, TKeyboardKind::Lower, TKeyboardKind::Number };
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].Style = 2;
        entries[i].Name = names[i];
        entries[i].Content = KeyboardData(kinds[i]);
        if (entries[i].Content.isEmpty())
            return {};
    }
    return test::BuildResourcePackage(entries);
}

bool WriteSampleCourse(const QString& folder)
{
    const QString data = QDir(folder).filePath(QStringLiteral("Data"));
    if (!QDir().mkpath(data))
        return false;
    TVXScene menu;
    menu.SetScriptRunner(&DefaultMacroRunner());
    BuildMenuScene(menu);
    if (!menu.SaveToFile(QDir(data).filePath(QStringLiteral("Main.gmf"))))
        return false;
    const QByteArray package = ResourcePackage();
    if (package.isEmpty() || !platform::SaveFileAtomic(QDir(data).filePath(QStringLiteral("GUI.rsf")), package))
        return false;
    // The results table starts empty; one already there keeps its records.
    const QString results = QDir(data).filePath(sample::ExercisesResultsTable);
    if (!QFileInfo::exists(results) && !sample::WriteResultsTable(results))
        return false;
    for (int32_t n = 1; n <= ShippedVolumes; ++n) {
        const QByteArray archive = VolumeArchive(n);
        if (archive.isEmpty()
            || !platform::SaveFileAtomic(QDir(data).filePath(QStringLiteral("English%1.zip").arg(n)), archive))
            return false;
    }
    return true;
}

} // namespace mirelo::course
