#pragma once

// The outside measuring and drawing of an exercise model's texts, as its
// scene object offers them: a model's handler that calls the object's own
// (stored in the object, read at each call) with the object as the sender;
// none when the object's handler is empty, so that the model measures and
// draws by itself.

#include "exercise/exercise_model.h"

namespace mirelo {

inline TExerciseMeasureItem ForwardMeasureItem(TObject* sender, const TExerciseMeasureItem& stored)
{
    if (!stored)
        return nullptr;
    return [sender, &stored](TObject*, const TRectF& r, const QString& content, float& height) {
        stored(sender, r, content, height);
    };
}

inline TExerciseDrawItem ForwardDrawItem(TObject* sender, const TExerciseDrawItem& stored)
{
    if (!stored)
        return nullptr;
    return [sender, &stored](TObject*, TDibCanvas& canvas, const TRectF& r, const QString& content, float& height) {
        stored(sender, canvas, r, content, height);
    };
}

} // namespace mirelo
