#pragma once

// TAppPlayer: the player the program hands its viewer. It keeps one main
// scene, steps it one frame per tick of a 30 ms timer (or per Step call in
// tests, with no timer running), draws it into one bitmap and asks the viewer
// to repaint. A frame is: queued additions join, every active object moves on
// its path, animates and runs its own action; marked objects are freed, queued
// moves and sounds run; then every visible object draws in list order.
// Presses go to the topmost visible object under the point that takes them,
// which hears the release (and so its click script runs).
//
// Points from the viewer are control coordinates; the scale per axis is the
// viewer's size divided by the scene's view size.

#include "engine/vx_viewer.h"
#include "engine/vx_weak.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

class TScriptRunner;
class TTimer;
class TVXDibContext;

class TAppPlayer final : public IVXViewerPlayer {
public:
    // Frame period in milliseconds.
    static constexpr uint32_t FrameMs = 30;

    // runner: compiles and runs the scene's scripts (none: scripts do nothing).
    TAppPlayer(TVXViewer& viewer, TScriptRunner* runner);
    ~TAppPlayer() override;

    int32_t LoadFromFile(const QString& file) override;
    bool Active() const override { return FActive; }
    void SetActive(bool value) override;
    bool Pausing() const override { return FPausing; }
    void Pause() override;
    void Resume() override;
    void Clean() override {}
    void Close() override;
    void SetUseDibCursor(bool) override {}
    TVXScene* MainScene() const override { return FScene.get(); }
    TVXScene* SubScene() const override { return nullptr; }
    const TBitmap* SceneBitmap() const override;
    TPointF SceneScale() const override;
    void ControlResize() override {}
    void ResetVisibleBounding() override {}
    bool GestureDown(TPointF p) override;
    void GestureMove(TPointF p) override;
    void GestureUp(TPointF p, const TMouseGestureInfo& info) override;
    void DoubleClick() override {}
    void MouseWheel(int32_t delta) override;
    void KeyDown(uint16_t, TShiftState) override {}
    void KeyPress(QChar) override {}
    void SetKeyState(int32_t keyId, bool down) override;
    void PerformKeyEvent(int32_t keyId, bool down) override;
    void GoBack() override {}
    bool CanGoBack() const override { return false; }

    // One frame now (does nothing while a frame runs, or when not playing).
    void Step();
    int64_t FrameCount() const { return FFrames; }
    // Frames come from the timer (the default) or only from Step.
    void SetUseTimer(bool useTimer);
    // After every frame.
    std::function<void(TAppPlayer& player)> OnFrame;

private:
    TPointF ToScene(TPointF p) const;
    void Draw();

    TVXViewer& FViewer;
    TScriptRunner* FRunner;
    std::unique_ptr<TVXScene> FScene;
    std::unique_ptr<TVXDibContext> FContext;
    std::unique_ptr<TTimer> FTimer;
    TVXObjRef FPressed;
    bool FActive = false;
    bool FPausing = false;
    bool FWorking = false;
    bool FUseTimer = true;
    int64_t FFrames = 0;
};

} // namespace mirelo
