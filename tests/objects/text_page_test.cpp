// The sample's text page: written and read back with its labels and bars,
// drawn with the title's ink in its box; played in a viewer, where the
// on-screen keyboard types Vietnamese letters into a label through the scene's
// key routing and shows and hides as a label that takes keys gets and loses
// the focus; and under a virtual X server, where the screen shows the page and
// the keyboard.

#include "sample_scene/page_viewer.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/text_page.h"

#include "engine/krv_keyboard.h"
#include "engine/vx_player.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/exercise/vx_textfield.h"
#include "objects/object_kinds.h"
#include "objects/vx_label.h"
#include "objects/vx_scrollbar.h"
#include "objects/vx_track_bar.h"
#include "platform/bitmap.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "platform/ui_timer.h"
#include "script/macro_runner.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace mirelo {
namespace {

// Stands for a text field: a label that takes keys while it has the focus,
// Backspace taking the last character back.
class TTypingLabel : public TVXObjLabel {
public:
    TTypingLabel() { FKeysNeeded = true; }
    void KeyPress(QChar ch) override
    {
        if (ch == QChar(8))
            SetInfo(Info().left(Info().size() - 1));
        else if (ch >= QChar(32))
            SetInfo(Info() + ch);
    }
};

// Pixels of ink: darker than the page, in a rectangle of an image.
int32_t DarkPixels(const QImage& image, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int32_t n = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 110)
                ++n;
    return n;
}

QString WritePage(const platform::TTempFolder& folder)
{
    TVXScene scene;
    scene.SetScriptRunner(&DefaultMacroRunner());
    sample::BuildTextPage(scene);
    const QString path = folder.FilePath(QStringLiteral("text.gmf"));
    return scene.SaveToFile(path) ? path : QString();
}

TEST(TextPage, IsAPageOfTheSample)
{
    const auto& pages = sample::SamplePages();
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [](const sample::TSamplePage& p) {
        return p.FileName == QStringLiteral("text.gmf") && p.Build == &sample::BuildTextPage;
    }));
}

TEST(TextPage, WrittenPageLoadsBackAndDrawsTheTitleInItsBox)
{
    RegisterObjectKinds();
    platform::TTempFolder folder;
    const QString path = WritePage(folder);
    ASSERT_FALSE(path.isEmpty());
    TVXScene scene;
    scene.SetScriptRunner(&DefaultMacroRunner());
    ASSERT_TRUE(scene.LoadFromFile(path));
    EXPECT_EQ(scene.ViewWidth(), sample::PageWidth);
    std::vector<int32_t> kinds;
    for (const auto& obj : scene.Objects())
        kinds.push_back(obj->Style());
    for (int32_t kind : {0, 30, 33, 44})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
    auto* title = dynamic_cast<TVXObjLabel*>(scene.GetObjectName(sample::TextTitleName));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Info(), sample::TextTitle);
    EXPECT_NE(scene.GetObjectName(sample::TextBarName), nullptr);

    scene.SetPlaying(true);
    scene.BeforePlay();
    auto* slider = dynamic_cast<TVXObjTrackBar*>(scene.GetObjectName(sample::TextSliderName));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->FPosition, 40); // the start script's

    TVXDibContext context(scene.Width(), scene.Height());
    ASSERT_TRUE(context.BeginScene());
    for (const auto& obj : scene.Objects())
        obj->Draw(context);
    context.EndScene();
    QImage image(scene.Width(), scene.Height(), QImage::Format_ARGB32);
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
            image.setPixel(x, y, context.Bitmap()->Pixel(x, y));
    const int32_t x0 = int32_t(sample::TextTitleX), y0 = int32_t(sample::TextTitleY);
    EXPECT_GT(DarkPixels(image, x0, y0, x0 + sample::TextTitleWidth, y0 + sample::TextTitleHeight), 500);
    EXPECT_EQ(DarkPixels(image, x0, 0, x0 + sample::TextTitleWidth, y0), 0); // nothing above the box
    EXPECT_EQ(context.Bitmap()->Pixel(5, 400), sample::TextPageColor);
}

class TextPagePlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Path = WritePage(Folder);
        ASSERT_FALSE(Path.isEmpty());
        Viewer = std::make_unique<sample::TPageViewer>(sample::PageWidth, sample::PageHeight);
        ASSERT_TRUE(Viewer->Play(Path));
        Timers.Advance(100);
    }
    void TearDown() override
    {
        Viewer.reset();
        ForceVirtualKeyboard = false;
    }
    TVXObjLabel* Label(const QString& name) const
    {
        return dynamic_cast<TVXObjLabel*>(Viewer->Scene().GetObjectName(name));
    }
    TVXObjTextfield* Typed() const
    {
        return dynamic_cast<TVXObjTextfield*>(Viewer->Scene().GetObjectName(sample::TextTypedName));
    }

    platform::TManualTimers Timers;
    platform::TTempFolder Folder;
    QString Path;
    std::unique_ptr<sample::TPageViewer> Viewer;
};

TEST_F(TextPagePlay, TheKeyboardTypesVietnameseLettersIntoTheTypingBox)
{
    EXPECT_EQ(sample::KeysToType(QString::fromUtf8("Việt")),
        (QStringList {"keyShift", "keyV", "keyI", "keyE", QString::fromUtf8("=ê"), QString::fromUtf8("=ệ"), "keyT"}));
    Viewer->ShowKeyboard();
    Timers.Advance(300);
    ASSERT_NE(Viewer->Keyboard(), nullptr);
    EXPECT_TRUE(Viewer->Keyboard()->IsVisible());
    const QString text = QString::fromUtf8("Việt Nam đẹp lắm");
    ASSERT_TRUE(Viewer->Type(text));
    TVXObjTextfield* typed = Typed();
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetText(), text);
    EXPECT_EQ(typed->GetText(), typed->GetText().normalized(QString::NormalizationForm_C));
    // The accent row is closed after "m": Backspace is on the top strip.
    ASSERT_TRUE(Viewer->Tap(QStringLiteral("keyBack")));
    EXPECT_EQ(typed->GetText(), QString::fromUtf8("Việt Nam đẹp lắ"));
    // A held key repeats 500 ms after the press and every 100 ms after that,
    // and does not type again when it is let go.
    TControl* key = Viewer->Keyboard()->FindKey(QStringLiteral("keyO"));
    ASSERT_NE(key, nullptr);
    const TPointF at = key->LocalToAbsolute({key->Width() / 2, key->Height() / 2});
    Viewer->Host().SendMouseDown(TMouseButton::Left, ssLeft, at);
    Timers.Advance(750);
    Viewer->Host().SendMouseUp(TMouseButton::Left, 0, at);
    EXPECT_EQ(typed->GetText(), QString::fromUtf8("Việt Nam đẹp lắooo"));
}

TEST_F(TextPagePlay, ALabelThatTakesKeysCallsTheKeyboardAndIsTypedInto)
{
    ForceVirtualKeyboard = true;
    TVXScene& scene = Viewer->Scene();
    auto owned = std::make_unique<TTypingLabel>();
    owned->FName = QStringLiteral("Answer");
    owned->SetSize(300, 40);
    TVXObjBase* answer = scene.AddObject(std::move(owned));
    Timers.Advance(60); // joins the scene at the next frame
    scene.SetFocus(answer);
    Timers.Advance(300);
    ASSERT_TRUE(VirtualKeyboardVisible());
    ASSERT_TRUE(Viewer->Type(QString::fromUtf8("Đà Lạt")));
    EXPECT_EQ(answer->Info(), QString::fromUtf8("Đà Lạt"));
    EXPECT_EQ(Typed()->GetText(), QString()); // the scene's key script is passed by
    scene.SetFocus(nullptr);
    Timers.Advance(300);
    EXPECT_FALSE(VirtualKeyboardVisible());
}

TEST_F(TextPagePlay, ATapOnTheTypingBoxBringsTheKeyboardAndATapBesideItOrEscapePutsItAway)
{
    ForceVirtualKeyboard = true;
    TVXObjTextfield* typed = Typed();
    ASSERT_NE(typed, nullptr);
    const TPointF box {sample::TextTypedX + 40, sample::TextTypedY + sample::TextTypedHeight / 2.0f};
    const TPointF beside {sample::TextTypedX + 40, sample::TextTypedY + sample::TextTypedHeight + 20.0f};
    const auto tap = [&](TPointF at) {
        Viewer->Host().SendMouseDown(TMouseButton::Left, ssLeft, at);
        Timers.Advance(60);
        Viewer->Host().SendMouseUp(TMouseButton::Left, 0, at);
        Timers.Advance(300);
    };
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "a tap beside the box");
        tap(box);
        ASSERT_EQ(Viewer->Scene().FocusedObj(), typed);
        ASSERT_TRUE(VirtualKeyboardVisible());
        ASSERT_TRUE(Viewer->Type(QStringLiteral("ab")));
        if (escape) {
            Viewer->Host().SendKeyDown(vk::Escape, QChar(), 0);
            Timers.Advance(100);
            Viewer->Host().SendKeyUp(vk::Escape, QChar(), 0);
            Timers.Advance(300);
        } else {
            tap(beside);
        }
        EXPECT_EQ(Viewer->Scene().FocusedObj(), nullptr);
        EXPECT_FALSE(VirtualKeyboardVisible());
    }
    EXPECT_EQ(typed->GetText(), QStringLiteral("abab"));
}

// The page tool under a virtual X server: the screen shows the title's ink in
// its box, and, when asked for, the keyboard below the page's content with
// the typed text in the typing box.
TEST(TextPageProgram, UnderXvfbTheScreenShowsTheLabelsAndTheKeyboard)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    platform::TTempFolder folder;
    auto shoot = [&](const QString& name, const QStringList& extra) {
        const QString shot = folder.FilePath(name);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        program.setProcessEnvironment(env);
        program.start(xvfb, QStringList {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1400x900x24"),
                                QStringLiteral(MIRELO_SHOW_PAGE), QStringLiteral("text.gmf")}
                + extra + QStringList {QStringLiteral("--frames"), QStringLiteral("10"), QStringLiteral("--screenshot"), shot});
        EXPECT_TRUE(program.waitForStarted(10000));
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished(5000);
            ADD_FAILURE() << "the program did not end";
            return QImage();
        }
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        QImage image;
        EXPECT_TRUE(image.load(shot, "PNG"));
        return image;
    };
    const int32_t x0 = int32_t(sample::TextTitleX), y0 = int32_t(sample::TextTitleY);
    const int32_t tx = int32_t(sample::TextTypedX), ty = int32_t(sample::TextTypedY);

    const QImage plain = shoot(QStringLiteral("plain.png"), {});
    ASSERT_EQ(plain.size(), QSize(sample::PageWidth, sample::PageHeight));
    EXPECT_GT(DarkPixels(plain, x0, y0, x0 + sample::TextTitleWidth, y0 + sample::TextTitleHeight), 500);
    EXPECT_EQ(DarkPixels(plain, tx + 4, ty + 4, tx + sample::TextTypedWidth - 4, ty + sample::TextTypedHeight - 4), 0);
    EXPECT_EQ(plain.pixel(20, 600) | 0xFF000000u, sample::TextPageColor); // no keyboard

    const QImage typed = shoot(QStringLiteral("typed.png"), {QStringLiteral("--type"), QString::fromUtf8("Việt Nam")});
    ASSERT_EQ(typed.size(), QSize(sample::PageWidth, sample::PageHeight));
    EXPECT_GT(DarkPixels(typed, x0, y0, x0 + sample::TextTitleWidth, y0 + sample::TextTitleHeight), 500);
    EXPECT_GT(DarkPixels(typed, tx + 4, ty + 4, tx + sample::TextTypedWidth - 4, ty + sample::TextTypedHeight - 4), 100);
    // The keyboard's background and key faces fill the bottom.
    const uint32_t back = typed.pixel(640, 392) | 0xFF000000u;
    EXPECT_EQ(back, TKRVKeyboardControl::DefaultColor);
    EXPECT_GT(DarkPixels(typed, 0, 400, sample::PageWidth, sample::PageHeight), 100000);
}

} // namespace
} // namespace mirelo
