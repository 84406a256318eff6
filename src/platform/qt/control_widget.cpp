/*
 * Connects a QWidget to its TControlHost. Each Qt mouse, wheel, touch, key, input-method, close,
 * resize and activation event is turned into the host's own types (buttons, shift flags, virtual
 * keys, float points) and passed on. paintEvent asks the host to paint and then copies the host's
 * backing bitmap onto the widget. A native event filter is installed on the application for the
 * widget's lifetime and reports X11 destruction of this window to the host. Mouse events that Qt
 * makes from touches are dropped, because the touches themselves go to the host, and Tab keys are
 * kept out of Qt's focus chain.
 */
#include "platform/qt/control_widget.h"

#include "platform/bitmap.h"
#include "platform/control_host.h"
#include "platform/qt/qt_access.h"

#include <QAbstractNativeEventFilter>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cstring>

namespace mirelo::platform {

namespace {

// Only left, right and middle map. Any other button gives nullopt, and Press and mouseReleaseEvent
// then ignore the event.
std::optional<TMouseButton> Button(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return TMouseButton::Left;
    case Qt::RightButton:
        return TMouseButton::Right;
    case Qt::MiddleButton:
        return TMouseButton::Middle;
    default:
        return std::nullopt;
    }
}

TPointF Point(const QPointF& p) { return { float(p.x()), float(p.y()) }; }

// Mouse events Qt makes from touches: the host makes its own from the touch
// events themselves.
bool FromTouch(const QMouseEvent* e) { return e->source() == Qt::MouseEventSynthesizedByQt; }

} // namespace

// Sees every native event before Qt handles it: Qt sends no event of its own
// when the window system destroys a window behind the program's back.
class TControlWidget::TWindowGoneFilter final : public QAbstractNativeEventFilter {
public:
    explicit TWindowGoneFilter(TControlWidget& widget)
        : FWidget(widget)
    {
    }

    // Always returns false, so Qt goes on to handle every native event as usual. Only xcb events
    // are read, and only once the widget has a native window.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        // An X11 DestroyNotify (read by its wire layout: u8 type, u8 pad,
        // u16 sequence, u32 event window, u32 window) of this window.
        constexpr uint8_t kDestroyNotify = 17;
        if (!message || eventType != "xcb_generic_event_t" || !FWidget.testAttribute(Qt::WA_WState_Created))
            return false;
        const auto* bytes = static_cast<const uint8_t*>(message);
        // The high bit of the type byte marks events sent with SendEvent; masking it treats those
        // the same as real ones.
        if ((bytes[0] & 0x7F) != kDestroyNotify)
            return false;
        uint32_t window = 0;
        // memcpy reads bytes 8..11 (the destroyed window) without assuming alignment, in the
        // host's byte order.
        std::memcpy(&window, bytes + 8, sizeof(window));
        if (window == uint32_t(FWidget.internalWinId()))
            FWidget.FHost.WindowGone();
        return false;
    }

private:
    TControlWidget& FWidget;
};

// The filter is installed only if an application object exists when the widget is built, and the
// destructor removes it the same way.
TControlWidget::TControlWidget(TControlHost& host)
    : FHost(host)
    , FWindowGone(std::make_unique<TWindowGoneFilter>(*this))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(FWindowGone.get());
    // Tracking makes moves with no button held reach SendMouseMove too.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Qt skips erasing the background, because paintEvent either fills the rectangle or draws the
    // backing over it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TControlWidget::~TControlWidget()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(FWindowGone.get());
}

uint16_t TControlWidget::VirtualKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return uint16_t(qtKey); // the same codes
    // F keys map by offset, e.g. Qt::Key_F5 gives vk::F1 + 4.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return uint16_t(vk::F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace:
        return vk::Back;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab and is reported as Tab; the shift shows in the shift state.
    case Qt::Key_Backtab:
        return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vk::Return;
    case Qt::Key_Shift:
        return vk::Shift;
    case Qt::Key_Control:
        return vk::Control;
    case Qt::Key_Alt:
        return vk::Menu;
    case Qt::Key_Escape:
        return vk::Escape;
    case Qt::Key_Space:
        return vk::Space;
    case Qt::Key_PageUp:
        return vk::Prior;
    case Qt::Key_PageDown:
        return vk::Next;
    case Qt::Key_End:
        return vk::End;
    case Qt::Key_Home:
        return vk::Home;
    case Qt::Key_Left:
        return vk::Left;
    case Qt::Key_Up:
        return vk::Up;
    case Qt::Key_Right:
        return vk::Right;
    case Qt::Key_Down:
        return vk::Down;
    case Qt::Key_Insert:
        return vk::Insert;
    case Qt::Key_Delete:
        return vk::Delete;
    default:
        return 0;
    }
}

// Key events pass no buttons, so only the modifier flags can be set for them.
TShiftState TControlWidget::ShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

Qt::CursorShape TControlWidget::CursorShape(TCursor cursor)
{
    switch (cursor) {
    case TCursor::Default:
    case TCursor::Arrow:
        return Qt::ArrowCursor;
    case TCursor::HandPoint:
        return Qt::PointingHandCursor;
    case TCursor::IBeam:
        return Qt::IBeamCursor;
    case TCursor::Cross:
        return Qt::CrossCursor;
    case TCursor::SizeAll:
        return Qt::SizeAllCursor;
    case TCursor::SizeNS:
        return Qt::SizeVerCursor;
    case TCursor::SizeWE:
        return Qt::SizeHorCursor;
    case TCursor::SizeNESW:
        return Qt::SizeBDiagCursor;
    case TCursor::SizeNWSE:
        return Qt::SizeFDiagCursor;
    case TCursor::Wait:
        return Qt::WaitCursor;
    case TCursor::No:
        return Qt::ForbiddenCursor;
    }
    return Qt::ArrowCursor;
}

bool TControlWidget::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* t = static_cast<QTouchEvent*>(e);
        std::vector<TTouchPoint> points;
        points.reserve(t->points().size());
        // From the global position: the point's own position is relative to
        // whatever widget Qt last mapped it to.
        for (const QEventPoint& p : t->points())
            points.push_back({ int32_t(p.id()), Point(mapFromGlobal(p.globalPosition())) });
        // TouchUpdate keeps the Move action.
        TTouchAction action = TTouchAction::Move;
        if (e->type() == QEvent::TouchBegin)
            action = TTouchAction::Down;
        else if (e->type() == QEvent::TouchEnd)
            action = TTouchAction::Up;
        else if (e->type() == QEvent::TouchCancel)
            action = TTouchAction::Cancel;
        FHost.SendTouch(points, action);
        // Accepting TouchBegin keeps the rest of the touch sequence coming to this widget.
        e->accept();
        return true;
    }
    case QEvent::KeyPress: {
        // Tab and Backtab reach the tree instead of moving the widget focus.
        auto* k = static_cast<QKeyEvent*>(e);
        // QWidget::event would otherwise use Tab to move focus before keyPressEvent could see it.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
        break;
    }
    // The activation handlers run first, and the event still falls through to QWidget::event.
    case QEvent::WindowActivate:
        if (FHost.OnActivate)
            FHost.OnActivate();
        break;
    case QEvent::WindowDeactivate:
        if (FHost.OnDeactivate)
            FHost.OnDeactivate();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void TControlWidget::closeEvent(QCloseEvent* e)
{
    // OnCloseQuery may set canClose to false to keep the window open. Without a handler the close
    // goes ahead.
    bool canClose = true;
    if (FHost.OnCloseQuery)
        FHost.OnCloseQuery(canClose);
    if (!canClose) {
        e->ignore();
        return;
    }
    e->accept();
    if (FHost.OnClose)
        FHost.OnClose();
}

void TControlWidget::paintEvent(QPaintEvent* e)
{
    // PaintNow runs before Backing is read, so the picture drawn is the current one.
    FHost.PaintNow();
    const QImage& image = qt::Image(FHost.Backing());
    QPainter p(this);
    // A null backing (e.g. a host of zero size) is replaced by the host's background colour over
    // the dirty rectangle.
    if (image.isNull()) {
        p.fillRect(e->rect(), QColor::fromRgba(FHost.BackgroundColor()));
        return;
    }
    // The picture is scaled into Width x Height, so a backing of another pixel size is stretched
    // to fit.
    p.drawImage(QRectF(0, 0, FHost.Width(), FHost.Height()), image, QRectF(image.rect()));
}

void TControlWidget::resizeEvent(QResizeEvent* e)
{
    // A resize to the size the host already has is not passed on.
    if (e->size().width() != FHost.Width() || e->size().height() != FHost.Height())
        FHost.SetSize(e->size().width(), e->size().height());
}

void TControlWidget::Press(QMouseEvent* e, TShiftState extra)
{
    const auto b = Button(e->button());
    if (!b || FromTouch(e))
        return;
    // During a press, buttons() already includes the pressed button. A double click adds ssDouble
    // through extra.
    FHost.SendMouseDown(*b, ShiftState(e->modifiers(), e->buttons()) | extra, Point(e->position()));
}

void TControlWidget::mousePressEvent(QMouseEvent* e) { Press(e, 0); }

void TControlWidget::mouseDoubleClickEvent(QMouseEvent* e) { Press(e, ssDouble); }

void TControlWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (FromTouch(e))
        return;
    FHost.SendMouseMove(ShiftState(e->modifiers(), e->buttons()), Point(e->position()));
}

void TControlWidget::mouseReleaseEvent(QMouseEvent* e)
{
    const auto b = Button(e->button());
    if (!b || FromTouch(e))
        return;
    // During a release, buttons() no longer includes the released button.
    FHost.SendMouseUp(*b, ShiftState(e->modifiers(), e->buttons()), Point(e->position()));
}

void TControlWidget::leaveEvent(QEvent*) { FHost.SendMouseLeave(); }

void TControlWidget::wheelEvent(QWheelEvent* e)
{
    TShiftState shift = ShiftState(e->modifiers(), e->buttons());
    // Qt's angle delta is in eighths of a degree, typically 120 per notch. The horizontal value is
    // used only when there is no vertical one: y=120, x=30 reports 120 without ssHorizontal.
    int32_t delta = e->angleDelta().y();
    if (delta == 0 && e->angleDelta().x() != 0) {
        delta = e->angleDelta().x();
        shift |= ssHorizontal;
    }
    FHost.SendMouseWheel(shift, delta, Point(e->position()));
    e->accept();
}

void TControlWidget::keyPressEvent(QKeyEvent* e)
{
    const QString text = e->text();
    // Only the first character of the text is sent. Keys with no text, such as arrows, send a null
    // QChar.
    FHost.SendKeyDown(VirtualKey(e->key()), text.isEmpty() ? QChar() : text.at(0), ShiftState(e->modifiers(), {}));
}

void TControlWidget::keyReleaseEvent(QKeyEvent* e)
{
    const QString text = e->text();
    FHost.SendKeyUp(VirtualKey(e->key()), text.isEmpty() ? QChar() : text.at(0), ShiftState(e->modifiers(), {}));
}

void TControlWidget::inputMethodEvent(QInputMethodEvent* e)
{
    FHost.SendInputMethod(e->commitString(), e->preeditString());
    e->accept();
}

QVariant TControlWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Reporting input methods as enabled makes them deliver inputMethodEvent.
    if (query == Qt::ImEnabled)
        return true;
    return QWidget::inputMethodQuery(query);
}

} // namespace mirelo::platform
