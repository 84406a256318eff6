/*
 * Builds the main window's controls in code and runs the start-up as a chain of timers and
 * animations: the first timer starts the intro, the scale animation's end runs InitSystem
 * (keyboards, sound), the feature slide's end starts the wait timer, and StartUp opens the menu
 * scene in the viewer. After the start, resizing lays out the stage, the bands, the waiting panel
 * and the keyboards again. Activation and application events pause and resume the player and
 * decide whether the screen may sleep. The scene's requests slide the custom keyboards in and out,
 * and messages appear in an in-window box that is also logged. The flags FPlayerStarted, FActive
 * and FClosed are shared across these paths and gate layout, resuming and screen sleep.
 */
#include "app/main_window.h"

#include "app/app_log.h"
#include "app/app_strings.h"
#include "app/download_form.h"
#include "app/downloader.h"
#include "app/main_data.h"
#include "app/message_box.h"
#include "app/scene_wiring.h"
#include "app/shell_artwork.h"
#include "app/shell_controls.h"
#include "app/keyboard_keys.h"
#include "app/stage_layout.h"
#include "base/general_types.h"
#include "document/doc_view.h"
#include "engine/krv_keyboard.h"
#include "engine/vx_scene.h"
#include "engine/vx_viewer.h"
#include "exercise/tracker_control.h"
#include "graphics/dex_button.h"
#include "graphics/resource_file.h"
#include "platform/app_events.h"
#include "platform/audio_device.h"
#include "platform/canvas.h"
#include "platform/control_host.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/screen_sleep.h"
#include "platform/ui_timer.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace mirelo {

namespace {

constexpr float kTopBand = 60;
// The intro frame: FDemoImgs takes this size, and CenterDemoImages centres it at its current
// scale.
constexpr float kDemoWidth = 390;
constexpr float kDemoHeight = 300;
// The places of the intro picture and the feature strip inside the intro frame; kFeatureY is also
// where the feature slide stops.
constexpr float kManchetteX = 1, kManchetteY = -1;
constexpr float kFeatureX = -2, kFeatureY = 237;

// visible is passed in because the caption and most bands stay hidden until the start reaches
// them.
TAdvPanel* MakePanel(TControl* parent, TAlphaColor color, bool visible)
{
    auto* panel = new TAdvPanel();
    panel->SetParent(parent);
    panel->SetFillColor(color);
    panel->SetStroke(NoStroke());
    panel->SetVisible(visible);
    return panel;
}

TRectangle* MakeRule(TControl* parent, TAlphaColor color)
{
    auto* rule = new TRectangle();
    rule->SetParent(parent);
    rule->SetFillColor(color);
    rule->SetStroke(NoStroke());
    // Hit testing is off, so clicks on a rule reach the control beneath it.
    rule->SetHitTest(false);
    return rule;
}

TRectangle* MakePicture(TControl* parent, const TBitmap& bitmap, float x, float y)
{
    auto* picture = new TRectangle();
    picture->SetParent(parent);
    picture->SetFillBitmap(bitmap);
    picture->SetStroke(NoStroke());
    picture->SetHitTest(false);
    // Sized to the bitmap's own pixel size.
    picture->SetBounds(x, y, float(bitmap.Width()), float(bitmap.Height()));
    return picture;
}

// A picture's place, its picture given when it first shows.
TRectangle* MakePicturePlace(TControl* parent, float x, float y, int32_t width, int32_t height)
{
    // The size comes from the arguments rather than from the bitmap, so the place has its final
    // bounds before its picture is drawn.
    TRectangle* picture = MakePicture(parent, TBitmap(), x, y);
    picture->SetSize(float(width), float(height));
    return picture;
}

// A caption button is unfilled and unoutlined, with white text in every state and a 32 by 32 size;
// CreateComponents places it from the strip's right edge.
TDexButton* MakeCaptionButton(TControl* parent, const QString& text)
{
    auto* button = new TDexButton();
    button->SetParent(parent);
    button->SetText(text);
    button->Font().SetSize(16);
    button->SetFill(false);
    button->SetOutline(false);
    button->Colors().SetTextNormal(0xFFFFFF);
    button->Colors().SetTextHot(0xFFFFFF);
    button->Colors().SetTextPressed(0xFFFFFF);
    button->Colors().SetHighlightColor(0x504040);
    button->Colors().SetHighOutlineColor(0x504040);
    button->SetSize(32, 32);
    return button;
}

// Get and Set let one animation type drive any float property of any control.
TFloatAnimation* MakeAnimation(TComponent* owner, double seconds, TInterpolationType interpolation,
    std::function<float()> get, std::function<void(float)> set)
{
    auto* animation = new TFloatAnimation(owner);
    animation->Duration = seconds;
    animation->Interpolation = interpolation;
    animation->AnimationType = TAnimationType::Out;
    animation->Get = std::move(get);
    animation->Set = std::move(set);
    return animation;
}

TTimer* MakeTimer(TComponent* owner, uint32_t interval, std::function<void()> handler)
{
    auto* timer = new TTimer(owner);
    // Timers start disabled; each step of the start-up chain enables the next one.
    timer->SetEnabled(false);
    timer->SetInterval(interval);
    timer->OnTimer = [handler = std::move(handler)](TObject*) { handler(); };
    return timer;
}

} // namespace

// The bands' pictures. The title and the logo are drawn when the bottom band
// first paints them, not while the window is made before the intro.
struct TMainFrm::TPictures {
    // The tile is drawn at once, because the bottom band is filled with it while the window is
    // built.
    TBitmap Tile = artwork::BandTile();

    const TBitmap& Title()
    {
        // An empty result leaves FTitle empty, so drawing is tried again at the next paint.
        if (FTitle.IsEmpty())
            FTitle = artwork::TitlePicture();
        return FTitle;
    }
    const TBitmap& Logo()
    {
        if (FLogo.IsEmpty())
            FLogo = artwork::LogoPicture();
        return FLogo;
    }

private:
    TBitmap FTitle;
    TBitmap FLogo;
};

TMainFrm::TMainFrm(TMainDataObj& data, const TMainFrmOptions& options)
    : FData(data)
    , FOptions(options)
    , FPictures(std::make_unique<TPictures>())
    , FVolumeJob(std::make_unique<TVolumeArchiveJob>())
{
    // The job's callbacks are set before any control exists; they run only later, when a volume
    // job reports back.
    FVolumeJob->OnDone = [this] { VolumeJobDone(); };
    FVolumeJob->OnWaiting = [this](bool waiting) { ShowOtherCopyWait(waiting); };
    CreateComponents();
    // FormCreate: the application's events, the state, the first timer.
    FPlayerStarted = false;
    // Where the service is missing, FAppEvents stays empty and the destructor skips unsubscribing.
    if (platform::ApplicationEventServiceAvailable())
        FAppEvents = platform::SubscribeApplicationEvents(
            [this](platform::TApplicationEvent event) { return HandleAppEvent(event); });
    // A document a scene shows may be too large to read: the learner is told
    // in the window's message box.
    FDocumentMessages = TMessageManager::DefaultManager().SubscribeToMessage<TDocumentErrorMessage>(
        [this](TObject*, const TMessageBase& m) {
            iMessageDialog(static_cast<const TDocumentErrorMessage&>(m).Text, TMsgDlgType::mtError, mbOK);
        });
    // Starts the window as in the foreground and active for the player's purposes; FormActivate
    // and FormDeactivate update this later.
    SetAppInForeground(true);
    FCurrentGrade = 0;
    FLastGrade = 0;
    FVersion = GetAppVersion();
    // Nothing starts here beyond the first timer: when it fires, the intro begins.
    timeFirst->SetEnabled(true);
}

TMainFrm::~TMainFrm()
{
    // The subscriptions are dropped first, so no application event or document message reaches a
    // window that is being taken apart.
    if (FAppEvents)
        platform::UnsubscribeApplicationEvents(FAppEvents);
    TMessageManager::DefaultManager().Unsubscribe(FDocumentMessages);
    platform::ReleaseDisplay();
    // The volume job goes before the controls, so its callbacks cannot reach them.
    FVolumeJob.reset();
    // The form's controls go before the timers and animations that point at
    // them; none of those runs from here on.
    for (TComponent* c : Components())
        if (auto* timer = dynamic_cast<TTimer*>(c))
            timer->SetEnabled(false);
        else if (auto* animation = dynamic_cast<TFloatAnimation*>(c))
            animation->StopAtCurrent();
    // The player is closed while the host, which holds the controls, still exists.
    if (FPlayer)
        FPlayer->Close();
    FHost.reset();
}

// ---- construction -------------------------------------------------------------

void TMainFrm::CreateComponents()
{
    // The window is never made smaller than 320 by 240.
    const int32_t width = std::max(FOptions.Width, 320);
    const int32_t height = std::max(FOptions.Height, 240);
    FHost = std::make_unique<TControlHost>(width, height);
    FHost->SetTitle(QStringLiteral("Mirelo"));
    FHost->SetBackgroundColor(0xFF000000u);
    FHost->OnActivate = [this] { FormActivate(); };
    FHost->OnDeactivate = [this] { FormDeactivate(); };
    FHost->OnClose = [this] {
        FClosed = true;
        UpdateDisplaySleep();
    };
    // Every control below is parented to the host's root.
    FForm = &FHost->Root();

    // The viewer every scene plays in, hidden until the first one plays.
    FPlayer = new TVXViewer();
    FPlayer->SetParent(FForm);
    FPlayer->SetVisible(false);
    // The viewer looks for scenes in the application folder and starts with the menu scene.
    FPlayer->AliasFolder = FData.AppAlias().Folder();
    FPlayer->StartSceneName = QStringLiteral("Main.gmf");
    FPlayer->OnUserEvent = [this](TObject* s, TVXObjBase* o, int32_t a, int32_t b) { PlayerUserEvent(s, o, a, b); };
    FPlayer->OnStringEvent = [this](TObject* s, TVXObjBase* o, int32_t a, const QString& t) {
        PlayerStringEvent(s, o, a, t);
    };
    FPlayer->OnQueryValue = [this](TObject* s, const QString& id, double& v) { PlayerQueryValue(s, id, v); };
    FPlayer->OnQueryString = [this](TObject* s, const QString& id, QString& v) { PlayerQueryString(s, id, v); };
    FPlayer->OnPrepareLoad = [this](TObject* s, const QString& f, bool& can) { PlayerPrepareLoad(s, f, can); };
    FPlayer->OnLoaded = [this](TObject* s, const QString& f) { PlayerLoaded(s, f); };

    // The caption strip: the course title, minimise and close.
    FCaption = MakePanel(FForm, 0xFF000000u, false);
    FCaptionLabel = new TShellLabel();
    FCaptionLabel->SetParent(FCaption);
    FCaptionLabel->SetBounds(8, 0, 385, CaptionHeight);
    FCaptionLabel->SetText(QStringLiteral("Mirelo · Tiếng Anh cho bé"));
    FCaptionLabel->SetFontSize(16);
    FCaptionLabel->SetColor(0xFFFFFFFFu);
    FCaptionLabel->SetOpacity(0.7f);
    FCaptionLabel->SetWordWrap(false);
    FMinimize = MakeCaptionButton(FCaption, QStringLiteral("–"));
    FClose = MakeCaptionButton(FCaption, QStringLiteral("✕"));
    FMinimize->OnClick = [this](TObject*) {
        FHost->SetFullScreen(false);
        FHost->Minimize();
    };
    FClose->OnClick = [this](TObject*) { CloseWindow(); };
    // At a strip width of 800, minimise sits at x 736 and close at x 768.
    FCaption->OnResize = [this](TObject*) {
        FMinimize->SetPosition({ FCaption->Width() - 64, 0 });
        FClose->SetPosition({ FCaption->Width() - 32, 0 });
    };

    // The bands around the stage.
    FTop = MakePanel(FForm, artwork::TileColor, false);
    TRectangle* topRule = MakeRule(FTop, 0xFF1E7699u);
    FTop->OnResize = [this, topRule](TObject*) { topRule->SetBounds(0, FTop->Height() - 3, FTop->Width(), 3); };
    FBottom = MakePanel(FForm, artwork::TileColor, true);
    FBottom->SetFillBitmap(FPictures->Tile);
    // The bottom band is visible but has no size until UpdateLayout sizes it after the player
    // starts.
    FBottom->SetSize(0, 0);
    TRectangle* bottomRule = MakeRule(FBottom, 0xFF1E242Eu);
    FTitle = new TControl();
    FTitle->SetParent(FBottom);
    FTitle->SetVisible(false);
    FTitle->SetHitTest(false);
    FTitle->OnPaint = [this](TObject*, TCanvas& canvas, const TRectF& rect) { ltTitlePainting(canvas, rect); };
    FBottom->OnResize = [this, bottomRule](TObject*) {
        bottomRule->SetBounds(0, 0, FBottom->Width(), 4);
        FTitle->SetBounds(0, 0, FBottom->Width(), FBottom->Height());
    };
    FLeft = MakePanel(FForm, artwork::TileColor, false);
    TRectangle* leftRule = MakeRule(FLeft, 0xFF000000u);
    // The left band's rule runs along its right edge and the right band's along its left, so both
    // border the stage.
    FLeft->OnResize = [this, leftRule](TObject*) { leftRule->SetBounds(FLeft->Width() - 2, 0, 2, FLeft->Height()); };
    FRight = MakePanel(FForm, artwork::TileColor, false);
    TRectangle* rightRule = MakeRule(FRight, 0xFF000000u);
    FRight->OnResize = [this, rightRule](TObject*) { rightRule->SetBounds(0, 0, 2, FRight->Height()); };

    // The keyboards' panel.
    FKeyboardPanel = new TControl();
    FKeyboardPanel->SetParent(FForm);
    FKeyboardPanel->SetVisible(false);
    FKeyboardPanel->SetHitTest(false);

    // The intro.
    FDemo = MakePanel(FForm, 0xFF00333Eu, true);
    FDemo->OnResize = [this](TObject*) { CenterDemoImages(); };
    FDemoImgs = new TControl();
    FDemoImgs->SetParent(FDemo);
    FDemoImgs->SetHitTest(false);
    FDemoImgs->SetSize(kDemoWidth, kDemoHeight);
    // The intro's pictures and the waiting picture are drawn when they first
    // show (BeginIntro, InitSystem, RequestPart), after the intro's first
    // frame: the first in the first timer's wait.
    FManchette = MakePicturePlace(FDemoImgs, kManchetteX, kManchetteY, artwork::IntroWidth, artwork::IntroHeight);
    FManchette->SetVisible(false);
    FFeature = MakePicturePlace(FDemoImgs, kFeatureX, kFeatureY, artwork::FeatureWidth, artwork::FeatureHeight);
    FFeature->SetVisible(false);

    // The waiting panel: an orange sheet with two rules along its bottom and a
    // picture in its middle.
    FWaiting = MakePanel(FForm, 0xFFFCA40Du, false);
    TRectangle* waitRule1 = MakeRule(FWaiting, 0xFFD2800Bu);
    TRectangle* waitRule2 = MakeRule(FWaiting, 0xFF8B5902u);
    FWaitPicture = MakePicturePlace(FWaiting, 0, 0, artwork::WaitingWidth, artwork::WaitingHeight);
    // Below the picture, while a volume's job waits for another copy of the
    // program: what it waits for, and a way back.
    FWaitText = new TShellLabel();
    FWaitText->SetParent(FWaiting);
    FWaitText->SetFontSize(20);
    FWaitText->SetColor(0xFFFFFFFFu);
    FWaitText->SetAlign(TTextAlign::Center);
    FWaitText->SetWordWrap(true);
    FWaitText->SetText(strings::OtherCopyUnpackingCaption());
    FWaitText->SetVisible(false);
    FWaitCancel = MakeShellButton(FWaiting, strings::CancelCaption(), 0, 0, 125.5f, 55, TDownloadManFrm::StopFace);
    FWaitCancel->OnClick = [this](TObject*) { LeaveVolumeJob(); };
    FWaitCancel->SetVisible(false);
    // Worked case for a 1000 by 600 panel with a 200-pixel-high picture: the picture's top is at
    // 200, below is 412, the text is 640 wide starting at x 180, and Cancel stands at y 476.
    FWaiting->OnResize = [this, waitRule1, waitRule2, waitPicture = FWaitPicture](TObject*) {
        const float w = FWaiting->Width(), h = FWaiting->Height();
        waitRule2->SetBounds(0, h - 8, w, 8);
        waitRule1->SetBounds(0, h - 17, w, 9);
        waitPicture->SetPosition({ (w - waitPicture->Width()) / 2, (h - waitPicture->Height()) / 2 });
        const float below = (h + waitPicture->Height()) / 2 + 12;
        const float textWidth = std::min(w - 40, 640.0f);
        FWaitText->SetBounds((w - textWidth) / 2, below, textWidth, 56);
        FWaitCancel->SetPosition({ (w - FWaitCancel->Width()) / 2, below + 64 });
    };

    // Timers and animations.
    timeFirst = MakeTimer(this, FirstInterval, [this] { timeFirstTimer(); });
    timeWait = MakeTimer(this, WaitInterval, [this] { timeWaitTimer(); });
    timeNewPart = MakeTimer(this, NewPartInterval, [this] { timeNewPartTimer(); });
    Timer1 = MakeTimer(this, ResumeDelay, [this] { Timer1Timer(); });
    aniScaleX = MakeAnimation(
        this, 2, TInterpolationType::Elastic, [this] { return FManchette->Scale().X; },
        [this](float v) { FManchette->SetScale({ v, FManchette->Scale().Y }); });
    // Both scales grow from 0.1 to 1 over two seconds. Only the X animation has a progress handler
    // and a finish handler, so its end alone moves the chain on to InitSystem.
    aniScaleX->StartValue = 0.1f;
    aniScaleX->StopValue = 1;
    aniScaleX->OnProcess = [this](TObject*) { aniScaleXProcess(); };
    aniScaleX->OnFinish = [this](TObject*) { InitSystem(); };
    aniScaleY = MakeAnimation(
        this, 2, TInterpolationType::Elastic, [this] { return FManchette->Scale().Y; },
        [this](float v) { FManchette->SetScale({ FManchette->Scale().X, v }); });
    aniScaleY->StartValue = 0.1f;
    aniScaleY->StopValue = 1;
    aniFeature = MakeAnimation(
        this, 1, TInterpolationType::Back, [this] { return FFeature->Position().Y; },
        [this](float v) { FFeature->SetPosition({ FFeature->Position().X, v }); });
    // The start value is set in InitSystem, once the window's height is known.
    aniFeature->StopValue = kFeatureY;
    aniFeature->OnFinish = [this](TObject*) { aniFeatureFinish(); };
    aniFadeOut = MakeAnimation(
        this, 1, TInterpolationType::Linear, [this] { return FDemoImgs->Opacity(); },
        [this](float v) { FDemoImgs->SetOpacity(v); });
    aniFadeOut->StartValue = 1;
    aniFadeOut->StopValue = 0.001f;
    // The intro panel is hidden once the fade ends, and FormResize stops sizing it from then on.
    aniFadeOut->OnFinish = [this](TObject*) { FDemo->SetVisible(false); };
    aniHide = MakeAnimation(
        this, 1, TInterpolationType::Quartic, [this] { return FWaiting->Position().Y; },
        [this](float v) { FWaiting->SetPosition({ FWaiting->Position().X, v }); });
    // The slide starts from wherever the panel stands; UncoverStage sets where it ends.
    aniHide->StartFromCurrent = true;
    aniKeyboard = MakeAnimation(
        this, 0.2, TInterpolationType::Quartic, [this] { return FKeyboardPanel->Position().Y; },
        [this](float v) { FKeyboardPanel->SetPosition({ FKeyboardPanel->Position().X, v }); });
    aniKeyboard->OnFinish = [this](TObject*) { aniKeyboardFinish(); };

    FForm->OnResize = [this](TObject*) { FormResize(); };
    // Lays out the controls once at the window's first size.
    FormResize();
}

TVXPlayer* TMainFrm::ScenePlayer() const
{
    // Null when the viewer has no player, or one of another kind.
    auto* own = dynamic_cast<TVXViewerPlayer*>(FPlayer->Player());
    return own ? &own->Player() : nullptr;
}

void TMainFrm::Show()
{
    FHost->Show();
    if (FOptions.FullScreen)
        FHost->SetFullScreen(true);
}

float TMainFrm::TopPos() const { return FCaption->Height(); }

// The work area is the window below the caption strip, never less than zero high.
float TMainFrm::WorkHeight() const { return std::max(0.0f, FForm->Height() - FCaption->Height()); }

void TMainFrm::FormResize()
{
    FCaption->SetBounds(0, 0, FForm->Width(), CaptionHeight);
    // The intro panel is sized only while it shows.
    if (FDemo->Visible())
        FDemo->SetBounds(0, TopPos(), FForm->Width(), WorkHeight());
    if (FDownloader)
        FDownloader->SetBounds(0, 0, FForm->Width(), FForm->Height());
    UpdateLayout();
    PlaceWaitingPanel();
    PlaceKeyboard();
}

// ---- start-up chain ---------------------------------------------------------

void TMainFrm::timeFirstTimer()
{
    // Disabling the timer first makes it fire once.
    timeFirst->SetEnabled(false);
    BeginIntro();
}

void TMainFrm::BeginIntro()
{
    // The phone flag is copied here, before the layout or the keyboards read it.
    FData.SetPhoneDevice(FOptions.PhoneDevice);
    FCaption->SetVisible(true);
    FCaption->BringToFront();
    // The intro frame is shown at twice its size, centred in the intro panel.
    FDemoImgs->SetScale({ 2, 2 });
    CenterDemoImages();
    for (TAdvPanel* band : { FLeft, FRight, FTop })
        band->SetFillBitmap(FPictures->Tile);
    // The intro picture is drawn once, on the first run of the intro.
    if (!FManchetteDrawn) {
        FManchette->SetFillBitmap(artwork::IntroPicture());
        FManchetteDrawn = true;
    }
    FManchette->SetVisible(true);
    aniScaleX->Start();
    aniScaleY->Start();
}

void TMainFrm::aniScaleXProcess()
{
    const TPointF s = FManchette->Scale();
    // Keeps the picture centred across the frame with its bottom at y 250, whatever its scale: at
    // scale 0.1 its left edge sits at half the frame's width less a twentieth of the picture's
    // width.
    FManchette->SetPosition(
        { FDemoImgs->Width() / 2 - s.X * float(artwork::IntroWidth) / 2, 250 - s.Y * float(artwork::IntroHeight) });
}

void TMainFrm::CenterDemoImages()
{
    const TPointF s = FDemoImgs->Scale();
    // An 800 by 600 intro panel and a 390 by 300 frame at scale 2 (780 by 600) give the position
    // (10, 0).
    FDemoImgs->SetPosition(
        { (FDemo->Width() - FDemoImgs->Width() * s.X) / 2, (FDemo->Height() - FDemoImgs->Height() * s.Y) / 2 });
}

void TMainFrm::InitSystem()
{
    // Without its keyboards the start ends: the message box closes the window when it is
    // dismissed.
    if (!LoadKeyboards()) {
        FStartFailed = true;
        // An install the start could not complete (a full disk) tells why
        // better than "damaged".
        iMessageDialog(FOptions.StartNotice.isEmpty() ? strings::ResourceString(strings::InstallError)
                                                      : FOptions.StartNotice,
            TMsgDlgType::mtError, mbOK, [this](int32_t) { CloseWindow(); });
        return;
    }
    // Sound: the libraries load here, behind the intro. Without them the
    // course cannot run (StartUp says so and ends the program); a device that
    // does not open only leaves it silent.
    try {
        // The sound folder is set before the sound library starts.
        platform::SetSoundFolder(FData.DataAlias().Folder());
        const int32_t result = FOptions.InitAudio ? FOptions.InitAudio() : platform::InitAudio();
        // Only a result of 0 counts as success; StartUp reads this flag.
        FInitBassSuccess = result == 0;
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "sound start-up failed:" << e.what();
        FInitBassSuccess = false;
    }
    ForceVirtualKeyboard = true;
    if (!FFeatureDrawn) {
        FFeature->SetFillBitmap(artwork::FeatureStrip());
        FFeatureDrawn = true;
    }
    FFeature->SetVisible(true);
    // The window's bottom edge, mapped into the frame's coordinates, so the strip rises from below
    // the window up to kFeatureY.
    aniFeature->StartValue = FDemoImgs->AbsoluteToLocal(FForm->LocalToAbsolute({ 0, FForm->Height() })).Y;
    aniFeature->Start();
}

void TMainFrm::aniFeatureFinish() { timeWait->SetEnabled(true); }

void TMainFrm::timeWaitTimer()
{
    timeWait->SetEnabled(false);
    StartUp();
}

void TMainFrm::StartUp()
{
    // A failed sound start stops the chain here and closes the window once the message is
    // dismissed.
    if (!FInitBassSuccess) {
        FStartFailed = true;
        iMessageDialog(strings::AudioError(), TMsgDlgType::mtError, mbOK, [this](int32_t) { CloseWindow(); });
        return;
    }
    PreparePlayer();
    // Loading reports are ignored until PlayerFinishInit sets this handler again.
    FPlayer->OnLoading = nullptr;
    SetPart(0, FData.AppAlias().Folder(), QStringLiteral("Main.gmf"));
    FCurrentGrade = 0;
    // Only an opened menu marks the player as started; that flag is what lets UpdateLayout and
    // UpdateDisplaySleep act.
    if (FPlayer->OpenFile()) {
        FPlayer->Play();
        FPlayer->SetVisible(true);
        FPlayerStarted = true;
        UpdateLayout();
        UpdateDisplaySleep();
        // A start notice still reaches the learner when the menu does play.
        if (!FOptions.StartNotice.isEmpty())
            iMessageDialog(FOptions.StartNotice, TMsgDlgType::mtError, mbOK);
    } else {
        MenuDidNotOpen();
    }
}

// The course cannot go on without its menu, at the start or later: the run
// ends as one whose course did not start.
void TMainFrm::MenuDidNotOpen()
{
    // No close handler is given, so the window stays open behind the message.
    FStartFailed = true;
    // A notice of the start tells why the menu is missing better.
    iMessageDialog(FOptions.StartNotice.isEmpty() ? strings::ResourceString(strings::DataFileError)
                                                  : FOptions.StartNotice,
        TMsgDlgType::mtError, mbOK);
}

void TMainFrm::PreparePlayer()
{
    // The player must exist before WireScenePlayer can find it through ScenePlayer.
    FPlayer->CreatePlayer();
    WireScenePlayer();
    FPlayer->SetDataPath(FData.DataAlias().Folder());
    FPlayer->OnFinishInit = [this](TObject*) { PlayerFinishInit(); };
    ForceVirtualKeyboard = true;
    FPlayer->UseCustomKeyboard = true;
    FPlayer->OnCustomKeyboardShow = [this](TObject*, bool isNumber) { PlayerKeyboardShow(isNumber); };
    FPlayer->OnCustomKeyboardHide = [this](TObject*) { PlayerKeyboardHide(); };
    // Keyboards not yet created are skipped.
    for (TTrackerControl* kb : { FKbUpper, FKbLower, FKbNumber })
        if (kb)
            kb->SetMouseDownHottrack(true);
}

void TMainFrm::WireScenePlayer()
{
    TVXPlayer* player = ScenePlayer();
    // Without a scene player, nothing is wired and the content roots are left as they were.
    if (!player)
        return;
    // Scenes reach only the course's folders.
    platform::SetContentRoots(FData.ContentFolders());
    mirelo::WireScenePlayer(*player, FData.DataAlias().Folder());
}

void TMainFrm::PlayerFinishInit()
{
    // The waiting panel shows when a part was requested, and it slides away; otherwise the first
    // scene has just finished loading, and the intro fades out over it.
    if (FWaiting->Visible()) {
        UncoverStage();
    } else if (FDemo->Visible()) {
        FDemo->BringToFront();
        if (FCaption->Visible())
            FCaption->BringToFront();
        aniFadeOut->Start();
    }
    FPlayer->OnLoading = [this](TObject*, bool finished) { PlayerLoading(finished); };
}

// The waiting panel slides up out of the work area (it stays visible above the
// window until the next request).
void TMainFrm::UncoverStage()
{
    FWaiting->BringToFront();
    if (FCaption->Visible())
        FCaption->BringToFront();
    // The panel is WorkHeight high, so stopping at -WorkHeight puts its bottom edge at the
    // window's top.
    aniHide->StopValue = -WorkHeight();
    aniHide->Start();
}

void TMainFrm::PlaceWaitingPanel()
{
    if (!FWaiting->Visible())
        return;
    const float top = TopPos(), wh = WorkHeight();
    // Read before the resize: the panel still covers the stage when it is not sliding and its top
    // is at or below the work area's top.
    const bool covering = !aniHide->Running() && FWaiting->Position().Y >= top;
    // Its height is how far it slides away: a panel that kept the height of
    // a taller window would hang into this one, over the stage.
    FWaiting->SetSize(FForm->Width(), wh);
    if (aniHide->Running())
        aniHide->Retarget(top, -wh);
    else
        FWaiting->SetPosition({ 0, covering ? top : -wh });
}

void TMainFrm::PlayerLoading(bool finished)
{
    // While a scene loads, the caption is kept above it.
    if (!finished && FCaption->Visible())
        FCaption->BringToFront();
}

// ---- stage layout -------------------------------------------------------------

void TMainFrm::UpdateLayout()
{
    // Before the menu plays, the bands keep the state they were built with.
    if (!FPlayerStarted)
        return;
    const float top = TopPos();
    const float wh = WorkHeight();
    const int32_t cw = int32_t(FForm->Width());
    const TStageLayout layout = ComputeStageLayout(cw, top, wh, FData.PhoneDevice());
    FBottom->SetVisible(layout.BottomVisible);
    if (layout.BottomVisible)
        FBottom->SetBounds(0, top + wh - layout.BottomHeight, float(cw), layout.BottomHeight);
    FTop->SetVisible(layout.TopVisible);
    if (layout.TopVisible)
        FTop->SetBounds(0, top, float(cw), layout.TopHeight);
    const TRectF& s = layout.Stage;
    FPlayer->SetBounds(s.Left, s.Top, s.Width(), s.Height());
    // Lets the viewer take in its new bounds.
    FPlayer->CheckResize();
    FLeft->SetVisible(layout.SidesVisible);
    FRight->SetVisible(layout.SidesVisible);
    if (layout.SidesVisible) {
        FLeft->SetBounds(layout.Left.Left, layout.Left.Top, layout.Left.Width(), layout.Left.Height());
        FRight->SetBounds(layout.Right.Left, layout.Right.Top, layout.Right.Width(), layout.Right.Height());
    }
}

void TMainFrm::ltTitlePainting(TCanvas& canvas, const TRectF& rect)
{
    const float H = rect.Height(), W = rect.Width(), R = rect.Right;
    const TBitmap& title = FPictures->Title();
    // The title shows only in a band taller than 64 pixels, drawn at half its size or, in a
    // shorter band, 16 pixels less than the band high, with its aspect kept. For example, an 800
    // by 200 title in an 80-high band is drawn 256 by 64, centred.
    if (FTitle->Height() > 64 && !title.IsEmpty()) {
        const float bw = float(title.Width()), bh = float(title.Height());
        const float f = H - 16 >= bh / 2 ? bh / 2 : H - 16;
        const float g = bw / bh * f;
        canvas.DrawBitmap(title, { 0, 0, bw, bh }, { (W - g) / 2, (H - f) / 2, (W - g) / 2 + g, (H - f) / 2 + f },
            FTitle->AbsoluteOpacity(), false);
    }
    const TBitmap& logo = FPictures->Logo();
    // The logo shows in a band taller than 28 pixels, at half its size, 8 pixels from the right
    // edge, centred in height, at 80 percent of the title control's opacity.
    if (FTitle->Height() > 28 && !logo.IsEmpty()) {
        const float lw = float(logo.Width()), lh = float(logo.Height());
        const float x = R - lw / 2 - 8, y = (H - lh / 2) / 2;
        canvas.DrawBitmap(logo, { 0, 0, lw, lh }, { x, y, x + lw / 2, y + lh / 2 }, 0.8f * FTitle->AbsoluteOpacity(),
            false);
    }
}

// ---- activation ---------------------------------------------------------------

void TMainFrm::FormActivate()
{
    if (FOptions.FullScreen)
        FHost->SetFullScreen(true);
    FActive = true;
    ResumePlayer();
    SetAppInForeground(true);
    UpdateDisplaySleep();
}

void TMainFrm::FormDeactivate()
{
    PausePlayer();
    FActive = false;
    SetAppInForeground(false);
    UpdateDisplaySleep();
}

bool TMainFrm::HandleAppEvent(platform::TApplicationEvent event)
{
    using E = platform::TApplicationEvent;
    switch (event) {
    // Becoming active resumes the player, after ResumeDelay.
    case E::BecameActive:
        SetAppInForeground(true);
        FActive = true;
        ResumePlayer();
        UpdateDisplaySleep();
        break;
    // Losing activity only lets the screen sleep; the player keeps running until the program
    // enters the background.
    case E::WillBecomeInactive:
        FActive = false;
        UpdateDisplaySleep();
        break;
    case E::EnteredBackground:
        PausePlayer();
        SetAppInForeground(false);
        break;
    case E::WillTerminate:
        qCDebug(lcApp) << "Will Terminate";
        break;
    case E::LowMemory:
        qCDebug(lcApp) << "Low Memory";
        break;
    case E::TimeChange:
        qCDebug(lcApp) << "Time Change";
        break;
    case E::OpenURL:
        qCDebug(lcApp) << "Open URL";
        break;
    case E::FinishedLaunching:
    case E::WillBecomeForeground:
        break;
    }
    // Every event is reported as handled.
    return true;
}

void TMainFrm::PausePlayer()
{
    // Only a started, playing player is paused and cleaned; the screen rule is updated in every
    // case.
    if (FPlayerStarted && FPlayer->Playing()) {
        FPlayer->Pause();
        FPlayer->Clean();
    }
    UpdateDisplaySleep();
}

void TMainFrm::ResumePlayer()
{
    if (FPlayerStarted && FPlayer->Pausing()) {
        // Resuming waits ResumeDelay through Timer1, and only a paused player is resumed.
        Timer1->SetInterval(ResumeDelay);
        Timer1->SetEnabled(true);
    }
}

void TMainFrm::Timer1Timer()
{
    Timer1->SetEnabled(false);
    FPlayer->Resume();
    UpdateDisplaySleep();
}

void TMainFrm::UpdateDisplaySleep()
{
    const bool playing = FPlayerStarted && FPlayer->Playing() && !FPlayer->Pausing();
    // The screen is kept awake only while a started player plays unpaused in an active window that
    // has not been closed.
    platform::AllowScreenSleep(!(playing && FActive && !FClosed));
}

void TMainFrm::CloseWindow()
{
    // FClosed is set before the host closes, so the screen may sleep again.
    FClosed = true;
    UpdateDisplaySleep();
    FHost->Close();
}

// ---- keyboards ----------------------------------------------------------------

void TMainFrm::CreateKeyboards()
{
    // Keyboards that already exist are kept, so calling this again makes only the missing ones.
    // All three share one key handler.
    for (TTrackerControl** slot : { &FKbUpper, &FKbLower, &FKbNumber }) {
        if (*slot)
            continue;
        auto* kb = new TTrackerControl();
        kb->SetParent(FKeyboardPanel);
        kb->SetVisible(false);
        kb->SetCanFocus(false);
        kb->SetAutoScale(true);
        kb->SetHotColor(KeyHotColor);
        kb->SetHotType(TTrackerRegionType::hrFill);
        kb->OnHottrack = [this](TObject*, const TRect&, const QString& id) { kbUpperHottrack(id); };
        *slot = kb;
    }
}

bool TMainFrm::LoadKeyboards()
{
    CreateKeyboards();
    // The package is freed when this returns; the keyboards are loaded from it before then.
    const std::unique_ptr<TKRVResourceFile> package = FData.OpenResourceFile();
    if (!package) {
        qCWarning(lcApp) << "keyboards: the resource package is missing or damaged:" << FData.GUIFilename();
        return false;
    }
    // Entries 1 to 3 hold the keyboards; an entry without keyboard data leaves
    // its keyboard empty.
    try {
        // Entries map as upper case 1, lower case 2 and number pad 3. A missing entry is only
        // logged, and the start goes on.
        int32_t id = 1;
        for (TTrackerControl* kb : { FKbUpper, FKbLower, FKbNumber })
            if (!kb->LoadFromResource(package.get(), id++))
                qCWarning(lcApp) << "keyboards: entry" << id - 1 << "of" << FData.GUIFilename() << "holds no keyboard";
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "keyboards: cannot load:" << e.what();
        return false;
    }
    return true;
}

void TMainFrm::PlayerKeyboardShow(bool isNumber)
{
    // A running slide is stopped. A keyboard that was sliding out is hidden, so that the show
    // methods below, which do nothing for a visible panel, slide it in again.
    if (aniKeyboard->Running()) {
        const bool slidingOut = aniKeyboard->Tag == 1;
        aniKeyboard->Stop();
        if (slidingOut)
            FKeyboardPanel->SetVisible(false);
    }
    if (isNumber)
        ShowNumberKeyboard();
    else
        ShowLetterKeyboard();
}

float TMainFrm::FitLetterKeyboards()
{
    // A window narrower than the keyboard has it shrunk to its width, and one
    // lower than three keyboards to a third of its height, so that a short
    // window keeps the stage's upper part in view above it; the picture as
    // high as it is drawn then.
    const float cw = FForm->Width(), ch = FForm->Height();
    // A window half as wide as the keyboard and at least three keyboards high gives s = 0.5; a
    // larger window never makes the keyboard larger than its own size.
    const float s = std::min({ 1.0f, cw / LetterKeyboardWidth, ch / (3 * KeyboardHeight) });
    const float w = LetterKeyboardWidth * s, h = KeyboardHeight * s;
    for (TTrackerControl* kb : { FKbUpper, FKbLower })
        kb->SetBounds((cw - w) / 2, 0, w, h);
    return h;
}

float TMainFrm::FitNumberKeyboard()
{
    // 1.5 times its size, 1 on a phone; never wider than the window.
    const float cw = FForm->Width();
    // On a window 600 wide with a number pad 500 wide, s is 1.2 instead of 1.5.
    const float s = std::min(FData.PhoneDevice() ? 1.0f : 1.5f, cw / NumberKeyboardWidth);
    const float w = NumberKeyboardWidth * s, h = NumberKeyboardHeight * s;
    FKbNumber->SetBounds((cw - w) / 2, 0, w, h);
    return h;
}

void TMainFrm::ShowLetterKeyboard()
{
    const float cw = FForm->Width(), ch = FForm->Height();
    // An already visible keyboard only reports its place to the scene again.
    if (FKeyboardPanel->Visible()) {
        FPlayer->CustomKeyboardShown(*FKeyboardPanel);
        return;
    }
    const float h = FitLetterKeyboards();
    FKbNumber->SetVisible(false);
    FKbUpper->SetVisible(false);
    FKbLower->SetVisible(true);
    // The panel starts just below the window's bottom edge and slides up by its own height. Lower
    // case shows first.
    FKeyboardPanel->SetBounds(0, ch, cw, h);
    FKeyboardPanel->SetVisible(true);
    FKbUpper->RefreshContent();
    FKbLower->RefreshContent();
    FKeyboardPanel->BringToFront();
    aniKeyboard->StartFromCurrent = false;
    aniKeyboard->StartValue = ch;
    aniKeyboard->StopValue = ch - h;
    // Tag 0 marks a slide in and Tag 1 a slide out; the finish handler, PlayerKeyboardShow and
    // PlaceKeyboard all read it.
    aniKeyboard->Tag = 0;
    aniKeyboard->Start();
}

void TMainFrm::ShowNumberKeyboard()
{
    // A visible panel returns here without reporting its place to the scene.
    if (FKeyboardPanel->Visible())
        return;
    const float cw = FForm->Width(), ch = FForm->Height();
    const float h = FitNumberKeyboard();
    FKbUpper->SetVisible(false);
    FKbLower->SetVisible(false);
    FKbNumber->SetVisible(true);
    FKeyboardPanel->SetBounds(0, ch, cw, h);
    FKeyboardPanel->SetVisible(true);
    FKeyboardPanel->BringToFront();
    aniKeyboard->StartFromCurrent = false;
    aniKeyboard->StartValue = ch;
    // The number pad stops 2 pixels above the window's bottom edge, the same place PlaceKeyboard
    // gives it.
    aniKeyboard->StopValue = ch - h - 2;
    aniKeyboard->Tag = 0;
    aniKeyboard->Start();
}

void TMainFrm::PlaceKeyboard()
{
    // A null number pad means the keyboards were never created.
    if (!FKeyboardPanel->Visible() || !FKbNumber)
        return;
    const float cw = FForm->Width(), ch = FForm->Height();
    // Fitted to the width as when it slid in; its top when it has arrived.
    const bool number = FKbNumber->Visible();
    const float h = number ? FitNumberKeyboard() : FitLetterKeyboards();
    const float shown = number ? ch - h - 2 : ch - h;
    for (TTrackerControl* kb : { FKbUpper, FKbLower, FKbNumber })
        if (kb->Visible())
            kb->RefreshContent();
    if (aniKeyboard->Running()) {
        // The slide goes on, on time, between the places of this size: in
        // from below the window, out from where the keyboard stands.
        const bool slidingOut = aniKeyboard->Tag == 1;
        FKeyboardPanel->SetSize(cw, h);
        aniKeyboard->Retarget(slidingOut ? shown : ch, slidingOut ? ch : shown);
        return;
    }
    FKeyboardPanel->SetBounds(0, shown, cw, h);
    // The scene learns where the keyboard stands now.
    FPlayer->CustomKeyboardShown(*FKeyboardPanel);
}

void TMainFrm::PlayerKeyboardHide()
{
    if (!FKeyboardPanel->Visible())
        return;
    // The slide out starts from the current position, so a keyboard still sliding in turns back
    // from where it is.
    aniKeyboard->StartFromCurrent = true;
    aniKeyboard->StopValue = FForm->Height();
    aniKeyboard->Tag = 1;
    aniKeyboard->Start();
    // The scene is told the keyboard is hidden at once, before the slide ends.
    FPlayer->CustomKeyboardHidden();
}

void TMainFrm::aniKeyboardFinish()
{
    // A slide out ends with the panel hidden; a slide in ends by telling the scene where the
    // keyboard stands.
    if (aniKeyboard->Tag == 1)
        FKeyboardPanel->SetVisible(false);
    else
        FPlayer->CustomKeyboardShown(*FKeyboardPanel);
}

void TMainFrm::kbUpperHottrack(const QString& ID)
{
    const TKeyboardKeyAction action = KeyboardKeyAction(ID);
    if (action.Kind == TKeyboardKeyAction::TKind::None)
        return;
    // The visibility swap happens inside one window update, so the two keyboards never paint both
    // at once.
    FForm->BeginUpdate();
    const bool switchCase = action.Kind == TKeyboardKeyAction::TKind::SwitchCase;
    if (switchCase) {
        // Case keys toggle between the upper-case and lower-case keyboards.
        const bool upper = !FKbUpper->Visible();
        FKbUpper->SetVisible(upper);
        FKbLower->SetVisible(!upper);
    } else if (FPlayer->Player()) {
        // Any other key is passed to the scene as a key press, but only when a player exists.
        FPlayer->Player()->KeyPress(action.Char);
    }
    FForm->EndUpdate();
    // A keyboard draws its picture only outside the window's updates: the
    // one shown now draws it here, before the window paints.
    if (switchCase)
        (FKbUpper->Visible() ? FKbUpper : FKbLower)->RefreshContent();
}

// ---- the message box ----------------------------------------------------------

void TMainFrm::EnsureMessageBox()
{
    // The box is created once, on the first message.
    if (FMessageBox)
        return;
    FMessageBox = new TQOMessageFrm();
    FMessageBox->SetParent(FForm);
    FMessageBox->SetVisible(false);
}

// Shows the box over the work area; what it says goes to the log too (all of
// its lines, on one), so that what the learner was told can be read later.
void TMainFrm::ShowMessageBox(const QString& message, TMsgDlgType type)
{
    qCWarning(lcApp).noquote() << "message box," << TQOMessageFrm::TypeText(type) + u':'
                               << TQOMessageFrm::MessageLines(message).join(QStringLiteral(" / "));
    // The box covers the work area and leaves the caption strip uncovered.
    FMessageBox->SetBounds(0, TopPos(), FForm->Width(), WorkHeight());
    FMessageBox->SetVisible(true);
    FMessageBox->BringToFront();
}

void TMainFrm::iMessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // The box's content is set before ShowMessageBox shows it and logs the text.
    EnsureMessageBox();
    FMessageBox->MessageDialog(message, type, buttons);
    ShowMessageBox(message, type);
}

void TMainFrm::iMessageDialog(
    const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, TInputCloseDialogProc proc)
{
    EnsureMessageBox();
    // proc is handed to the box, which calls it with the button chosen when the box is closed.
    FMessageBox->MessageDialog(message, type, buttons, std::move(proc));
    ShowMessageBox(message, type);
}

void TMainFrm::iShowMessage(const QString& message)
{
    EnsureMessageBox();
    FMessageBox->ShowMessage(message);
    // A plain message is logged with the information type.
    ShowMessageBox(message, TMsgDlgType::mtInformation);
}

} // namespace mirelo
