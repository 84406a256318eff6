#pragma once

// The image-map part of exercise_demo: a picture-book page drawn by our own
// code (sky, sun, a house with a door and two windows, a tree, a cat, each
// with its English word), shown in a tracker control. Tapping a thing reads
// its name into the status line (with the Vietnamese word) and lights every
// region of that name; the two windows light as one name.
//
//   exercise_demo --tracker                      the window
//   exercise_demo --tracker --png FILE [--tap N] drawn offscreen into a PNG,
//                                                after a tap on the thing N
//   exercise_demo --tracker --screenshot FILE --tap N
//                                                the window on the display,
//                                                tapped with real mouse
//                                                events, then grabbed from
//                                                the screen into a PNG

#include "platform/types.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace mirelo {

class TControlHost;
class TDibObject;
class TTrackerControl;

namespace tools {

class TTrackerDemo {
public:
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 520;
    // The page, and where the control shows it in the window.
    static constexpr int32_t kPageWidth = 600;
    static constexpr int32_t kPageHeight = 700;
    static constexpr float kTrackerLeft = 20;
    static constexpr float kTrackerTop = 60;
    static constexpr float kTrackerWidth = 600;
    static constexpr float kTrackerHeight = 400;
    // The light over a tapped thing (a TColor), drawn at 30 %.
    static constexpr TColor kHotColor = 0x0080FF; // orange

    TTrackerDemo();
    ~TTrackerDemo();
    TTrackerDemo(const TTrackerDemo&) = delete;
    TTrackerDemo& operator=(const TTrackerDemo&) = delete;

    TControlHost& Host() { return *FHost; }
    TTrackerControl& Tracker();
    // The name of the thing tapped last; empty before the first tap.
    const QString& LastTapped() const;
    // The middle of the first region of a name, in window coordinates, the
    // page scrolled as it is now; an empty point for an unknown name.
    TPointF CentreOf(const QString& name) const;
    // Scrolls the page so that the first region of a name is in view, as a
    // child would before tapping it, and returns its middle as CentreOf does.
    TPointF Reveal(const QString& name);
    // Paints the whole window now.
    void PaintNow();

    // The page picture and its things (name, rectangle in page units).
    static std::unique_ptr<TDibObject> MakePage();
    struct TThing {
        QString Name;
        QString Vietnamese;
        TRect Region;
        TAlphaColor Colour; // the solid colour it is painted in
    };
    static const std::vector<TThing>& Things();

private:
    struct TImpl;
    std::unique_ptr<TControlHost> FHost;
    std::unique_ptr<TImpl> FImpl;
};

// The --tracker command line (without "--tracker"); err gets a message.
int RunTrackerDemo(const QStringList& args, QString& err);

} // namespace tools
} // namespace mirelo
