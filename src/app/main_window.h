#pragma once

// TMainFrm: the program's only window. It hosts the scene viewer in which
// every lesson plays and frames it with a caption strip of its own, bands that
// fill the space the stage does not cover, an intro panel, a waiting panel,
// the on-screen keyboards and the in-window message box.
//
// Start-up is a chain of timers and animations, so the window is drawn and
// stays responsive throughout: the intro picture grows in (2 s), the keyboards
// are made from the resource package and sound is started, a feature strip rises (1 s), one second later
// the player is made and the menu scene "Main.gmf" opens and plays, and the
// intro fades out.
//
// The scenes talk to the window through the viewer: user events open a part
// of the course (the menu or a volume), show the statistics or management
// views, unpack or check a volume's archive; string events start a volume
// download; value and string queries ask whether a volume is installed, which
// volume was last opened, the version and a volume's folder; the window
// answers with application data (main_window_events.cpp).
//
// Pause and resume follow the window's activation and the application's
// state; the display is held awake while a scene plays in the active window.
//
// User-interface thread only.

#include "app/course_volumes.h"
#include "platform/http.h"
#include "platform/component.h"
#include "platform/types.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace mirelo {

class TAdvPanel;
class TCanvas;
class TControl;
class TControlHost;
class TDexButton;
class TDownloadManFrm;
class TFloatAnimation;
class TMainDataObj;
class TQOMessageFrm;
class TRectangle;
class TShellLabel;
class TTimer;
class TTrackerControl;
class TVXObjBase;
class TVXPlayer;
class TVXViewer;
enum class TMsgDlgType : int32_t;
using TMsgDlgButtons = uint32_t;
using TInputCloseDialogProc = std::function<void(int32_t modalResult)>;
namespace platform {
enum class TApplicationEvent;
}

struct TMainFrmOptions {
    // Full screen as designed; otherwise a window of Width x Height.
    bool FullScreen = true;
    int32_t Width = 1280;
    int32_t Height = 720;
    // Starts sound output, once, behind the intro: 0 when it runs or runs
    // silent, anything else when a sound library is missing (the program then
    // ends with a message). platform::InitAudio when empty.
    std::function<int32_t()> InitAudio;
    // The device class is phone (the layout and the number keyboard follow).
    bool PhoneDevice = false;
    // The base address of the content service volume archives are downloaded
    // from ("https://host/path/"); empty: downloads report the server missing.
    QString ContentBaseUrl;
    // The SHA-256 each volume's archive must have, by volume number, as the
    // settings write it (64 hex digits; TDownloadManFrm::SetArchiveChecksums);
    // volumes without one are not checked.
    QHash<int32_t, QByteArray> ArchiveSha256;
    // The HTTP settings of downloads and connection checks.
    platform::THttpSettings Http = platform::DefaultHttpSettings();
    // An error the program met before the window (an install it could not
    // complete), shown in the message box once the menu plays, or in place of
    // the message that the keyboards' resource package or the menu does not
    // open.
    QString StartNotice;
    // The course shipped with the program (FindCourseSource), when there is
    // one: a volume archive the course folder lost or holds damaged is copied
    // again from it.
    std::optional<QString> CourseSource;
};

class TMainFrm : public TComponent {
public:
    // Intervals of the start-up and part timers, in milliseconds.
    static constexpr uint32_t FirstInterval = 25;
    static constexpr uint32_t WaitInterval = 1000;
    static constexpr uint32_t NewPartInterval = 100;
    static constexpr uint32_t ResumeDelay = 100;
    // Heights of the caption strip and of the top band.
    static constexpr float CaptionHeight = 32;
    // The keyboards' sizes: the letter keyboards 810 x 233, the number
    // keyboard 604 x 50 at a scale of 1.5 (1 on a phone); in a narrower
    // window either is shrunk to the window's width.
    static constexpr float LetterKeyboardWidth = 810;
    static constexpr float KeyboardHeight = 233;
    static constexpr float NumberKeyboardWidth = 604;
    static constexpr float NumberKeyboardHeight = 50;
    // The colour a pressed key is filled with ($00BBGGRR).
    static constexpr uint32_t KeyHotColor = 0x003B93;

    // Application data ids sent to the scenes.
    static constexpr int32_t AppDataVolumeReady = 900;
    static constexpr int32_t AppDataManager = 1000;
    static constexpr int32_t AppDataStatistic = 4000;
    static constexpr int32_t AppStringDownloaded = 10000;

    TMainFrm(TMainDataObj& data, const TMainFrmOptions& options = {});
    ~TMainFrm() override;
    TMainFrm(const TMainFrm&) = delete;
    TMainFrm& operator=(const TMainFrm&) = delete;

    TControlHost& Host() { return *FHost; }
    TMainDataObj& Data() { return FData; }
    TVXViewer& Player() { return *FPlayer; }
    // The viewer's player (null before StartUp made it).
    TVXPlayer* ScenePlayer() const;

    // Shows the window (full screen unless the options say otherwise).
    void Show();

    // ---- state ------------------------------------------------------------
    bool PlayerStarted() const { return FPlayerStarted; }
    bool InitBassSuccess() const { return FInitBassSuccess; }
    int32_t CurrentGrade() const { return FCurrentGrade; }
    int32_t LastGrade() const { return FLastGrade; }
    bool ShowManager() const { return FShowManager; }
    bool ShowStatistic() const { return FShowStatistic; }
    const QString& Version() const { return FVersion; }
    // The window was closed (by a button, a failure or Close).
    bool Closed() const { return FClosed; }
    // The start-up chain stopped at a message box without the course: the
    // keyboards' resource package, sound or the menu did not open (the menu
    // also when it is opened again later). The box waits for OK (which closes
    // the window, or leaves it without a menu when the menu did not open).
    bool StartFailed() const { return FStartFailed; }
    // The box of a part or volume that did not open waits for OK
    // (ShowOpenFailure).
    bool OpenFailed() const { return FOpenFailed; }
    // Height of the caption strip; the client height below it.
    float TopPos() const;
    float WorkHeight() const;

    // ---- parts (for the tests) -----------------------------------------------
    TAdvPanel& panCaption() const { return *FCaption; }
    TAdvPanel& panTop() const { return *FTop; }
    TAdvPanel& panBottom() const { return *FBottom; }
    TAdvPanel& panLeft() const { return *FLeft; }
    TAdvPanel& panRight() const { return *FRight; }
    TControl& ltTitle() const { return *FTitle; }
    TAdvPanel& panDemo() const { return *FDemo; }
    TAdvPanel& panWaiting() const { return *FWaiting; }
    // What the waiting panel says and offers while a volume's job waits for
    // another copy of the program (hidden otherwise).
    TShellLabel& lbWaiting() const { return *FWaitText; }
    TDexButton& cmdWaitCancel() const { return *FWaitCancel; }
    TControl& ltKeyboard() const { return *FKeyboardPanel; }
    // The keyboards (made by the start-up chain; null before).
    TTrackerControl* kbUpper() const { return FKbUpper; }
    TTrackerControl* kbLower() const { return FKbLower; }
    TTrackerControl* kbNumber() const { return FKbNumber; }
    TDexButton& cmdMinimize() const { return *FMinimize; }
    TDexButton& cmdClose() const { return *FClose; }
    // The message box, null before its first use.
    TQOMessageFrm* MessageBox() const { return FMessageBox; }
    // The download form, null before the first download.
    TDownloadManFrm* Downloader() const { return FDownloader; }

    // ---- operations ---------------------------------------------------------
    // Places the stage and the bands (nothing before the first scene played).
    void UpdateLayout();
    // Pauses the player (and lets its scenes drop their cached pictures);
    // ResumePlayer resumes it ResumeDelay ms later.
    void PausePlayer();
    void ResumePlayer();
    // Slides the keyboard out.
    void PlayerKeyboardHide();
    // The in-window message box over the work area.
    void iMessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons);
    void iMessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, TInputCloseDialogProc proc);
    void iShowMessage(const QString& message);
    // The error box for a part of the course or a volume that did not open
    // (message: what to show; the log gets it too). OK returns to the menu:
    // it plays on when it still plays, else it opens again.
    void ShowOpenFailure(const QString& message);
    // Closes the window, which ends the program.
    void CloseWindow();

    // ---- the scenes' events and queries (main_window_events.cpp) -----------
    void PlayerUserEvent(TObject* Sender, TVXObjBase* Obj, int32_t APara1, int32_t APara2);
    void PlayerStringEvent(TObject* Sender, TVXObjBase* Obj, int32_t APara1, const QString& AText);
    void PlayerQueryValue(TObject* Sender, const QString& ID, double& AValue);
    void PlayerQueryString(TObject* Sender, const QString& ID, QString& AValue);
    void PlayerPrepareLoad(TObject* Sender, const QString& ASceneFile, bool& canLoad);
    void PlayerLoaded(TObject* Sender, const QString& ASceneFile);
    // Shows the waiting panel and opens the part 100 ms later: 0 the menu,
    // 1 to 5 a volume; any other number reopens the scene last opened.
    void RequestPart(int32_t part);
    void StartPart(int32_t part);
    // Volume archives: unpack one into its folder (application data 900
    // follows when it was unpacked), unpack it again when its folder misses
    // or differs from a file of it, delete its scene, globals, music and
    // "*.ver" files. A volume whose start scene does not open is repaired
    // (TVolumeArchiveJob) and opened again once.
    // Each job runs under the install's lock (course_volumes.h); while it
    // waits for another copy of the program that holds it, the waiting panel
    // says so and offers a cancel, which gives the job up and brings the menu
    // back at once. DeleteVolumeFiles does not wait: while the lock is
    // another's it deletes nothing (false).
    void ExtractVolume(int32_t n);
    void VerifyVolume(int32_t n);
    bool DeleteVolumeFiles(int32_t n);
    // Pauses the player and offers the download of volume n's archive.
    void DownloadVolume(int32_t n, const QString& AText);
    // An archive job runs or waits.
    bool VolumeJobsPending() const { return FVolumeJob->Running() || !FVolumeQueue.empty(); }

    // Window events (the host calls them; tests too).
    void FormActivate();
    void FormDeactivate();
    bool HandleAppEvent(platform::TApplicationEvent event);

private:
    void CreateComponents();
    void FormResize();
    // The start-up chain.
    void timeFirstTimer();
    void BeginIntro();
    void aniScaleXProcess();
    void InitSystem();
    void aniFeatureFinish();
    void timeWaitTimer();
    void StartUp();
    void PreparePlayer();
    void WireScenePlayer();
    void PlayerFinishInit();
    void PlayerLoading(bool finished);
    void CenterDemoImages();
    void Timer1Timer();
    void UpdateDisplaySleep();
    // Keyboards.
    bool LoadKeyboards();
    void CreateKeyboards();
    void PlayerKeyboardShow(bool isNumber);
    void ShowLetterKeyboard();
    void ShowNumberKeyboard();
    // Size the letter keyboards to the window (no wider than it, no higher
    // than a third of it) / the number keyboard to the window's width; the
    // height of the keyboard then.
    float FitLetterKeyboards();
    float FitNumberKeyboard();
    // On a resize while a keyboard shows or slides: fitted to the new width
    // as when it slid in, at the bottom of the window (a slide goes on to the
    // new bottom).
    void PlaceKeyboard();
    void aniKeyboardFinish();
    void kbUpperHottrack(const QString& ID);
    // Title strip.
    void ltTitlePainting(TCanvas& canvas, const TRectF& rect);
    // Parts.
    void SetPart(int32_t grade, const QString& folder, const QString& scene);
    void timeNewPartTimer();
    void ShowWaitingPanel();
    void QueueVolumeJob(int32_t n, TVolumeArchiveJob::TKind kind);
    void NextVolumeJob();
    void VolumeJobDone();
    // The waiting panel's words and cancel for a job that waits for another
    // copy of the program; the cancel's handler.
    void ShowOtherCopyWait(bool waiting);
    void LeaveVolumeJob();
    void EnsureMessageBox();
    void ShowMessageBox(const QString& message, TMsgDlgType type);
    void MenuDidNotOpen();
    void UncoverStage();
    // On a resize while the waiting panel shows: as large as the new work
    // area, covering it or slid away above the window as it was.
    void PlaceWaitingPanel();
    void DownloaderClosed();
    void DownloaderFinished();

    TMainDataObj& FData;
    TMainFrmOptions FOptions;
    std::unique_ptr<TControlHost> FHost;
    TControl* FForm = nullptr; // the host's root

    // Components (children of the form; the tree frees them).
    TVXViewer* FPlayer = nullptr;
    TAdvPanel* FCaption = nullptr;
    TShellLabel* FCaptionLabel = nullptr;
    TDexButton* FMinimize = nullptr;
    TDexButton* FClose = nullptr;
    TAdvPanel* FTop = nullptr;
    TAdvPanel* FBottom = nullptr;
    TControl* FTitle = nullptr;
    TAdvPanel* FLeft = nullptr;
    TAdvPanel* FRight = nullptr;
    TControl* FKeyboardPanel = nullptr;
    TAdvPanel* FDemo = nullptr;
    TControl* FDemoImgs = nullptr;
    TRectangle* FManchette = nullptr;
    bool FManchetteDrawn = false;
    TRectangle* FFeature = nullptr;
    bool FFeatureDrawn = false;
    TAdvPanel* FWaiting = nullptr;
    TRectangle* FWaitPicture = nullptr;
    TShellLabel* FWaitText = nullptr;
    TDexButton* FWaitCancel = nullptr;
    bool FWaitPictureDrawn = false;
    TTrackerControl* FKbUpper = nullptr;
    TTrackerControl* FKbLower = nullptr;
    TTrackerControl* FKbNumber = nullptr;
    TQOMessageFrm* FMessageBox = nullptr;
    TDownloadManFrm* FDownloader = nullptr;

    // Timers and animations (owned by this component).
    TTimer* timeFirst = nullptr;
    TTimer* timeWait = nullptr;
    TTimer* timeNewPart = nullptr;
    TTimer* Timer1 = nullptr;
    TFloatAnimation* aniScaleX = nullptr;
    TFloatAnimation* aniScaleY = nullptr;
    TFloatAnimation* aniFeature = nullptr;
    TFloatAnimation* aniFadeOut = nullptr;
    TFloatAnimation* aniHide = nullptr;
    TFloatAnimation* aniKeyboard = nullptr;

    // Pictures.
    struct TPictures;
    std::unique_ptr<TPictures> FPictures;

    // Archive jobs of the volumes, one at a time, in the order asked.
    std::unique_ptr<TVolumeArchiveJob> FVolumeJob;
    std::deque<std::pair<int32_t, TVolumeArchiveJob::TKind>> FVolumeQueue;
    int32_t FVolumeJobVolume = 0;
    // The volume opened again once repaired: a second failure is told.
    int32_t FRepairedVolume = 0;
    // The running job was given up by the learner: its end reports nothing.
    bool FVolumeJobLeft = false;

    // State.
    bool FPlayerStarted = false;
    bool FInitBassSuccess = false;
    bool FActive = true;
    bool FClosed = false;
    bool FStartFailed = false;
    bool FOpenFailed = false;
    QString FVersion;
    int32_t FCurrentGrade = 0;
    int32_t FLastGrade = 0;
    bool FShowManager = false;
    bool FShowStatistic = false;
    int32_t FAppEvents = 0;
    int32_t FDocumentMessages = 0;
};

} // namespace mirelo
