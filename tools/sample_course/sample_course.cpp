#include "sample_course/sample_course.h"

#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_sound_entry.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_background.h"
#include "objects/vx_draw.h"
#include "objects/vx_label.h"
#include "platform/files.h"
#include "platform/zip_archive.h"
#include "sample_course/keyboards.h"
#include "sample_course/volume_lessons.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/sample_scene.h"
#include "script/macro_runner.h"

#include "../../tests/graphics/dex_builders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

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

// A w x h shape with corners rounded at radius r: whether (x, y) is inside.
bool InRounded(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r)
{
    const int32_t cx = x < r ? r - x : (x >= w - r ? x - (w - r - 1) : 0);
    const int32_t cy = y < r ? r - y : (y >= h - r ? y - (h - r - 1) : 0);
    return cx * cx + cy * cy <= r * r;
}

// A white rounded face of size x size with a sign on it: sign(u, v) tells
// whether a point of the face (u and v from 0 to 1) belongs to the sign.
std::unique_ptr<TDibObject> SignPicture(int32_t size, bool (*sign)(float u, float v))
{
    return sample::PaintPicture(size, size, [size, sign](int32_t x, int32_t y) -> uint32_t {
        if (!InRounded(x, y, size, size, size / 6))
            return 0u;
        const float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
        return sign(u, v) ? SignColor : HomeColor;
    });
}

// A house: a roof over a body with a door.
bool House(float u, float v)
{
    const bool roof = v >= 0.18f && v < 0.5f && std::abs(u - 0.5f) <= (v - 0.18f) * 1.15f;
    const bool body = v >= 0.48f && v < 0.82f && u >= 0.28f && u < 0.72f;
    const bool door = v >= 0.6f && u >= 0.44f && u < 0.56f;
    return roof || (body && !door);
}

// An arrow pointing left: a head and a shaft, the face left of its point
// plain white over a quarter of the width.
bool LeftArrow(float u, float v)
{
    const bool head = u >= 0.24f && u < 0.54f && std::abs(v - 0.5f) <= (u - 0.24f) * 1.0f;
    const bool shaft = u >= 0.5f && u < 0.86f && std::abs(v - 0.5f) <= 0.09f;
    return head || shaft;
}

// The star: a disc with a white ring.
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

// A label: bold text of that size and colour ($AARRGGBB) centred in the
// rectangle, filled with a rounded face when fill is not 0.
TVXObjLabel* AddText(TVXScene& scene, const QString& name, const QString& text, float x, float y, int32_t w,
    int32_t h, int16_t size, uint32_t ink, uint32_t fill = 0)
{
    auto label = std::make_unique<TVXObjLabel>();
    label->FName = name;
    label->FTextID = text;
    label->Fx = x;
    label->Fy = y;
    label->FWidth = w;
    label->FHeight = h;
    label->FFontSize = size;
    label->FFontBold = true;
    label->FFontColor = ToTColor(ink);
    label->FCurrentColor = ToTColor(ink);
    label->FAlign = 1;
    label->FVAlign = 1;
    label->FWrapText = false;
    if (fill != 0) {
        label->FFill = true;
        label->FFillColor = ToTColor(fill);
        label->FRoundSize = 12;
    }
    label->FRegion = {x, y, x + float(w), y + float(h)};
    label->UpdateLocalRect();
    return static_cast<TVXObjLabel*>(scene.AddObject(std::move(label)));
}

void SetClickScript(TVXObjBase* obj, const QString& script)
{
    obj->SetIgnoreClick(false);
    obj->SetEventMacro(EventSlotOfCode(ecClick), obj->CompileMacroText(script));
}

TVXObjDraw* AddButton(TVXScene& scene, const QString& name, std::unique_ptr<TDibObject> picture, float x, float y,
    const QString& script)
{
    TVXObjDraw* button = sample::AddPictureObject(scene, name, std::move(picture), name, x, y);
    SetClickScript(button, script);
    return button;
}

// The scene file of the scene build makes.
QByteArray SceneBytes(const std::function<void(TVXScene&)>& build)
{
    platform::TTempFolder folder;
    TVXScene scene;
    scene.SetScriptRunner(&DefaultMacroRunner());
    build(scene);
    const QString path = folder.FilePath(QStringLiteral("scene.gmf"));
    if (!folder.Valid() || !scene.SaveToFile(path))
        return {};
    return platform::ReadFileBounded(path, int64_t(64) << 20).value_or(QByteArray());
}

} // namespace

QString VolumeButtonScript(int32_t n)
{
    // A volume on the disk opens; one that is not is unpacked from its
    // archive, or downloaded.
    const QString fetch = n == DownloadedVolume
        ? QStringLiteral("RaiseString NULL %1, \"English%2\"").arg(10000 + n).arg(n)
        : QStringLiteral("RaiseEvent NULL 2000, %1").arg(n);
    return QStringLiteral("If QUERYVALUE(\"Available_%1\") = 1\nRaiseEvent NULL 101, %1\nElse\n%2\nEndIf").arg(n).arg(fetch);
}

QString MenuAppScript()
{
    // A volume unpacked (900) opens; a downloaded one (10000) is unpacked.
    return QStringLiteral("If $ApplicationID = 900\nRaiseEvent NULL 101, $ApplicationValue\nEndIf\n"
                          "If $ApplicationID = 10000\nRaiseEvent NULL 101, %1\nEndIf")
        .arg(DownloadedVolume);
}

QString MenuStartScript()
{
    // The volume offered for download says so only while it is not on the
    // disk: once it is, its button names it as the others do.
    return QStringLiteral("If QUERYVALUE(\"Available_%1\") = 1\nVolume%1Name.Info := \"%2\"\n"
                          "Volume%1Name.Size := %3\nEndIf")
        .arg(DownloadedVolume)
        .arg(VolumeName(DownloadedVolume))
        .arg(VolumeNameSize);
}

QString HomeButtonScript() { return QStringLiteral("RaiseEvent NULL 102, 0"); }

QString LessonButtonScript(const QString& page) { return QStringLiteral("LoadScene \"%1\"").arg(page); }

QString BackButtonScript() { return LessonButtonScript(QStringLiteral("User.gmf")); }

uint32_t InkOn(uint32_t face)
{
    // Relative luminance of the face; white reads better below 0.2, where
    // the two contrasts are equal.
    auto linear = [](uint32_t c) {
        const double v = double(c & 0xFF) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double l = 0.2126 * linear(face >> 16) + 0.7152 * linear(face >> 8) + 0.0722 * linear(face);
    return l < 0.2 ? LightInk : DarkInk;
}

QString VolumeNumber(int32_t n) { return QString::fromUtf8("Tập %1").arg(n); }

QString OfferedVolumeName(int32_t n) { return VolumeName(n) + QString::fromUtf8(" (tải về)"); }

QString VolumeName(int32_t n)
{
    switch (n) {
    case 1:
        return QString::fromUtf8("Khám phá");
    case 2:
        return QString::fromUtf8("Ngôi sao");
    case 3:
        return QString::fromUtf8("Bầu trời");
    default:
        return {};
    }
}

const std::vector<sample::TSamplePage>& VolumePages(int32_t n)
{
    static const std::vector<sample::TSamplePage> none;
    switch (n) {
    case 1:
        return sample::SamplePages();
    case 2:
        return VolumeTwoPages();
    case 3:
        return VolumeThreePages();
    default:
        return none;
    }
}

QString LessonCaption(int32_t n, size_t i)
{
    const std::vector<sample::TSamplePage>& pages = VolumePages(n);
    return i < pages.size() ? QStringLiteral("%1. %2").arg(i + 1).arg(pages[i].Title) : QString();
}

QString LessonCaption(size_t i) { return LessonCaption(1, i); }

void AddBackButton(TVXScene& page)
{
    AddButton(page, QStringLiteral("BackToLessons"), SignPicture(BackSize, &LeftArrow), BackX, BackY,
        BackButtonScript());
}

void BuildMenuScene(TVXScene& scene)
{
    AddBackground(scene, MenuColor);
    AddText(scene, QStringLiteral("Title"), QString::fromUtf8("Học tiếng Anh cùng Mirelo"), 150, 70, 1000, 80, 40,
        LightInk);
    AddText(scene, QStringLiteral("Hint"), QString::fromUtf8("Chọn một tập để học"), 150, 160, 1000, 50, 24, LightInk);
    for (int32_t n = 1; n <= DownloadedVolume; ++n) {
        // The face runs the script; its number and name on it let the click
        // through.
        const uint32_t face = VolumeButtonColor[n - 1];
        TVXObjLabel* button = AddText(scene, QStringLiteral("Volume%1").arg(n), QString(), ButtonLeft(n), ButtonTop,
            ButtonWidth, ButtonHeight, 34, InkOn(face), face);
        SetClickScript(button, VolumeButtonScript(n));
        AddText(scene, QStringLiteral("Volume%1Number").arg(n), VolumeNumber(n), ButtonLeft(n) + 6, ButtonTop + 16,
            ButtonWidth - 12, 60, 36, InkOn(face));
        // The volume to download says so, smaller, until the start script
        // finds it on the disk.
        const bool offered = n == DownloadedVolume;
        AddText(scene, QStringLiteral("Volume%1Name").arg(n), offered ? OfferedVolumeName(n) : VolumeName(n),
            ButtonLeft(n) + 6, ButtonTop + 82, ButtonWidth - 12, 48, offered ? OfferedNameSize : VolumeNameSize,
            InkOn(face));
    }
    if (TScriptRunner* runner = scene.ScriptRunner()) {
        scene.SetSceneMacro(SceneMacro::OnApp, runner->ParseMacroText(MenuAppScript(), false));
        scene.SetSceneMacro(SceneMacro::OnInit, runner->ParseMacroText(MenuStartScript(), false));
    }
}

void BuildUserScene(TVXScene& scene, int32_t n)
{
    AddBackground(scene, VolumeColor[(n - 1) % 3]);
    AddButton(scene, QStringLiteral("Home"), SignPicture(HomeSize, &House), HomeX, HomeY, HomeButtonScript());
    AddText(scene, QStringLiteral("Title"), VolumeNumber(n) + QStringLiteral(": ") + VolumeName(n), 300,
        VolumeTitleY, SceneWidth - 600, VolumeTitleHeight, 36, LightInk);
    AddButton(scene, QStringLiteral("Star"), StarPicture(), StarX, StarY, QStringLiteral("PlaySound Star \"tone\", 1"));
    auto tone = std::make_unique<TSoundEntry>();
    tone->SoundName = QStringLiteral("tone");
    tone->SetBuffer(sample::ToneWav(200, 440 + 110 * n));
    tone->LoadWhenUsed = false;
    scene.AppendSoundEntry(std::move(tone));
    const std::vector<sample::TSamplePage>& pages = VolumePages(n);
    for (size_t i = 0; i < pages.size(); ++i) {
        TVXObjLabel* lesson = AddText(scene, QStringLiteral("Lesson%1").arg(i + 1), LessonCaption(n, i),
            LessonLeft(i), LessonTop(i), LessonWidth, LessonHeight, LessonFontSize, InkOn(pages[i].Color),
            pages[i].Color);
        SetClickScript(lesson, LessonButtonScript(pages[i].FileName));
    }
}

void BuildVolumeScene(TVXScene& scene, int32_t n)
{
    AddBackground(scene, VolumeColor[(n - 1) % 3]);
    AddButton(scene, QStringLiteral("Home"), SignPicture(HomeSize, &House), HomeX, HomeY, HomeButtonScript());
}

void BuildGlobalsScene(TVXScene& scene) { AddBackground(scene, 0xFF000000u); }

std::vector<std::pair<QString, QByteArray>> VolumeEntries(int32_t n)
{
    std::vector<std::pair<QString, QByteArray>> entries = {
        { QStringLiteral("User.gmf"), SceneBytes([n](TVXScene& s) { BuildUserScene(s, n); }) },
        { QStringLiteral("English%1.gmf").arg(n), SceneBytes([n](TVXScene& s) { BuildVolumeScene(s, n); }) },
        { QStringLiteral("globals.gmf"), SceneBytes(&BuildGlobalsScene) },
        // The volume's music: a tone in a WAV file (the sound layer reads what
        // the bytes are, not what the name says).
        { QStringLiteral("music.mp3"), sample::ToneWav(500, 330) },
    };
    const std::vector<sample::TSamplePage>& pages = VolumePages(n);
    for (const sample::TSamplePage& page : pages) {
        entries.push_back({ page.FileName, SceneBytes([&page](TVXScene& scene) {
                               page.Build(scene);
                               AddBackButton(scene);
                           }) });
        if (page.Files) {
            for (sample::TSampleFile& file : page.Files())
                entries.push_back(std::move(file));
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
