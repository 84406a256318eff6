#pragma once

// Pictures multiplied channel by channel with a colour: the modulate colour of
// the GPU canvas, with which one white glyph atlas is drawn in any colour.

#include "platform/canvas.h"
#include "platform/types.h"

#include <QImage>

#include <cstddef>

namespace mirelo::platform {

// source (premultiplied ARGB32) with every channel multiplied by the matching
// channel of the premultiplied color / 255, alpha included. A white picture of
// alpha a becomes color at alpha a.
QImage ModulateImage(const QImage& source, TAlphaColor color);

// ModulateImage through a small process-wide cache keyed by the source
// picture's cache key (which changes whenever the picture is written to) and
// the colour, so a glyph atlas is tinted once per colour and not per draw. The
// cache keeps at most kModulateCacheEntries pictures and kModulateCacheBytes
// bytes, dropping the least recently used first. The reference is valid until
// the next call. User-interface thread only.
const QImage& ModulatedImage(const QImage& source, TAlphaColor color);
void ClearModulatedImageCache();

inline constexpr size_t kModulateCacheEntries = 16;
inline constexpr size_t kModulateCacheBytes = size_t(64) * 1024 * 1024;

} // namespace mirelo::platform
