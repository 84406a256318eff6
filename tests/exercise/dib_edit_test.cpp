// The canvas-drawn edit: text and OnChange, keys, selection, the clipboard,
// Vietnamese composed through the input method, and the geometry of the
// caret, scrolling, dragging, handles and the magnifier. The Synth faces give
// every letter 3 units (the blank 2, a line 12).

#include "exercise/dib_edit.h"

#include "exercise/exercise_test_support.h"
#include "graphics/dib_canvas.h"
#include "graphics/gesture_recognizer.h"
#include "graphics/selection_control.h"
#include "platform/arith.h"
#include "platform/clipboard.h"
#include "platform/control_host.h"
#include "platform/ui_timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mirelo {
namespace {

using platform::TManualTimers;

// Turns a UTF-8 literal into a QString so Vietnamese text can be written directly in the source.
QString U(const char* s) { return QString::fromUtf8(s); }

// One key press: a key code, the character it types, the keys held.
struct TKey {
    // Zero means no key code. Ch presses only a character, and K presses only a key code with an
    // empty QChar.
    uint16_t Key = 0;
    QChar Char;
    TShiftState Shift = 0;
};

TKey Ch(char16_t c) { return { 0, QChar(c), 0 }; }
TKey K(uint16_t key, TShiftState shift = 0) { return { key, QChar(), shift }; }
// Key codes sent with ssCtrl in the key tables for copy and paste.
constexpr uint16_t kC = 67, kV = 86;

class DibEdit : public test::ExerciseTest {
protected:
    void SetUp() override
    {
        // The gesture recognizer is reset both before the host exists and after it is gone, so no
        // tracked gesture leaks from one test into the next.
        test::ExerciseTest::SetUp();
        ResetGestureRecognizer();
        // The host is 300x120 and the edit sits at (20,40) with size 100x25. At() relies on that
        // origin. The Synth font gives letters 3 units and the blank 2.
        Host = std::make_unique<TControlHost>(300, 120);
        Edit = new TDibEdit(&Host->Root());
        Edit->SetParent(&Host->Root());
        Edit->SetBounds(20, 40, 100, 25);
        Edit->SetUseDibFont(true);
        Edit->Font().SetFamily(QStringLiteral("Synth"));
        Edit->Font().SetSize(12);
        Edit->OnChange = [this](TObject*) { ++Changes; };
        // The clipboard is seeded with "clip" so a test can tell whether anything was copied or
        // cut.
        platform::ClipboardSetData(QString(), QByteArray(), QStringLiteral("clip"));
    }
    void TearDown() override
    {
        // Destroying the host also destroys the edit, because the edit is owned by the root. Edit
        // must not be used after this.
        Host.reset();
        ResetGestureRecognizer();
        test::ExerciseTest::TearDown();
    }

    // The edit focused (AutoSelect off unless asked) holding text, the caret at caret.
    void Start(const QString& text, int32_t caret, bool autoSelect = false)
    {
        // The caret is set after SetFocus, because focusing moves the caret to the end or selects
        // everything. Changes is zeroed last, so the change raised by SetText is not counted.
        Edit->SetAutoSelect(autoSelect);
        Edit->SetText(text);
        Edit->SetFocus();
        Edit->SetSelStart(caret);
        Changes = 0;
    }
    void Keys(const std::vector<TKey>& keys)
    {
        for (const TKey& k : keys)
            Host->SendKeyDown(k.Key, k.Char, k.Shift);
    }
    // Converts edit-local coordinates to host coordinates by adding the edit's origin (20,40).
    TPointF At(float x, float y) const { return { x + 20, y + 40 }; }

    // Manual timers driven by Advance, which lets the long-press test step time forward by exact
    // amounts.
    TManualTimers Time { 1'000'000 };
    std::unique_ptr<TControlHost> Host;
    TDibEdit* Edit = nullptr; // owned by the window's root
    int Changes = 0;
};

TEST_F(DibEdit, TextSetsTheCaretAndRaisesOneChange)
{
    Edit->SetText(QStringLiteral("abc"));
    EXPECT_EQ(Changes, 1);
    // Setting text puts the caret after the last character, here index 3.
    EXPECT_EQ(Edit->CaretIndex(), 3);
    Edit->SetText(QStringLiteral("abc"));
    EXPECT_EQ(Changes, 1) << "the same text again changes nothing";
    Edit->SetReadOnly(true);
    Edit->SetText(QStringLiteral("xyz"));
    EXPECT_EQ(Edit->CaretIndex(), 0) << "read-only text puts the caret at its start";
    Edit->SetReadOnly(false);

    Edit->SetFilterChar(QStringLiteral("0123456789"));
    // The filter keeps only listed characters: "a1b2\x01" becomes "12". A typed 'x' is refused
    // without raising a change.
    Edit->SetText(QStringLiteral("a1b2\x01"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("12"));
    Edit->SetAutoSelect(false);
    Edit->SetFocus();
    Changes = 0;
    Keys({ Ch(u'x') });
    EXPECT_EQ(Edit->Text(), QStringLiteral("12"));
    EXPECT_EQ(Changes, 0);
    Keys({ Ch(u'7') });
    EXPECT_EQ(Edit->Text(), QStringLiteral("127"));
    EXPECT_EQ(Changes, 1);
}

TEST_F(DibEdit, KeyTable)
{
    struct Case {
        const char* What;
        QString Text;
        int32_t Caret;
        std::vector<TKey> Keys;
        QString After;
        int32_t CaretAfter;
        int32_t SelLength;
        int Changes;
        // An empty value means the clipboard must still hold "clip".
        QString Clipboard; // empty: "clip" unchanged
    };
    // Edge rows worth knowing: Delete at the end raises a change although the text is unchanged,
    // while Enter over a selection deletes it with no change counted. Pasting "clip" at caret 1 of
    // "ab" gives "aclipb" with the caret at 1+4=5. Ctrl-held characters insert nothing. A Back key
    // that carries char 8 and a Delete key that carries char 127 act only as keys: "ab" at 2
    // becomes "a", with two changes.
    const Case cases[] = {
        { "Shift+Right selects one", "abc", 0, { K(vk::Right, ssShift) }, "abc", 1, 1, 0, "" },
        { "Ctrl+C copies the selection", "abc", 0, { K(vk::Right, ssShift), K(kC, ssCtrl) }, "abc", 1, 1, 0, "a" },
        { "typing replaces the selection", "abc", 0, { K(vk::Right, ssShift), Ch(u'x') }, "xbc", 1, 0, 1, "" },
        { "Left at 0 does nothing, even to a selection", "abc", 1, { K(vk::Left, ssShift), K(vk::Left) }, "abc", 0, 1, 0,
            "" },
        { "Ctrl+Right jumps a word", "ab cd", 0, { K(vk::Right, ssCtrl) }, "ab cd", 3, 0, 0, "" },
        { "Ctrl+Left jumps back a word", "ab cd", 5, { K(vk::Left, ssCtrl) }, "ab cd", 3, 0, 0, "" },
        { "Shift+Home extends to the start", "hello", 3, { K(vk::Home, ssShift) }, "hello", 0, 3, 0, "" },
        { "Enter deletes a selection, inserts nothing", "abc", 0, { K(vk::End, ssShift), K(vk::Return) }, "", 0, 0, 0, "" },
        { "Backspace", "abc", 2, { K(vk::Back) }, "ac", 1, 0, 1, "" },
        { "Delete at the end still changes once", "abc", 3, { K(vk::Delete) }, "abc", 3, 0, 1, "" },
        { "Delete after the caret", "abc", 1, { K(vk::Delete) }, "ac", 1, 0, 1, "" },
        { "Delete a selection: one change", "abcd", 1, { K(vk::Right, ssShift), K(vk::Right, ssShift), K(vk::Delete) },
            "ad", 1, 0, 1, "" },
        { "Shift+Delete cuts", "abcd", 0, { K(vk::Right, ssShift), K(vk::Delete, ssShift) }, "bcd", 0, 0, 1, "a" },
        { "Ctrl+C without a selection copies all", "Việt Nam", 0, { K(kC, ssCtrl) }, "Việt Nam", 0, 0, 0, "Việt Nam" },
        { "Ctrl+V pastes", "ab", 1, { K(kV, ssCtrl) }, "aclipb", 5, 0, 1, "" },
        { "Shift+Insert pastes", "ab", 2, { K(vk::Insert, ssShift) }, "abclip", 6, 0, 1, "" },
        { "Insert alone does nothing", "ab", 2, { K(vk::Insert) }, "ab", 2, 0, 0, "" },
        { "Ctrl held types nothing", "ab", 2, { { 0, QChar(u'q'), ssCtrl } }, "ab", 2, 0, 0, "" },
        { "control characters come as keys", "ab", 2, { { vk::Back, QChar(8), 0 }, { vk::Delete, QChar(127), 0 } },
            "a", 1, 0, 2, "" },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.What);
        // The clipboard is re-seeded for every case because earlier cases copy or cut into it.
        platform::ClipboardSetData(QString(), QByteArray(), QStringLiteral("clip"));
        Start(k.Text, k.Caret);
        Keys(k.Keys);
        EXPECT_EQ(Edit->Text(), k.After);
        EXPECT_EQ(Edit->CaretIndex(), k.CaretAfter);
        EXPECT_EQ(Edit->SelLength(), k.SelLength);
        EXPECT_EQ(Changes, k.Changes);
        EXPECT_EQ(platform::ClipboardText(), k.Clipboard.isEmpty() ? QStringLiteral("clip") : k.Clipboard);
    }
}

TEST_F(DibEdit, PastingCleansAndCutsTheClipboardText)
{
    struct Case {
        const char* What;
        QString Text;
        int32_t MaxLength;
        QString Clip;
        QString After;
        int Changes;
    };
    // Pasting turns "\r\n" into one blank and a tab into a blank. With MaxLength 3, "a" plus
    // "bcdef" is cut to "abc". A full edit still counts a change. A clipboard that cleans to
    // nothing raises none.
    const Case cases[] = {
        { "line breaks and tabs", "", 0, "a\r\nb\tc", "a b c", 1 },
        { "full: nothing inserted, still a change", "abc", 3, "de", "abc", 1 },
        { "cut to the room left", "a", 3, "bcdef", "abc", 1 },
        { "an empty result does nothing", "x", 0, "\n\n", "x", 0 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.What);
        Edit->SetMaxLength(k.MaxLength);
        Start(k.Text, int32_t(k.Text.size()));
        platform::ClipboardSetData(QString(), QByteArray(), k.Clip);
        Edit->PasteFromClipboard();
        EXPECT_EQ(Edit->Text(), k.After);
        EXPECT_EQ(Changes, k.Changes);
    }
    // Restores MaxLength to 0 so the limit does not carry into the read-only part below.
    Edit->SetMaxLength(0);

    // a read-only edit takes neither typing, Delete nor a paste
    Start(QStringLiteral("keep"), 2);
    Edit->SetReadOnly(true);
    platform::ClipboardSetData(QString(), QByteArray(), QStringLiteral("zz"));
    // Read-only must refuse every route that alters text: typing, Delete, Backspace, Ctrl+V and
    // Shift+Insert.
    Keys({ Ch(u'x'), K(vk::Delete), K(vk::Back), K(kV, ssCtrl), K(vk::Insert, ssShift) });
    EXPECT_EQ(Edit->Text(), QStringLiteral("keep"));
    EXPECT_EQ(Changes, 0);
}

TEST_F(DibEdit, AlignmentsOneCharacterModeAndCase)
{
    // centred text is cut to the box and refuses what does not fit
    Edit->SetAlignment(TTextAlign::Center);
    Edit->SetText(QString(40, u'm'));
    EXPECT_LT(Edit->Text().size(), 40);
    // Centred text is cut so its width plus one blank fits within the 100-unit box, and further
    // typing is refused without a change.
    EXPECT_LE(Edit->DibCanvas().TextWidth(Edit->Text()) + Edit->DibCanvas().SpaceWidth(), 100.0f);
    Edit->SetAutoSelect(false);
    Edit->SetFocus();
    const QString full = Edit->Text();
    Changes = 0;
    Keys({ Ch(u'm'), Ch(u'm') });
    EXPECT_EQ(Edit->Text(), full);
    EXPECT_EQ(Changes, 0);
    Edit->SetAlignment(TTextAlign::Leading);
    Keys({ Ch(u'm'), Ch(u'm') });
    // Once left-aligned, the same text grows past the box and scrolls, so XOrg becomes positive.
    EXPECT_EQ(Edit->Text().size(), full.size() + 2) << "left-aligned text keeps growing";
    EXPECT_GT(Edit->XOrg(), 0);

    // one character: typing replaces it; Backspace or Enter empty it
    Edit->SetOneChar(true);
    Start(QStringLiteral("a"), 1);
    Keys({ Ch(u'b') });
    EXPECT_EQ(Edit->Text(), QStringLiteral("b"));
    EXPECT_EQ(Edit->CaretIndex(), 1);
    Keys({ K(vk::Back) });
    EXPECT_EQ(Edit->Text(), QString());
    Keys({ Ch(u'c'), K(vk::Return) });
    EXPECT_EQ(Edit->Text(), QString());
    // In one-character mode the caret is clamped to 0 on empty text. The next typed letter then
    // fills the text again.
    EXPECT_EQ(Edit->CaretIndex(), 0) << "the caret stays inside the empty text";
    Keys({ Ch(u'd') });
    EXPECT_EQ(Edit->Text(), QStringLiteral("d"));
    Edit->SetOneChar(false);
    Edit->SetAlignment(TTextAlign::Leading);

    // CharCase changes A to Z of the text; typed letters take the full mapping
    Start(U("ăb"), 2);
    // Switching to Upper changes only a to z in the existing text ("ăb" becomes "ăB") and raises
    // no change. A newly typed ă becomes Ă.
    Edit->SetCharCase(TEditCharCase::Upper);
    EXPECT_EQ(Edit->Text(), U("ăB"));
    EXPECT_EQ(Changes, 0);
    Keys({ Ch(u'ă') });
    EXPECT_EQ(Edit->Text(), U("ăBĂ"));
}

TEST_F(DibEdit, ReplaceSelectWordsAndFocus)
{
    Start(QStringLiteral("abc"), 0);
    // On "abc", replacing 1 character at 0 with "xy" gives "xybc" and caret 3. Replacing at 3
    // gives "xybz" with the caret clamped to the length 4. Neither call raises OnChange.
    Edit->Replace(0, 1, QStringLiteral("xy"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("xybc"));
    EXPECT_EQ(Edit->CaretIndex(), 3);
    Edit->Replace(3, 1, QStringLiteral("z"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("xybz"));
    EXPECT_EQ(Edit->CaretIndex(), 4) << "never past the end";
    EXPECT_EQ(Changes, 0);

    // a double click selects the word at the caret, blanks separating
    for (const int32_t caret : { 4, 2 }) {
        Start(QStringLiteral("ab cd"), caret);
        Host->SendMouseDown(TMouseButton::Left, ssDouble, At(50, 12));
        Host->SendMouseUp(TMouseButton::Left, 0, At(50, 12));
        EXPECT_EQ(Edit->SelText(), QStringLiteral("cd")) << caret;
    }
    Start(QStringLiteral("ab cd"), 5);
    Edit->SelectWord();
    EXPECT_EQ(Edit->SelText(), QStringLiteral("cd"));
    Edit->SelectAll();
    EXPECT_EQ(Edit->SelText(), QStringLiteral("ab cd"));
    EXPECT_EQ(Edit->CaretIndex(), 0);
    Edit->SetSelLength(0);
    EXPECT_FALSE(Edit->Selecting());
    // A negative start is clamped to 0. A negative length from 0 cannot go further back, so the
    // selection stays (0,0).
    Edit->SetSelStart(-5);
    EXPECT_EQ(Edit->CaretIndex(), 0);
    Edit->SetSelLength(-3);
    EXPECT_EQ(Edit->Selection(), (TPoint { 0, 0 })) << "a backward length stops at the start";

    // focusing: AutoSelect selects all, otherwise the caret goes to the end
    Host->SetFocused(nullptr);
    Edit->SetAutoSelect(true);
    Edit->SetFocus();
    EXPECT_EQ(Edit->SelLength(), 5);
    EXPECT_FALSE(Edit->CaretShown()) << "the caret hides while selecting";
    Host->SetFocused(nullptr);
    EXPECT_FALSE(Edit->Selecting());
    Edit->SetAutoSelect(false);
    Edit->SetFocus();
    EXPECT_EQ(Edit->SelLength(), 0);
    EXPECT_EQ(Edit->CaretIndex(), 5);
    EXPECT_TRUE(Edit->CaretShown());
}

// Vietnamese typed through an input method: each letter is composed (a, â,
// ấ) and committed when done. The text shows the composition as it goes.
TEST_F(DibEdit, VietnameseComposedThroughTheInputMethod)
{
    struct TStep {
        // Commit is the text the input method finishes; Preedit is the composition still in
        // progress. Text and Caret are the expected state after the step.
        QString Commit, Preedit;
        QString Text;
        int32_t Caret;
    };
    struct Case {
        const char* What;
        QString Start;
        int32_t Caret;
        std::vector<TStep> Steps;
        int Changes;
    };
    // Each step raises one change, even a commit that leaves the text as it was. In the "Việt"
    // case, commit " " plus preedit "N" gives "Việt N" with caret 6. Clearing the last preedit "m"
    // drops it again, leaving "Việt Na" with caret 7.
    const Case cases[] = {
        { "one letter composed", "", 0,
            { { "", "a", "a", 1 }, { "", U("â"), U("â"), 1 }, { "", U("ấ"), U("ấ"), 1 }, { U("ấ"), "", U("ấ"), 1 } }, 4 },
        { "inside a word", "Tng", 1, { { "", "e", "Teng", 2 }, { "", U("ê"), U("Têng"), 2 }, { U("iế"), "", U("Tiếng"), 3 } },
            3 },
        { "a commit with a new composition", U("Việt"), 4,
            { { " ", "N", U("Việt N"), 6 }, { U("Na"), "m", U("Việt Nam"), 8 }, { "", "", U("Việt Na"), 7 } }, 3 },
        { "a cancelled composition", "ab", 1, { { "", "o", "aob", 2 }, { "", "", "ab", 1 } }, 2 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.What);
        Start(k.Start, k.Caret);
        for (const TStep& s : k.Steps) {
            Host->SendInputMethod(s.Commit, s.Preedit);
            EXPECT_EQ(Edit->Text(), s.Text) << "after " << s.Commit.toStdString() << " / " << s.Preedit.toStdString();
            EXPECT_EQ(Edit->CaretIndex(), s.Caret);
        }
        EXPECT_EQ(Changes, k.Changes);
        // No composition may stay open after any case, including the cancelled one.
        EXPECT_FALSE(Edit->TextService()->Composing());
    }

    // typing goes on after a composition, and a composition replaces a selection
    Start(QString(), 0);
    Host->SendInputMethod(QString(), QStringLiteral("o"));
    Host->SendInputMethod(U("ơ"), QString());
    Keys({ Ch(u'i') });
    EXPECT_EQ(Edit->Text(), U("ơi"));
    Keys({ K(vk::Home, ssShift) });
    // Shift+Home selected "ơi", so the committed "Chào" replaces it and the caret lands at its
    // end, 4.
    Host->SendInputMethod(U("Chào"), QString());
    EXPECT_EQ(Edit->Text(), U("Chào"));
    EXPECT_EQ(Edit->CaretIndex(), 4);

    // the filter and the length hold for composed text too; read-only takes none
    Edit->SetMaxLength(3);
    Start(QStringLiteral("ab"), 2);
    // With MaxLength 3 and "ab" already typed, only the first letter of the commit "ườ" fits.
    Host->SendInputMethod(U("ườ"), QString());
    EXPECT_EQ(Edit->Text(), U("abư"));
    Edit->SetMaxLength(0);
    Start(QStringLiteral("ab"), 2);
    Edit->SetReadOnly(true);
    Host->SendInputMethod(U("ư"), QString());
    EXPECT_EQ(Edit->Text(), QStringLiteral("ab"));
}

TEST_F(DibEdit, CaretPlacesAndScrolling)
{
    // left-aligned text wider than the box: the caret stays one "W" and the
    // margin before the right edge, and Home brings the start back
    Start(QString(), 0);
    Keys(std::vector<TKey>(40, Ch(u'w')));
    // For 40 'w' letters, the caret stays at 100 - 4 (margin) - 3 (widest letter) = 93. The text
    // width 120 gives XOrg 120 - 93 = 27. The drawn caret sits at the margin plus 93, that is 97.
    EXPECT_EQ(Edit->MaxCharWidth(), 3);
    EXPECT_EQ(Edit->XPos(), 100 - 4 - 3);
    EXPECT_EQ(Edit->XOrg(), 120 - 93);
    EXPECT_FLOAT_EQ(Edit->CaretPos().X, 4 + 93);
    Keys({ K(vk::Home) });
    EXPECT_EQ(Edit->XOrg(), 0);
    EXPECT_EQ(Edit->XPos(), 0);

    // the wheel scrolls by 8 within the range
    bool handled = false;
    // A -120 wheel step scrolls by 8. Two +120 steps from 8 stop at 0 rather than going negative.
    Edit->MouseWheel(0, -120, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Edit->XOrg(), 8);
    Edit->MouseWheel(0, 120, handled);
    Edit->MouseWheel(0, 120, handled);
    EXPECT_EQ(Edit->XOrg(), 0);

    // right-aligned: the caret stands 2 left of the drawn end
    Edit->SetAlignment(TTextAlign::Trailing);
    Start(QStringLiteral("abc"), 3);
    // For "abc" (width 9) aligned right, the text starts at 100 - 4 - 9 = 87. The caret is drawn 2
    // units left of the text's end.
    EXPECT_FLOAT_EQ(Edit->TextOffset(9, false), 100 - 4 - 9);
    EXPECT_EQ(Edit->XPos(), Round(Edit->TextOffset(9, true) + 9));
    EXPECT_FLOAT_EQ(Edit->CaretPos().X + 2, 4 + Edit->TextOffset(9, false) + 9);
    handled = false;
    Edit->MouseWheel(0, -120, handled);
    EXPECT_FALSE(handled) << "only left-aligned text takes the wheel";
    Edit->SetAlignment(TTextAlign::Leading);

    // a click: the margin is not taken off the x
    Start(QStringLiteral("abc"), 0);
    // Letters are 3 wide and x is used without removing the margin: 2, 4.5 and 8 give indices 0, 1
    // and 2. x 60, past the end, gives the length 3.
    EXPECT_EQ(Edit->CharIndexAt(2), 0);
    EXPECT_EQ(Edit->CharIndexAt(4.5f), 1);
    EXPECT_EQ(Edit->CharIndexAt(8), 2);
    EXPECT_EQ(Edit->CharIndexAt(60), 3);
    EXPECT_EQ(Edit->CharOffset(2), 6);
}

TEST_F(DibEdit, DraggingSelectsOrScrolls)
{
    // text that fits: a drag selects from the old caret to the pointer
    Start(QStringLiteral("abcdef"), 0);
    // Mouse down at x 5 places the caret at 1. Moving to x 14 selects from 1 to 4, which is "bcd".
    Host->SendMouseDown(TMouseButton::Left, 0, At(5, 12));
    EXPECT_EQ(Edit->CaretIndex(), 1);
    Host->SendMouseMove(ssLeft, At(14, 12));
    EXPECT_TRUE(Edit->Selecting());
    EXPECT_EQ(Edit->Selection(), (TPoint { 1, 4 }));
    Host->SendMouseUp(TMouseButton::Left, 0, At(14, 12));
    EXPECT_EQ(Edit->SelText(), QStringLiteral("bcd"));

    // the handles: dragging the start one past the end leaves one character
    ASSERT_NE(Edit->StartSelector(), nullptr);
    EXPECT_TRUE(Edit->StartSelector()->Visible());
    EXPECT_TRUE(Edit->EndSelector()->Visible());
    TSelectionControl* start = Edit->StartSelector();
    // The start handle is dragged to x 80, past the selection's end at 4. The start then settles
    // at 3, one before the end.
    start->SetPosition({ 80 - start->Width() / 2, start->Position().Y });
    // OnStartMoving is called only when it is set. Its flag is left true so tracking can proceed.
    if (start->OnStartMoving) {
        bool go = true;
        start->OnStartMoving(start, 0, 0, go);
    }
    start->OnTrack(start);
    EXPECT_EQ(Edit->Selection(), (TPoint { 3, 4 }));
    TSelectionControl* end = Edit->EndSelector();
    // Dragging the end handle far left cannot pass the start, so the selection stays one character
    // wide.
    end->SetPosition({ -end->Width() / 2, end->Position().Y });
    end->OnTrack(end);
    EXPECT_EQ(Edit->Selection(), (TPoint { 3, 4 })) << "the end stays one past the start";

    // scrollable text follows the finger first
    Start(QString(40, u'w'), 40);
    const int32_t org = Edit->XOrg();
    ASSERT_GT(org, 0);
    Host->SendMouseDown(TMouseButton::Left, 0, At(50, 12));
    Host->SendMouseMove(ssLeft, At(60, 12));
    // While the text can still scroll, moving 10 units right scrolls back by 10, clamped to [0,
    // ScrollRange], and selects nothing.
    EXPECT_EQ(Edit->XOrg(), EnsureRange(org - 10, 0, Edit->ScrollRange()));
    EXPECT_FALSE(Edit->Selecting());
    Host->SendMouseUp(TMouseButton::Left, 0, At(60, 12));
    // at the start it cannot scroll further right: the drag selects
    Keys({ K(vk::Home) });
    // At XOrg 0 the text cannot scroll further right, so the same drag selects instead.
    Host->SendMouseDown(TMouseButton::Left, 0, At(10, 12));
    Host->SendMouseMove(ssLeft, At(30, 12));
    EXPECT_EQ(Edit->XOrg(), 0);
    EXPECT_TRUE(Edit->Selecting());
    Host->SendMouseUp(TMouseButton::Left, 0, At(30, 12));
}

TEST_F(DibEdit, ALongPressShowsTheMagnifier)
{
    Start(QStringLiteral("abcdef"), 0);
    Host->SendMouseDown(TMouseButton::Left, 0, At(5, 12));
    EXPECT_FALSE(Edit->Magnifier()->Visible());
    // A press held for 700 time units brings up the magnifier above the touch point. Moving then
    // places the caret under it without selecting, and mouse up hides it.
    Time.Advance(700);
    ASSERT_TRUE(Edit->Magnifier()->Visible());
    EXPECT_FLOAT_EQ(Edit->Magnifier()->Position().Y, 8 - Edit->Magnifier()->Height());
    Host->SendMouseMove(ssLeft, At(14, 12));
    EXPECT_EQ(Edit->CaretIndex(), 4) << "the caret follows under the glass";
    EXPECT_FALSE(Edit->Selecting());
    Host->SendMouseUp(TMouseButton::Left, 0, At(14, 12));
    EXPECT_FALSE(Edit->Magnifier()->Visible());
}

TEST_F(DibEdit, DrawsTextPromptAndSelection)
{
    TStrokeBrush none;
    none.Kind = TBrushKind::None;
    Edit->SetStroke(none);
    Edit->SetFillColor(0xFFFFFFFFu);
    Edit->SetPromptText(QStringLiteral("type here"));
    Edit->SetPromptColor(0x0000FF); // red
    const TBitmap* bm = Edit->GetBitmap();
    ASSERT_NE(bm, nullptr);
    // The bitmap is drawn at twice the control's size, so it is 200 wide for the 100-wide edit.
    EXPECT_EQ(bm->Width(), 200) << "twice the control's size";
    auto count = [&](auto pred) {
        int n = 0;
        for (int y = 0; y < bm->Height(); ++y)
            for (int x = 0; x < bm->Width(); ++x)
                n += pred(bm->Pixel(x, y)) ? 1 : 0;
        return n;
    };
    auto reddish = [](uint32_t p) { return RedOf(p) > 150 && GreenOf(p) < 100; };
    // The prompt appears only while the text is empty. Once "abc" is set, no reddish pixels
    // remain, while the text itself leaves non-white pixels.
    EXPECT_GT(count(reddish), 20) << "the prompt in its colour";
    Start(QStringLiteral("abc"), 0);
    EXPECT_EQ(count(reddish), 0);
    EXPECT_GT(count([](uint32_t p) { return p != 0xFFFFFFFFu; }), 20) << "the text";
    Keys({ K(vk::End, ssShift) });
    // the highlight (0x805000 at 30 %) tints the selected stretch
    auto tinted = [](uint32_t p) { return BlueOf(p) < 230 && RedOf(p) > 150 && GreenOf(p) > 150; };
    // Selecting to the end must tint more than 100 pixels of the highlighted stretch.
    EXPECT_GT(count(tinted), 100);
    // IDibCanvasControl
    IDibCanvasControl& canvasControl = *Edit;
    canvasControl.SetText(QStringLiteral("new"));
    EXPECT_EQ(canvasControl.GetText(), QStringLiteral("new"));
}

} // namespace
} // namespace mirelo
