// Status-checking, matching and multi-check texts: the same UTF-16 text (the
// input bytes as little-endian code units) read by each of the three models,
// laid out, drawn, pressed, scored and revealed.

#include "fuzz_support.h"

#include "exercise/exer_checker.h"
#include "exercise/exer_matcher.h"
#include "exercise/exer_multi_checks.h"
#include "graphics/dib_canvas.h"
#include "platform/clock.h"

#include <cmath>
#include <cstdlib>

using namespace mirelo;

namespace {

void Draw(TExerciseModel& m)
{
    // PrepareContext comes before the canvas is fetched; the control is drawn only if BeginScene
    // succeeds.
    m.PrepareContext();
    TDibCanvas& canvas = m.DibCanvas();
    if (canvas.BeginScene()) {
        canvas.Clear();
        m.DrawControl(canvas);
        canvas.EndScene();
    }
}

void Score(TExerciseModel& m)
{
    m.Hint();
    // The score must be finite and at most 1; no lower bound is checked here.
    const float score = m.Done();
    if (!std::isfinite(score) || score > 1)
        std::abort();
    m.Answer();
    m.ReDo();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const QString text = fuzz::Utf16FromBytes(data, size);

    TExerciseCheckerModel checker({ 0, 0, 200, 120 });
    // The status number is size % 4, in 0 to 3; for example, a 10-byte input gives 2.
    checker.SetStatusNumber(int32_t(size % 4));
    checker.SetDataText(text);
    // Each of three rows is pressed at x 180, then at x 60.
    for (float y : { 5.0f, 40.0f, 80.0f }) {
        checker.MouseDown(0, 180, y);
        checker.MouseDown(0, 60, y);
    }
    Draw(checker);
    Score(checker);

    // The random source is seeded with the input size, so the same input always gets the same
    // shuffle.
    platform::TRandom random { uint32_t(size) };
    TExerciseMatcherModel matcher({ 0, 0, 200, 120 });
    matcher.SetRandom(&random);
    matcher.SetDataText(text);
    matcher.Shuffle();
    for (float y : { 5.0f, 40.0f }) {
        // A drag starts just right of the left column and ends at x 190, 20 lower; then the left
        // column is pressed on the same row.
        matcher.MouseDown(0, matcher.LeftWidth() + 4, y);
        matcher.MouseMove(0, 190, y + 20);
        matcher.MouseUp(0, 190, y + 20);
        matcher.MouseDown(0, 10, y);
    }
    Draw(matcher);
    Score(matcher);

    TExerMultiCheckModel grid({ 0, 0, 200, 120 });
    // The style is size % 3, so the input length picks one of three styles.
    grid.SetStyle(TExerciseMultiCheckStyle(size % 3));
    grid.SetDataText(text);
    // Eight presses: two rows, each at four columns.
    for (float y : { 25.0f, 50.0f })
        for (float x : { 30.0f, 150.0f, 170.0f, 195.0f })
            grid.MouseDown(0, x, y);
    Draw(grid);
    Score(grid);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    // The application exists before the canvas measures text below.
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    for (const char* text : {
             "2\\The sun is cold.\r\n1\\Fish live in water.\r\n\\no number\r\n300\\low byte",
             "cat\r\ndog\r\nbird\\\r\n2,3,1\r\ncon chó\r\ncon chim\r\ncon mèo",
             "a\r\nb\\, x ,9\r\nR1",
             "Sentence\tĐúng\tSai\r\n10\\Mặt trời nóng.\r\n01\\Cá biết bay.\r\nno slash\r\n\\",
         })
        seeds.push_back(fuzz::BytesFromUtf16(QString::fromUtf8(text)));
    // A header split by a tab, then a line of 80 '1' digits ended by a backslash.
    seeds.push_back(fuzz::BytesFromUtf16(QStringLiteral("A\tB\r\n") + QString(80, u'1') + u'\\'));
    // Measuring once here loads the system fonts while seeding, so no input pays for it.
    TDibCanvas().TextWidth(QStringLiteral("Aa"));
    return seeds;
}
