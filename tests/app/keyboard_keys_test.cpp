// What each key identifier of the window's keyboards does, and the keyboards
// of the sample course's resource package.

#include "app/keyboard_keys.h"
#include "exercise/tracker.h"
#include "sample_course/keyboards.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace mirelo {
namespace {

// Each identifier goes through KeyboardKeyAction and the whole action is compared. "#8" and "#13"
// become the characters 8 and 13, "^" switches case, and the empty identifier does nothing. Any
// other identifier yields its first character, so "#9" gives '#' and "ab" gives 'a'.
TEST(KeyboardKeys, IdentifiersTurnIntoKeyPresses)
{
    using K = TKeyboardKeyAction::TKind;
    struct TCase {
        const char* ID;
        TKeyboardKeyAction Action;
    };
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
    // The identifier is streamed after the check so that a failing case names itself.
    for (const TCase& c : cases)
        EXPECT_EQ(KeyboardKeyAction(QString::fromUtf8(c.ID)), c.Action) << c.ID;
}

TEST(KeyboardKeys, TheSampleKeyboardsReadBackAsImageMapsOfTheirKeys)
{
    using course::TKeyboardKind;
    for (TKeyboardKind kind : { TKeyboardKind::Upper, TKeyboardKind::Lower, TKeyboardKind::Number }) {
        TTrackerModel model(TRectF { 0, 0, 100, 100 });
        ASSERT_TRUE(model.SetDataBuffer(course::KeyboardData(kind)));
        const std::vector<course::TKeyboardKey> keys = course::KeyboardKeys(kind);
        // The item count must equal the key count, so that the loop below can read keys[i] for
        // item i without running past the list.
        ASSERT_EQ(model.ItemCount(), int32_t(keys.size()));
        EXPECT_EQ(model.DataWidth(), course::KeyboardSize(kind).cx);
        // A set is used because only the presence of an identifier is asked, not how often it
        // occurs.
        std::set<QString> ids;
        for (int32_t i = 0; i < model.ItemCount(); ++i) {
            EXPECT_EQ(model.GetItem(i)->Region, keys[size_t(i)].Region);
            ids.insert(model.GetItem(i)->Text());
        }
        // Every kind must have "#8" and "#13". Only the letter keyboards have "^", and only the
        // upper one has "A".
        EXPECT_TRUE(ids.count(QStringLiteral("#8")) && ids.count(QStringLiteral("#13")));
        EXPECT_EQ(ids.count(QStringLiteral("^")), kind == TKeyboardKind::Number ? 0u : 1u);
        EXPECT_EQ(ids.count(QStringLiteral("A")), kind == TKeyboardKind::Upper ? 1u : 0u);
    }
}

} // namespace
} // namespace mirelo
