/*
 * Builds the on-screen keyboards. Rows lists each keyboard's keys as identifiers with widths in
 * units. The constructor creates one TKRVKey child per entry in that order. RefreshContent places
 * the keys by walking the same rows with a running index, so FKeys and FRows must stay in step.
 * Presses go from each key's mouse-down or click handler through Report to OnHottrack, with the
 * key's rectangle and identifier. KeyboardKeyAction maps an identifier to the character or case
 * switch it stands for.
 */
#include "app/shell_keyboard.h"

#include "engine/krv_keyboard.h"
#include "platform/canvas.h"

#include <algorithm>

namespace mirelo {

namespace {

constexpr float kMargin = 4; // around the rows and between keys

} // namespace

TKeyboardKeyAction KeyboardKeyAction(const QString& id)
{
    if (id.isEmpty())
        return {};
    // The function-key identifiers are matched before the first-character fallback; otherwise "#8"
    // and "#13" would both type '#'.
    if (id == QLatin1String("#8"))
        return { TKeyboardKeyAction::TKind::Char, QChar(8) };
    if (id == QLatin1String("#13"))
        return { TKeyboardKeyAction::TKind::Char, QChar(13) };
    if (id == QLatin1String("^"))
        return { TKeyboardKeyAction::TKind::SwitchCase, QChar() };
    // Any other identifier sends its first character, so the space key " " sends a space.
    return { TKeyboardKeyAction::TKind::Char, id.at(0) };
}

std::vector<std::vector<TShellKeyboard::TKeySpec>> TShellKeyboard::Rows(TKind kind)
{
    auto letters = [](const char* chars, bool upper) {
        std::vector<TKeySpec> row;
        for (const char* c = chars; *c; ++c) {
            const QChar ch = QLatin1Char(*c);
            // Case is fixed here, so the upper keyboard's identifiers are capitals and type
            // capitals directly.
            row.push_back({ upper ? ch.toUpper() : ch, 1 });
        }
        return row;
    };
    if (kind == TKind::Number) {
        std::vector<TKeySpec> row = letters("1234567890.-", false);
        // The number keyboard is one row of 12 one-unit keys plus two 1.5-unit keys, 15 units in
        // all.
        row.push_back({ QStringLiteral("#8"), 1.5f });
        row.push_back({ QStringLiteral("#13"), 1.5f });
        return { row };
    }
    const bool upper = kind == TKind::Upper;
    std::vector<std::vector<TKeySpec>> rows;
    rows.push_back(letters("qwertyuiop", upper));
    // The letter rows total 11.5, 11, 11.5 and 10 units. Each row is stretched to the full width,
    // so a unit's pixel size differs from row to row.
    rows.back().push_back({ QStringLiteral("#8"), 1.5f });
    rows.push_back(letters("asdfghjkl", upper));
    rows.back().push_back({ QStringLiteral("#13"), 2 });
    rows.push_back({ { QStringLiteral("^"), 1.5f } });
    for (const TKeySpec& k : letters("zxcvbnm", upper))
        rows.back().push_back(k);
    rows.back().push_back({ QStringLiteral(","), 1 });
    rows.back().push_back({ QStringLiteral("."), 1 });
    rows.back().push_back({ QStringLiteral("?"), 1 });
    rows.push_back({ { QStringLiteral("'"), 1 }, { QStringLiteral("-"), 1 }, { QStringLiteral(" "), 6 },
        { QStringLiteral("!"), 1 }, { QStringLiteral(":"), 1 } });
    return rows;
}

TShellKeyboard::TShellKeyboard(TKind kind, TComponent* owner)
    : TControl(owner)
    , FKind(kind)
    , FRows(Rows(kind))
{
    SetCanFocus(false);
    const bool number = kind == TKind::Number;
    SetSize(number ? NumberWidth : LetterWidth, number ? NumberHeight : LetterHeight);
    for (const auto& row : FRows)
        for (const TKeySpec& spec : row) {
            auto* key = new TKRVKey(this);
            key->SetParent(this);
            // The identifier is kept as the key's name, which KeyID, KeyOfID and Report read back.
            key->SetName(spec.ID);
            if (spec.ID == QLatin1String("#8")) {
                key->SetGlyph(TKRVKeyGlyph::Back);
                key->SetFunctionKey(true);
            } else if (spec.ID == QLatin1String("#13")) {
                key->SetGlyph(TKRVKeyGlyph::Enter);
                key->SetFunctionKey(true);
            } else if (spec.ID == QLatin1String("^")) {
                key->SetGlyph(TKRVKeyGlyph::Shift);
                key->SetFunctionKey(true);
                // The shift key shows as pressed on the upper-case keyboard.
                key->SetIsDown(kind == TKind::Upper);
            } else {
                key->SetText(spec.ID);
            }
            // Exactly one of the two handlers reports, chosen by MouseDownHottrack when the event
            // comes. At the press, only the left button counts.
            key->OnMouseDown = [this, key](TObject*, TMouseButton button, TShiftState, float, float) {
                if (button == TMouseButton::Left && MouseDownHottrack)
                    Report(key);
            };
            key->OnClick = [this, key](TObject*) {
                if (!MouseDownHottrack)
                    Report(key);
            };
            FKeys.push_back(key);
        }
    RefreshContent();
}

TShellKeyboard::~TShellKeyboard() = default;

QString TShellKeyboard::KeyID(const TKRVKey& key) { return key.Name(); }

TKRVKey* TShellKeyboard::KeyOfID(const QString& id) const
{
    const auto it = std::find_if(FKeys.begin(), FKeys.end(), [&](const TKRVKey* k) { return k->Name() == id; });
    return it == FKeys.end() ? nullptr : *it;
}

void TShellKeyboard::Report(TKRVKey* key)
{
    if (OnHottrack)
        OnHottrack(this, key->BoundsRect(), key->Name());
}

void TShellKeyboard::RefreshContent()
{
    size_t keys = 0;
    for (const auto& row : FRows)
        keys += row.size();
    // The constructor's SetSize can cause a resize before all keys exist. Indexing FKeys then
    // would run past its end, so the layout waits until the counts match.
    if (FKeys.size() != keys)
        return; // still being built
    const float rows = float(FRows.size());
    // For the letter keyboard's 4 rows at height 233, each row is (233 − 4) / 4 − 4 = 53.25 pixels
    // high.
    const float rowHeight = std::max(0.0f, (Height() - kMargin) / rows - kMargin);
    size_t index = 0;
    float y = kMargin;
    for (const auto& row : FRows) {
        float units = 0;
        for (const TKeySpec& k : row)
            units += k.Units;
        // The first letter row gives (810 − 4) / 11.5 ≈ 70.09 pixels per unit. Each key is 4
        // pixels narrower than its share, so the last key ends 4 pixels before the right edge,
        // matching the left margin.
        const float unit = std::max(0.0f, (Width() - kMargin) / units);
        float x = kMargin;
        for (const TKeySpec& k : row) {
            const float w = std::max(0.0f, k.Units * unit - kMargin);
            FKeys[index++]->SetBounds(x, y, w, rowHeight);
            x += k.Units * unit;
        }
        y += rowHeight + kMargin;
    }
    Repaint();
}

void TShellKeyboard::Resize()
{
    TControl::Resize();
    RefreshContent();
}

void TShellKeyboard::Paint(TCanvas& canvas)
{
    canvas.Fill().Kind = TBrushKind::Solid;
    canvas.Fill().Color = BackColor;
    // The background fills the whole keyboard behind the keys, showing through the margins between
    // them.
    canvas.FillRect(LocalRect(), 0, 0, crAll, AbsoluteOpacity());
}

} // namespace mirelo
