#pragma once

// The native window of a TControlHost: a plain QWidget that hands every mouse,
// wheel, touch, key and input-method event to its host and shows the host's
// backing bitmap. It keeps no state of its own.

#include "platform/control.h"

#include <QWidget>

#include <memory>

namespace mirelo {

class TControlHost;

namespace platform {

class TControlWidget final : public QWidget {
public:
    explicit TControlWidget(TControlHost& host);
    ~TControlWidget() override;

    // Our virtual key code for a Qt key (0 when there is none).
    static uint16_t VirtualKey(int qtKey);
    static TShiftState ShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
    static Qt::CursorShape CursorShape(TCursor cursor);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool focusNextPrevChild(bool next) override { return false; } // Tab belongs to the tree

private:
    void Press(QMouseEvent* e, TShiftState extra);

    TControlHost& FHost;
    // Tells the host when the window system destroyed the window (X11).
    class TWindowGoneFilter;
    std::unique_ptr<TWindowGoneFilter> FWindowGone;
};

} // namespace platform

} // namespace mirelo
