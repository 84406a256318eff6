// Path text: the bytes as 8-bit text (as symbol tables store it) read into a
// path. Whatever is read writes back into text that reads in full to the
// same entries, and every entry is finite.

#include "fuzz_support.h"

#include "platform/path_data.h"

#include <cmath>
#include <cstdlib>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    TPathData path;
    path.SetData(text);
    for (const TPathPoint& e : path.Entries())
        if (!std::isfinite(e.Point.X) || !std::isfinite(e.Point.Y))
            std::abort();
    TPathData back;
    if (!back.SetData(path.Data()) || back.Entries() != path.Entries())
        std::abort();
    (void)path.GetBounds();
    path.Scale(0.08f, 0.08f);
    path.Translate(1, -1);
    (void)path.Data();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    TPathData p;
    p.MoveTo({ 81.73828125f, 144.7265625f });
    p.CurveTo({ 81.73828125f, 154.6224f }, { 78.2552f, 163.0534f }, { 71.2890625f, 170.01953125f });
    p.QuadCurveTo({ 10, 10 }, { 0.1f, 1e-7f });
    p.LineTo({ -3e38f, 1e20f });
    p.ClosePath();
    seeds.push_back(p.Data().toLatin1());
    p.Clear();
    p.AddRectangle({ 1, 2, 30, 40 });
    p.AddEllipse({ 0, 0, 20, 10 });
    p.AddArc({ 50, 50 }, { 20, 10 }, 200, 140);
    seeds.push_back(p.Data().toLatin1());
    // Every command the reader knows, absolute and relative, numbers run together.
    seeds.push_back("M0,0 L10,0 H20 V5 C1,2 3,4 5,6 S7,8 9,10 Q1,1 2,2 T3,3 Z "
                    "m1,1 l1-1h2v-2c.5.5 1e1,2E-1 3,3s1,1 2,2q1,1 2,2t1,1z A10,10 30 1 0 50,50 a5,3 0 0120,0");
    seeds.push_back("M1,1 2,2 3,3 4,4 5,5");
    return seeds;
}
