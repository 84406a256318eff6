// Data texts of property animations (the value of an "Animation:" line):
// TVXAnimator::SetDataString over any UTF-16 text (the input bytes as
// little-endian code units), with the checks that hold for every text: the
// model's settings stay in range, and the animator's own text reads back into
// the same text when its names hold no field or line separators.

#include "fuzz_support.h"

#include "engine/vx_animation.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = mirelo::fuzz::Utf16FromBytes(data, size);
    mirelo::TVXAnimator animator(nullptr);
    animator.SetDataString(text);
    const mirelo::TAnimationModel& model = animator.Model();
    if (model.Duration() < mirelo::TAnimationModel::kMinDuration
        || model.Duration() > mirelo::TAnimationModel::kMaxDuration)
        std::abort();
    if (model.InterpolationIndex() < 0 || model.InterpolationIndex() > 10 || model.AnimationTypeIndex() < 0
        || model.AnimationTypeIndex() > 2)
        std::abort();
    const QString written = animator.GetDataString();
    auto clean = [](const QString& name) {
        return !name.contains(u';') && !name.contains(u'\r') && !name.contains(u'\n');
    };
    if (clean(animator.AnimationName()) && clean(animator.PropertyName())) {
        mirelo::TVXAnimator again(nullptr);
        again.SetDataString(written);
        if (again.GetDataString() != written)
            std::abort();
    }
    // A running model ticked to its end (the shortest duration keeps it quick).
    animator.Model().SetDuration(5);
    animator.Model().Start();
    for (int32_t i = 0; i < 12 && animator.Model().Running(); ++i)
        animator.Model().ProcessTick(animator.Model().CurrentTime(), 1);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    mirelo::TVXAnimator animator(nullptr);
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(animator.GetDataString()));
    animator.SetAnimationName(QStringLiteral("fade"));
    animator.SetPropertyName(QStringLiteral("Opacity"));
    animator.Model().SetStopValue(100);
    animator.Model().SetDuration(30);
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(animator.GetDataString()));
    animator.SetAnimationName(QString::fromUtf8("trượt"));
    animator.SetPropertyName(QStringLiteral("XPos"));
    animator.Model().SetStartValue(-12.5f);
    animator.Model().SetStopValue(3e12f);
    animator.Model().SetAutoReverse(true);
    animator.Model().SetLoop(true);
    animator.Model().SetAnimationTypeIndex(2);
    animator.Model().SetInterpolationIndex(8);
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(animator.GetDataString()));
    // Short lines, empty fields, a comma decimal and out-of-range indexes.
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(QStringLiteral("move;XPos;1")));
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(QStringLiteral("a;b;;1,5;x;0;-3;1;0;3;11;extra\r\nline")));
    return seeds;
}
