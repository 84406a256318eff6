#pragma once

// Helpers of the application shell's tests: a course folder with the sample
// course, the main window on a stepped clock, and scene calls that record what
// the window hands the scenes.

#include "app/main_data.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "engine/vx_player.h"
#include "engine/vx_viewer.h"
#include "graphics/dex_button.h"
#include "platform/control_host.h"
#include "objects/object_kinds.h"
#include "platform/screen_sleep.h"
#include "platform/ui_timer.h"
#include "sample_course/sample_course.h"
#include "sample_scene/sample_pages.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace mirelo::test {

// The scenes' operations that the window reaches, recorded as short texts and
// then carried out.
class TRecordingSceneCalls final : public TVXSceneCalls {
public:
    explicit TRecordingSceneCalls(std::vector<std::string>& log)
        : FLog(log)
    {
    }
    void SetAppData(TVXScene& scene, int32_t id, int32_t value) override
    {
        FLog.push_back("AppData " + std::to_string(id) + " " + std::to_string(value));
        TVXSceneCalls::SetAppData(scene, id, value);
    }
    void SetAppString(TVXScene& scene, int32_t id, const QString& value) override
    {
        FLog.push_back("AppString " + std::to_string(id) + " " + value.toStdString());
        TVXSceneCalls::SetAppString(scene, id, value);
    }
    bool KeyPress(TVXScene& scene, QChar& key) override
    {
        FLog.push_back("KeyPress " + std::to_string(key.unicode()));
        return TVXSceneCalls::KeyPress(scene, key);
    }

private:
    std::vector<std::string>& FLog;
};

// Records the display holds.
class TSleepLog final : public platform::IScreenSleepBackend {
public:
    explicit TSleepLog(std::vector<std::string>& log)
        : FLog(log)
    {
    }
    void Inhibit() override { FLog.push_back("hold"); }
    void Release() override { FLog.push_back("release"); }

private:
    std::vector<std::string>& FLog;
};

// Another program's lock of a folder (its flock), as a copy of the program
// holds the course folder's while it installs or unpacks, or a volume's
// folder while it downloads the volume: held from construction until End or
// the destructor.
class TOtherProgramsLock {
public:
    explicit TOtherProgramsLock(const QString& folder)
        : FFd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        EXPECT_GE(FFd, 0) << folder.toStdString();
        EXPECT_EQ(::flock(FFd, LOCK_EX), 0);
    }
    ~TOtherProgramsLock() { End(); }
    TOtherProgramsLock(const TOtherProgramsLock&) = delete;
    TOtherProgramsLock& operator=(const TOtherProgramsLock&) = delete;
    void End()
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

private:
    int FFd;
};

// The main window over a course folder holding the sample course, its timers
// on a stepped clock, the display holds recorded.
class MainWindowFixture : public ::testing::Test {
protected:
    static constexpr int32_t Width = 1280;
    static constexpr int32_t Height = 720;

    void SetUp() override
    {
        RegisterObjectKinds();
        ASSERT_TRUE(course::WriteSampleCourse(Course.Path()));
        platform::SetScreenSleepBackendForTesting(std::make_unique<TSleepLog>(Sleep));
    }

    void TearDown() override
    {
        Window.reset();
        Data.reset();
        Timers.reset();
        platform::SetScreenSleepBackendForTesting(nullptr);
    }

    // Makes the window (the clock starts standing still).
    void Make(TMainFrmOptions options = {})
    {
        Timers = std::make_unique<platform::TManualTimers>(1000);
        Data = std::make_unique<TMainDataObj>(Course.Path());
        options.FullScreen = false;
        options.Width = Width;
        options.Height = Height;
        if (!options.InitAudio)
            options.InitAudio = [] { return 0; };
        Window = std::make_unique<TMainFrm>(*Data, options);
    }

    // Moves the clock on in small steps.
    void Advance(int64_t ms)
    {
        for (int64_t done = 0; done < ms; done += 10)
            Timers->Advance(std::min<int64_t>(10, ms - done));
    }

    // Runs the start-up chain to the playing menu and records the scene calls.
    void StartUp(TMainFrmOptions options = {})
    {
        Make(std::move(options));
        Advance(4300);
        ASSERT_TRUE(Window->PlayerStarted());
        ASSERT_NE(Window->ScenePlayer(), nullptr);
        Window->ScenePlayer()->SetSceneCalls(std::make_unique<TRecordingSceneCalls>(Calls));
    }

    TVXScene& Scene() { return Window->ScenePlayer()->MainScene(); }
    QString SceneName() { return QFileInfo(Scene().SceneFilename).fileName(); }

    // The window painted now, at a window point.
    uint32_t PixelAt(float x, float y)
    {
        Window->Host().InvalidateAll();
        Window->Host().PaintNow();
        return Window->Host().Backing().Pixel(int32_t(x), int32_t(y)) | 0xFF000000u;
    }

    // The window point of a scene point of the playing stage.
    TPointF StagePoint(float x, float y)
    {
        TVXViewer& v = Window->Player();
        return v.LocalToAbsolute({ x * v.Width() / course::SceneWidth, y * v.Height() / course::SceneHeight });
    }

    void Click(TPointF p)
    {
        Window->Host().SendMouseDown(TMouseButton::Left, ssLeft, p);
        Window->Host().SendMouseUp(TMouseButton::Left, 0, p);
    }
    void ClickStage(float x, float y) { Click(StagePoint(x, y)); }

    // From the start to volume 1's lesson list (unpacked and opened by its
    // button), the waiting panel gone.
    void OpenVolumeOne()
    {
        StartUp();
        Advance(1100);
        ClickStage(course::ButtonLeft(1) + course::ButtonWidth / 2.0f, course::ButtonTop + 10);
        ASSERT_TRUE(test::PumpEventsUntil([&] { return !Window->VolumeJobsPending(); }));
        Advance(110);
        ASSERT_EQ(SceneName(), QStringLiteral("User.gmf"));
        Advance(1100);
    }
    // From volume 1's lesson list, the lesson of that page by its button;
    // LeaveLesson back to the list by the page's button back.
    void OpenLesson(const QString& file)
    {
        const std::vector<sample::TSamplePage>& pages = sample::SamplePages();
        const auto page = std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return p.FileName == file; });
        ASSERT_NE(page, pages.end()) << file.toStdString();
        const size_t i = size_t(page - pages.begin());
        ClickStage(course::LessonLeft(i) + course::LessonWidth / 2.0f, course::LessonTop(i) + 10);
        Advance(110);
        ASSERT_EQ(SceneName(), file);
        Advance(1100);
    }
    void LeaveLesson()
    {
        ClickStage(course::BackX + course::BackSize / 2.0f, course::BackY + 6);
        Advance(110);
        ASSERT_EQ(SceneName(), QStringLiteral("User.gmf"));
        Advance(1100);
    }

    // Presses the message box's OK button.
    void PressOK()
    {
        TQOMessageFrm* box = Window->MessageBox();
        ASSERT_NE(box, nullptr);
        const TRectF r = box->Button(0).AbsoluteRect();
        Click({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 });
    }

    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> out;
        out.swap(Calls);
        return out;
    }

    TempFolder Course;
    std::vector<std::string> Sleep;
    std::vector<std::string> Calls;
    std::unique_ptr<platform::TManualTimers> Timers;
    std::unique_ptr<TMainDataObj> Data;
    std::unique_ptr<TMainFrm> Window;
};

} // namespace mirelo::test
