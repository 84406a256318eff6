#pragma once

// Shared by the fuzz targets and their replay program.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// Defined by each target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
std::vector<QByteArray> MireloFuzzSeeds();

namespace mirelo::fuzz {

// Creates the offscreen Qt application once (picture codecs and fonts need it).
void EnsureApplication();

// The input bytes as little-endian UTF-16 code units (an odd last byte is left
// out), for targets that read texts.
QString Utf16FromBytes(const uint8_t* data, size_t size);
// A text as the bytes Utf16FromBytes reads back: the seeds of those targets.
QByteArray BytesFromUtf16(const QString& text);

} // namespace mirelo::fuzz
