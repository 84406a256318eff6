/*
 * Draws a picture page with a house, a sun, a tree and a cat, writes each thing's word beside it,
 * and shows the page in a tracker control with one hot region per thing. A tap lights the region,
 * and the status line shows the name with its Vietnamese word. The Things list is the one source
 * for the drawing, the hot regions, the tap lookup and the centres. OnHottrack records the tapped
 * name and item, and TDemoTracker selects that item again after the control's own MouseUp.
 * RunTrackerDemo runs the window, saves an offscreen PNG, or grabs the shown window from the
 * screen, tapping a named thing first when asked.
 */
#include "exercise_demo/tracker_demo.h"

#include "exercise/tracker_control.h"
#include "exercise_demo/demo_views.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/path_data.h"
#include "platform/qt/qt_access.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace mirelo::tools {

namespace {

constexpr TAlphaColor kSky = 0xFFDFF3FFu;
constexpr TAlphaColor kGround = 0xFF7CB342u;
constexpr TAlphaColor kWall = 0xFFF5DEB3u;
constexpr TAlphaColor kRoof = 0xFFC0392Bu;
constexpr TAlphaColor kDoor = 0xFF8B5A2Bu;
constexpr TAlphaColor kWindow = 0xFFA0D8F0u;
constexpr TAlphaColor kSun = 0xFFFFD54Fu;
constexpr TAlphaColor kLeaves = 0xFF2E8B57u;
constexpr TAlphaColor kCat = 0xFF9E9E9Eu;

// Integer rectangle to float, for the canvas calls.
TRectF ToF(const TRect& r) { return { float(r.Left), float(r.Top), float(r.Right), float(r.Bottom) }; }

// The page's tracker: a tap keeps the tapped name lit, as a reading book does
// (the control clears the selection after each tap). The page stays where it
// is: the tapped item is selected itself, not looked up by name, which would
// scroll the union of the name into view.
class TDemoTracker final : public TTrackerControl {
public:
    // Tapped is filled by the demo's OnHottrack handler. After the base handler, the stored item
    // is selected and then cleared, so it is selected once.
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override
    {
        TTrackerControl::MouseUp(Button, Shift, X, Y);
        if (Tapped) {
            Tracker().SetSelItem(Tapped);
            Tapped = nullptr;
        }
    }
    TTrackerItem* Tapped = nullptr;
};

} // namespace

// Two entries share the name window. Lookups by name (CentreOf, Reveal and the status text) stop
// at the first one, the left window.
const std::vector<TTrackerDemo::TThing>& TTrackerDemo::Things()
{
    // Earlier things are hit first: the door and the windows lie on the house.
    static const std::vector<TThing> things {
        { QStringLiteral("door"), QString::fromUtf8("cửa ra vào"), { 170, 380, 230, 480 }, kDoor },
        { QStringLiteral("window"), QString::fromUtf8("cửa sổ"), { 100, 300, 150, 345 }, kWindow },
        { QStringLiteral("window"), QString::fromUtf8("cửa sổ"), { 250, 300, 300, 345 }, kWindow },
        { QStringLiteral("roof"), QString::fromUtf8("mái nhà"), { 60, 160, 340, 260 }, kRoof },
        { QStringLiteral("house"), QString::fromUtf8("ngôi nhà"), { 80, 260, 320, 480 }, kWall },
        { QStringLiteral("sun"), QString::fromUtf8("mặt trời"), { 470, 30, 570, 130 }, kSun },
        { QStringLiteral("tree"), QString::fromUtf8("cái cây"), { 400, 250, 520, 400 }, kLeaves },
        { QStringLiteral("cat"), QString::fromUtf8("con mèo"), { 370, 570, 490, 640 }, kCat },
    };
    return things;
}

std::unique_ptr<TDibObject> TTrackerDemo::MakePage()
{
    auto page = std::make_unique<TBitmap>(kPageWidth, kPageHeight);
    page->Clear(kSky);
    TBitmapCanvas c(*page, TCanvasQuality::HighQuality);
    // If BeginScene fails, the page is returned holding only the sky colour.
    if (c.BeginScene()) {
        auto fill = [&](TAlphaColor colour) { c.Fill() = { TBrushKind::Solid, colour }; };
        fill(kGround);
        // Ground fills from y 480 to the page's bottom; the cat lies below that line, at 570 to
        // 640.
        c.FillRect({ 0, 480, float(kPageWidth), float(kPageHeight) }, 0, 0, 0, 1);
        for (const TThing& t : Things()) {
            const TRectF r = ToF(t.Region);
            fill(t.Colour);
            if (t.Name == QStringLiteral("roof")) {
                TPathData roof;
                // A triangle with its apex at the top centre of its region: 60..340 x 160..260
                // gives an apex at (200, 160).
                roof.MoveTo({ r.Left, r.Bottom });
                roof.LineTo({ (r.Left + r.Right) / 2, r.Top });
                roof.LineTo({ r.Right, r.Bottom });
                roof.ClosePath();
                c.FillPath(roof, 1);
            } else if (t.Name == QStringLiteral("sun") || t.Name == QStringLiteral("cat")) {
                c.FillEllipse(r, 1);
            } else if (t.Name == QStringLiteral("tree")) {
                // A trunk in the door colour at a fixed place, 380 to 480, then the leaves, whose
                // ellipse ends at 400 and covers the trunk's top.
                fill(kDoor);
                c.FillRect({ 450, 380, 470, 480 }, 0, 0, 0, 1);
                fill(t.Colour);
                c.FillEllipse(r, 1);
            } else {
                c.FillRect(r, 0, 0, 0, 1);
            }
        }
        // the house first drawn over the door and the windows: draw them again
        for (const TThing& t : Things()) {
            if (t.Name != QStringLiteral("door") && t.Name != QStringLiteral("window"))
                continue;
            fill(t.Colour);
            c.FillRect(ToF(t.Region), 0, 0, 0, 1);
        }
        // each thing's word beside it
        const std::vector<std::pair<QString, TPointF>> words {
            { QStringLiteral("sun"), { 480, 135 } },
            { QStringLiteral("roof"), { 170, 130 } },
            { QStringLiteral("window"), { 95, 350 } },
            { QStringLiteral("door"), { 240, 440 } },
            { QStringLiteral("house"), { 20, 490 } },
            { QStringLiteral("tree"), { 480, 410 } },
            { QStringLiteral("cat"), { 400, 645 } },
        };
        for (const auto& [word, at] : words) {
            // Each word gets its own layout, set up between BeginUpdate and EndUpdate and then
            // rendered onto the canvas. Only one window word is drawn, beside the left window.
            TTextLayout layout;
            layout.BeginUpdate();
            layout.SetFont(TFont::DefaultFamily(), 18, fsBold);
            layout.SetText(word);
            layout.SetColor(0xFF203040u);
            layout.SetTopLeft(at);
            layout.EndUpdate();
            layout.RenderLayout(c);
        }
        c.EndScene();
    }
    auto dib = std::make_unique<TDibObject>();
    // The bitmap moves into the drawing object that the tracker shows.
    dib->AssignBitmap(std::move(page));
    return dib;
}

struct TTrackerDemo::TImpl {
    TDemoTracker* Tracker = nullptr;
    TDemoLabel* Status = nullptr;
    // Name of the last hot-tracked thing; the run compares it with --tap to tell whether a tap
    // landed.
    QString LastTapped;
};

TTrackerDemo::TTrackerDemo()
    : FHost(std::make_unique<TControlHost>(kWidth, kHeight))
    , FImpl(std::make_unique<TImpl>())
{
    FHost->SetTitle(QString::fromUtf8("Mirelo — tranh và từ"));
    FHost->SetBackgroundColor(0xFFF1F6F3u);
    TControl* root = &FHost->Root();
    auto* title = new TDemoLabel(root, { 20, 12, 620, 48 }, 24, fsBold);
    title->SetText(QString::fromUtf8("Chạm vào tranh để nghe tên đồ vật"));

    // Created without a parent, then put under the root and placed at the fixed tracker rectangle.
    auto* tracker = new TDemoTracker;
    tracker->SetParent(root);
    tracker->SetBounds(kTrackerLeft, kTrackerTop, kTrackerWidth, kTrackerHeight);
    tracker->SetAutoScale(true);
    tracker->SetShowHotRegion(true);
    tracker->SetHotType(TTrackerRegionType::hrFill);
    tracker->SetHotColor(kHotColor);
    auto page = MakePage();
    tracker->Tracker().SetImage(page.get());
    // Each thing becomes an item with its region and name, in list order, the hit order the list's
    // comment relies on.
    for (const TThing& t : Things())
        tracker->AddItem(t.Region, t.Name);
    tracker->PerformResize();
    tracker->RefreshContent();
    FImpl->Tracker = tracker;

    FImpl->Status = new TDemoLabel(root, { 20, 472, 620, 510 }, 17, 0);
    FImpl->Status->SetText(QString::fromUtf8("Kéo tranh lên xuống để xem hết trang."));
    // Records the name, stores the pressed item for TDemoTracker::MouseUp, and shows the name with
    // the Vietnamese word of the first thing of that name.
    tracker->OnHottrack = [this](TObject*, const TRect&, const QString& ID) {
        FImpl->LastTapped = ID;
        FImpl->Tracker->Tapped = FImpl->Tracker->Tracker().MouseDownItem();
        for (const TThing& t : Things())
            if (t.Name == ID) {
                FImpl->Status->SetText(QString::fromUtf8("%1 — %2").arg(ID, t.Vietnamese));
                break;
            }
    };
}

TTrackerDemo::~TTrackerDemo() = default;

TTrackerControl& TTrackerDemo::Tracker() { return *FImpl->Tracker; }

const QString& TTrackerDemo::LastTapped() const { return FImpl->LastTapped; }

TPointF TTrackerDemo::CentreOf(const QString& name) const
{
    const TTrackerControl& c = *FImpl->Tracker;
    for (const TThing& t : Things()) {
        if (t.Name != name)
            continue;
        // Maps a page point to the host. The door's centre (200, 430) at scale 0.5 with origin Y
        // 100 gives (kTrackerLeft + 100, kTrackerTop + 165).
        const float s = c.ViewScale();
        const float x = float(t.Region.Left + t.Region.Right) / 2;
        const float y = float(t.Region.Top + t.Region.Bottom) / 2 - c.Origin().Y;
        return { kTrackerLeft + x * s, kTrackerTop + y * s };
    }
    // An unknown name gives the zero point, which RunTrackerDemo takes to mean no such thing.
    return {};
}

TPointF TTrackerDemo::Reveal(const QString& name)
{
    for (const TThing& t : Things())
        if (t.Name == name) {
            // Scrolls the first thing of that name into view, so that CentreOf reads the new
            // origin. An unknown name scrolls nothing.
            FImpl->Tracker->ScrollInView(nullptr, t.Region);
            break;
        }
    return CentreOf(name);
}

void TTrackerDemo::PaintNow()
{
    FHost->InvalidateAll();
    FHost->PaintNow();
}

int RunTrackerDemo(const QStringList& args, QString& err)
{
    QString png, screenshot, tap;
    // A value flag needs a following argument; anything else ends the run with code 2.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            err = QStringLiteral("exercise_demo --tracker [--png FILE | --screenshot FILE] [--tap NAME]\n"
                                 "NAME is one of door, window, roof, house, sun, tree, cat.");
            return 0;
        }
        if ((a == QStringLiteral("--png") || a == QStringLiteral("--screenshot") || a == QStringLiteral("--tap"))
            && i + 1 < args.size()) {
            (a == QStringLiteral("--png") ? png : a == QStringLiteral("--tap") ? tap : screenshot) = args[++i];
            continue;
        }
        err = QStringLiteral("exercise_demo --tracker: unknown argument %1 (see --help)").arg(a);
        return 2;
    }
    TTrackerDemo demo;
    if (!tap.isEmpty() && demo.CentreOf(tap) == TPointF {}) {
        err = QStringLiteral("exercise_demo --tracker: nothing is called %1").arg(tap);
        return 2;
    }
    // A tap that did not reach the thing (it lay outside the control) fails
    // the run instead of leaving an untapped picture behind.
    auto missed = [&] {
        err = QStringLiteral("exercise_demo --tracker: the tap on %1 reached nothing").arg(tap);
        return 1;
    };
    // If both --png and --screenshot are given, the PNG is written and the window never opens.
    if (!png.isEmpty()) {
        if (!tap.isEmpty()) {
            const TPointF p = demo.Reveal(tap);
            // Press and release go through the host at the revealed centre, the same path the
            // pointer takes.
            demo.Host().SendMouseDown(TMouseButton::Left, 0, p);
            demo.Host().SendMouseUp(TMouseButton::Left, 0, p);
            // LastTapped is set only in OnHottrack, so a different value means the tap hit no
            // region.
            if (demo.LastTapped() != tap)
                return missed();
        }
        demo.PaintNow();
        QByteArray bytes;
        if (!demo.Host().Backing().Encode(bytes, "PNG") || !platform::SaveFileAtomic(png, bytes)) {
            err = QStringLiteral("exercise_demo: could not write %1").arg(png);
            return 1;
        }
        return 0;
    }
    demo.Host().Show();
    if (screenshot.isEmpty())
        return QApplication::exec();

    // On the display: tap with real mouse events, then grab the window from the screen.
    QWidget& widget = qt::Widget(demo.Host());
    int code = 0;
    // 300 ms after the loop starts, the tap is sent as real press and release events at the local
    // point and its screen position.
    QTimer::singleShot(300, &widget, [&] {
        if (!tap.isEmpty()) {
            const TPointF p = demo.Reveal(tap);
            const QPointF local(p.X, p.Y);
            const QPointF global = widget.mapToGlobal(local);
            QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&widget, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&widget, &release);
        }
        // A missed tap quits with code 1 and saves nothing.
        if (!tap.isEmpty() && demo.LastTapped() != tap) {
            code = missed();
            QApplication::quit();
            return;
        }
        widget.repaint();
        // After a second 300 ms wait, repaints and grabs the window from its screen. A missing
        // screen or a failed save gives code 1.
        QTimer::singleShot(300, &widget, [&] {
            widget.repaint();
            QScreen* screen = widget.screen();
            const QPixmap shot = screen ? screen->grabWindow(widget.winId()) : QPixmap();
            if (shot.isNull() || !shot.save(screenshot, "PNG")) {
                err = QStringLiteral("exercise_demo: could not grab the window into %1").arg(screenshot);
                code = 1;
            }
            QApplication::quit();
        });
    });
    const int result = QApplication::exec();
    // A failure code set in the timers wins over the event loop's result.
    return code ? code : result;
}

} // namespace mirelo::tools
