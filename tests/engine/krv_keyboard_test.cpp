// The on-screen keyboard: key layout, pages, Shift, the Vietnamese accent
// rows, key repeat, editing a text field, sliding in and out, the pixels of a
// pressed key, and typing into a scene object through the viewer.

#include "base/general_types.h"
#include "engine/krv_keyboard.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "engine/vx_viewer.h"
#include "platform/bitmap.h"
#include "platform/control_host.h"
#include "platform/text_input.h"
#include "platform/ui_timer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mirelo {
namespace {

// A text field of the control tree that the keyboard edits directly.
class TFakeEdit final : public TControl, public ITextInput {
public:
    // Focusable and 100 by 20, so SetFocus in the fixture succeeds and the keyboard has a focused
    // field to edit.
    TFakeEdit()
    {
        SetCanFocus(true);
        SetSize(100, 20);
    }
    // The Input answers come straight from the public fields, so a test sets text, caret,
    // selection and filter by assignment.
    QString InputText() const override { return Text; }
    int32_t InputCaret() const override { return Caret; }
    int32_t InputSelStart() const override { return SelStart; }
    int32_t InputSelLength() const override { return SelLength; }
    QString InputFilterChar() const override { return Filter; }
    // The keyboard's way of writing back: the selection collapses to the caret and Updates counts
    // each call, which shows whether a key reached the field at all.
    void SetInputText(const QString& text, int32_t caret) override
    {
        Text = text;
        Caret = SelStart = caret;
        SelLength = 0;
        ++Updates;
    }
    // Keys sent as presses are logged as (code, character) pairs, in order.
    void KeyDown(uint16_t& key, QChar& ch, TShiftState) override { Downs.emplace_back(key, ch.unicode()); }
    void KeyUp(uint16_t& key, QChar& ch, TShiftState) override { Ups.emplace_back(key, ch.unicode()); }

    QString Text;
    QString Filter;
    int32_t Caret = 0;
    int32_t SelStart = 0;
    int32_t SelLength = 0;
    int32_t Updates = 0;
    std::vector<std::pair<uint16_t, char16_t>> Downs;
    std::vector<std::pair<uint16_t, char16_t>> Ups;
};

// The centre in window coordinates, where the host's mouse events are aimed.
TPointF Center(const TControl* c) { return c->LocalToAbsolute({ c->Width() / 2, c->Height() / 2 }); }

// A keyboard of its own (scale given) on a window with a focused text field;
// time moves only by hand.
class KeyboardTest : public ::testing::Test {
protected:
    // 1024 by 600 at scale 1 is the size the later worked numbers assume.
    void SetUp() override { Make(1024, 600, 1); }
    void TearDown() override { Clear(); }

    // Clears first, so a test may rebuild at another size. The field takes the focus before the
    // keyboard exists; the keyboard is given the window both as its parent and as its form.
    void Make(int32_t w, int32_t h, float scale)
    {
        Clear();
        Host = std::make_unique<TControlHost>(w, h);
        Edit = new TFakeEdit();
        Edit->SetParent(&Host->Root());
        ASSERT_TRUE(Edit->SetFocus());
        Keyboard = new TKRVKeyboardControl(nullptr, scale);
        Keyboard->SetParent(&Host->Root()); // freed with the window
        Keyboard->SetForm(&Host->Root());
    }
    void Clear()
    {
        // A keyboard that has slid fully out has no parent (see the slide test), so the window
        // would not free it; one still attached goes with the window.
        if (Keyboard && !Keyboard->Parent())
            delete Keyboard;
        Keyboard = nullptr;
        Edit = nullptr;
        // Resetting the host frees the field and an attached keyboard.
        Host.reset();
    }
    // Starts the letters keyboard and moves the hand-driven timers 300 ms, enough for the slide-in
    // to end, as the layout test's final position shows.
    void ShowLetters()
    {
        Keyboard->ShowNormalKeyboard();
        Timers.Advance(300);
    }
    TKRVKey* K(const QString& name)
    {
        // An unknown name fails the test with the name in the message.
        TKRVKey* key = Keyboard->FindKey(name);
        EXPECT_NE(key, nullptr) << name.toStdString();
        return key;
    }
    // Mouse down with the left button held, at the key's centre; Release sends the up at the same
    // point, so a tap never slides off.
    void Press(const QString& name) { Host->SendMouseDown(TMouseButton::Left, ssLeft, Center(K(name))); }
    void Release(const QString& name) { Host->SendMouseUp(TMouseButton::Left, 0, Center(K(name))); }
    void Tap(const QString& name)
    {
        Press(name);
        Release(name);
    }
    // Taps each named key in order.
    void Type(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            Tap(QString::fromUtf8(name));
    }
    // The captions of the accent buttons now in use: only the first ExtensionCount are read.
    QStringList Accents() const
    {
        QStringList out;
        for (int32_t i = 0; i < Keyboard->ExtensionCount(); ++i)
            out << Keyboard->ExtButtons()[size_t(i)]->Text();
        return out;
    }

    platform::TManualTimers Timers;
    std::unique_ptr<TControlHost> Host;
    TFakeEdit* Edit = nullptr; // owned by the window
    TKRVKeyboardControl* Keyboard = nullptr;
};

// ---- layout -------------------------------------------------------------------

TEST_F(KeyboardTest, KeysAreLaidOutFromTheFormWidthAndHeight)
{
    struct Case {
        int32_t W, H;
        float Scale;
        float KeyW, KeyH, VSpace;
        int32_t Height; // of the keyboard, in window pixels
    };
    // Worked: at 1024 wide u = (1024 - 8) / 10 = 101.6, gap 4 since u ≥ 48, key 97.6; at 400 wide
    // u = 39.2 < 48, so the gap is 2 and the key 37.2; at scale 2 the form is 512 units, u = 50.4,
    // key 46.4, and the height doubles to 504 window pixels.
    const Case cases[] = {
        { 1024, 600, 1, 97.6f, 44, 4, 252 }, // u = 101.6, gap 4
        { 400, 600, 1, 37.2f, 44, 4, 252 }, // u = 39.2: gap 2
        { 400, 399, 1, 37.2f, 40, 2, 220 }, // a short form: smaller keys
        { 400, 400, 1, 37.2f, 44, 4, 252 },
        { 1024, 600, 2, 46.4f, 44, 4, 504 }, // 512 units wide: u = 50.4, gap 4
    };
    for (const Case& c : cases) {
        Make(c.W, c.H, c.Scale);
        ShowLetters();
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " scale " << c.Scale);
        // Keys are laid out in units, the window width over the scale; ten slots share what is
        // left after a 4-unit margin on each side.
        const float units = float(c.W) / c.Scale;
        const float u = (units - 8) / 10;
        // Below 48 units a slot, the gap narrows from 4 to 2.
        const float g = u < 48 ? 2.0f : 4.0f;
        const float w = u - g;
        EXPECT_NEAR(w, c.KeyW, 1e-3);
        const float h = c.KeyH, v = c.VSpace;
        EXPECT_EQ(Keyboard->ButtonHeight(), int32_t(h));
        EXPECT_EQ(Keyboard->VSpace(), int32_t(v));
        EXPECT_EQ(Keyboard->Width(), float(c.W));
        EXPECT_EQ(Keyboard->Height(), float(c.Height));
        // After the slide the keyboard's bottom meets the window's.
        EXPECT_EQ(Keyboard->Position().Y, float(c.H - c.Height));
        auto at = [&](const char* name, float x, float y, float width) {
            const TKRVKey* key = K(QString::fromUtf8(name));
            EXPECT_NEAR(key->Position().X, x, 1e-3) << name;
            EXPECT_NEAR(key->Position().Y, y, 1e-3) << name;
            EXPECT_NEAR(key->Width(), width, 1e-3) << name;
            EXPECT_EQ(key->Height(), h) << name;
        };
        // Rows step by key height plus space: with 44 and 4, rows at 4, 52, 100 and 148.
        const float y1 = 4, y2 = y1 + h + v, y3 = y2 + h + v, y4 = y3 + h + v;
        at("keyQ", 4, y1, w);
        at("keyW", 4 + w + g, y1, w);
        at("keyP", 4 + 9 * (w + g), y1, w);
        // The second row is set in by half a key.
        at("keyA", 4 + w / 2, y2, w);
        at("keyShift", 4, y3, w);
        at("keyZ", 4 + w + g, y3, w);
        at("keyABCDot", 4 + 9 * (w + g), y3, w);
        at("keyShowNumbers", 4, y4, w);
        at("keyShowSymbols", 4 + w + g, y4, w);
        // Enter is one and a half keys wide against the right margin: at 1024, 1024 - 4 - (146.4 +
        // 4) = 869.6; the three keys before it step left by w + g.
        const float enterX = units - 4 - (1.5f * w + g);
        at("keyABCEnter", enterX, y4, 1.5f * w);
        at("keyABCQuestion", enterX - (w + g), y4, w);
        at("keyABCExc", enterX - 2 * (w + g), y4, w);
        at("keyABCQuote", enterX - 3 * (w + g), y4, w);
        // Space fills from the third slot of the bottom row to one gap before the quote key: at
        // 1024, from 207.2 to 560.8, 353.6 wide.
        at("keyABCSpace", 4 + 2 * (w + g), y4, enterX - 3 * (w + g) - g - (4 + 2 * (w + g)));
        // The top strip: the editing keys at the right, the accent keys at the left.
        at("keyHome", 0, 0, w);
        // Back sits in the fifth slot of the strip, at 4 × 101.6 = 406.4 for 1024; the strip group
        // spans five slots and a margin, 512.
        at("keyBack", 4 * (w + g), 0, w);
        at("keyExtend3", 4 + 2 * (w + g), 0, w);
        EXPECT_NEAR(Keyboard->FindPart(QStringLiteral("ltControls"))->Width(), 5 * (w + g) + 4, 1e-3);
        // Pages lie under the strip, and everything is drawn at the scale.
        const TRectF q = K(QStringLiteral("keyQ"))->AbsoluteRect();
        EXPECT_NEAR(q.Left, 4 * c.Scale, 1e-3);
        // The strip takes h + 2v above the pages, 52 units at key height 44, and the whole offset
        // is multiplied by the scale.
        EXPECT_NEAR(q.Top, float(c.H - c.Height) + (2 * v + h + y1) * c.Scale, 1e-3);
        EXPECT_NEAR(q.Width(), w * c.Scale, 1e-3);
    }
}

TEST_F(KeyboardTest, TheNumbersKeyboardAndThePhonePadHaveTheirOwnHeights)
{
    ShowLetters();
    Keyboard->ShowNumbersKeyboard();
    Timers.Advance(300);
    EXPECT_EQ(Keyboard->CurrentType(), TKRVKeyboardControl::TypeNumbers);
    // Three rows: 3 × 4 + 3 × 44 + 8 = 152 high, so the first key's top is 600 - 152 + 4 = 452;
    // the top strip is hidden.
    EXPECT_EQ(Keyboard->Height(), 3 * 4 + 3 * 44 + 8);
    EXPECT_FALSE(Keyboard->FindPart(QStringLiteral("layoutTop"))->Visible());
    EXPECT_TRUE(Keyboard->FindPart(QStringLiteral("ltSmallNums"))->Visible());
    EXPECT_FALSE(Keyboard->FindPart(QStringLiteral("ltAlphabet"))->Visible());
    const float w = 97.6f, g = 4;
    const float y3 = 4 + 2 * 48;
    const float enterX = 1024 - 4 - (1.5f * w + g);
    EXPECT_NEAR(K(QStringLiteral("keySN_10"))->AbsoluteRect().Top, 600 - 152 + 4, 1e-3);
    // keySN_28 is in the second row, set in by half a key, and ninth from the left.
    EXPECT_NEAR(K(QStringLiteral("keySN_28"))->Position().X, 4 + w / 2 + 8 * (w + g), 1e-3);
    EXPECT_NEAR(K(QStringLiteral("keySNEnter"))->Position().X, enterX, 1e-3);
    EXPECT_NEAR(K(QStringLiteral("keySN_33"))->Position().X, enterX - 3 * (w + g), 1e-3);
    EXPECT_NEAR(K(QStringLiteral("keySNSpace"))->Position().X, 4 + 2 * (w + g), 1e-3);
    EXPECT_NEAR(K(QStringLiteral("keySNSpace"))->Width(), enterX - 3 * (w + g) - g - (4 + 2 * (w + g)), 1e-3);
    // The third row lies at 4 + 2 × 48 = 100.
    EXPECT_EQ(K(QStringLiteral("keySN_30"))->Position().Y, y3);
    Type({ "keySN_10", "keySN_22", "keySN_19", "keySN_28", "keySN_17" });
    EXPECT_EQ(Edit->Text, QStringLiteral("1-8"));

    Keyboard->ShowPhoneKeyboard();
    Timers.Advance(300);
    EXPECT_EQ(Keyboard->Height(), 196);
    const TControl* phone = Keyboard->FindPart(QStringLiteral("ltPhone"));
    EXPECT_TRUE(phone->Visible());
    // The phone pad is 321 wide and centred: (1024 - 321) / 2 = 351.5.
    EXPECT_EQ(phone->Position().X, (1024 - 321) / 2.0f);
    EXPECT_EQ(K(QStringLiteral("keyPhoneSpace"))->Width(), 156);
    EXPECT_EQ(K(QStringLiteral("keyPhoneBack"))->Position().X, 241);
    EXPECT_EQ(K(QStringLiteral("keyPhoneEnter"))->Position().Y, 148);
    // Typed at the caret after the earlier "1-8".
    Type({ "keyPhone5", "keyPhoneStar", "keyPhoneSpace", "keyPhoneHash" });
    EXPECT_EQ(Edit->Text, QStringLiteral("1-85* #"));
}

// ---- pages, Shift, accents ----------------------------------------------------

TEST_F(KeyboardTest, PageKeysSwitchBetweenLettersNumbersAndSymbols)
{
    ShowLetters();
    // Names every page shown, joined by '+', so two pages shown at once would show up.
    auto shown = [this] {
        std::string s;
        for (const char* page : { "ltAlphabet", "ltNumerics", "ltSymbols" })
            if (Keyboard->FindPart(QString::fromUtf8(page))->Visible())
                s += s.empty() ? page : std::string("+") + page;
        return s;
    };
    EXPECT_EQ(shown(), "ltAlphabet");
    Type({ "keyA" });
    // A letter with accents opens its row: seven forms for 'a'.
    EXPECT_EQ(Keyboard->ExtensionCount(), 7);
    Tap(QStringLiteral("keyShowNumbers"));
    EXPECT_EQ(shown(), "ltNumerics");
    EXPECT_EQ(Keyboard->ExtensionCount(), 0); // a page key closes the accent row
    // These four type "@&\"\\" and the three symbols later type "€…`"; the page taps in between
    // add nothing, as the final text shows.
    Type({ "keyNum_20", "keyNum_23", "keyNum_28", "keyNumSlash" });
    Tap(QStringLiteral("keyNumShowSymbols"));
    EXPECT_EQ(shown(), "ltSymbols");
    Type({ "keySym_22", "keySym_34", "keySym_37" });
    Tap(QStringLiteral("keySymShowNumbers"));
    EXPECT_EQ(shown(), "ltNumerics");
    Tap(QStringLiteral("keyNumShowSymbols"));
    Tap(QStringLiteral("keySymShowABC"));
    EXPECT_EQ(shown(), "ltAlphabet");
    Tap(QStringLiteral("keyShowSymbols"));
    Tap(QStringLiteral("keySymShowABC"));
    Tap(QStringLiteral("keyShowNumbers"));
    Tap(QStringLiteral("keyShowABC"));
    EXPECT_EQ(shown(), "ltAlphabet");
    EXPECT_EQ(Edit->Text, QStringLiteral("a@&\"\\€…`"));

    // E-mail fields get "@" where the quote was; the Enter keys take the
    // field's return-key picture.
    Keyboard->SetABCType(true);
    Tap(QStringLiteral("keyABCQuote"));
    EXPECT_TRUE(Edit->Text.endsWith(u'@'));
    Keyboard->SetReturnKeyType(TReturnKeyType::Search);
    for (const char* name : { "keyABCEnter", "keyNumEnter", "keySymEnter", "keySNEnter", "keyPhoneEnter" })
        EXPECT_EQ(K(QString::fromUtf8(name))->EnterPicture(), TEnterPicture::Search) << name;
    Keyboard->SetReturnKeyType(TReturnKeyType::Go);
    // Go shows the Next picture, not one of its own.
    EXPECT_EQ(K(QStringLiteral("keyABCEnter"))->EnterPicture(), TEnterPicture::Next);
}

TEST_F(KeyboardTest, ShiftTypesOneCapitalAndReturnsToLowerCase)
{
    ShowLetters();
    // Shift latches and the letter captions turn to capitals.
    Tap(QStringLiteral("keyShift"));
    EXPECT_TRUE(K(QStringLiteral("keyShift"))->IsDown());
    EXPECT_EQ(K(QStringLiteral("keyQ"))->Text(), QStringLiteral("Q"));
    EXPECT_EQ(K(QStringLiteral("keyM"))->Text(), QStringLiteral("M"));
    // Only the first letter is a capital; Shift lets go after it and the captions turn back.
    Tap(QStringLiteral("keyQ"));
    Tap(QStringLiteral("keyQ"));
    EXPECT_EQ(Edit->Text, QStringLiteral("Qq"));
    EXPECT_FALSE(K(QStringLiteral("keyShift"))->IsDown());
    EXPECT_EQ(K(QStringLiteral("keyQ"))->Text(), QStringLiteral("q"));
    // A second tap on Shift before typing releases it.
    Tap(QStringLiteral("keyShift"));
    Tap(QStringLiteral("keyShift"));
    EXPECT_EQ(K(QStringLiteral("keyA"))->Text(), QStringLiteral("a"));
}

TEST_F(KeyboardTest, AccentRowsTypeComposedVietnameseLetters)
{
    ShowLetters();
    // "a", then "â" replaces it, then "ấ" replaces that: one character.
    Type({ "keyA" });
    // The accent keys show the seven forms of 'a'; Extend2, the second, is 'â', which opens its
    // own tone row.
    EXPECT_EQ(Accents(), QString::fromUtf8("ă â á à ả ã ạ").split(u' '));
    Type({ "keyExtend2" });
    EXPECT_EQ(Accents(), QString::fromUtf8("ấ ầ ẩ ẫ ậ").split(u' '));
    Type({ "keyExtend1" });
    // The composed letter replaced the one before it: one character, caret 1.
    EXPECT_EQ(Edit->Text, QString::fromUtf8("ấ"));
    EXPECT_EQ(Edit->Caret, 1);
    EXPECT_EQ(Accents(), QString::fromUtf8("ấ ầ ẩ ẫ ậ").split(u' ')); // the row stays
    // While a row is open the strip's editing keys are hidden and a key to close the row shows.
    EXPECT_FALSE(Keyboard->FindPart(QStringLiteral("ltControls"))->Visible());
    EXPECT_TRUE(Keyboard->FindPart(QStringLiteral("keyHideExtend"))->Visible());
    // A letter without marks closes the row; "d" offers "đ".
    Type({ "keyB" });
    EXPECT_EQ(Keyboard->ExtensionCount(), 0);
    EXPECT_TRUE(Keyboard->FindPart(QStringLiteral("ltControls"))->Visible());
    // Each Extend key takes the form at its place in the row: 'd' then 1 gives 'đ', 'o' then 2
    // then 5 gives 'ợ', 'i' then 5 gives 'ị'.
    Type({ "keyD", "keyExtend1", "keyO", "keyExtend2", "keyExtend5", "keyI", "keyExtend5" });
    EXPECT_EQ(Edit->Text, QString::fromUtf8("ấbđợị"));
    // Capitals too, with their tone row.
    Type({ "keyShift", "keyU", "keyExtend1", "keyExtend2" });
    Type({ "keyShift", "keyA", "keyExtend2", "keyExtend5" });
    EXPECT_EQ(Edit->Text, QString::fromUtf8("ấbđợịỪẬ"));
    // Every letter typed is a single precomposed character, not a base letter plus combining
    // marks.
    EXPECT_EQ(Edit->Text, Edit->Text.normalized(QString::NormalizationForm_C));
    // An accent that opens no row of its own leaves the row as it was.
    Type({ "keyY" });
    // 'ý' opens no row, so the 'y' row stays.
    Type({ "keyExtend1" });
    EXPECT_EQ(Accents(), QString::fromUtf8("ý ỳ ỷ ỹ ỵ").split(u' '));
    Tap(QStringLiteral("keyHideExtend"));
    EXPECT_EQ(Keyboard->ExtensionCount(), 0);
    EXPECT_EQ(Edit->Text, QString::fromUtf8("ấbđợịỪẬý"));
}

// ---- editing a text field -------------------------------------------------------

TEST_F(KeyboardTest, TextFieldsAreEditedAtTheCaretWithinTheirFilter)
{
    ShowLetters();
    struct Case {
        const char* What;
        const char* Text;
        int32_t Caret, SelStart, SelLength;
        const char* Filter;
        std::initializer_list<const char*> Keys;
        const char* After;
        int32_t CaretAfter;
    };
    // Worked: "hello" with 1..3 selected and 'a' typed keeps 'h' and 'o', "hao", caret 2; a caret
    // of 9 in "ab" is taken as 2, so 'c' ends up last.
    const Case cases[] = {
        { "insert at the caret", "xz", 1, 1, 0, "", { "keyY" }, "xyz", 2 },
        { "a selection is replaced", "hello", 4, 1, 3, "", { "keyA" }, "hao", 2 },
        { "backspace before the caret", "abc", 2, 2, 0, "", { "keyBack" }, "ac", 1 },
        { "backspace at the start", "abc", 0, 0, 0, "", { "keyBack" }, "abc", 0 },
        { "backspace removes a selection only", "abcd", 3, 1, 2, "", { "keyBack" }, "ad", 1 },
        { "space", "ab", 2, 2, 0, "", { "keyABCSpace" }, "ab ", 3 },
        { "digits only: a letter changes nothing", "12", 2, 2, 0, "0123456789", { "keyA" }, "12", 2 },
        { "digits only: a digit goes in", "12", 2, 2, 0, "0123456789",
            { "keyShowNumbers", "keyNum_12", "keyShowABC" }, "123", 3 },
        { "an accent replaces the letter before the caret", "xy", 1, 1, 0, "", { "keyE", "keyExtend1" }, "xêy", 2 },
        { "a caret beyond the text counts as its end", "ab", 9, 0, 0, "", { "keyC" }, "abc", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The fake's fields are set directly; the keyboard reads them when a key comes.
        Edit->Text = QString::fromUtf8(c.Text);
        Edit->Caret = c.Caret;
        Edit->SelStart = c.SelStart;
        Edit->SelLength = c.SelLength;
        Edit->Filter = QString::fromUtf8(c.Filter);
        Edit->Updates = 0;
        if (Keyboard->ExtensionCount() > 0) // the accent row covers Backspace
            Tap(QStringLiteral("keyHideExtend"));
        // The accent case leaves the 'e' row open, which is why each case first closes any open
        // row.
        Type(c.Keys);
        EXPECT_EQ(Edit->Text, QString::fromUtf8(c.After));
        EXPECT_EQ(Edit->Caret, c.CaretAfter);
    }
    // The rejected letter did not reach the field at all.
    Edit->Filter = QStringLiteral("0123456789");
    Edit->Updates = 0;
    Tap(QStringLiteral("keyQ"));
    // Updates stays 0: no SetInputText call for the rejected letter.
    EXPECT_EQ(Edit->Updates, 0);
    EXPECT_TRUE(Edit->Downs.empty()); // text fields are edited, not sent keys
}

TEST_F(KeyboardTest, EnterAndTheEditingKeysArriveAsKeyPresses)
{
    ShowLetters();
    // Enter and the four editing keys from the strip.
    Type({ "keyABCEnter", "keyHome", "keyEnd", "keyLeft", "keyRight" });
    using TKeys = std::vector<std::pair<uint16_t, char16_t>>;
    // Enter carries character 13, the movement keys only their key code with character 0.
    const TKeys expected { { 13, 13 }, { vk::Home, 0 }, { vk::End, 0 }, { vk::Left, 0 }, { vk::Right, 0 } };
    EXPECT_EQ(Edit->Downs, expected);
    EXPECT_EQ(Edit->Ups, expected); // each key also comes up again
    EXPECT_TRUE(Edit->Text.isEmpty());

    // Without a focused control nothing is typed anywhere.
    Host->SetFocused(nullptr);
    Type({ "keyA", "keyABCEnter" });
    // The Downs count is unchanged and the text empty: both taps went nowhere.
    EXPECT_EQ(Edit->Downs.size(), expected.size());
    EXPECT_TRUE(Edit->Text.isEmpty());
}

// ---- repeat ---------------------------------------------------------------------

TEST_F(KeyboardTest, HeldKeysRepeatAfterADelay)
{
    ShowLetters();
    Edit->Text = QStringLiteral("abcdefgh");
    Edit->Caret = Edit->SelStart = 8;
    Press(QStringLiteral("keyBack"));
    // Nothing happens until RepeatDelay has passed; then Backspace acts once, and once more for
    // each RepeatInterval.
    Timers.Advance(TKRVKey::RepeatDelay - 1);
    EXPECT_EQ(Edit->Text, QStringLiteral("abcdefgh"));
    Timers.Advance(1);
    EXPECT_EQ(Edit->Text, QStringLiteral("abcdefg"));
    Timers.Advance(TKRVKey::RepeatInterval);
    EXPECT_EQ(Edit->Text, QStringLiteral("abcdef"));
    // Two intervals and 50 ms more make two repeats, not three.
    Timers.Advance(2 * TKRVKey::RepeatInterval + 50);
    EXPECT_EQ(Edit->Text, QStringLiteral("abcd"));
    Release(QStringLiteral("keyBack")); // the repeats were the press's clicks
    EXPECT_EQ(Edit->Text, QStringLiteral("abcd"));
    Timers.Advance(1000);
    EXPECT_EQ(Edit->Text, QStringLiteral("abcd"));

    // A quick tap types once.
    Tap(QStringLiteral("keyBack"));
    EXPECT_EQ(Edit->Text, QStringLiteral("abc"));

    // Sliding off the key holds the repeat; coming back resumes it.
    Press(QStringLiteral("keyX"));
    Timers.Advance(TKRVKey::RepeatDelay);
    EXPECT_EQ(Edit->Text, QStringLiteral("abcx"));
    // Moved onto keyM with the button held: neither does X repeat nor M type.
    Host->SendMouseMove(ssLeft, Center(K(QStringLiteral("keyM"))));
    Timers.Advance(5 * TKRVKey::RepeatInterval);
    EXPECT_EQ(Edit->Text, QStringLiteral("abcx"));
    Host->SendMouseMove(ssLeft, Center(K(QStringLiteral("keyX"))));
    Timers.Advance(TKRVKey::RepeatInterval);
    EXPECT_EQ(Edit->Text, QStringLiteral("abcxx"));
    Release(QStringLiteral("keyX"));

    // Keys that do not repeat click once, on their release.
    Press(QStringLiteral("keyShift"));
    Timers.Advance(2000);
    // Held 2000 ms, Shift has not acted; it latches on the release.
    EXPECT_FALSE(K(QStringLiteral("keyShift"))->IsDown());
    Release(QStringLiteral("keyShift"));
    EXPECT_TRUE(K(QStringLiteral("keyShift"))->IsDown());
    Press(QStringLiteral("keyABCEnter"));
    Timers.Advance(2000);
    Release(QStringLiteral("keyABCEnter"));
    // Enter held 2000 ms still sends a single key press.
    EXPECT_EQ(Edit->Downs.size(), 1u);
}

// ---- sliding in and out ---------------------------------------------------------

TEST_F(KeyboardTest, ShowingSlidesInAndTellsTheFormEveryTime)
{
    // Each state message is checked to come from this keyboard about the fixture's window, and its
    // shown flag and bounds are kept.
    std::vector<std::pair<bool, TRect>> heard;
    const int32_t id = TMessageManager::DefaultManager().SubscribeToMessage<TVKStateChangeMessage>(
        [&](TObject* sender, const TMessageBase& m) {
            EXPECT_EQ(sender, Keyboard);
            const auto& message = static_cast<const TVKStateChangeMessage&>(m);
            EXPECT_EQ(message.Form, &Host->Root());
            heard.emplace_back(message.KeyboardShown, message.Bounds);
        });
    // The letters keyboard's final place: 252 high at the bottom of a 600-high window.
    const TRect bounds { 0, 600 - 252, 1024, 600 };

    Keyboard->ShowNormalKeyboard();
    EXPECT_TRUE(Keyboard->IsVisible());
    EXPECT_EQ(Keyboard->Position().Y, 600); // just below the window
    Timers.Advance(TKRVKeyboardControl::SlideDuration / 2);
    const float halfway = Keyboard->Position().Y;
    // Halfway through the slide it lies strictly between its start and end.
    EXPECT_GT(halfway, 600 - 252);
    EXPECT_LT(halfway, 600);
    // A second show tells the form again but does not slide again.
    Keyboard->ShowNormalKeyboard();
    EXPECT_EQ(Keyboard->Position().Y, halfway);
    Timers.Advance(TKRVKeyboardControl::SlideDuration);
    EXPECT_EQ(Keyboard->Position().Y, 600 - 252);
    EXPECT_FALSE(Keyboard->Sliding());
    // Two shows, two messages, both saying shown.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].first && heard[1].first);
    EXPECT_EQ(heard[0].second, bounds); // where it will be, already while sliding
    EXPECT_EQ(Keyboard->GetScreenBounds(), bounds);

    // Hiding: no longer visible at once, gone once slid out.
    Keyboard->HideKeyboard();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_FALSE(heard[2].first);
    // IsVisible turns false at once, while Visible stays true until the slide-out ends.
    EXPECT_FALSE(Keyboard->IsVisible());
    EXPECT_TRUE(Keyboard->Visible());
    Timers.Advance(TKRVKeyboardControl::SlideDuration / 2);
    EXPECT_GT(Keyboard->Position().Y, 600 - 252);
    // Showing while it slides out slides it in again from the bottom.
    Keyboard->ShowNormalKeyboard();
    EXPECT_EQ(Keyboard->Position().Y, 600);
    EXPECT_TRUE(Keyboard->IsVisible());
    Timers.Advance(TKRVKeyboardControl::SlideDuration + 20);
    EXPECT_EQ(Keyboard->Position().Y, 600 - 252);
    EXPECT_EQ(Keyboard->Parent(), &Host->Root());

    Keyboard->HideKeyboard();
    Timers.Advance(TKRVKeyboardControl::SlideDuration + 20);
    EXPECT_FALSE(Keyboard->Visible());
    // Fully hidden, it leaves the window: no parent, which is why Clear deletes such a keyboard
    // itself.
    EXPECT_EQ(Keyboard->Parent(), nullptr);
    // Unsubscribed before the locals the lambda captured go.
    TMessageManager::DefaultManager().Unsubscribe(id);
}

// A resize of its form places a keyboard that shows at the new bottom at
// once, laid out for the new size (shrinking and growing), and tells the form
// where it stands; one sliding in or out slides on to the new size's places
// and ends on time.
TEST_F(KeyboardTest, AResizedFormHasTheKeyboardAtItsBottomAtOnce)
{
    std::vector<TRect> heard;
    const int32_t id = TMessageManager::DefaultManager().SubscribeToMessage<TVKStateChangeMessage>(
        [&](TObject*, const TMessageBase& m) {
            const auto& message = static_cast<const TVKStateChangeMessage&>(m);
            if (message.KeyboardShown)
                heard.push_back(message.Bounds);
        });
    ShowLetters();
    heard.clear();
    // 800 by 399: the short-form keys make it 220 high; u = (800 - 8) / 10 = 79.2, so keyW is at 4
    // + 79.2.
    Host->SetSize(800, 399);
    EXPECT_EQ(Keyboard->Width(), 800);
    EXPECT_EQ(Keyboard->Height(), 220); // the short form's smaller keys
    EXPECT_EQ(Keyboard->Position().Y, 399 - 220);
    EXPECT_NEAR(K(QStringLiteral("keyW"))->Position().X, 4 + 79.2f, 1e-3); // u = 79.2
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), (TRect { 0, 399 - 220, 800, 399 }));
    // Growing to 1400 by 900 brings back the full key height, 252.
    Host->SetSize(1400, 900);
    EXPECT_EQ(Keyboard->Width(), 1400);
    EXPECT_EQ(Keyboard->Height(), 252);
    EXPECT_EQ(Keyboard->Position().Y, 900 - 252);
    EXPECT_EQ(heard.back(), (TRect { 0, 900 - 252, 1400, 900 }));

    // Sliding in.
    Keyboard->HideKeyboard();
    Timers.Advance(TKRVKeyboardControl::SlideDuration + 20);
    Keyboard->ShowNormalKeyboard();
    Timers.Advance(TKRVKeyboardControl::SlideDuration / 2);
    // Resized halfway through the slide-in: the width changes at once, the slide goes on, and it
    // still ends at 600 - 252 on time.
    Host->SetSize(1024, 600);
    EXPECT_EQ(Keyboard->Width(), 1024);
    EXPECT_GT(Keyboard->Position().Y, 600 - 252);
    EXPECT_LT(Keyboard->Position().Y, 600);
    Timers.Advance(TKRVKeyboardControl::SlideDuration / 2 + 20);
    EXPECT_EQ(Keyboard->Position().Y, 600 - 252);

    // Sliding out.
    Keyboard->HideKeyboard();
    Timers.Advance(TKRVKeyboardControl::SlideDuration / 2);
    // The same halfway through a slide-out, measured against the new 500-high form.
    Host->SetSize(800, 500);
    EXPECT_EQ(Keyboard->Width(), 800);
    EXPECT_GT(Keyboard->Position().Y, 500 - 252);
    EXPECT_LT(Keyboard->Position().Y, 500);
    Timers.Advance(TKRVKeyboardControl::SlideDuration / 2 + 20);
    EXPECT_FALSE(Keyboard->Visible());

    // Hidden, it no longer follows the form.
    Host->SetSize(600, 600);
    // Two placing intervals pass and the width is still the old 800.
    Timers.Advance(2 * TKRVKeyboardControl::PlaceInterval);
    EXPECT_EQ(Keyboard->Width(), 800);
    TMessageManager::DefaultManager().Unsubscribe(id);
}

TEST_F(KeyboardTest, WithoutAFormTheKeyboardStaysHidden)
{
    // With no form, a show changes nothing and the screen bounds stay empty; hiding then leaves it
    // hidden.
    Keyboard->SetForm(nullptr);
    Keyboard->ShowNormalKeyboard();
    EXPECT_FALSE(Keyboard->IsVisible());
    EXPECT_EQ(Keyboard->GetScreenBounds(), TRect {});
    Keyboard->HideKeyboard();
    EXPECT_FALSE(Keyboard->IsVisible());
}

TEST_F(KeyboardTest, AWindowTooNarrowForTheKeysLeavesThemWithoutArea)
{
    // Six wide gives u = (6 - 8) / 10 = -0.2; the keys end with width 0, not negative. 300 high
    // gets the same 220 as the 399-high form.
    Make(6, 300, 1);
    ShowLetters();
    EXPECT_EQ(K(QStringLiteral("keyQ"))->Width(), 0);
    EXPECT_EQ(K(QStringLiteral("keyABCSpace"))->Width(), 0);
    EXPECT_EQ(Keyboard->Height(), 220);
    EXPECT_GT(Host->PaintNow(), 0);
}

// ---- pixels ---------------------------------------------------------------------

TEST_F(KeyboardTest, APressedKeyIsDrawnLit)
{
    ShowLetters();
    // A pixel inside a key, clear of its caption: near its left edge, halfway down.
    auto face = [this](const char* name) {
        const TRectF r = K(QString::fromUtf8(name))->AbsoluteRect();
        Host->PaintNow();
        return Host->Backing().Pixel(int32_t(r.Left) + 4, int32_t(r.Top + r.Height() / 2));
    };
    // Letter keys and function keys such as Shift have their own face colours.
    EXPECT_EQ(face("keyQ"), TKRVKey::FaceColor);
    EXPECT_EQ(face("keyShift"), TKRVKey::FunctionFaceColor);
    Press(QStringLiteral("keyQ"));
    EXPECT_EQ(face("keyQ"), TKRVKey::PressedFaceColor);
    EXPECT_EQ(face("keyW"), TKRVKey::FaceColor);
    // Between q and w (x 101.6 to 105.6) the background shows.
    Host->PaintNow();
    const TRectF q = K(QStringLiteral("keyQ"))->AbsoluteRect();
    EXPECT_EQ(Host->Backing().Pixel(103, int32_t(q.Top + 20)), TKRVKeyboardControl::DefaultColor);
    Release(QStringLiteral("keyQ"));
    EXPECT_EQ(face("keyQ"), TKRVKey::FaceColor);
    // A latched Shift stays lit.
    Tap(QStringLiteral("keyShift"));
    EXPECT_EQ(face("keyShift"), TKRVKey::PressedFaceColor);
    // At scale 2 every key is twice as large.
    Make(1024, 600, 2);
    ShowLetters();
    Press(QStringLiteral("keyQ"));
    Host->PaintNow();
    const TRectF big = K(QStringLiteral("keyQ"))->AbsoluteRect();
    // At scale 2 a point 4 pixels in from the right and 12 up from the bottom is still on the
    // pressed key.
    EXPECT_EQ(Host->Backing().Pixel(int32_t(big.Right) - 4, int32_t(big.Bottom) - 12), TKRVKey::PressedFaceColor);
    Keyboard->SetColor(0xFF204060u);
    Host->PaintNow();
    // 2 pixels right of the key lies in the gap, now drawn in the colour just set.
    EXPECT_EQ(Host->Backing().Pixel(int32_t(big.Right) + 2, int32_t(big.Top) + 10), 0xFF204060u);
}

// ---- through the viewer ---------------------------------------------------------

// A scene object that takes typed text: characters append, Backspace (8)
// takes the last one away, Enter (13) counts.
class TTextObject final : public TVXObjBase {
public:
    // FKeysNeeded is set for every instance; FNumbers is what GetKeyNumbers answers, and a true
    // answer brings the numbers keyboard (see the focus test).
    explicit TTextObject(bool numbers)
        : FNumbers(numbers)
    {
        FKeysNeeded = true;
    }
    bool GetKeyNumbers() const override { return FNumbers; }
    // Typed characters arrive here, Backspace and Enter included as characters 8 and 13.
    void KeyPress(QChar c) override
    {
        if (c == QChar(8))
            Text.chop(1);
        else if (c == QChar(13))
            ++Entered;
        else
            Text += c;
    }
    // Editing keys arrive as key codes, logged in order.
    void KeyDown(uint16_t key, TShiftState) override { Keys.push_back(key); }

    QString Text;
    int32_t Entered = 0;
    std::vector<uint16_t> Keys;

private:
    bool FNumbers;
};

// A viewer with its own player and scene on a 640 x 400 window; the built-in
// keyboard is wanted.
class KeyboardViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Touch tracking forced off and the keyboard forced on, so only the force flag makes it
        // wanted; TearDown puts both back.
        SetHasTouchTrackingForTesting(0);
        ForceVirtualKeyboard = true;
        Host = std::make_unique<TControlHost>(640, 400);
        Viewer = new TVXViewer();
        Viewer->SetParent(&Host->Root());
        Viewer->SetBounds(0, 0, 640, 400);
        Viewer->CreatePlayer();
        Viewer->CheckResize();
        ASSERT_TRUE(Viewer->SetFocus());
        Scene = Viewer->Player()->MainScene();
        // The letters object spans y 300..340, below where the keyboard's top will be; the numbers
        // object spans 40..80, above it.
        Letters = Add(std::make_unique<TTextObject>(false), 300);
        Numbers = Add(std::make_unique<TTextObject>(true), 40);
    }
    void TearDown() override
    {
        // The window goes first, then the shared keyboard is freed and the globals reset for the
        // next test.
        Host.reset();
        FreeVirtualKeyboard();
        ForceVirtualKeyboard = false;
        SetHasTouchTrackingForTesting(-1);
    }

    TTextObject* Add(std::unique_ptr<TTextObject> obj, float y)
    {
        obj->Fx = 100;
        obj->Fy = y;
        obj->FWidth = 200;
        obj->FHeight = 40;
        // The local rectangle is updated after the size is set and before the object joins the
        // scene.
        obj->UpdateLocalRect();
        return static_cast<TTextObject*>(Scene->AddObject(std::move(obj)));
    }
    void Tap(const char* name)
    {
        TKRVKey* key = VirtualKeyboard()->FindKey(QString::fromUtf8(name));
        ASSERT_NE(key, nullptr) << name;
        const TPointF p = Center(key);
        Host->SendMouseDown(TMouseButton::Left, ssLeft, p);
        Host->SendMouseUp(TMouseButton::Left, 0, p);
    }
    // True while any key id in the scene's buffer is still down: every press through the keyboard
    // has to come up again.
    bool AnyKeyIdHeld() const
    {
        for (bool down : Scene->KeyBuffer)
            if (down)
                return true;
        return false;
    }

    platform::TManualTimers Timers;
    std::unique_ptr<TControlHost> Host;
    TVXViewer* Viewer = nullptr; // owned by the window
    TVXScene* Scene = nullptr;
    TTextObject* Letters = nullptr;
    TTextObject* Numbers = nullptr;
};

TEST_F(KeyboardViewerTest, VietnameseTextReachesTheFocusedSceneObject)
{
    // The keyboard is created only when an object gets the focus.
    EXPECT_EQ(VirtualKeyboard(), nullptr);
    Scene->SetFocus(Letters);
    TKRVKeyboardControl* keyboard = VirtualKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->Parent(), &Host->Root());
    EXPECT_EQ(keyboard->CurrentType(), TKRVKeyboardControl::TypeLetters);
    Timers.Advance(300);

    // t, i, e, ê, ế, n, g, space, then V capitalised by Shift, i, e, ê, ệ, t.
    for (const char* key : { "keyT", "keyI", "keyE", "keyExtend1", "keyExtend1", "keyN", "keyG", "keyABCSpace",
             "keyShift", "keyV", "keyI", "keyE", "keyExtend1", "keyExtend5", "keyT" })
        Tap(key);
    EXPECT_EQ(Letters->Text, QString::fromUtf8("tiếng Việt"));
    EXPECT_EQ(Letters->Text, Letters->Text.normalized(QString::NormalizationForm_C));
    EXPECT_FALSE(AnyKeyIdHeld()); // the space's key id came up again

    // Backspace removes the last 't'; Enter counts one without adding text.
    Tap("keyBack");
    Tap("keyABCEnter");
    EXPECT_EQ(Letters->Text, QString::fromUtf8("tiếng Việ"));
    EXPECT_EQ(Letters->Entered, 1);
    EXPECT_FALSE(AnyKeyIdHeld());
    // Left and Home come as key codes, not characters.
    Tap("keyLeft");
    Tap("keyHome");
    EXPECT_EQ(Letters->Keys, (std::vector<uint16_t> { vk::Left, vk::Home }));
    EXPECT_FALSE(AnyKeyIdHeld());
}

TEST_F(KeyboardViewerTest, TheViewerShowsAndHidesTheKeyboardWithTheFocus)
{
    // The object lies at scene y 300..340; the letters keyboard covers y 148
    // and below, so the picture moves up by the overlap.
    Scene->SetFocus(Letters);
    TKRVKeyboardControl* keyboard = VirtualKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetScreenBounds(), (TRect { 0, 148, 640, 400 }));
    // The object's bottom at 340 is 192 below the keyboard's top at 148, so the scroll is 148 -
    // 340 = -192.
    EXPECT_EQ(Viewer->VKScroll(), 148 - 340);
    Timers.Advance(300);
    EXPECT_TRUE(VirtualKeyboardVisible());

    // An object that takes numbers gets the numbers keyboard; it lies above
    // the keyboard, so the picture goes back.
    Scene->SetFocus(Numbers);
    // GetKeyNumbers is true here, so the numbers keyboard comes; the object ends at 80, above the
    // keyboard's top, so there is no scroll.
    EXPECT_EQ(keyboard->CurrentType(), TKRVKeyboardControl::TypeNumbers);
    EXPECT_EQ(Viewer->VKScroll(), 0);
    Timers.Advance(300);
    Tap("keySN_17");
    Tap("keySN_22");
    EXPECT_EQ(Numbers->Text, QStringLiteral("8-"));

    // No focused object: the keyboard slides out.
    Scene->SetFocus(nullptr);
    // Without a focused object the keyboard slides out and, 300 ms on, leaves the window.
    EXPECT_FALSE(VirtualKeyboardVisible());
    Timers.Advance(300);
    EXPECT_EQ(keyboard->Parent(), nullptr);

    // The viewer taking the focus brings it back for a focused object; the
    // viewer losing the focus hides it.
    Scene->SetFocus(Letters);
    EXPECT_TRUE(VirtualKeyboardVisible());
    // Another control taking the focus hides the keyboard and undoes the scroll.
    auto* other = new TFakeEdit();
    other->SetParent(&Host->Root());
    ASSERT_TRUE(other->SetFocus());
    EXPECT_FALSE(VirtualKeyboardVisible());
    EXPECT_EQ(Viewer->VKScroll(), 0);
    Timers.Advance(300);
    // The viewer taking the focus back shows it again and restores the scroll for Letters.
    ASSERT_TRUE(Viewer->SetFocus());
    EXPECT_TRUE(VirtualKeyboardVisible());
    EXPECT_EQ(Viewer->VKScroll(), 148 - 340);

    // With a keyboard of the host's own, the built-in one is not asked for.
    Scene->SetFocus(nullptr);
    Timers.Advance(300);
    // With UseCustomKeyboard the viewer calls OnCustomKeyboardShow and the built-in keyboard stays
    // hidden.
    Viewer->UseCustomKeyboard = true;
    bool asked = false;
    Viewer->OnCustomKeyboardShow = [&](TObject*, bool) { asked = true; };
    Scene->SetFocus(Letters);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(VirtualKeyboardVisible());
}

TEST_F(KeyboardViewerTest, AFocusedObjectThatMovesIsKeptAboveTheKeyboard)
{
    // While playing, the scroll follows the focused object as it moves.
    Viewer->Play();
    Scene->SetFocus(Letters);
    EXPECT_EQ(Viewer->VKScroll(), 148 - 340);
    Letters->SetPosition(100, 200); // now 200..240
    // Bottom at 240: 148 - 240 = -92.
    EXPECT_EQ(Viewer->VKScroll(), 148 - 240);
    Letters->SetPosition(100, 60);
    // Bottom at 100, above 148: no scroll.
    EXPECT_EQ(Viewer->VKScroll(), 0);
    Viewer->Close();
}

TEST_F(KeyboardViewerTest, WithoutTouchOrForceTheKeyboardIsNotWanted)
{
    ForceVirtualKeyboard = false;
    EXPECT_FALSE(VirtualKeyboardWanted());
    Scene->SetFocus(Letters);
    EXPECT_EQ(VirtualKeyboard(), nullptr);
    // Touch tracking alone makes the keyboard wanted; the focus is moved away and back so the
    // viewer asks again.
    SetHasTouchTrackingForTesting(1);
    EXPECT_TRUE(VirtualKeyboardWanted());
    Scene->SetFocus(nullptr);
    Scene->SetFocus(Letters);
    EXPECT_TRUE(VirtualKeyboardVisible());
}

TEST_F(KeyboardViewerTest, TheKeyboardGoesAwayWithItsWindow)
{
    Scene->SetFocus(Letters);
    ASSERT_NE(VirtualKeyboard(), nullptr);
    // Destroying the window takes the keyboard with it; the global calls then find none and the
    // bounds are empty.
    Host.reset();
    EXPECT_EQ(VirtualKeyboard(), nullptr);
    HideVirtualKeyboard();
    RenotifyVirtualKeyboard();
    EXPECT_EQ(VirtualKeyboardBounds(), TRect {});
}

} // namespace
} // namespace mirelo
