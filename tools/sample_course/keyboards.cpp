/*
 * Lays out, draws and packs the on-screen keyboards. Rows gives each row's keys with widths in
 * units of a plain key. KeyboardKeys spreads each row across the picture's width and splits the
 * height evenly among the rows. KeyboardPicture paints those regions with their captions, and
 * KeyboardData pairs that picture with one image-map item per region. Both call KeyboardKeys, so
 * the painted keys and the item regions come from one layout.
 */
#include "sample_course/keyboards.h"

#include "exercise/tracker.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/font.h"

#include <memory>

namespace mirelo::course {

namespace {

// Also the gap at the picture's left and top edges: each key's right edge stops kMargin short of
// where the next key starts.
constexpr int32_t kMargin = 4; // around the rows and between keys
constexpr TAlphaColor kKeyColor = 0xFF34414Eu;
constexpr TAlphaColor kFunctionColor = 0xFF1F2A35u;

// Units is the key's width relative to a one-unit key; the row's total units share its width.
struct TKeySpec {
    QString ID;
    float Units = 1;
};

std::vector<std::vector<TKeySpec>> Rows(TKeyboardKind kind)
{
    auto letters = [](const char* chars, bool upper) {
        std::vector<TKeySpec> row;
        for (const char* c = chars; *c; ++c) {
            const QChar ch = QLatin1Char(*c);
            row.push_back({ upper ? ch.toUpper() : ch, 1 });
        }
        return row;
    };
    // The numbers keyboard is a single row: twelve one-unit keys, then Backspace and Enter at 1.5
    // units each.
    if (kind == TKeyboardKind::Number) {
        std::vector<TKeySpec> row = letters("1234567890.-", false);
        row.push_back({ QStringLiteral("#8"), 1.5f });
        row.push_back({ QStringLiteral("#13"), 1.5f });
        return { row };
    }
    const bool upper = kind == TKeyboardKind::Upper;
    std::vector<std::vector<TKeySpec>> rows;
    rows.push_back(letters("qwertyuiop", upper));
    rows.back().push_back({ QStringLiteral("#8"), 1.5f });
    rows.push_back(letters("asdfghjkl", upper));
    rows.back().push_back({ QStringLiteral("#13"), 2 });
    // The third row opens with the 1.5-unit shift key, and the letters follow it.
    rows.push_back({ { QStringLiteral("^"), 1.5f } });
    for (const TKeySpec& k : letters("zxcvbnm", upper))
        rows.back().push_back(k);
    for (const char* k : { ",", ".", "?" })
        rows.back().push_back({ QString::fromLatin1(k), 1 });
    rows.push_back({ { QStringLiteral("'"), 1 }, { QStringLiteral("-"), 1 }, { QStringLiteral(" "), 6 },
        { QStringLiteral("!"), 1 }, { QStringLiteral(":"), 1 } });
    return rows;
}

// What a key shows.
QString Caption(const QString& id)
{
    if (id == QLatin1String("#8"))
        return QStringLiteral("⌫");
    if (id == QLatin1String("#13"))
        return QStringLiteral("⏎");
    if (id == QLatin1String("^"))
        return QStringLiteral("⇧");
    return id;
}

} // namespace

TSize KeyboardSize(TKeyboardKind kind)
{
    return kind == TKeyboardKind::Number ? TSize { 906, 75 } : TSize { 810, 233 };
}

std::vector<TKeyboardKey> KeyboardKeys(TKeyboardKind kind)
{
    const TSize size = KeyboardSize(kind);
    const auto rows = Rows(kind);
    // Integer division: for the letters, 4 rows give (233 - 4) / 4 - 4 = 53, so rows start at y 4,
    // 61, 118 and 175, and the last ends at 228.
    const int32_t rowHeight = (size.cy - kMargin) / int32_t(rows.size()) - kMargin;
    std::vector<TKeyboardKey> keys;
    int32_t y = kMargin;
    for (const auto& row : rows) {
        float units = 0;
        for (const TKeySpec& k : row)
            units += k.Units;
        // For the first letter row, 11.5 units give (810 - 4) / 11.5 ≈ 70.09 pixels per unit.
        const float unit = float(size.cx - kMargin) / units;
        float x = kMargin;
        for (const TKeySpec& k : row) {
            // Each key is truncated from the running float x, so rounding does not add up along
            // the row. The first key spans 4 to int(74.09) - 4 = 70.
            const int32_t left = int32_t(x);
            const int32_t right = int32_t(x + k.Units * unit) - kMargin;
            keys.push_back({ k.ID, { left, y, right, y + rowHeight } });
            x += k.Units * unit;
        }
        y += rowHeight + kMargin;
    }
    return keys;
}

std::unique_ptr<TBitmap> KeyboardPicture(TKeyboardKind kind)
{
    const TSize size = KeyboardSize(kind);
    auto picture = std::make_unique<TBitmap>(size.cx, size.cy);
    {
        TBitmapCanvas canvas(*picture, TCanvasQuality::HighQuality);
        // If the scene cannot begin, the bitmap is dropped and the caller gets null.
        if (!canvas.BeginScene())
            return nullptr;
        canvas.Clear(KeyboardGroundColor);
        canvas.Fill().Kind = TBrushKind::Solid;
        for (const TKeyboardKey& key : KeyboardKeys(kind)) {
            const TRectF r { float(key.Region.Left), float(key.Region.Top), float(key.Region.Right),
                float(key.Region.Bottom) };
            // Multi-character identifiers ("#8", "#13") and "^" count as function keys and get the
            // darker face.
            const bool function = key.ID.size() > 1 || key.ID == QLatin1String("^");
            canvas.Fill().Color = function ? kFunctionColor : kKeyColor;
            canvas.FillRect(r, 5, 5, crAll, 1);
            TTextLayout caption;
            caption.BeginUpdate();
            caption.SetText(Caption(key.ID));
            // The caption's font size is half the key's height.
            caption.SetFont(TFont::DefaultFamily(), r.Height() * 0.5f, 0);
            caption.SetMaxSize({ r.Width(), r.Height() });
            caption.SetHorizontalAlign(TTextAlign::Center);
            caption.SetVerticalAlign(TTextAlign::Center);
            caption.SetTopLeft({ r.Left, r.Top });
            caption.SetColor(0xFFFFFFFFu);
            caption.EndUpdate();
            canvas.DrawTextLayout(caption);
        }
        // The scene ends inside this block, before the canvas goes out of scope and before the
        // bitmap is returned.
        canvas.EndScene();
    }
    return picture;
}

QByteArray KeyboardData(TKeyboardKind kind)
{
    std::unique_ptr<TBitmap> picture = KeyboardPicture(kind);
    if (!picture)
        return {};
    const TSize size = KeyboardSize(kind);
    TDibObject dib;
    // The picture moves into dib, which must outlive the model that points at it until
    // GetDataBuffer returns.
    dib.AssignBitmap(std::move(picture));
    TTrackerModel model(TRectF { 0, 0, float(size.cx), float(size.cy) });
    model.SetImage(&dib);
    // Items go in layout order: row by row, each row from left to right.
    for (const TKeyboardKey& key : KeyboardKeys(kind))
        model.AddItem(key.Region, key.ID);
    return model.GetDataBuffer(100);
}

} // namespace mirelo::course
