#pragma once

// TQOMessageFrm: the message box the shell shows inside its main window
// instead of a system dialog: a dimmed overlay over the work area with a white
// panel in its middle, a coloured strip naming the message's type, one or two
// lines of text and up to four buttons. It does not block: showing it returns
// at once, and the pressed button's modal result reaches the close procedure,
// when one was given. Pressing a button hides the box first, so the procedure
// may show it again with another message.
//
// The box does not place or show itself; its host does (TMainFrm covers the
// work area with it).

#include "platform/control.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace mirelo {

class TAdvPanel;
class TDexButton;
class TRectangle;
class TShellLabel;

// The framework's message types.
enum class TMsgDlgType : int32_t { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// The framework's message buttons, as bits of a set; the box shows the first
// four.
enum TMsgDlgBtn : uint32_t {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
};
using TMsgDlgButtons = uint32_t;

// Modal results of the buttons.
inline constexpr int32_t mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7;

// Called with the modal result of the pressed button.
using TInputCloseDialogProc = std::function<void(int32_t modalResult)>;

class TQOMessageFrm : public TControl {
public:
    // Designed sizes.
    static constexpr float PanelWidth = 305;
    static constexpr float PanelHeight = 185;
    static constexpr float ButtonWidth = 129;
    static constexpr float ButtonHeight = 50;
    static constexpr float ButtonsHeight = 50;
    static constexpr TAlphaColor OverlayColor = 0x96000000u;
    static constexpr TAlphaColor RuleColor = 0xFF9CBCE4u;
    static constexpr TAlphaColor ButtonTextColor = 0xFF1E90FFu; // dodger blue

    explicit TQOMessageFrm(TComponent* owner = nullptr);
    ~TQOMessageFrm() override;

    // Text, buttons and type; drops a kept close procedure.
    void MessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons);
    // The same, keeping the close procedure.
    void MessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, TInputCloseDialogProc proc);
    // Text, an OK button, type information, no close procedure.
    void ShowMessage(const QString& message);

    // The strip's text and colour for a type ("INFORMATION" in blue for any
    // type outside 0..3).
    static QString TypeText(TMsgDlgType type);
    static TAlphaColor TypeColor(TMsgDlgType type);
    // The left edges of the shown buttons, in the order OK, Cancel, Yes, No
    // (a button not in the set gets none), centred as a group on a panel of
    // the given width.
    static std::vector<float> ButtonLefts(TMsgDlgButtons buttons, float panelWidth, float buttonWidth);
    // A message's lines (line breaks of either kind); the box shows the
    // first two.
    static QStringList MessageLines(const QString& message);

    // Parts, for the host and the tests.
    TRectangle& Panel() const { return *FPanel; }
    TShellLabel& MessageLabel() const { return *FMessage; }
    TShellLabel& SubMessageLabel() const { return *FSubMessage; }
    TShellLabel& TypeLabel() const { return *FType; }
    TAdvPanel& TypeStrip() const { return *FTop; }
    // The buttons: OK, Cancel, Yes, No.
    TDexButton& Button(int32_t index) const { return *FButtons[size_t(index)]; }
    bool HasCloseProc() const { return bool(FProc); }

    // The button handlers (hide, then the close procedure).
    void cmdOKClick() { Close(mrOk); }
    void cmdCancelClick() { Close(mrCancel); }
    void cmdYesClick() { Close(mrYes); }
    void cmdNoClick() { Close(mrNo); }

protected:
    void Resize() override;

private:
    void SetMessageText(const QString& message);
    void SetButtons(TMsgDlgButtons buttons);
    void SetDialogType(TMsgDlgType type);
    void Close(int32_t modalResult);
    void CenterPanel();

    TAdvPanel* FOverlay = nullptr;
    TRectangle* FPanel = nullptr;
    TAdvPanel* FTop = nullptr;
    TShellLabel* FType = nullptr;
    TShellLabel* FMessage = nullptr;
    TShellLabel* FSubMessage = nullptr;
    TControl* FButtonRow = nullptr;
    TRectangle* FRule = nullptr;
    std::array<TDexButton*, 4> FButtons {};
    TInputCloseDialogProc FProc;
};

} // namespace mirelo
