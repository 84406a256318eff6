#pragma once

// TAppWindow: a window that plays one scene: a control host whose whole
// client area is a viewer, its player wired as the program wires its own
// (scene_wiring.h). The tests play single scenes in it; the program's own
// window is TMainFrm (main_window.h).

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TVXPlayer;
class TControlHost;
class TVXViewer;

class TAppWindow {
public:
    static constexpr int32_t DefaultWidth = 960;
    static constexpr int32_t DefaultHeight = 600;

    TAppWindow(int32_t width = DefaultWidth, int32_t height = DefaultHeight);
    ~TAppWindow();
    TAppWindow(const TAppWindow&) = delete;
    TAppWindow& operator=(const TAppWindow&) = delete;

    // Loads the scene and starts playing it; false when it cannot be loaded.
    // The sound files its scripts name (PlayFile, PlayFileLoop) are found in
    // the scene's folder.
    bool Play(const QString& sceneFile);
    // Sizes the window to the main scene's view, scaled alike on both axes
    // as large as fits in maxWidth x maxHeight, so that the scene keeps its
    // proportions (a window the user resizes later stretches it per axis).
    // Nothing without a loaded view.
    void FitToScene(int32_t maxWidth = DefaultWidth, int32_t maxHeight = DefaultHeight);

    TControlHost& Host() { return *FHost; }
    TVXViewer& Viewer() { return *FViewer; }
    // The viewer's player.
    TVXPlayer& Player() const;

private:
    std::unique_ptr<TControlHost> FHost;
    TVXViewer* FViewer = nullptr; // owned by the host's root
};

} // namespace mirelo
