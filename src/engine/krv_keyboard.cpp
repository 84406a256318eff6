/*
 * An on-screen keyboard control with several layouts: letters with an accent strip, numbers,
 * symbols, a compact numbers pad and a phone pad. Each layout is built once and then shown or
 * hidden. ShowKeyboard picks the layout, sizes the control to the form it is shown on and slides
 * it up from the form's bottom edge; HideKeyboard slides it down, and a timer steps both slides. A
 * key click runs through KeyClick, KeyTyped and SendKey. Text controls are edited in place, and
 * every other control gets key presses through the form's host. One keyboard for the whole process
 * is held by a slot component and reached through the free functions at the end.
 */
#include "engine/krv_keyboard.h"

#include "base/general_types.h"
#include "platform/arith.h"
#include "platform/clock.h"
#include "platform/control_host.h"
#include "platform/locale_services.h"
#include "platform/shapes.h"
#include "platform/text_input.h"
#include "platform/ui_timer.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// KeyClick chooses what to type by Tag. Enter and Back send the character whose code equals their
// tag (13, 8). The editing keys use tags 0 to 3, which index kMovingKeys.
constexpr uint16_t kSpaceTag = 32;
constexpr uint16_t kEnterTag = 13;
constexpr uint16_t kBackTag = 8;
// The slide timer's interval; each step recomputes the position from elapsed time, so a late tick
// does not slow the slide.
constexpr uint32_t kSlideStep = 15; // ms between the steps of a slide

// The phone pad: a fixed grid of keys 75 x 44.
constexpr float kPhoneWidth = 321;
constexpr float kPhoneHeight = 194;
constexpr float kPhoneKeyWidth = 75;
constexpr float kPhoneKeyHeight = 44;
// Columns are 80 apart and rows 48 apart, each a 75 x 44 key plus its gap.
constexpr float kPhoneX[4] = { 1, 81, 161, 241 };
constexpr float kPhoneY[4] = { 4, 52, 100, 148 };

// The accent row a typed base letter opens.
struct TAccentRow {
    char16_t Base;
    const char16_t* Accents;
};
// A typed base letter opens its row in the accent strip. The longest row has seven marks, one for
// each extension button.
constexpr TAccentRow kAccentRows[] = {
    { u'a', u"ăâáàảãạ" },
    { u'e', u"êéèẻẽẹ" },
    { u'i', u"íìỉĩị" },
    { u'o', u"ôơóòỏõọ" },
    { u'u', u"ưúùủũụ" },
    { u'y', u"ýỳỷỹỵ" },
    { u'd', u"đ" },
    { u'A', u"ĂÂÁÀẢÃẠ" },
    { u'E', u"ÊÉÈẺẼẸ" },
    { u'I', u"ÍÌỈĨỊ" },
    { u'O', u"ÔƠÓÒỎÕỌ" },
    { u'U', u"ƯÚÙỦŨỤ" },
    { u'Y', u"ÝỲỶỸỴ" },
    { u'D', u"Đ" },
};

// The tone row that follows a vowel with a mark of its own. The capitals have
// theirs too, so that every capital of the language can be typed.
constexpr TAccentRow kToneRows[] = {
    { u'â', u"ấầẩẫậ" },
    { u'ă', u"ắằẳẵặ" },
    { u'ê', u"ếềểễệ" },
    { u'ô', u"ốồổỗộ" },
    { u'ơ', u"ớờởỡợ" },
    { u'ư', u"ứừửữự" },
    { u'Â', u"ẤẦẨẪẬ" },
    { u'Ă', u"ẮẰẲẴẶ" },
    { u'Ê', u"ẾỀỂỄỆ" },
    { u'Ô', u"ỐỒỔỖỘ" },
    { u'Ơ', u"ỚỜỞỠỢ" },
    { u'Ư', u"ỨỪỬỮỰ" },
};

QString RowFor(const TAccentRow* rows, size_t count, const QString& text)
{
    // Only one typed character can open a row; longer text and unknown letters answer empty.
    if (text.size() != 1)
        return {};
    for (size_t i = 0; i < count; ++i)
        if (text[0] == QChar(rows[i].Base))
            return QString::fromUtf16(rows[i].Accents);
    return {};
}

// Windows virtual keys of the editing keys, by tag.
constexpr uint16_t kMovingKeys[4] = { vk::Home, vk::End, vk::Left, vk::Right };

TRectangle* AddLine(TControl* parent, const QString& name)
{
    auto* line = new TRectangle();
    line->SetName(name);
    line->SetFillColor(0xFFFFFFFFu);
    TStrokeBrush none;
    none.Kind = TBrushKind::None;
    line->SetStroke(none);
    line->SetOpacity(0.4f);
    // The line takes no clicks, so keys beneath it still get them.
    line->SetHitTest(false);
    line->SetParent(parent);
    return line;
}

TControl* FindByName(const TControl& parent, const QString& name)
{
    // Depth first: a match inside a child wins over a later sibling of that child.
    for (TControl* child : parent.Controls()) {
        if (child->Name() == name)
            return child;
        if (TControl* found = FindByName(*child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// The keys of the letters, numbers and symbols pages that the layout moves.
struct TKRVKeyboardControl::TPageKeys {
    std::vector<TKRVKey*> Row1, Row2, Row3;
    // Bottom-row keys: First and Second are the page keys. LayoutPage places them from the left,
    // and Enter, Question, Exclamation and Third from the right, with Space filling the space
    // between.
    TKRVKey* First = nullptr; // page keys
    TKRVKey* Second = nullptr;
    TKRVKey* Third = nullptr; // quote or slash
    TKRVKey* Exclamation = nullptr;
    TKRVKey* Question = nullptr;
    TKRVKey* Enter = nullptr;
    TKRVKey* Space = nullptr;
};

// ---- construction ---------------------------------------------------------------

TKRVKeyboardControl::TKRVKeyboardControl(TComponent* owner, float scale)
    : TControl(owner)
    , FScale(scale > 0 && std::isfinite(scale) ? scale : ScreenScale())
    , FAlphabetKeys(std::make_unique<TPageKeys>())
    , FNumericKeys(std::make_unique<TPageKeys>())
    , FSymbolKeys(std::make_unique<TPageKeys>())
    , FPlaceTimer(std::make_unique<TTimer>())
    , FSlideTimer(std::make_unique<TTimer>())
{
    // The initializer already falls back to the screen scale; this catches a screen scale that is
    // itself zero, negative or not finite.
    if (!(FScale > 0) || !std::isfinite(FScale))
        FScale = 1;
    FPlaceTimer->SetEnabled(false);
    FPlaceTimer->SetInterval(PlaceInterval);
    // Polls the form's width while the keyboard is visible and re-places the keyboard when the
    // width has changed.
    FPlaceTimer->OnTimer = [this](TObject*) {
        if (FForm && Width() != FForm->Width())
            PlaceKeyboard();
    };
    FSlideTimer->SetEnabled(false);
    FSlideTimer->SetInterval(kSlideStep);
    FSlideTimer->OnTimer = [this](TObject*) { SlideStep(); };
    // Hidden until shown on a form; never takes the focus.
    SetVisible(false);
    SetCanFocus(false);
    BuildControls();
}

TKRVKeyboardControl::~TKRVKeyboardControl()
{
    // ShowKeyboard, HideKeyboard and ParentResized all return early once this is set, so nothing
    // slides or re-parents during teardown.
    FFreeing = true;
    FSlideTimer->SetEnabled(false);
    FPlaceTimer->SetEnabled(false);
    // Without this the form would later notify a freed keyboard.
    if (FForm)
        FForm->RemoveFreeNotification(this);
}

TControl* TKRVKeyboardControl::AddLayout(TControl* parent, const QString& name)
{
    auto* layout = new TControl();
    layout->SetName(name);
    layout->SetHitTest(false);
    layout->SetParent(parent);
    return layout;
}

TKRVKey* TKRVKeyboardControl::AddKey(TControl* parent, const QString& name, const QString& caption)
{
    auto* key = new TKRVKey();
    key->SetName(name);
    key->SetText(caption);
    // Typing keys repeat while held; the function-key helpers turn this off.
    key->RepeatClick = true;
    key->OnClick = [this](TObject* sender) { KeyClick(static_cast<TKRVKey*>(sender)); };
    key->SetParent(parent);
    return key;
}

void TKRVKeyboardControl::BuildControls()
{
    // The root of every page: pages are laid out in unscaled units and drawn at FScale, so sizes
    // in Realign are divided by FScale.
    FLayoutScale = new TRectangle();
    FLayoutScale->SetName(QStringLiteral("layoutScale"));
    FLayoutScale->SetFillColor(DefaultColor);
    TStrokeBrush none;
    none.Kind = TBrushKind::None;
    FLayoutScale->SetStroke(none);
    FLayoutScale->SetScale({ FScale, FScale });
    FLayoutScale->SetParent(this);

    // A key that does not type: a page, Shift or picture key.
    auto functionKey = [this](TControl* parent, const QString& name, const QString& caption, auto handler) {
        TKRVKey* key = AddKey(parent, name, caption);
        key->RepeatClick = false;
        key->SetFunctionKey(true);
        key->OnClick = handler;
        return key;
    };
    auto enterKey = [this](TControl* parent, const QString& name, size_t index) {
        TKRVKey* key = AddKey(parent, name, {});
        key->Tag = kEnterTag;
        key->RepeatClick = false;
        key->SetFunctionKey(true);
        key->SetGlyph(TKRVKeyGlyph::Enter);
        FEnterKeys[index] = key;
        return key;
    };
    auto spaceKey = [this](TControl* parent, const QString& name) {
        TKRVKey* key = AddKey(parent, name, QStringLiteral("Space"));
        key->Tag = kSpaceTag;
        return key;
    };
    auto backKey = [this](TControl* parent, const QString& name) {
        TKRVKey* key = AddKey(parent, name, {});
        key->Tag = kBackTag;
        key->SetFunctionKey(true);
        key->SetGlyph(TKRVKeyGlyph::Back);
        return key;
    };
    // The page is captured by reference to the member, not its current value. The letters page's
    // keys are made before FNumerics and FSymbols exist, and the reference reads the member only
    // when clicked.
    auto showPage = [this](TControl*& page) { return [this, &page](TObject*) { ShowPage(page); }; };

    // The top strip of the letters keyboard: editing keys, or the accent row.
    FLayoutTop = AddLayout(FLayoutScale, QStringLiteral("layoutTop"));
    FControls = AddLayout(FLayoutTop, QStringLiteral("ltControls"));
    const struct {
        const char16_t* Name;
        TKRVKeyGlyph Glyph;
    } moving[] = { { u"keyHome", TKRVKeyGlyph::Home }, { u"keyEnd", TKRVKeyGlyph::End },
        { u"keyLeft", TKRVKeyGlyph::Left }, { u"keyRight", TKRVKeyGlyph::Right } };
    for (size_t i = 0; i < std::size(moving); ++i) {
        TKRVKey* key = AddKey(FControls, QString::fromUtf16(moving[i].Name), {});
        // Tags 0 to 3 index kMovingKeys in MovingKeyClicked.
        key->Tag = intptr_t(i);
        key->SetFunctionKey(true);
        key->SetGlyph(moving[i].Glyph);
        key->OnClick = [this](TObject* sender) { MovingKeyClicked(static_cast<TKRVKey*>(sender)); };
        FMovingKeys.push_back(key);
    }
    // The fifth key of the strip is Back. It has tag 8 and an AddKey click handler, so it types
    // through KeyClick rather than MovingKeyClicked; LayoutControlRow sizes the strip for these
    // five.
    FMovingKeys.push_back(backKey(FControls, QStringLiteral("keyBack")));
    FLine1 = AddLine(FLayoutTop, QStringLiteral("Line1"));
    FExtended = AddLayout(FLayoutTop, QStringLiteral("ltExtended"));
    // Seven buttons, as many as the longest accent row.
    for (int i = 1; i <= 7; ++i) {
        TKRVKey* key = AddKey(FExtended, QStringLiteral("keyExtend%1").arg(i), {});
        key->RepeatClick = false;
        key->OnClick = [this](TObject* sender) { ExtentKeyClicked(static_cast<TKRVKey*>(sender)); };
        FExtButtons.push_back(key);
    }
    FExtended->SetVisible(false);
    FHideExtend = functionKey(FLayoutTop, QStringLiteral("keyHideExtend"), {}, [this](TObject*) { HideExtension(); });
    FHideExtend->SetGlyph(TKRVKeyGlyph::HideExtend);
    FHideExtend->SetVisible(false);

    // Rows of character keys named prefix + suffix, with their captions.
    auto row = [this](TControl* parent, const QString& prefix, int first, const QString& captions) {
        std::vector<TKRVKey*> keys;
        for (int i = 0; i < captions.size(); ++i)
            keys.push_back(AddKey(parent, prefix + QString::number(first + i), captions.mid(i, 1)));
        return keys;
    };
    auto letters = [this](TControl* parent, const QString& captions) {
        std::vector<TKRVKey*> keys;
        for (const QChar c : captions)
            keys.push_back(AddKey(parent, QStringLiteral("key") + c.toUpper(), QString(c)));
        return keys;
    };

    // Letters.
    FAlphabet = AddLayout(FLayoutScale, QStringLiteral("ltAlphabet"));
    TPageKeys& abc = *FAlphabetKeys;
    abc.Row1 = letters(FAlphabet, QStringLiteral("qwertyuiop"));
    abc.Row2 = letters(FAlphabet, QStringLiteral("asdfghjkl"));
    FShift = functionKey(FAlphabet, QStringLiteral("keyShift"), {}, [this](TObject*) { UpdateLetterCase(); });
    // Shift stays down after a click; UpdateLetterCase reads IsDown. KeyClick lets it up again
    // after the next typed key.
    FShift->StaysPressed = true;
    FShift->SetGlyph(TKRVKeyGlyph::Shift);
    abc.Row3 = { FShift };
    for (TKRVKey* key : letters(FAlphabet, QStringLiteral("zxcvbnm")))
        abc.Row3.push_back(key);
    abc.Row3.push_back(AddKey(FAlphabet, QStringLiteral("keyABCComma"), QStringLiteral(",")));
    abc.Row3.push_back(AddKey(FAlphabet, QStringLiteral("keyABCDot"), QStringLiteral(".")));
    abc.Enter = enterKey(FAlphabet, QStringLiteral("keyABCEnter"), 0);
    abc.Question = AddKey(FAlphabet, QStringLiteral("keyABCQuestion"), QStringLiteral("?"));
    abc.Exclamation = AddKey(FAlphabet, QStringLiteral("keyABCExc"), QStringLiteral("!"));
    // Kept apart so that SetABCType can turn it into "@".
    abc.Third = FABCQuote = AddKey(FAlphabet, QStringLiteral("keyABCQuote"), QStringLiteral("'"));
    abc.First = functionKey(FAlphabet, QStringLiteral("keyShowNumbers"), QStringLiteral("123"), showPage(FNumerics));
    abc.Space = spaceKey(FAlphabet, QStringLiteral("keyABCSpace"));
    abc.Second = functionKey(FAlphabet, QStringLiteral("keyShowSymbols"), QStringLiteral("#+-"), showPage(FSymbols));
    FABCRow1 = abc.Row1;
    FABCRow2 = abc.Row2;
    FABCRow3 = abc.Row3;
    FABCRow4 = { abc.First, abc.Second, abc.Space, abc.Third, abc.Exclamation, abc.Question, abc.Enter };

    // Numbers and symbols: three rows of characters, then the page keys, a
    // third key ("\\" or "/"), "!", "?", Enter and Space. Keys are named
    // "key" + tag + suffix ("keyNum_20", "keySymEnter").
    auto characterPage = [&](TControl*& page, const QString& name, TPageKeys& keys, const QString& tag,
                             const QString& row2, const QString& row3, const QString& third,
                             const QString& secondName, const QString& secondCaption, TControl*& secondPage,
                             const QString& firstName, size_t enterIndex) {
        const QString prefix = QStringLiteral("key") + tag;
        page = AddLayout(FLayoutScale, name);
        // Keys take their number from their position: row 1 is "<prefix>10" to "<prefix>19", row 2
        // starts at 20, row 3 at 30.
        keys.Row1 = row(page, prefix + u'_', 10, QStringLiteral("1234567890"));
        keys.Row2 = row(page, prefix + u'_', 20, row2);
        keys.Row3 = row(page, prefix + u'_', 30, row3);
        keys.Enter = enterKey(page, prefix + QStringLiteral("Enter"), enterIndex);
        keys.Question = AddKey(page, prefix + QStringLiteral("Question"), QStringLiteral("?"));
        keys.Exclamation = AddKey(page, prefix + QStringLiteral("Exc"), QStringLiteral("!"));
        keys.Third = AddKey(page, prefix + QStringLiteral("Slash"), third);
        keys.Space = spaceKey(page, prefix + QStringLiteral("Space"));
        keys.Second = functionKey(page, secondName, secondCaption, showPage(secondPage));
        keys.First = functionKey(page, firstName, QStringLiteral("ABC"), showPage(FAlphabet));
        page->SetVisible(false);
    };
    // Enter key 1: the numbers page, whose Second key leads to the symbols.
    characterPage(FNumerics, QStringLiteral("ltNumerics"), *FNumericKeys, QStringLiteral("Num"),
        QStringLiteral("@#°&*()'\""), QStringLiteral("_%-+=/;:,."), QStringLiteral("\\"),
        QStringLiteral("keyNumShowSymbols"), QStringLiteral("#+-"), FSymbols, QStringLiteral("keyShowABC"), 1);
    // Enter key 2: the symbols page, whose Second key leads back to the numbers.
    characterPage(FSymbols, QStringLiteral("ltSymbols"), *FSymbolKeys, QStringLiteral("Sym"),
        QStringLiteral("$¥€£^[]{}"), QStringLiteral("_§|~…×÷`,."), QStringLiteral("/"),
        QStringLiteral("keySymShowNumbers"), QStringLiteral("123"), FNumerics, QStringLiteral("keySymShowABC"), 2);

    // The compact numbers keyboard.
    FSmallNums = AddLayout(FLayoutScale, QStringLiteral("ltSmallNums"));
    FSmallNumRows[0] = row(FSmallNums, QStringLiteral("keySN_"), 10, QStringLiteral("1234567890"));
    FSmallNumRows[1] = row(FSmallNums, QStringLiteral("keySN_"), 20, QStringLiteral("_+-*/=,."));
    // Back ends row 2 as its ninth key, named by position 28.
    FSmallNumRows[1].push_back(backKey(FSmallNums, QStringLiteral("keySN_28")));
    // LayoutSmallNums places this row by index: 0 "(", 1 ")", 2 Space, 3 ";", 4 ":", 5 "?", 6
    // Enter.
    FSmallNumRows[2] = {
        AddKey(FSmallNums, QStringLiteral("keySN_30"), QStringLiteral("(")),
        AddKey(FSmallNums, QStringLiteral("keySN_31"), QStringLiteral(")")),
        spaceKey(FSmallNums, QStringLiteral("keySNSpace")),
        AddKey(FSmallNums, QStringLiteral("keySN_33"), QStringLiteral(";")),
        AddKey(FSmallNums, QStringLiteral("keySN_34"), QStringLiteral(":")),
        AddKey(FSmallNums, QStringLiteral("keySNQuestion"), QStringLiteral("?")),
        enterKey(FSmallNums, QStringLiteral("keySNEnter"), 3),
    };
    FSmallNums->SetVisible(false);

    // The phone pad keeps its own fixed layout.
    FPhone = AddLayout(FLayoutScale, QStringLiteral("ltPhone"));
    // Rows of "1 2 3 *", "4 5 6 #", "7 8 9": named keyPhone1 .. keyPhone9,
    // keyPhoneStar, keyPhoneHash.
    const QString phoneKeys = QStringLiteral("123*456#789");
    auto phoneName = [](QChar c) {
        return c == u'*' ? QStringLiteral("Star") : c == u'#' ? QStringLiteral("Hash") : QString(c);
    };
    for (int i = 0; i < phoneKeys.size(); ++i) {
        TKRVKey* key = AddKey(FPhone, QStringLiteral("keyPhone") + phoneName(phoneKeys[i]), phoneKeys.mid(i, 1));
        // Key i of "123*456#789" lands in column i % 4 and row i / 4. Example: "#" is i = 7,
        // column 3, row 1, and "9" is i = 10, column 2, row 2.
        key->SetBounds(kPhoneX[i % 4], kPhoneY[i / 4], kPhoneKeyWidth, kPhoneKeyHeight);
    }
    // Back takes the free cell at column 3, row 2, one pixel narrower than the other keys.
    backKey(FPhone, QStringLiteral("keyPhoneBack"))
        ->SetBounds(kPhoneX[3], kPhoneY[2], kPhoneKeyWidth - 1, kPhoneKeyHeight);
    AddKey(FPhone, QStringLiteral("keyPhone0"), QStringLiteral("0"))
        ->SetBounds(kPhoneX[0], kPhoneY[3], kPhoneKeyWidth, kPhoneKeyHeight);
    // Space runs from column 1 to 4 pixels short of column 3 (81 + 156 = 237).
    spaceKey(FPhone, QStringLiteral("keyPhoneSpace"))->SetBounds(kPhoneX[1], kPhoneY[3], 156, kPhoneKeyHeight);
    TKRVKey* phoneEnter = enterKey(FPhone, QStringLiteral("keyPhoneEnter"), 4);
    // Unlike the other Enter keys, the phone pad's Enter repeats while held.
    phoneEnter->RepeatClick = true;
    phoneEnter->SetBounds(kPhoneX[3], kPhoneY[3], kPhoneKeyWidth, kPhoneKeyHeight);
    FPhone->SetVisible(false);

    // Drawn over everything: the keyboard's top edge.
    FLine2 = AddLine(this, QStringLiteral("Line2"));
}

// ---- parts by name --------------------------------------------------------------

TControl* TKRVKeyboardControl::FindPart(const QString& name) const { return FindByName(*this, name); }

// Null when no part has that name or the part is not a key.
TKRVKey* TKRVKeyboardControl::FindKey(const QString& name) const { return dynamic_cast<TKRVKey*>(FindPart(name)); }

// ---- the form -------------------------------------------------------------------

void TKRVKeyboardControl::SetForm(TControl* form)
{
    // Setting the same form again keeps its notification as it is.
    if (form == FForm)
        return;
    if (FForm)
        FForm->RemoveFreeNotification(this);
    FForm = form;
    // The free notification lets Notification clear FForm if the form is freed first.
    if (FForm)
        FForm->FreeNotification(this);
}

void TKRVKeyboardControl::Notification(TComponent* component, TOperation operation)
{
    TControl::Notification(component, operation);
    if (operation == TOperation::Remove && component == FForm)
        FForm = nullptr;
}

// ---- sizes ----------------------------------------------------------------------

void TKRVKeyboardControl::SetKeyMetrics(float clientHeight)
{
    // Only forms at least 400 high get the taller keys and wider row gaps.
    const bool tall = clientHeight >= 400;
    FButtonHeight = tall ? 44 : 40;
    FVSpace = tall ? 4 : 2;
}

float TKRVKeyboardControl::GetKeyboardHeight() const
{
    const float h = float(FButtonHeight);
    const float v = float(FVSpace);
    // Heights are in unscaled units. Example with tall metrics (h = 44, v = 4): letters give 52 +
    // 4 x 48 + 8 = 252, numbers give 12 + 132 + 8 = 152. The phone pad is fixed, since its keys do
    // not follow the metrics.
    switch (FCurrentType) {
    case TypeNumbers:
        return 3 * v + 3 * h + 8;
    case TypePhone:
        return 196;
    default:
        return (2 * v + h) + 4 * (h + v) + 8;
    }
}

TRect TKRVKeyboardControl::GetScreenBounds() const
{
    if (!FForm)
        return {};
    // The resting place at the bottom of the form, not where a slide has got to, so a slide
    // reports its final bounds.
    const TPointF topLeft = FForm->LocalToAbsolute({ 0, FForm->Height() - Height() });
    const int32_t left = Round(topLeft.X);
    const int32_t top = Round(topLeft.Y);
    return { left, top, left + Round(Width()), top + Round(Height()) };
}

void TKRVKeyboardControl::NotifyForm(bool shown)
{
    if (!FForm)
        return;
    // Tells the form, whether shown or hidden, where the keyboard sits on screen; HideKeyboard
    // sends this as the slide starts.
    TMessageManager::DefaultManager().SendMessage(this,
        std::make_unique<TVKStateChangeMessage>(FForm, shown, GetScreenBounds()));
}

// ---- showing and hiding ---------------------------------------------------------

void TKRVKeyboardControl::ShowKeyboard(int32_t type)
{
    if (FFreeing)
        return;
    // The same layout already shown on this form only re-notifies; there is no new slide.
    if (IsVisible() && FCurrentType == type && FForm && Parent() == FForm) {
        NotifyForm(true);
        return;
    }
    StopSlide();
    if (!FForm)
        return;
    // The keyboard is moved to the form it is shown on.
    if (Parent() != FForm)
        SetParent(FForm);
    FCurrentType = type;
    const float clientWidth = FForm->Width();
    const float clientHeight = FForm->Height();
    // Only the letters keyboard takes new metrics here; the numbers height uses whatever metrics
    // were last set.
    if (type == TypeLetters)
        SetKeyMetrics(clientHeight);
    // Pixel height: unscaled height times scale, rounded. Example: 252 at scale 1.5 is 378.
    const float b = float(Round(GetKeyboardHeight() * FScale));
    // Placed just below the form's bottom edge, from where StartSlide moves it up by b.
    SetBounds(0, clientHeight, clientWidth, b);
    FLayoutTop->SetVisible(type == TypeLetters);
    FAlphabet->SetVisible(type == TypeLetters);
    // The numbers and symbols pages are always hidden, so the letters keyboard opens on its
    // letters page.
    FNumerics->SetVisible(false);
    FSymbols->SetVisible(false);
    FSmallNums->SetVisible(type == TypeNumbers);
    FPhone->SetVisible(type == TypePhone);
    HideExtension();
    Realign();
    SetVisible(true);
    BringToFront();
    // Cleared so that the end of this slide leaves the keyboard shown.
    FHidingAnimation = false;
    StartSlide(clientHeight, clientHeight - b);
    NotifyForm(true);
}

void TKRVKeyboardControl::HideKeyboard()
{
    if (FFreeing)
        return;
    // A hide already sliding is not restarted. A show still sliding is turned round from wherever
    // it has got to.
    const bool alreadyLeaving = FHidingAnimation && FSlide.Running;
    FHidingAnimation = true;
    if (Visible() && !alreadyLeaving)
        StartSlide(Position().Y, Position().Y + Height());
    // The form hears at once, before the slide ends.
    NotifyForm(false);
}

void TKRVKeyboardControl::PlaceKeyboard()
{
    if (!Visible() || !FForm)
        return;
    if (Parent() != FForm)
        SetParent(FForm);
    const float clientHeight = FForm->Height();
    // Unlike ShowKeyboard, this recomputes the metrics whatever layout is shown.
    SetKeyMetrics(clientHeight);
    const float b = float(Round(GetKeyboardHeight() * FScale));
    // Snaps to the resting place without a slide.
    SetBounds(0, clientHeight - b, FForm->Width(), b);
    Realign();
}

void TKRVKeyboardControl::ParentResized()
{
    TControl::ParentResized();
    if (FFreeing || !Visible() || !FForm || Parent() != FForm)
        return;
    // At rest, a shown keyboard is re-placed and re-announced; one that was hidden is left alone.
    if (!FSlide.Running) {
        if (!FHidingAnimation) {
            PlaceKeyboard();
            NotifyForm(true);
        }
        return;
    }
    // While sliding, both ends of the slide move to the new form height, and a step runs at once
    // so the keyboard follows without waiting for the timer.
    const float clientHeight = FForm->Height();
    if (FCurrentType == TypeLetters)
        SetKeyMetrics(clientHeight);
    const float b = float(Round(GetKeyboardHeight() * FScale));
    SetSize(FForm->Width(), b);
    FSlide.From = FHidingAnimation ? clientHeight - b : clientHeight;
    FSlide.To = FHidingAnimation ? clientHeight : clientHeight - b;
    SlideStep();
}

void TKRVKeyboardControl::VisibleChanged()
{
    TControl::VisibleChanged();
    // The width poll runs only while the keyboard is visible.
    FPlaceTimer->SetEnabled(Visible());
}

void TKRVKeyboardControl::StartSlide(float from, float to)
{
    // The slide's start time; SlideStep measures progress from it.
    FSlide = { true, from, to, platform::MonotonicMilliseconds() };
    SetPosition({ Position().X, from });
    FSlideTimer->SetEnabled(true);
}

void TKRVKeyboardControl::SlideStep()
{
    if (!FSlide.Running) {
        FSlideTimer->SetEnabled(false);
        return;
    }
    // Progress is linear in time. Example: from 600 to 348, halfway through SlideDuration gives
    // 600 - 252 / 2 = 474.
    const double t = double(platform::MonotonicMilliseconds() - FSlide.Start) / SlideDuration;
    if (t < 1) {
        SetPosition({ Position().X, float(FSlide.From + (FSlide.To - FSlide.From) * t) });
        return;
    }
    // The last step lands exactly on To, whatever the overshoot in time.
    SetPosition({ Position().X, FSlide.To });
    FSlide.Running = false;
    FSlideTimer->SetEnabled(false);
    SlideFinished();
}

void TKRVKeyboardControl::SlideFinished()
{
    if (!FHidingAnimation)
        return;
    // A finished hide also takes the keyboard off the form; ShowKeyboard parents it again.
    SetVisible(false);
    SetParent(nullptr);
}

// ---- looks ----------------------------------------------------------------------

void TKRVKeyboardControl::SetColor(TAlphaColor color) { FLayoutScale->SetFillColor(color); }

void TKRVKeyboardControl::SetReturnKeyType(TReturnKeyType value)
{
    TEnterPicture picture = TEnterPicture::Enter;
    // Go and Next share the Next picture.
    switch (value) {
    case TReturnKeyType::Default:
        picture = TEnterPicture::Enter;
        break;
    case TReturnKeyType::Done:
        picture = TEnterPicture::Done;
        break;
    case TReturnKeyType::Go:
    case TReturnKeyType::Next:
        picture = TEnterPicture::Next;
        break;
    case TReturnKeyType::Search:
        picture = TEnterPicture::Search;
        break;
    case TReturnKeyType::Send:
        picture = TEnterPicture::Send;
        break;
    }
    // Each Enter key, on every layout, gets the picture.
    for (TKRVKey* key : FEnterKeys)
        key->SetEnterPicture(picture);
}

void TKRVKeyboardControl::SetABCType(bool email)
{
    FABCQuote->SetText(email ? QStringLiteral("@") : QStringLiteral("'"));
}

// ---- layout ---------------------------------------------------------------------

void TKRVKeyboardControl::Resize()
{
    TControl::Resize();
    Realign();
}

void TKRVKeyboardControl::Realign()
{
    // Resize can arrive before BuildControls has made the parts.
    if (!FLayoutScale)
        return;
    // Unscaled width and height, in the units the pages are laid out in.
    const float width = Width() / FScale;
    const float height = Height() / FScale;
    const float h = float(FButtonHeight);
    const float v = float(FVSpace);
    const float topHeight = 2 * v + h;
    FLayoutScale->SetBounds(0, 0, width, height);
    // The edge line is a direct child and not scaled, so it takes the control's own width.
    FLine2->SetBounds(0, 0, Width(), 1);
    FLayoutTop->SetBounds(0, 0, width, topHeight);
    FLine1->SetBounds(0, topHeight - 1, width, 1);
    // The pages start below the top strip only while the strip shows, that is on the letters
    // keyboard.
    const float pageTop = FLayoutTop->Visible() ? topHeight : 0;
    for (TControl* page : { FAlphabet, FNumerics, FSymbols, FSmallNums })
        page->SetBounds(0, pageTop, width, std::max(0.0f, height - pageTop));
    // The phone pad keeps its fixed size and is centred across the width.
    FPhone->SetBounds((width - kPhoneWidth) / 2, 1, kPhoneWidth, kPhoneHeight);

    // Ten key columns between 4-unit margins. Example: width 408 gives u = 40, so g = 2 and keys w
    // = 38; u of 48 or more gives gaps of 4.
    const float u = (width - 8) / 10;
    const float g = u < 48 ? 2 : 4;
    const float w = u - g;
    LayoutPage(*FAlphabetKeys, w, g);
    LayoutPage(*FNumericKeys, w, g);
    LayoutPage(*FSymbolKeys, w, g);
    LayoutSmallNums(w, g);
    LayoutControlRow(w, g);
}

void TKRVKeyboardControl::LayoutPage(const TPageKeys& keys, float w, float g)
{
    const float h = float(FButtonHeight);
    const float v = float(FVSpace);
    const float width = Width() / FScale;
    const float y1 = 4, y2 = y1 + h + v, y3 = y2 + h + v, y4 = y3 + h + v;
    for (size_t i = 0; i < keys.Row1.size(); ++i)
        keys.Row1[i]->SetBounds(4 + float(i) * (w + g), y1, w, h);
    for (size_t i = 0; i < keys.Row2.size(); ++i)
        keys.Row2[i]->SetBounds(4 + w / 2 + float(i) * (w + g), y2, w, h);
    for (size_t i = 0; i < keys.Row3.size(); ++i)
        keys.Row3[i]->SetBounds(4 + float(i) * (w + g), y3, w, h);

    keys.First->SetBounds(4, y4, w, h);
    keys.Second->SetBounds(4 + w + g, y4, w, h);
    // The bottom row is filled from both sides. Example with width 408, w = 38, g = 2: Enter at
    // 345, "?" at 305, "!" at 265, Third at 225, and Space from 84 with width 225 - 2 - 84 = 139.
    const float enterX = width - 4 - (1.5f * w + g);
    keys.Enter->SetBounds(enterX, y4, 1.5f * w, h);
    const float questionX = enterX - g - w;
    keys.Question->SetBounds(questionX, y4, w, h);
    const float exclamationX = questionX - g - w;
    keys.Exclamation->SetBounds(exclamationX, y4, w, h);
    const float thirdX = exclamationX - g - w;
    keys.Third->SetBounds(thirdX, y4, w, h);
    const float spaceX = 4 + w + g + w + g;
    keys.Space->SetBounds(spaceX, y4, thirdX - g - spaceX, h);
}

void TKRVKeyboardControl::LayoutSmallNums(float w, float g)
{
    const float h = float(FButtonHeight);
    const float v = float(FVSpace);
    const float width = Width() / FScale;
    const float y1 = 4, y2 = y1 + h + v, y3 = y2 + h + v;
    const std::vector<TKRVKey*>& row1 = FSmallNumRows[0];
    const std::vector<TKRVKey*>& row2 = FSmallNumRows[1];
    for (size_t i = 0; i < row1.size(); ++i)
        row1[i]->SetBounds(4 + float(i) * (w + g), y1, w, h);
    for (size_t i = 0; i < row2.size(); ++i)
        row2[i]->SetBounds(4 + w / 2 + float(i) * (w + g), y2, w, h);
    // Row 3: ( ) Space ; : ? Enter.
    const std::vector<TKRVKey*>& row3 = FSmallNumRows[2];
    row3[0]->SetBounds(4, y3, w, h);
    row3[1]->SetBounds(4 + w + g, y3, w, h);
    const float enterX = width - 4 - (1.5f * w + g);
    row3[6]->SetBounds(enterX, y3, 1.5f * w, h);
    float x = enterX;
    // Places "?", ":" and ";" leftward from Enter. Because i stops at 3, the unsigned index never
    // wraps.
    for (size_t i = 5; i >= 3; --i) {
        x -= g + w;
        row3[i]->SetBounds(x, y3, w, h);
    }
    const float spaceX = 4 + w + g + w + g;
    // Space fills the room between ")" and ";".
    row3[2]->SetBounds(spaceX, y3, x - g - spaceX, h);
}

void TKRVKeyboardControl::LayoutControlRow(float w, float g)
{
    const float h = float(FButtonHeight);
    const float v = float(FVSpace);
    const float width = Width() / FScale;
    // The strip's keys lie v below its top.
    FExtended->SetBounds(0, v, width, h);
    for (size_t i = 0; i < FExtButtons.size(); ++i)
        FExtButtons[i]->SetBounds(4 + float(i) * (w + g), 0, w, h);
    // Room for the five editing keys, Back included, set against the right edge.
    const float controlsWidth = 5 * (w + g) + 4;
    FControls->SetBounds(width - controlsWidth, v, controlsWidth, h);
    for (size_t i = 0; i < FMovingKeys.size(); ++i)
        FMovingKeys[i]->SetBounds(float(i) * (w + g), 0, w, h);
    // The hide key takes the right end of the strip while the accent row shows, where the editing
    // strip stood.
    FHideExtend->SetBounds(width - 4 - w, v, w, h);
}

// ---- pages and the accent row ---------------------------------------------------

void TKRVKeyboardControl::ShowPage(TControl* page)
{
    // Only the letters keyboard's three pages switch here; the compact numbers and phone pads are
    // chosen by ShowKeyboard.
    for (TControl* p : { FAlphabet, FNumerics, FSymbols })
        p->SetVisible(p == page);
    HideExtension();
}

void TKRVKeyboardControl::ShowExtension(const QString& accents)
{
    // Capped at the seven buttons; buttons past the row's length are hidden.
    FExtensionCount = int32_t(std::min<size_t>(size_t(accents.size()), FExtButtons.size()));
    for (size_t i = 0; i < FExtButtons.size(); ++i) {
        const bool used = int32_t(i) < FExtensionCount;
        if (used)
            FExtButtons[i]->SetText(accents.mid(qsizetype(i), 1));
        FExtButtons[i]->SetVisible(used);
    }
    FExtended->SetVisible(true);
    FHideExtend->SetVisible(true);
    // The accent row takes the editing strip's place in the top strip.
    FControls->SetVisible(false);
}

void TKRVKeyboardControl::HideExtension()
{
    FExtensionCount = 0;
    FExtended->SetVisible(false);
    FHideExtend->SetVisible(false);
    FControls->SetVisible(true);
}

void TKRVKeyboardControl::UpdateLetterCase()
{
    const bool upper = FShift->IsDown();
    // Every key of the three letter rows is recased by the locale, including the comma and dot
    // keys; Shift itself has no text.
    for (const std::vector<TKRVKey*>* row : { &FABCRow1, &FABCRow2, &FABCRow3 })
        for (TKRVKey* key : *row)
            key->SetText(upper ? platform::LocaleUpper(key->Text()) : platform::LocaleLower(key->Text()));
}

// ---- typing ---------------------------------------------------------------------

void TKRVKeyboardControl::KeyClick(TKRVKey* key)
{
    QString text;
    switch (key->Tag) {
    case kSpaceTag:
        text = QStringLiteral(" ");
        break;
    case kEnterTag:
        text = QChar(kEnterTag);
        break;
    case kBackTag:
        text = QChar(kBackTag);
        break;
    default:
        text = key->Text();
        break;
    }
    // A key with neither a typing tag nor a caption types nothing.
    if (text.isEmpty())
        return;
    KeyTyped(text);
    if (FAlphabet->Visible()) {
        // Shift lasts for one key: after any key typed on the letters page it comes up and the
        // letters go back to lower case.
        FShift->SetIsDown(false);
        UpdateLetterCase();
    }
}

void TKRVKeyboardControl::KeyTyped(const QString& text)
{
    if (text.isEmpty())
        return;
    // Each typed key changes the accent row: a base letter opens its row and anything else closes
    // it. Typing "a" shows "ăâáàảãạ".
    const QString accents = RowFor(kAccentRows, std::size(kAccentRows), text);
    if (accents.isEmpty())
        HideExtension();
    else
        ShowExtension(accents);
    const QChar ch = text[0];
    // Only Back and Enter are sent with a key code; every other character goes with code 0 and the
    // character.
    const uint16_t key = ch == QChar(kBackTag) ? kBackTag : ch == QChar(kEnterTag) ? kEnterTag : 0;
    SendKey(key, ch, false);
}

void TKRVKeyboardControl::ExtentKeyClicked(TKRVKey* key)
{
    if (key->Text().isEmpty())
        return;
    // The mark replaces the letter before it. After "a", clicking "â" sends "â" with replace set,
    // which takes the "a" away.
    SendKey(0, key->Text()[0], true);
    // A marked vowel then opens its tone row: after "â", the strip shows "ấầẩẫậ", and a click
    // there replaces the "â" the same way.
    const QString tones = RowFor(kToneRows, std::size(kToneRows), key->Text().left(1));
    if (!tones.isEmpty())
        ShowExtension(tones);
}

void TKRVKeyboardControl::MovingKeyClicked(TKRVKey* key)
{
    TControlHost* host = FForm ? FForm->Host() : nullptr;
    // Needs a focused control on the form's host and a tag that indexes kMovingKeys.
    if (!host || !host->Focused() || key->Tag < 0 || key->Tag >= intptr_t(std::size(kMovingKeys)))
        return;
    PressKey(*host, kMovingKeys[key->Tag], QChar());
}

void TKRVKeyboardControl::PressKey(TControlHost& host, uint16_t key, QChar ch)
{
    // A key-down alone would leave the key held for the focused control (the
    // viewer holds its scene key ids until the key comes up).
    host.SendKeyDown(key, ch, 0);
    host.SendKeyUp(key, ch, 0);
}

void TKRVKeyboardControl::SendKey(uint16_t key, QChar ch, bool replace)
{
    TControlHost* host = FForm ? FForm->Host() : nullptr;
    TControl* focused = host ? host->Focused() : nullptr;
    if (!focused)
        return;
    // Enter always goes as a key press, even to text controls.
    if (key == kEnterTag) {
        PressKey(*host, kEnterTag, ch);
        return;
    }
    // Text controls are edited directly, not through key presses.
    if (auto* input = dynamic_cast<ITextInput*>(focused)) {
        EditText(*input, ch, replace);
        return;
    }
    // For other controls, replacing first sends Back. The watch stops the character if that press
    // freed the control or moved the focus away.
    TControlHost::TWatch watch(*host, focused);
    if (replace)
        PressKey(*host, vk::Back, QChar());
    if (watch && host->Focused() == watch.Get())
        PressKey(*host, key, ch);
}

void TKRVKeyboardControl::EditText(ITextInput& input, QChar ch, bool replace)
{
    QString text = input.InputText();
    const int32_t length = int32_t(text.size());
    // Caret and selection are clamped to the text, so out-of-range values from the control cannot
    // index past it.
    int32_t caret = std::clamp(input.InputCaret(), 0, length);
    const int32_t selStart = std::clamp(input.InputSelStart(), 0, length);
    const int32_t selLength = std::clamp(input.InputSelLength(), 0, length - selStart);
    // A selection is always removed first, and the insertion or replacement happens at its start.
    if (selLength > 0) {
        text.remove(selStart, selLength);
        caret = selStart;
    }
    if (ch == QChar(kBackTag)) {
        // Backspace takes away the selection, or else the character before
        // the caret.
        if (selLength == 0 && caret > 0) {
            text.remove(caret - 1, 1);
            --caret;
        }
    } else {
        // Replacing removes the character before the caret, which is the base letter an accent key
        // replaces.
        if (replace && caret > 0) {
            text.remove(caret - 1, 1);
            --caret;
        }
        text.insert(caret, ch);
        ++caret;
    }
    const QString filter = input.InputFilterChar();
    // The whole resulting text must pass the filter, or nothing changes. With filter "0123456789",
    // typing "a" leaves the text as it was.
    if (!filter.isEmpty())
        for (const QChar c : text)
            if (!filter.contains(c))
                return;
    input.SetInputText(text, std::min(caret, int32_t(text.size())));
}

// ---- the process's keyboard -----------------------------------------------------

bool ForceVirtualKeyboard = false;

namespace {

// Holds the one keyboard and hears when it goes away (freed with the window it
// is shown on, or by FreeVirtualKeyboard).
class TKeyboardSlot final : public TComponent {
public:
    // Owned by this slot, which is passed as the keyboard's owner; Notification clears the pointer
    // when the keyboard is removed.
    TKRVKeyboardControl* Keyboard = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        if (operation == TOperation::Remove && component == Keyboard)
            Keyboard = nullptr;
    }
};

TKeyboardSlot& Slot()
{
    // Made on first use and kept for the life of the process.
    static TKeyboardSlot slot;
    return slot;
}

} // namespace

bool VirtualKeyboardWanted() { return HasTouchTracking() || ForceVirtualKeyboard; }

TKRVKeyboardControl* VirtualKeyboard() { return Slot().Keyboard; }

void ShowVirtualKeyboard(int32_t mode, TControl* requester)
{
    TKeyboardSlot& slot = Slot();
    // The keyboard is made on the first request.
    if (!slot.Keyboard)
        slot.Keyboard = new TKRVKeyboardControl(&slot);
    TKRVKeyboardControl& keyboard = *slot.Keyboard;
    // The keyboard follows the requester's root, so it shows on the window that asked.
    if (requester)
        keyboard.SetForm(requester->Root());
    // Mode 0 hides, 2 shows numbers, 3 shows the phone pad, and every other value shows the
    // letters keyboard.
    switch (mode) {
    case 0:
        keyboard.HideKeyboard();
        break;
    case 2:
        keyboard.ShowNumbersKeyboard();
        break;
    case 3:
        keyboard.ShowPhoneKeyboard();
        break;
    default:
        keyboard.ShowNormalKeyboard();
        break;
    }
}

void HideVirtualKeyboard()
{
    if (TKRVKeyboardControl* keyboard = VirtualKeyboard())
        keyboard->HideKeyboard();
}

bool VirtualKeyboardVisible()
{
    const TKRVKeyboardControl* keyboard = VirtualKeyboard();
    return keyboard && keyboard->IsVisible();
}

void RenotifyVirtualKeyboard()
{
    // Re-sends the current state and bounds to the form without moving the keyboard.
    if (TKRVKeyboardControl* keyboard = VirtualKeyboard())
        keyboard->NotifyForm(keyboard->IsVisible());
}

TRect VirtualKeyboardBounds()
{
    const TKRVKeyboardControl* keyboard = VirtualKeyboard();
    return keyboard ? keyboard->GetScreenBounds() : TRect {};
}

// When no keyboard exists this deletes null and does nothing.
void FreeVirtualKeyboard() { delete Slot().Keyboard; }

} // namespace mirelo
