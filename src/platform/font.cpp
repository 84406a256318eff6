#include "platform/font.h"

#include "platform/canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace mirelo {

// TFont

QString TFont::DefaultFamily() { return QStringLiteral("DejaVu Sans"); }

void TFont::SetFamily(const QString& family)
{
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
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return &device;
}

QFont MakeFont(const QString& family, float pixelSize, TFontStyles style)
{
    QFont font(family);
    font.setPointSizeF(std::max(0.01f, pixelSize) * 72.0 / 96.0);
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    font.setKerning(true);
    return font;
}

} // namespace

struct TTextLayout::TImpl {
    QTextLayout Layout { QString(), QFont(), LayoutDevice() };
    bool Dirty = true;
    QRectF Rect;
    qreal VerticalOffset = 0;

    void Update(const TTextLayout& owner)
    {
        if (!Dirty)
            return;
        Dirty = false;
        QString text = owner.FText;
        text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        text.replace(u'\r', QChar::LineSeparator);
        text.replace(u'\n', QChar::LineSeparator);
        Layout.setText(text);
        Layout.setFont(MakeFont(owner.FFamily, owner.FPixelSize, owner.FStyle));
        QTextOption option;
        option.setWrapMode(owner.FWordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        Layout.setTextOption(option);
        Layout.setCacheEnabled(true);

        const qreal maxW = owner.FMaxSize.Width;
        const qreal maxH = owner.FMaxSize.Height;
        Layout.beginLayout();
        qreal y = 0;
        qreal left = maxW;
        qreal right = 0;
        while (true) {
            QTextLine line = Layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(owner.FWordWrap ? maxW : 1e7);
            const qreal w = line.naturalTextWidth();
            qreal x = 0;
            if (owner.FHAlign == TTextAlign::Center)
                x = (maxW - w) / 2;
            else if (owner.FHAlign == TTextAlign::Trailing)
                x = maxW - w;
            line.setPosition(QPointF(x, y));
            left = std::min(left, x);
            right = std::max(right, x + w);
            y += line.height();
        }
        Layout.endLayout();
        if (Layout.lineCount() == 0) {
            left = right = 0;
        }
        const qreal h = y;
        VerticalOffset = owner.FVAlign == TTextAlign::Center ? (maxH - h) / 2 : owner.FVAlign == TTextAlign::Trailing ? maxH - h : 0;
        Rect = QRectF(left, VerticalOffset, std::max<qreal>(0, right - left), h);
    }
};

TTextLayout::TTextLayout()
    : FImpl(std::make_unique<TImpl>())
{
}

TTextLayout::~TTextLayout() = default;

TTextLayout::TImpl& TTextLayout::Impl()
{
    FImpl->Update(*this);
    return *FImpl;
}

void TTextLayout::Invalidate() { FImpl->Dirty = true; }

void TTextLayout::EndUpdate()
{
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
    impl.Layout.draw(&painter, QPointF(FTopLeft.X, FTopLeft.Y + impl.VerticalOffset));
}

float TTextLayout::Baseline(const QString& family, float pixelSize, TFontStyles style)
{
    QFontMetricsF metrics(MakeFont(family, pixelSize, style), LayoutDevice());
    return float(metrics.ascent());
}

} // namespace mirelo
