/*
 * Holds font settings and lays out text through Qt. TFont only stores family, size and style and
 * fires OnChanged when one of them really changes. TTextLayout keeps its settings in plain fields,
 * and every setter that changes one marks the private TImpl dirty. The next call that needs
 * measures or drawing runs Update, which finds the laid-out lines in a small cache keyed by the
 * settings or lays them out anew. MakeFont builds fonts for a fixed 96-dpi image and swaps Windows
 * family names for metric-compatible faces.
 */
#include "platform/font.h"

#include "platform/canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace mirelo {

// TFont

QString TFont::DefaultFamily() { return QStringLiteral("DejaVu Sans"); }

void TFont::SetFamily(const QString& family)
{
    // Each setter returns early on an equal value, so OnChanged fires only on a real change.
    if (family == FFamily)
        return;
    FFamily = family;
    Changed();
}

void TFont::SetSize(float size)
{
    if (size == FSize)
        return;
    FSize = size;
    Changed();
}

void TFont::SetStyle(TFontStyles style)
{
    if (style == FStyle)
        return;
    FStyle = style;
    Changed();
}

void TFont::Assign(const TFont& source)
{
    // All three fields are compared first, so an unchanged copy does not notify and a changed one
    // notifies once rather than once per field.
    if (source.FFamily == FFamily && source.FSize == FSize && source.FStyle == FStyle)
        return;
    FFamily = source.FFamily;
    FSize = source.FSize;
    FStyle = source.FStyle;
    Changed();
}

void TFont::Changed()
{
    if (OnChanged)
        OnChanged();
}

// TTextLayout

namespace {

// Text is laid out for a 96-dpi device, so that a point is 96/72 of a pixel
// whatever screen the program runs on.
QPaintDevice* LayoutDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 3780 dots per metre is about 96 dots per inch.
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return &device;
}

QFont MakeFont(const QString& family, float pixelSize, TFontStyles style, TFontStretch stretch)
{
    // Percentages of QFont::Stretch, in the order of TFontStretch.
    static constexpr int kStretch[] = { 50, 62, 75, 87, 100, 112, 125, 150, 200 };
    QFont font(MetricCompatibleFamily(family));
    // A stretch value outside the table falls back to index 4, the regular 100 %.
    font.setStretch(kStretch[size_t(stretch) < std::size(kStretch) ? size_t(stretch) : 4]);
    // QFont takes points on this 96-dpi device, so pixels convert by 72/96: a 16-pixel size
    // becomes 12 points. The floor of 0.01 keeps a zero or negative size away from Qt.
    font.setPointSizeF(std::max(0.01f, pixelSize) * 72.0 / 96.0);
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    font.setKerning(true);
    return font;
}

} // namespace

QString MetricCompatibleFamily(const QString& family)
{
    static const struct {
        const char16_t* Windows;
        const char16_t* Installed;
    } kFamilies[] = {
        { u"Times New Roman", u"Liberation Serif" },
        { u"Times", u"Liberation Serif" },
        { u"Arial", u"Liberation Sans" },
        { u"Helvetica", u"Liberation Sans" },
        { u"Courier New", u"Liberation Mono" },
        { u"Courier", u"Liberation Mono" },
    };
    // Matching ignores surrounding blanks and case, but an unmatched name is answered untrimmed.
    const QString trimmed = family.trimmed();
    for (const auto& f : kFamilies)
        if (trimmed.compare(QStringView(f.Windows), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(f.Installed);
    return family;
}

struct TTextLayout::TImpl {
    // One laid-out text: the lines placed within the width, and the box they
    // span horizontally and their total height.
    struct TLaidOut {
        // Each laid-out text owns its QTextLayout, built on the 96-dpi device so its measures
        // match Baseline.
        QTextLayout Layout { QString(), QFont(), LayoutDevice() };
        qreal Left = 0;
        qreal Right = 0;
        qreal Height = 0;
    };
    // Everything the lines depend on; the width only matters when wrapping
    // or aligning.
    struct TKey {
        QString Text;
        QString Family;
        float PixelSize = 0;
        TFontStyles Style = 0;
        TFontStretch Stretch = TFontStretch::Regular;
        bool Wrap = false;
        TTextAlign HAlign = TTextAlign::Leading;
        float Width = 0;
        friend bool operator==(const TKey&, const TKey&) = default;
    };
    struct TKeyHash {
        size_t operator()(const TKey& k) const
        {
            // Every field that operator== compares takes part, so equal keys hash alike.
            return qHashMulti(0, k.Text, k.Family, k.PixelSize, k.Style, int(k.Stretch), k.Wrap, int(k.HAlign), k.Width);
        }
    };
    // Laying out is most of the cost of drawing a short text, and canvases
    // draw the same few texts again and again: the most recent short texts
    // stay laid out. The cache starts over when full.
    static constexpr size_t kMaxCached = 64;
    static constexpr qsizetype kMaxCachedText = 256;

    std::unordered_map<TKey, std::unique_ptr<TLaidOut>, TKeyHash> Cache;
    std::unique_ptr<TLaidOut> Uncached;
    // Points into Cache or into Uncached; Update may clear the cache and then always sets this
    // again.
    TLaidOut* Current = nullptr;
    bool Dirty = true;
    QRectF Rect;
    qreal VerticalOffset = 0;

    static void LayOut(const TTextLayout& owner, TLaidOut& out)
    {
        QString text = owner.FText;
        // The pair "\r\n" is replaced first so it yields one separator, not two. Each break
        // becomes a QChar::LineSeparator, at which QTextLayout starts a new line within one
        // paragraph.
        text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        text.replace(u'\r', QChar::LineSeparator);
        text.replace(u'\n', QChar::LineSeparator);
        QTextLayout& layout = out.Layout;
        layout.setText(text);
        layout.setFont(MakeFont(owner.FFamily, owner.FPixelSize, owner.FStyle, owner.FStretch));
        QTextOption option;
        option.setWrapMode(owner.FWordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);

        const qreal maxW = owner.FMaxSize.Width;
        layout.beginLayout();
        qreal y = 0;
        // left starts at the maximum width and right at zero, so the first line sets both; the box
        // spans from the leftmost start to the rightmost end over all lines.
        qreal left = maxW;
        qreal right = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Without word wrap the line gets a width of 1e7 so no line wraps; the maximum width
            // still decides alignment.
            line.setLineWidth(owner.FWordWrap ? maxW : 1e7);
            const qreal w = line.naturalTextWidth();
            qreal x = 0;
            // Alignment uses the line's natural width. For example, with maxW 100 and w 40 a
            // centred line starts at x 30 and a trailing one at 60.
            if (owner.FHAlign == TTextAlign::Center)
                x = (maxW - w) / 2;
            else if (owner.FHAlign == TTextAlign::Trailing)
                x = maxW - w;
            line.setPosition(QPointF(x, y));
            left = std::min(left, x);
            right = std::max(right, x + w);
            y += line.height();
        }
        layout.endLayout();
        // An empty layout would otherwise leave left at maxW, so both are set to zero.
        if (layout.lineCount() == 0)
            left = right = 0;
        out.Left = left;
        out.Right = right;
        out.Height = y;
    }

    void Update(const TTextLayout& owner)
    {
        if (!Dirty)
            return;
        Dirty = false;
        if (owner.FText.size() <= kMaxCachedText) {
            // With leading alignment and no wrap the lines do not depend on the width. The key
            // then stores 0, so texts that differ only in maximum width share one entry.
            const bool widthMatters = owner.FWordWrap || owner.FHAlign != TTextAlign::Leading;
            TKey key { owner.FText, owner.FFamily, owner.FPixelSize, owner.FStyle, owner.FStretch, owner.FWordWrap, owner.FHAlign,
                widthMatters ? owner.FMaxSize.Width : 0.0f };
            auto known = Cache.find(key);
            if (known == Cache.end()) {
                // When full, the whole cache is dropped rather than one entry, which keeps it at
                // no more than 64 entries.
                if (Cache.size() >= kMaxCached)
                    Cache.clear();
                auto laidOut = std::make_unique<TLaidOut>();
                LayOut(owner, *laidOut);
                known = Cache.emplace(std::move(key), std::move(laidOut)).first;
            }
            Current = known->second.get();
        } else {
            // Texts longer than 256 characters are laid out anew into one reused slot each time
            // the layout is dirty.
            if (!Uncached)
                Uncached = std::make_unique<TLaidOut>();
            LayOut(owner, *Uncached);
            Current = Uncached.get();
        }
        const qreal maxH = owner.FMaxSize.Height;
        const qreal h = Current->Height;
        // Vertical alignment is applied here, outside the cache. For example, maxH 50 and a
        // 20-pixel text give an offset of 15 when centred and 30 when trailing; Rect's width is
        // clamped at zero.
        VerticalOffset = owner.FVAlign == TTextAlign::Center ? (maxH - h) / 2 : owner.FVAlign == TTextAlign::Trailing ? maxH - h : 0;
        Rect = QRectF(Current->Left, VerticalOffset, std::max<qreal>(0, Current->Right - Current->Left), h);
    }
};

TTextLayout::TTextLayout()
    : FImpl(std::make_unique<TImpl>())
{
}

TTextLayout::~TTextLayout() = default;

TTextLayout::TImpl& TTextLayout::Impl()
{
    // Lays out lazily: Update does nothing unless a setter has marked the layout dirty since the
    // last call.
    FImpl->Update(*this);
    return *FImpl;
}

void TTextLayout::Invalidate() { FImpl->Dirty = true; }

void TTextLayout::EndUpdate()
{
    // The counter never goes below zero on an unmatched EndUpdate.
    if (FUpdating > 0)
        --FUpdating;
}

void TTextLayout::SetText(const QString& text)
{
    if (text == FText)
        return;
    FText = text;
    Invalidate();
}

void TTextLayout::SetFont(const QString& family, float pixelSize, TFontStyles style)
{
    if (family == FFamily && pixelSize == FPixelSize && style == FStyle)
        return;
    FFamily = family;
    FPixelSize = pixelSize;
    FStyle = style;
    Invalidate();
}

void TTextLayout::SetFontStretch(TFontStretch stretch)
{
    if (stretch == FStretch)
        return;
    FStretch = stretch;
    Invalidate();
}

void TTextLayout::SetMaxSize(TSizeF size)
{
    if (size == FMaxSize)
        return;
    FMaxSize = size;
    Invalidate();
}

void TTextLayout::SetWordWrap(bool wrap)
{
    if (wrap == FWordWrap)
        return;
    FWordWrap = wrap;
    Invalidate();
}

void TTextLayout::SetHorizontalAlign(TTextAlign align)
{
    if (align == FHAlign)
        return;
    FHAlign = align;
    Invalidate();
}

void TTextLayout::SetVerticalAlign(TTextAlign align)
{
    if (align == FVAlign)
        return;
    FVAlign = align;
    Invalidate();
}

TRectF TTextLayout::TextRect() { return TRectF::FromQt(Impl().Rect); }

void TTextLayout::RenderLayout(TCanvas& canvas) { canvas.DrawTextLayout(*this); }

void TTextLayout::Draw(QPainter& painter)
{
    TImpl& impl = Impl();
    painter.setPen(QColor::fromRgba(FColor));
    // Lines already carry their horizontal positions; only TopLeft and the vertical offset are
    // added here.
    impl.Current->Layout.draw(&painter, QPointF(FTopLeft.X, FTopLeft.Y + impl.VerticalOffset));
}

float TTextLayout::Baseline(const QString& family, float pixelSize, TFontStyles style, TFontStretch stretch)
{
    // The font is measured on the same device as the layout, so the ascent matches the drawn
    // lines.
    QFontMetricsF metrics(MakeFont(family, pixelSize, style, stretch), LayoutDevice());
    return float(metrics.ascent());
}

} // namespace mirelo
