#pragma once

// Shared by the fuzz targets and their replay program.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

// Defined by each target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
std::vector<QByteArray> MireloFuzzSeeds();

namespace mirelo::fuzz {

// Creates the offscreen Qt application once (picture codecs and fonts need it).
void EnsureApplication();

} // namespace mirelo::fuzz
