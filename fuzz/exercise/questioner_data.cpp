// Questioner data: TExerQuestionerModel::SetDataBuffer over any bytes; a
// refused block must leave the questioner as it was, and a taken one is
// clicked, answered, scored, written again and read back.

#include "fuzz_support.h"

#include "exercise/exer_questions.h"
#include "platform/byte_reader.h"
#include "worksheet_seeds.h"

#include <cstdlib>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    TExerQuestionerModel m({ 0, 0, 120, 100 });
    // A single button labelled "1" is added first, so a refused block can be checked for leaving
    // it alone.
    m.AddButton(1, 2, QStringLiteral("1"));
    if (!m.SetDataBuffer(data, size)) {
        // After a refusal the questioner must still hold that one button with its text; an empty
        // input is exempt.
        if (size > 0 && (m.ButtonCount() != 1 || m.GetButton(0)->Text() != QStringLiteral("1")))
            std::abort();
        return 0;
    }
    int32_t opened = 0;
    // Every click must name a question numbered from 1 to QuestionCount; the handler answers it
    // with its own question text, decodes its picture and counts the opening.
    m.OnClick = [&opened, &m](TObject*, TExerQuestionItem* q) {
        if (!q || q->ItemIndex < 1 || q->ItemIndex > m.QuestionCount())
            std::abort();
        q->CurrentAnswer = q->Question;
        q->Picture();
        ++opened;
    };
    // At most eight buttons are clicked, each one unit inside its top-left corner in view
    // coordinates (top minus the origin's Y), with a press and a release at the same point.
    for (int32_t i = 0; i < m.ButtonCount() && i < 8; ++i) {
        const TRect r = m.GetButton(i)->Region();
        m.MouseDown(0, float(r.Left) + 1, float(r.Top) + 1 - m.Origin().Y);
        m.MouseUp(0, float(r.Left) + 1, float(r.Top) + 1 - m.Origin().Y);
    }
    fuzz::Exercise(m);
    const QByteArray again = m.GetDataBuffer(100);
    // A non-empty buffer written again must be accepted by a fresh model and keep the same number
    // of questions.
    if (!again.isEmpty()) {
        TExerQuestionerModel copy({ 0, 0, 120, 100 });
        if (!copy.SetDataBuffer(again) || copy.QuestionCount() != m.QuestionCount())
            std::abort();
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    TExerQuestionerModel m({ 0, 0, 120, 100 });
    m.SetPicture(fuzz::SeedPicture(120, 160, TExerQuestionerModel::kStripLimit));
    // The first seed holds only the picture.
    seeds.push_back(m.GetDataBuffer(100));
    // The second seed adds a question picture, three buttons (one labelled "x"), a question with
    // two answers and a picture, an empty question, and the shared seed items.
    m.SetQuestionDib(fuzz::SeedButtonPicture());
    m.AddButton(10, 10, QStringLiteral("1"));
    m.AddButton(40, 10, QStringLiteral("2"));
    m.AddButton(70, 10, QStringLiteral("x"));
    auto q = std::make_unique<TExerQuestionItem>();
    q->Question = QStringLiteral("Bầu trời màu gì?");
    q->AddAnswer(QStringLiteral("blue"));
    q->AddAnswer(QStringLiteral("xanh"));
    TBitmap bm(6, 4);
    bm.Clear(0xFF3366CC);
    q->AddPicture(std::make_unique<TBitmap>(bm));
    m.Questions().Add(std::move(q));
    m.Questions().Add(std::make_unique<TExerQuestionItem>());
    fuzz::AddSeedItems(m);
    const QByteArray full = m.GetDataBuffer(100);
    seeds.push_back(full);
    // Version 1: no text colour, short buttons.
    QByteArray old;
    TByteWriter w(old);
    TByteReader r(full);
    // The header is read back from the full buffer: 6 bytes skipped, two U32 sizes, then four U16
    // values.
    r.Skip(6);
    TExerDataHeader head;
    head.Size6 = r.U32();
    head.Size10 = r.U32();
    head.ItemCount = r.U16();
    head.ButtonCount = r.U16();
    head.Strips = r.U16();
    head.Scale = r.U16();
    // The header is rewritten under the "RVJ" tag with the values just read.
    WriteExerDataHeader(w, "RVJ", head);
    // The copied block is Size6 + Size10 bytes long.
    w.Bytes(full.mid(26, qsizetype(head.Size6 + head.Size10)));
    for (int32_t i = 0; i < m.ItemCount(); ++i)
        m.GetItem(i)->WriteToBuffer(w);
    // The buttons are saved with the flag set to true, which gives the short records.
    for (int32_t i = 0; i < m.ButtonCount(); ++i)
        m.GetButton(i)->SaveToBuffer(w, true);
    // The question buffer comes last, after the items and buttons.
    w.Bytes(m.GetQuestionBuffer());
    seeds.push_back(old);
    return seeds;
}
