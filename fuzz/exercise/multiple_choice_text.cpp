// Multiple-choice texts: TQAExerciseModel::SetDataText over any UTF-16 text (the
// input bytes as little-endian code units), laid out and drawn, then picked,
// hinted, scored and revealed, with the checks that hold for every text.

#include "fuzz_support.h"

#include "exercise/exer_qas.h"
#include "graphics/dib_canvas.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace {

struct TQuestion {
    QString Text;
    QString Right; // the number of the right answer, as written
    QStringList Answers;
};

// Each question, its number and its answers, every segment ended by "\".
QString QuestionText(const std::vector<TQuestion>& questions)
{
    QString text;
    for (const TQuestion& q : questions)
        text += q.Text + u'\\' + q.Right + u'\\' + q.Answers.join(QStringLiteral("\r\n")) + u'\\';
    return text;
}

void Draw(mirelo::TQAExerciseModel& model)
{
    model.PrepareContext();
    mirelo::TDibCanvas& canvas = model.DibCanvas();
    if (!canvas.BeginScene())
        return;
    canvas.Clear();
    model.DrawControl(canvas);
    canvas.EndScene();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mirelo::fuzz::EnsureApplication(); // text layout and pictures
    const QString text = mirelo::fuzz::Utf16FromBytes(data, size);
    mirelo::TQAExerciseModel model({ 0, 0, 300, 200 });
    model.SetDataText(text);
    model.FlushLayout();
    const int32_t n = model.Count();
    if (n > mirelo::TQAExerciseModel::kMaxQuestions)
        std::abort();
    for (int32_t i = 0; i < n; ++i) {
        const mirelo::TQAQuestionItem* q = model.GetItem(i);
        if (!q || q->AnswerCount() > mirelo::TQAQuestionItem::kMaxAnswers || q->Region.Bottom < q->Region.Top)
            std::abort();
    }
    Draw(model);
    for (float y = 5; y < 200; y += 7)
        model.MouseDown(40, y, 0);
    model.Hint();
    model.ChangeOrigin(50);
    Draw(model);
    const float score = model.Done();
    if (!std::isfinite(score) || score > 1)
        std::abort();
    model.Answer();
    model.ReDo();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    const TQuestion fish { QStringLiteral("Where do fish live?"), QStringLiteral("2"),
        { QStringLiteral("in trees"), QStringLiteral("in water"), QStringLiteral("in the sky") } };
    const TQuestion vietnamese { QString::fromUtf8("Con mèo ở đâu?"), QStringLiteral("1"),
        { QString::fromUtf8("trên ghế"), QString::fromUtf8("dưới gầm bàn") } };
    const TQuestion odd { QStringLiteral("\r\n~Bmarked~N\r\n"), QStringLiteral("x"), { QString(), QStringLiteral("only") } };
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(QuestionText({ fish })));
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(QuestionText({ fish, vietnamese, odd })));
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(QuestionText({ fish }) + QStringLiteral("dangling\\1\\no end")));
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(QStringLiteral("\\\\\\\\\\\\")));
    // The system fonts load when the first text is measured: measure one now,
    // while the seeds are made, so that no input pays for it.
    mirelo::TDibCanvas().TextWidth(QStringLiteral("Aa"));
    return seeds;
}
