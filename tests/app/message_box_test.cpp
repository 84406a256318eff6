// The in-window message box: its type strip, its text lines, its buttons and
// the close procedure.

#include "app/message_box.h"
#include "app/shell_controls.h"
#include "graphics/dex_button.h"
#include "platform/control_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirelo {
namespace {

// The expected lefts fit one rule: left = (305 - n × 129) / 2 + i × 129 for the i-th of n shown
// buttons, so the buttons touch with no gap. For example, two give (305 - 258) / 2 = 23.5, then
// 152.5; four give a group wider than 305 and start at -105.5.
TEST(MessageBox, ButtonsStandCentredAsAGroupInTheirOrder)
{
    struct TCase {
        const char* What;
        TMsgDlgButtons Buttons;
        std::vector<float> Lefts;
    };
    // Buttons the box has no place for are skipped, and a set of only those yields an empty list.
    const std::vector<TCase> cases {
        { "yes and no", mbYes | mbNo, { 23.5f, 152.5f } },
        { "OK and cancel: OK first", mbOK | mbCancel, { 23.5f, 152.5f } },
        { "OK alone", mbOK, { 88 } },
        { "all four", mbOK | mbCancel | mbYes | mbNo, { -105.5f, 23.5f, 152.5f, 281.5f } },
        { "only buttons the box does not show", mbAbort | mbRetry, {} },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TQOMessageFrm::ButtonLefts(c.Buttons, 305, 129), c.Lefts) << c.What;
}

TEST(MessageBox, TheStripNamesTheTypeInItsColour)
{
    struct TCase {
        int32_t Type;
        const char* Text;
        TAlphaColor Color;
    };
    // Types 4 and 17 fall back to the same text and colour as type 2, so any type past the named
    // four reads as information.
    for (const TCase& c : std::vector<TCase> { { 0, "WARNING", 0xFFDFC046u }, { 1, "ERROR", 0xFF9F231Au },
             { 2, "INFORMATION", 0xFF1687CCu }, { 3, "CONFIRMATION", 0xFF268A31u }, { 4, "INFORMATION", 0xFF1687CCu },
             { 17, "INFORMATION", 0xFF1687CCu } }) {
        TQOMessageFrm box;
        box.MessageDialog(QStringLiteral("x"), TMsgDlgType(c.Type), mbOK);
        EXPECT_EQ(box.TypeLabel().Text(), QString::fromLatin1(c.Text)) << c.Type;
        EXPECT_EQ(box.TypeStrip().Fill().Color, c.Color) << c.Type;
    }
}

TEST(MessageBox, ASecondLineShowsUnderTheFirstAndATallerPanelAndAThirdIsDropped)
{
    TQOMessageFrm box;
    box.SetSize(800, 600);
    box.ShowMessage(QStringLiteral("One line"));
    EXPECT_FALSE(box.SubMessageLabel().Visible());
    const float oneLine = box.Panel().Height();
    const TShellLabel& first = box.MessageLabel();
    // The one-line panel height is the first label's bottom plus a 16 margin plus the button row;
    // later heights are measured from this.
    EXPECT_EQ(oneLine, first.Position().Y + first.Height() + 16 + TQOMessageFrm::ButtonsHeight);

    // Both "\r\n" and "\n" split lines; only the first two lines are kept, so "Third" is not
    // shown.
    box.ShowMessage(QStringLiteral("First\r\nSecond\nThird"));
    EXPECT_EQ(box.MessageLabel().Text(), QStringLiteral("First"));
    ASSERT_TRUE(box.SubMessageLabel().Visible());
    EXPECT_EQ(box.SubMessageLabel().Text(), QStringLiteral("Second"));
    EXPECT_EQ(box.SubMessageLabel().Position().Y, first.Position().Y + first.Height() + 8);
    // The second line adds its own height plus the 8 gap above it.
    EXPECT_EQ(box.Panel().Height(), oneLine + box.SubMessageLabel().Height() + 8);
    // The panel stays in the middle of the overlay.
    EXPECT_EQ(box.Panel().Position().X, (800 - TQOMessageFrm::PanelWidth) / 2);
    // Vertical centring uses the grown height, so the panel is placed again after every height
    // change.
    EXPECT_EQ(box.Panel().Position().Y, (600 - box.Panel().Height()) / 2);
}

TEST(MessageBox, PressingAButtonHidesTheBoxThenCallsTheProcedureWithItsResult)
{
    TControlHost host(800, 600);
    auto* box = new TQOMessageFrm();
    box->SetParent(&host.Root());
    box->SetBounds(0, 0, 800, 600);
    std::vector<int32_t> results;
    bool visibleInProc = true;
    // The procedure records whether the box is still visible when it runs, which shows the hide
    // comes before the call.
    box->MessageDialog(QStringLiteral("Sure?"), TMsgDlgType::mtConfirmation, mbYes | mbNo, [&](int32_t r) {
        results.push_back(r);
        visibleInProc = box->Visible();
    });
    EXPECT_FALSE(box->Button(0).Visible()) << "OK";
    EXPECT_TRUE(box->Button(2).Visible()) << "YES";
    // A real click on NO.
    const TRectF no = box->Button(3).AbsoluteRect();
    const TPointF at { (no.Left + no.Right) / 2, (no.Top + no.Bottom) / 2 };
    host.SendMouseDown(TMouseButton::Left, ssLeft, at);
    host.SendMouseUp(TMouseButton::Left, 0, at);
    EXPECT_EQ(results, std::vector<int32_t> { mrNo });
    EXPECT_FALSE(visibleInProc);
    EXPECT_FALSE(box->Visible());

    // The procedure may show the box again with another message.
    box->SetVisible(true);
    box->MessageDialog(QStringLiteral("Again"), TMsgDlgType::mtInformation, mbOK, [&](int32_t r) {
        results.push_back(r);
        box->ShowMessage(QStringLiteral("Shown from the procedure"));
        box->SetVisible(true);
    });
    box->cmdOKClick();
    EXPECT_EQ(results.back(), mrOk);
    // The box stays up because the hide happened before the procedure ran; the procedure's
    // SetVisible(true) is the last word.
    EXPECT_TRUE(box->Visible());
    EXPECT_EQ(box->MessageLabel().Text(), QStringLiteral("Shown from the procedure"));
}

TEST(MessageBox, AMessageWithoutProcedureDropsTheKeptOne)
{
    TQOMessageFrm box;
    int32_t calls = 0;
    box.MessageDialog(QStringLiteral("a"), TMsgDlgType::mtError, mbOK, [&](int32_t) { ++calls; });
    EXPECT_TRUE(box.HasCloseProc());
    // ShowMessage clears the kept procedure and resets the type, so the following OK press calls
    // nothing.
    box.ShowMessage(QStringLiteral("b"));
    EXPECT_FALSE(box.HasCloseProc());
    box.cmdOKClick();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(box.Visible());
    EXPECT_EQ(box.TypeLabel().Text(), QStringLiteral("INFORMATION"));
}

} // namespace
} // namespace mirelo
