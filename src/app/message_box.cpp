/*
 * Builds and lays out the in-window message box. The constructor makes every part once: a dimmed
 * overlay holding a white panel, a coloured type strip, two text labels and a row of four buttons.
 * Later calls only change texts, visibility, positions and the panel's height. MessageDialog sets
 * the text, buttons and type in turn; the text decides the panel's height and where the button row
 * sits. The panel is centred on the overlay again whenever either of them changes.
 */
#include "app/message_box.h"

#include "app/shell_controls.h"
#include "graphics/dex_button.h"
#include "platform/shapes.h"

#include <QRegularExpression>
#include <QStringList>

namespace mirelo {

namespace {

constexpr float kTopMargin = 4;
constexpr float kTopHeight = 28;
constexpr float kTextMargin = 16;
constexpr float kTextGap = 8;
constexpr TAlphaColor kTextColor = 0xFF1A1A1Au;

// The order the buttons stand in, with their bits, captions and results.
struct TButtonInfo {
    TMsgDlgBtn Bit;
    const char* Caption;
    int32_t Result;
};
// This order is also the order of FButtons and of the left edges ButtonLefts returns, so
// SetButtons can pair them by counting. Only these four bits are read, so abort, retry or ignore
// in a set show nothing.
constexpr std::array<TButtonInfo, 4> kButtons { {
    { mbOK, "OK", mrOk },
    { mbCancel, "CANCEL", mrCancel },
    { mbYes, "YES", mrYes },
    { mbNo, "NO", mrNo },
} };

// Turns a 0xAARRGGBB colour into the button's colour form by swapping the red and blue bytes and
// dropping alpha: 0xFF1E90FF gives 0xFF901E.
TColor ToTColor(TAlphaColor c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

} // namespace

TQOMessageFrm::TQOMessageFrm(TComponent* owner)
    : TControl(owner)
{
    SetSize(320, 420);

    FOverlay = new TAdvPanel(this);
    FOverlay->SetParent(this);
    FOverlay->SetFillColor(OverlayColor);
    FOverlay->SetStroke(NoStroke());

    FPanel = new TRectangle(this);
    FPanel->SetParent(FOverlay);
    FPanel->SetFillColor(0xFFFFFFFFu);
    FPanel->SetXRadius(8);
    FPanel->SetYRadius(8);
    TStrokeBrush frame;
    frame.Color = 0xFFB8C4D0u;
    FPanel->SetStroke(frame);
    FPanel->SetSize(PanelWidth, PanelHeight);

    FTop = new TAdvPanel(this);
    FTop->SetParent(FPanel);
    FTop->SetBounds(kTopMargin, kTopMargin, PanelWidth - 2 * kTopMargin, kTopHeight);
    FTop->SetXRadius(6);
    FTop->SetYRadius(6);
    FTop->SetCorners(crTopLeft | crTopRight);
    FTop->SetStroke(NoStroke());

    FType = new TShellLabel(this);
    FType->SetParent(FTop);
    FType->SetBounds(0, 0, FTop->Width(), FTop->Height());
    FType->SetFontSize(14);
    FType->SetColor(0xFFFFFFFFu);
    FType->SetWordWrap(false);
    FType->SetAlign(TTextAlign::Center, TTextAlign::Center);

    const float textTop = kTopMargin + kTopHeight + kTextGap;
    for (TShellLabel** label : { &FMessage, &FSubMessage }) {
        *label = new TShellLabel(this);
        (*label)->SetParent(FPanel);
        (*label)->SetBounds(kTextMargin, textTop, PanelWidth - 2 * kTextMargin, 20);
        (*label)->SetFontSize(17);
        (*label)->SetColor(kTextColor);
        (*label)->SetAlign(TTextAlign::Center);
        (*label)->SetAutoSize(true);
    }
    FSubMessage->SetOpacity(0.8f);
    FSubMessage->SetVisible(false);

    FButtonRow = new TControl(this);
    FButtonRow->SetParent(FPanel);
    FButtonRow->SetHitTest(false);
    FRule = new TRectangle(this);
    FRule->SetParent(FButtonRow);
    FRule->SetFillColor(RuleColor);
    FRule->SetStroke(NoStroke());
    FRule->SetHitTest(false);
    FRule->SetBounds(4, 0, PanelWidth - 8, 2);

    // Each button is made once and keeps its own modal result in its click handler; later messages
    // only show, hide and move it.
    for (size_t i = 0; i < kButtons.size(); ++i) {
        auto* button = new TDexButton(this);
        button->SetParent(FButtonRow);
        button->SetSize(ButtonWidth, ButtonHeight);
        button->SetText(QString::fromLatin1(kButtons[i].Caption));
        button->Font().SetSize(15);
        button->SetFill(false);
        button->SetOutline(false);
        button->Colors().SetTextNormal(ToTColor(ButtonTextColor));
        button->Colors().SetTextHot(ToTColor(ButtonTextColor));
        button->Colors().SetHighlightColor(0xF4E8DC); // a pale blue behind a pressed or hot button
        button->Colors().SetHighOutlineColor(0xF4E8DC);
        button->Colors().SetTextPressed(ToTColor(ButtonTextColor));
        button->SetVisible(kButtons[i].Bit == mbOK);
        const int32_t result = kButtons[i].Result;
        button->OnClick = [this, result](TObject*) { Close(result); };
        FButtons[i] = button;
    }
    // Puts the box in a known state: OK only, the confirmation strip, and an empty message that
    // sizes the panel and places the button row.
    SetButtons(mbOK);
    SetDialogType(TMsgDlgType::mtConfirmation);
    SetMessageText(QString());
}

TQOMessageFrm::~TQOMessageFrm() = default;

QString TQOMessageFrm::TypeText(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QStringLiteral("WARNING");
    case TMsgDlgType::mtError:
        return QStringLiteral("ERROR");
    case TMsgDlgType::mtConfirmation:
        return QStringLiteral("CONFIRMATION");
    default:
        return QStringLiteral("INFORMATION");
    }
}

TAlphaColor TQOMessageFrm::TypeColor(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return 0xFFDFC046u;
    case TMsgDlgType::mtError:
        return 0xFF9F231Au;
    case TMsgDlgType::mtConfirmation:
        return 0xFF268A31u;
    default:
        return 0xFF1687CCu;
    }
}

std::vector<float> TQOMessageFrm::ButtonLefts(TMsgDlgButtons buttons, float panelWidth, float buttonWidth)
{
    int32_t n = 0;
    for (const TButtonInfo& b : kButtons)
        if (buttons & b.Bit)
            ++n;
    std::vector<float> lefts;
    // Centres the shown buttons as one group. Two buttons 129 wide on a panel 305 wide start at
    // (305 - 258) / 2 = 23.5, then at 152.5. A set with none of the four bits gives an empty list.
    float x = (panelWidth - float(n) * buttonWidth) / 2;
    for (const TButtonInfo& b : kButtons)
        if (buttons & b.Bit) {
            lefts.push_back(x);
            x += buttonWidth;
        }
    return lefts;
}

void TQOMessageFrm::MessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons)
{
    MessageDialog(message, type, buttons, nullptr);
}

void TQOMessageFrm::MessageDialog(
    const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, TInputCloseDialogProc proc)
{
    SetMessageText(message);
    SetButtons(buttons);
    SetDialogType(type);
    FProc = std::move(proc);
}

void TQOMessageFrm::ShowMessage(const QString& message)
{
    MessageDialog(message, TMsgDlgType::mtInformation, mbOK);
}

QStringList TQOMessageFrm::MessageLines(const QString& message)
{
    // Any of the three breaks counts; \r\n is tried first, so a Windows break makes one split
    // rather than an empty line between two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return message.split(breaks);
}

void TQOMessageFrm::SetMessageText(const QString& message)
{
    const QStringList lines = MessageLines(message);
    FMessage->SetText(lines.value(0));
    const float messageBottom = FMessage->Position().Y + FMessage->Height();
    float height = messageBottom + 16 + ButtonsHeight;
    if (lines.size() < 2) {
        FSubMessage->SetVisible(false);
    } else {
        FSubMessage->SetText(lines[1]);
        FSubMessage->SetPosition({ kTextMargin, messageBottom + kTextGap });
        FSubMessage->SetVisible(true);
        height += FSubMessage->Height() + kTextGap;
    }
    FPanel->SetHeight(height);
    FButtonRow->SetBounds(0, height - ButtonsHeight, PanelWidth, ButtonsHeight);
    CenterPanel();
}

void TQOMessageFrm::SetButtons(TMsgDlgButtons buttons)
{
    // lefts has one entry per shown button, in kButtons order, so next steps on only for shown
    // ones.
    const std::vector<float> lefts = ButtonLefts(buttons, FPanel->Width(), ButtonWidth);
    size_t next = 0;
    for (size_t i = 0; i < kButtons.size(); ++i) {
        const bool shown = buttons & kButtons[i].Bit;
        FButtons[i]->SetVisible(shown);
        if (shown)
            FButtons[i]->SetPosition({ lefts[next++], 0 });
    }
}

void TQOMessageFrm::SetDialogType(TMsgDlgType type)
{
    FType->SetText(TypeText(type));
    FTop->SetFillColor(TypeColor(type));
}

void TQOMessageFrm::Close(int32_t modalResult)
{
    SetVisible(false);
    // The procedure may show the box again (and replace itself).
    TInputCloseDialogProc proc = FProc;
    if (proc)
        proc(modalResult);
}

void TQOMessageFrm::Resize()
{
    TControl::Resize();
    if (!FOverlay)
        return; // still being built
    FOverlay->SetBounds(0, 0, Width(), Height());
    CenterPanel();
}

void TQOMessageFrm::CenterPanel()
{
    FPanel->SetPosition({ (FOverlay->Width() - FPanel->Width()) / 2, (FOverlay->Height() - FPanel->Height()) / 2 });
}

} // namespace mirelo
