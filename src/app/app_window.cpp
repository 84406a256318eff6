/*
 * Builds a control host whose root holds a viewer that fills it, wires that viewer's player for
 * sound, and keeps the viewer sized to the root. Play wires the sounds in the scene's folder
 * before it loads and starts the scene. FitToScene then sizes the host from the loaded main
 * scene's view.
 */
#include "app/app_window.h"

#include "app/scene_wiring.h"
#include "engine/vx_scene.h"
#include "engine/vx_viewer.h"
#include "platform/control_host.h"
#include "script/macro_runner.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace mirelo {

TAppWindow::TAppWindow(int32_t width, int32_t height)
    : FHost(std::make_unique<TControlHost>(width, height))
{
    FHost->SetTitle(QStringLiteral("Mirelo"));
    FHost->SetBackgroundColor(0xFF000000u);
    auto* viewer = new TVXViewer();
    viewer->SetParent(&FHost->Root());
    viewer->SetBounds(0, 0, float(width), float(height));
    FViewer = viewer;
    FViewer->CreatePlayer();
    // Plays through the sound device when it runs, else silently.
    WireScenePlayer(Player(), QString());
    // Each resize of the root passes its new size to the viewer, so the viewer keeps filling the
    // client area.
    FHost->Root().OnResize = [this](TObject*) { FViewer->SetSize(FHost->Root().Width(), FHost->Root().Height()); };
    FViewer->SetFocus();
}

TAppWindow::~TAppWindow() = default;

// The cast takes the viewer's player to be a TVXViewerPlayer.
TVXPlayer& TAppWindow::Player() const { return static_cast<TVXViewerPlayer*>(FViewer->Player())->Player(); }

bool TAppWindow::Play(const QString& sceneFile)
{
    // The scene's own sound files (PlayFile, PlayFileLoop) lie beside it.
    WireSceneSounds(Player(), QFileInfo(sceneFile).absolutePath());
    if (!FViewer->LoadFromFile(sceneFile))
        return false;
    FViewer->Play();
    // A scene can load yet not be playing, so the result is Playing() rather than true.
    return FViewer->Playing();
}

void TAppWindow::FitToScene(int32_t maxWidth, int32_t maxHeight)
{
    const TVXScene& scene = Player().MainScene();
    const int32_t w = scene.ViewWidth();
    const int32_t h = scene.ViewHeight();
    if (w <= 0 || h <= 0 || maxWidth <= 0 || maxHeight <= 0)
        return;
    // The smaller ratio wins. For example, an 800x400 view with a 960x600 limit gives min(1.2,
    // 1.5) = 1.2, so the window becomes 960x480.
    const double scale = std::min(double(maxWidth) / w, double(maxHeight) / h);
    // Rounding keeps the scaled size close to the view's proportions, and max(1, …) keeps each
    // side at least one pixel when the scale is tiny.
    FHost->SetSize(std::max(1, int32_t(std::lround(w * scale))), std::max(1, int32_t(std::lround(h * scale))));
}

} // namespace mirelo
