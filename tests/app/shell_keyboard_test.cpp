// The window's keyboards: what each key identifier does, and the keys of the
// three keyboards reporting their identifiers.

#include "app/shell_keyboard.h"
#include "engine/krv_keyboard.h"
#include "platform/control_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirelo {
namespace {

TEST(ShellKeyboard, KeyIdentifiersTurnIntoKeyPresses)
{
    using K = TKeyboardKeyAction::TKind;
    struct TCase {
        const char* ID;
        TKeyboardKeyAction Action;
    };
    // Identifiers #8 and #13 become those control characters, ^ switches case and an empty one
    // does nothing; every other identifier types its first character, so #9 gives # and ab gives
    // a.
    const std::vector<TCase> cases {
        { "", { K::None, QChar() } },
        { "#8", { K::Char, QChar(8) } },
        { "#13", { K::Char, QChar(13) } },
        { "^", { K::SwitchCase, QChar() } },
        { "a", { K::Char, QLatin1Char('a') } },
        { "Q", { K::Char, QLatin1Char('Q') } },
        { " ", { K::Char, QLatin1Char(' ') } },
        { "#", { K::Char, QLatin1Char('#') } },
        { "#9", { K::Char, QLatin1Char('#') } }, // any other identifier: its first character
        { "ab", { K::Char, QLatin1Char('a') } },
    };
    // The identifier is appended to each failure so a broken row is named.
    for (const TCase& c : cases)
        EXPECT_EQ(KeyboardKeyAction(QString::fromUtf8(c.ID)), c.Action) << c.ID;
}

TEST(ShellKeyboard, KeysReportTheirIdentifiersAtThePressOrTheClick)
{
    // An upper-case keyboard placed under the host's root control, so the host's mouse events
    // reach its keys.
    TControlHost host(1000, 300);
    auto* kb = new TShellKeyboard(TShellKeyboard::TKind::Upper);
    kb->SetParent(&host.Root());
    std::vector<QString> ids;
    // Collects each reported identifier in order and checks every report comes with a non-empty
    // key rectangle.
    kb->OnHottrack = [&](TObject*, const TRectF& r, const QString& id) {
        ids.push_back(id);
        EXPECT_FALSE(r.IsEmpty());
    };
    // A missing key fails the check and falls back to an empty rectangle, so the test goes on with
    // the origin as its point.
    auto centre = [&](const QString& id) {
        const TKRVKey* key = kb->KeyOfID(id);
        EXPECT_NE(key, nullptr) << id.toStdString();
        const TRectF r = key ? key->AbsoluteRect() : TRectF {};
        return TPointF { (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 };
    };
    const TPointF q = centre(QStringLiteral("Q"));
    // Left at its initial value, MouseDownHottrack makes the release report; once set, the press
    // reports and the release adds nothing, leaving two identifiers.
    host.SendMouseDown(TMouseButton::Left, ssLeft, q);
    EXPECT_TRUE(ids.empty()) << "without MouseDownHottrack the click reports";
    host.SendMouseUp(TMouseButton::Left, 0, q);
    EXPECT_EQ(ids, std::vector<QString> { QStringLiteral("Q") });
    kb->MouseDownHottrack = true;
    const TPointF back = centre(QStringLiteral("#8"));
    host.SendMouseDown(TMouseButton::Left, ssLeft, back);
    EXPECT_EQ(ids.back(), QStringLiteral("#8"));
    host.SendMouseUp(TMouseButton::Left, 0, back);
    EXPECT_EQ(ids.size(), 2u) << "the release reports nothing more";
    // Every key lies inside the keyboard and takes no focus.
    for (TKRVKey* key : kb->Keys()) {
        EXPECT_GE(key->Position().X, 0);
        // The 0.01 slack absorbs float rounding of key positions at the keyboard's right and
        // bottom edges.
        EXPECT_LE(key->Position().X + key->Width(), kb->Width() + 0.01f);
        EXPECT_LE(key->Position().Y + key->Height(), kb->Height() + 0.01f);
        EXPECT_FALSE(key->CanFocus());
    }
}

TEST(ShellKeyboard, TheThreeKeyboardsHoldTheirKeys)
{
    // Upper holds capitals only, number has digits and no case key, and all three carry the #8 and
    // #13 keys; the checked sizes come from the class's own constants.
    TShellKeyboard upper(TShellKeyboard::TKind::Upper), lower(TShellKeyboard::TKind::Lower),
        number(TShellKeyboard::TKind::Number);
    EXPECT_NE(upper.KeyOfID(QStringLiteral("A")), nullptr);
    EXPECT_EQ(upper.KeyOfID(QStringLiteral("a")), nullptr);
    EXPECT_NE(lower.KeyOfID(QStringLiteral("a")), nullptr);
    for (TShellKeyboard* kb : { &upper, &lower, &number }) {
        EXPECT_NE(kb->KeyOfID(QStringLiteral("#8")), nullptr);
        EXPECT_NE(kb->KeyOfID(QStringLiteral("#13")), nullptr);
    }
    EXPECT_NE(upper.KeyOfID(QStringLiteral("^")), nullptr);
    EXPECT_EQ(number.KeyOfID(QStringLiteral("^")), nullptr);
    EXPECT_NE(number.KeyOfID(QStringLiteral("0")), nullptr);
    EXPECT_EQ(number.Width(), TShellKeyboard::NumberWidth);
    EXPECT_EQ(upper.Height(), TShellKeyboard::LetterHeight);
}

} // namespace
} // namespace mirelo
