#pragma once

// The Qt objects behind the platform's own types, for the platform's Qt
// backends (canvas, text layout, codecs) and for tests and benchmarks that
// compare with Qt directly. Nothing above the platform layer includes this.

#include "platform/bitmap.h"
#include "platform/path_data.h"

#include <QImage>
#include <QPainterPath>

class QWidget;

namespace mirelo {

class TControlHost;

struct TBitmap::TImpl {
    QImage Image; // always Format_ARGB32_Premultiplied, or null
};

struct TPathData::TImpl {
    QPainterPath Path;
};

// Reaches the Qt objects. The picture may be drawn on and its pixels changed,
// but its size and format only through SetImage, which keeps the bitmap's own
// record of its size.
struct TBitmapAccess {
    static const QImage& Image(const TBitmap& bitmap);
    static QImage& Image(TBitmap& bitmap);
    // Replaces the picture, converted to the premultiplied format when needed.
    static void SetImage(TBitmap& bitmap, QImage image);
    static const QPainterPath& Path(const TPathData& path);
};

// The native window of a control host.
struct TControlHostAccess {
    static QWidget& Widget(TControlHost& host);
};

namespace qt {

inline QWidget& Widget(TControlHost& host) { return TControlHostAccess::Widget(host); }

inline const QImage& Image(const TBitmap& bitmap) { return TBitmapAccess::Image(bitmap); }
inline QImage& Image(TBitmap& bitmap) { return TBitmapAccess::Image(bitmap); }
inline const QPainterPath& Path(const TPathData& path) { return TBitmapAccess::Path(path); }

// A bitmap holding the picture (converted to the premultiplied format).
inline TBitmap ToBitmap(QImage image)
{
    TBitmap bitmap;
    TBitmapAccess::SetImage(bitmap, std::move(image));
    return bitmap;
}

} // namespace qt

} // namespace mirelo
