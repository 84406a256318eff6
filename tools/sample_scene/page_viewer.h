#pragma once

// A page of the sample in a window of its own: the scene in a viewer, the
// on-screen keyboard on demand, and typing on that keyboard with pointer
// presses on its keys, as a child's finger would. The tests drive it
// offscreen on hand-stepped timers; mirelo_show_page (show_page.cpp) shows it
// on the display and can save what the screen shows.

#include <QString>
#include <QStringList>

#include <memory>

namespace mirelo {

class TControlHost;
class TKRVKeyboardControl;
class TVXPlayer;
class TVXScene;
class TVXViewer;

namespace sample {

// The key presses that type text on the letters page: a capital takes Shift
// first; a Vietnamese vowel with marks is its base letter, then the accent
// key of its mark (â, ă, ê, ô, ơ, ư, đ), then the accent key of its tone.
// Accent keys are named by what they type ("=ê"); other keys by their name
// ("keyV", "keyABCSpace"). Characters the letters page cannot type are left out.
QStringList KeysToType(const QString& text);

class TPageViewer {
public:
    // A window of the page's size with a viewer filling it.
    TPageViewer(int32_t width, int32_t height);
    ~TPageViewer();
    TPageViewer(const TPageViewer&) = delete;
    TPageViewer& operator=(const TPageViewer&) = delete;

    // Loads a scene file and plays it; false when it does not load.
    bool Play(const QString& sceneFile);
    TControlHost& Host() const { return *FHost; }
    TVXViewer& Viewer() const { return *FViewer; }
    TVXPlayer& Player() const;
    TVXScene& Scene() const;

    // The built-in keyboard slides in on this window (wanted whatever the
    // device); the viewer has the keyboard focus.
    void ShowKeyboard();
    TKRVKeyboardControl* Keyboard() const;
    // Presses and releases each key of KeysToType(text) with the pointer;
    // false when a key is not on the keyboard as it stands.
    bool Type(const QString& text);
    // Presses and releases one key by name, or an accent key by "=" and what
    // it types.
    bool Tap(const QString& key);

private:
    std::unique_ptr<TControlHost> FHost;
    TVXViewer* FViewer = nullptr; // owned by the window's tree
};

} // namespace sample
} // namespace mirelo
