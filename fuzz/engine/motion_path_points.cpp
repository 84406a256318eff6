// The old point buffer of path movers (1,025 points of two i32): read it, turn
// it into a point list with every count the input's first word suggests, and
// write it back, which must give the same bytes.

#include "fuzz_support.h"

#include "engine/vx_path.h"
#include "platform/byte_reader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    mirelo::TPathPoints points {};
    if (!mirelo::ReadOldPathPoints(bytes, points))
        return 0;
    if (mirelo::WriteOldPathPoints(points) != bytes.left(mirelo::kOldPathPointsSize))
        std::abort();
    mirelo::TByteReader reader(bytes);
    const int32_t max = reader.I32();
    mirelo::TPathItemList list;
    list.SetItemsFromOldBuffer(points, max);
    if (list.Count() > mirelo::kOldPathPointCount)
        std::abort();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    mirelo::TPathPoints points {};
    seeds.push_back(mirelo::WriteOldPathPoints(points));
    for (int32_t i = 0; i < mirelo::kOldPathPointCount; ++i)
        points[size_t(i)] = mirelo::TPoint { i * 3, 1000 - i };
    points[0].X = 12; // read as the point count as well
    seeds.push_back(mirelo::WriteOldPathPoints(points));
    points[0].X = -1;
    points[1].Y = INT32_MIN;
    seeds.push_back(mirelo::WriteOldPathPoints(points));
    return seeds;
}
