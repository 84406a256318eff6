// The question bank and the questioner: the bank form, the questioner data in
// its three versions, question buttons, clicks and scores.

#include "exercise/exer_questions.h"

#include "exercise_test_support.h"
#include "graphics/large_image.h"
#include "graphics/vx_dib_obj.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <memory>

namespace mirelo {
namespace {

using test::MakeBitmap;
using test::MakeDib;
using test::TempFolder;

// Tests the question bank and the questioner model. A bank saves to a buffer, a stream and a file,
// and reads back with its questions renumbered by position. Answers are checked loosely. The
// questioner's data block round-trips in its current form and in the older forms that Legacy
// builds. Sample builds the fixture most tests start from, and Click drives one button through a
// mouse down and up. The last test follows clicks, Done scoring, wrong marks, ReDo and Answer in
// that order.
std::unique_ptr<TExerQuestionItem> Question(const QString& q, const QStringList& answers)
{
    auto item = std::make_unique<TExerQuestionItem>();
    item->Question = q;
    for (const QString& a : answers)
        item->AddAnswer(a);
    return item;
}

class Questioner : public test::ExerciseTest {
protected:
    // A questioner over a 200 x 300 picture with a shared picture of two
    // frames (each 20 x 20) and buttons 1, 2 and 9; a bank of two questions.
    std::unique_ptr<TExerQuestionerModel> Sample()
    {
        auto m = std::make_unique<TExerQuestionerModel>(TRectF { 0, 0, 200, 150 });
        UseSynth(*m);
        // Each pixel holds its x in the second byte and y modulo 256 in the lowest, at full alpha,
        // so different places in the picture have different colours.
        auto bm = MakeBitmap(200, 300, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y % 256); });
        auto picture = std::make_unique<TLargeImage>(TExerComplexModel::kStripLimit);
        picture->SplitFromBitmap(*bm);
        m->SetPicture(std::move(picture));
        // Two 20-wide frames side by side: the first is blue and the second green.
        m->SetQuestionDib(MakeDib(40, 20, [](int32_t x, int32_t) { return x < 20 ? test::kBlue : test::kGreen; }));
        m->AddItem({ 0, 200, 100, 220 }, QStringLiteral("title:1-2"), TExerComplexItemType::diTrack, 0);
        // The captions are question numbers. The third button names question 9, which does not
        // exist in a two-question bank, and the click test depends on that.
        m->AddButton(10, 10, QStringLiteral("1"));
        m->AddButton(50, 10, QStringLiteral("2"));
        m->AddButton(90, 10, QStringLiteral("9"));
        m->Questions().Add(Question(QStringLiteral("What colour is the sky?"), { QStringLiteral("blue"), QStringLiteral("xanh") }));
        m->Questions().Add(Question(QStringLiteral("Con mèo?"), { QStringLiteral("cat") }));
        // The second question gets a sound value so the round-trip test can see it survive.
        m->Questions().GetQuestion(1)->QuesSound = 7;
        return m;
    }
    // The data of m in version 1 or 2: no text colour, short buttons.
    static QByteArray Legacy(TExerQuestionerModel& m, const char* sig)
    {
        // The current block is the source: its header fields are read back and rewritten under the
        // old signature.
        const QByteArray full = m.GetDataBuffer(100);
        TByteReader r(full);
        // Skips the 6-byte signature. The fields that follow take 16 bytes, so the header ends at
        // 22, and the 4-byte text colour ends at 26.
        r.Skip(6);
        TExerDataHeader head;
        head.Size6 = r.U32();
        head.Size10 = r.U32();
        head.ItemCount = r.U16();
        head.ButtonCount = r.U16();
        head.Strips = r.U16();
        head.Scale = r.U16();
        QByteArray out;
        TByteWriter w(out);
        WriteExerDataHeader(w, sig, head);
        // Copies the picture and the shared picture from offset 26, which leaves out the text
        // colour that old versions do not have.
        w.Bytes(full.mid(26, qsizetype(head.Size6 + head.Size10)));
        for (int32_t i = 0; i < m.ItemCount(); ++i)
            m.GetItem(i)->WriteToBuffer(w);
        for (int32_t i = 0; i < m.ButtonCount(); ++i)
            m.GetButton(i)->SaveToBuffer(w, true);
        // The question bank comes last, after the buttons.
        w.Bytes(m.GetQuestionBuffer());
        return out;
    }
    static void Click(TExerQuestionerModel& m, int32_t b)
    {
        const TRect r = m.GetButton(b)->Region();
        // Down and up at the same point 2 pixels inside the button's corner, so the pair counts as
        // a click on that button.
        m.MouseDown(0, float(r.Left) + 2, float(r.Top) + 2);
        m.MouseUp(0, float(r.Left) + 2, float(r.Top) + 2);
    }
};

TEST_F(Questioner, BankRoundTripsAndRenumbers)
{
    TExerQuestionList empty;
    const QByteArray none = empty.SaveToBuffer();
    // Even an empty bank saves a 14-byte block starting with the four-byte signature, and loading
    // it succeeds with no questions.
    EXPECT_EQ(none.size(), 14);
    EXPECT_EQ(none.left(4), QByteArray("RVQ\0", 4));
    TByteReader r0(none);
    EXPECT_TRUE(empty.LoadFromBuffer(r0));
    EXPECT_EQ(empty.Count(), 0);

    TExerQuestionList bank;
    for (int i = 0; i < 3; ++i) {
        auto q = Question(QStringLiteral("Q%1").arg(i), { QStringLiteral("a"), QString() });
        // The item indexes 40, 41 and 42 are not kept: loading numbers questions by position from
        // 1, so the third question reads back as 3.
        q->ItemIndex = 40 + i;
        bank.Add(std::move(q));
    }
    bank.GetQuestion(2)->AddPicture(MakeBitmap(16, 8, [](int32_t, int32_t) { return test::kGreen; }));
    bank.GetQuestion(2)->AnsSound = 0xDEADBEEF;
    const QByteArray bytes = bank.SaveToBuffer();
    // The reported data size must match the saved bytes exactly, since readers skip by these
    // sizes.
    EXPECT_EQ(uint32_t(bytes.size()), bank.GetDataSize());
    // Record of "Q0": 16 + 6 + answers (2 + 4) and (2 + 2).
    EXPECT_EQ(bank.GetQuestion(0)->GetDataSize(), 16u + 6 + 6 + 4);

    TExerQuestionList read;
    TByteReader r(bytes);
    ASSERT_TRUE(read.LoadFromBuffer(r));
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.GetQuestion(2)->ItemIndex, 3);
    EXPECT_EQ(read.GetQuestion(2)->AnsSound, 0xDEADBEEFu);
    // An empty answer is kept as an entry rather than dropped.
    EXPECT_EQ(read.GetQuestion(0)->Answers, (QStringList { QStringLiteral("a"), QString() }));
    ASSERT_NE(read.GetQuestion(2)->Picture(), nullptr);
    EXPECT_EQ(read.GetQuestion(2)->Picture()->Width(), 16);
    EXPECT_EQ(read.GetQuestion(1)->Picture(), nullptr);
    // Saving what was read gives the same bytes, so the format loses nothing.
    EXPECT_EQ(read.SaveToBuffer(), bytes);

    // Streams and files carry the same bytes; a cut bank reads as nothing.
    TMemoryStream s;
    ASSERT_TRUE(read.SaveToStream(s));
    // A value written after the bank checks that loading stops at the bank's end and does not read
    // to the end of the stream.
    s.WriteU32(0xABCD);
    s.SetPosition(0);
    TExerQuestionList fromStream;
    ASSERT_TRUE(fromStream.LoadFromStream(s));
    EXPECT_EQ(s.Position(), bytes.size());
    TempFolder dir;
    ASSERT_TRUE(read.SaveToFile(dir.File(QStringLiteral("bank.rvq"))));
    TExerQuestionList fromFile;
    EXPECT_TRUE(fromFile.LoadFromFile(dir.File(QStringLiteral("bank.rvq"))));
    EXPECT_EQ(fromFile.Count(), 3);
    EXPECT_FALSE(fromFile.LoadFromFile(dir.File(QStringLiteral("missing.rvq"))));
    // The cuts fall inside the signature, just past the empty-bank size, partway through a record,
    // and one byte short. Each one must fail.
    for (qsizetype cut : { qsizetype(3), qsizetype(15), qsizetype(40), bytes.size() - 1 }) {
        const QByteArray part = bytes.left(cut);
        TByteReader c(part);
        EXPECT_FALSE(fromFile.LoadFromBuffer(c)) << cut;
        // A refused load leaves the three questions from the earlier file load in place.
        EXPECT_EQ(fromFile.Count(), 3);
    }
}

TEST_F(Questioner, QuestionsCheckTolerantlyAndNeedAnAnswer)
{
    auto q = Question(QStringLiteral("Where?"), { QStringLiteral("in the house"), QStringLiteral("at home") });
    q->CurrentAnswer = QStringLiteral("At home.");
    // Case and the final full stop are ignored, so "At home." matches "at home". A part of an
    // answer, such as "home", does not match.
    EXPECT_TRUE(q->Check());
    q->CurrentAnswer = QStringLiteral("home");
    EXPECT_FALSE(q->Check());
    auto none = Question(QStringLiteral("?"), {});
    none->CurrentAnswer = QStringLiteral("anything");
    // A question with no answers can never be right, whatever is typed.
    EXPECT_FALSE(none->Check());
}

TEST_F(Questioner, DataRoundTripsByteForByte)
{
    auto m = Sample();
    // A text colour is set so the block is written in the current version, which stores it.
    m->SetButtonTextColor(0x00FF00);
    const QByteArray data = m->GetDataBuffer(100);
    ASSERT_FALSE(data.isEmpty());
    auto read = std::make_unique<TExerQuestionerModel>(TRectF { 0, 0, 200, 150 });
    ASSERT_TRUE(read->SetDataBuffer(data));
    EXPECT_FALSE(read->OldVersion());
    EXPECT_EQ(read->ButtonCount(), 3);
    EXPECT_EQ(read->QuestionCount(), 2);
    EXPECT_EQ(read->GetQuestion(1)->QuesSound, 7u);
    EXPECT_EQ(read->ButtonTextColor(), 0x00FF00u);
    // On loading, the button shares the questioner's picture and does not own a copy.
    EXPECT_EQ(read->GetButton(0)->DibObj(), read->QuestionDib());
    EXPECT_FALSE(read->GetButton(0)->OwnPicture());
    // A width of 20 is one frame of the 40-wide shared picture.
    EXPECT_EQ(read->GetButton(0)->Width(), 20);
    EXPECT_EQ(read->GetDataBuffer(100), data);
}

TEST_F(Questioner, OldVersionsAndSignatures)
{
    auto m = Sample();
    // Both old signatures are accepted in upper or lower case.
    for (const char* sig : { "RVJ", "WQXQE", "rvj", "wqxqe" }) {
        auto read = std::make_unique<TExerQuestionerModel>(TRectF { 0, 0, 200, 150 });
        ASSERT_TRUE(read->SetDataBuffer(Legacy(*m, sig))) << sig;
        EXPECT_TRUE(read->OldVersion());
        ASSERT_EQ(read->ButtonCount(), 3);
        // Short buttons take their frame count from the shared picture, which reports two frames
        // here.
        EXPECT_EQ(read->GetButton(2)->Frames(), 2);
        EXPECT_EQ(read->QuesDibFrameCount(), 2);
        EXPECT_EQ(read->QuestionCount(), 2);
    }
    QByteArray lower = m->GetDataBuffer(100);
    // A lower-case current signature is still read as the current version.
    lower.replace(0, 5, "rvkqe");
    auto read = std::make_unique<TExerQuestionerModel>(TRectF { 0, 0, 200, 150 });
    ASSERT_TRUE(read->SetDataBuffer(lower));
    EXPECT_FALSE(read->OldVersion());
    EXPECT_EQ(read->QuesDibFrameCount(), 1);

    // Refused blocks leave the questioner as it was.
    for (const QByteArray& bad : { QByteArray("RVQ\0\0\0", 6) + lower.mid(6), QByteArray("RVKQEX") + lower.mid(6),
             lower.left(25), lower.left(lower.size() - 1) }) {
        // The bad blocks are the bank's signature, a six-letter signature, a block cut short of
        // the 26-byte header and colour, and a block one byte short. Each must leave the buttons
        // and questions untouched.
        EXPECT_FALSE(read->SetDataBuffer(bad));
        EXPECT_EQ(read->ButtonCount(), 3);
        EXPECT_EQ(read->QuestionCount(), 2);
    }
}

TEST_F(Questioner, ButtonsStoredWithoutFramesShowTheSharedPicture)
{
    auto m = Sample();
    QByteArray data = m->GetDataBuffer(100);
    // The first button's frame count (after the header, colour, picture, the
    // shared picture and the item) is 0.
    TByteReader r(data);
    r.Skip(6);
    const uint32_t pictureSize = r.U32();
    const uint32_t sharedSize = r.U32();
    // The button's offset: the 26 bytes of header and colour, the two picture sizes read from the
    // header, then the one item.
    const qsizetype button = 26 + pictureSize + sharedSize + m->GetItem(0)->GetSize();
    // Both bytes of the frame count are cleared, so the count reads as 0.
    data[button + 6] = 0;
    data[button + 7] = 0;
    auto read = std::make_unique<TExerQuestionerModel>(TRectF { 0, 0, 200, 150 });
    ASSERT_TRUE(read->SetDataBuffer(data));
    // A count of 0 falls back to the shared picture: two frames, each 20 wide.
    EXPECT_EQ(read->GetButton(0)->Frames(), 2);
    EXPECT_EQ(read->GetButton(0)->Width(), 20);
}

TEST_F(Questioner, ClicksOpenQuestionsAndDoneMarksWrongButtons)
{
    auto m = Sample();
    auto wrong = test::SolidStrip(6, { test::kRed });
    m->SetWrongBitmap(wrong.get());
    QList<int32_t> opened;
    // Records which question each click opens, by its item index.
    m->OnClick = [&opened](TObject*, TExerQuestionItem* q) { opened << q->ItemIndex; };
    m->SetQuestionBuffer(m->GetQuestionBuffer()); // numbers the questions
    // Button 1 reads "2" and opens question 2. Button 2's "9" opens nothing. Button 0 opens
    // question 1. That gives the order {2, 1}.
    Click(*m, 1);
    Click(*m, 2); // question 9 does not exist
    Click(*m, 0);
    EXPECT_EQ(opened, (QList<int32_t> { 2, 1 }));
    EXPECT_EQ(m->MouseMove(0, 12, 12), 4);

    // "Blue" passes because case is ignored, and "dog" fails, so one right out of two scores 0.5.
    m->GetQuestion(0)->CurrentAnswer = QStringLiteral("Blue");
    m->GetQuestion(1)->CurrentAnswer = QStringLiteral("dog");
    EXPECT_EQ(m->Done(), 0.5f);
    EXPECT_FALSE(m->GetButton(0)->Wrong());
    EXPECT_TRUE(m->GetButton(1)->Wrong());
    // Only the button of the failed question is marked. The button with no question is never
    // marked.
    EXPECT_FALSE(m->GetButton(2)->Wrong());
    test::RenderModel(*m);
    const TRect r1 = m->GetButton(1)->Region();
    // A marked button is drawn with the wrong bitmap, red here, at its top-left corner.
    EXPECT_EQ(test::PixelAt(*m, float(r1.Left) + 1, float(r1.Top) + 1), test::kRed);
    // The mark stays when a later check finds the question right.
    m->GetQuestion(1)->CurrentAnswer = QStringLiteral("cat");
    EXPECT_EQ(m->Done(), 1.0f);
    EXPECT_TRUE(m->GetButton(1)->Wrong());
    // ReDo clears the marks and the typed answers.
    m->ReDo();
    EXPECT_FALSE(m->GetButton(1)->Wrong());
    EXPECT_EQ(m->GetQuestion(1)->CurrentAnswer, QString());
    // Answer fills in each question's first answer and moves the exercise to the answered state.
    m->Answer();
    EXPECT_EQ(m->GetQuestion(0)->CurrentAnswer, QStringLiteral("blue"));
    EXPECT_EQ(m->Status(), TExerciseState::esAnswered);
    // Clicks open questions in every state.
    Click(*m, 0);
    EXPECT_EQ(opened.size(), 3);

    auto bare = std::make_unique<TExerQuestionerModel>(TRectF { 0, 0, 100, 100 });
    // With no questions, Done scores 0 and the state stays at doing.
    EXPECT_EQ(bare->Done(), 0);
    EXPECT_EQ(bare->Status(), TExerciseState::esDoing);
}

} // namespace
} // namespace mirelo
