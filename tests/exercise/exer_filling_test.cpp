// The gap-filling exercise: its markup, the items of the seven styles, the
// layout of blanks, labels and lines, the picture pages and the scores.

#include "exercise/exer_filling.h"

#include "exercise_test_support.h"
#include "graphics/large_image.h"

#include <QStringList>

#include <memory>

namespace mirelo {
namespace {

using Kind = TFillingRun::TKind;
using Font = TFillingRun::TFont;
using Colour = TFillingRun::TColour;
using Style = TExerciseFillingType;

class GapFilling : public test::ExerciseTest {
protected:
    void SetUp() override
    {
        test::ExerciseTest::SetUp();
        FChecks = test::SolidStrip(20, { test::kGrey, test::kGreen, test::kBlue, test::kRed });
    }

    std::unique_ptr<TExerFillingModel> Make(Style style, const QString& text, float w = 200, float h = 300)
    {
        auto m = std::make_unique<TExerFillingModel>(TRectF { 0, 0, w, h });
        UseSynth(*m);
        m->SetIndentFontname(QStringLiteral("Synth"));
        m->SetTitleFontname(QStringLiteral("Synth"));
        m->SetBitmapCheck(FChecks.get());
        m->SetBitmapQA(FChecks.get());
        m->SetStyle(style);
        m->SetDataText(text);
        m->UpdateControl();
        return m;
    }
    static TRectF Gap(const TExerFillingModel& m, int32_t i) { return m.GetItem(i)->frEditor->Region(); }
    static QString Answer(const TExerFillingModel& m, int32_t i) { return m.GetItem(i)->frEditor->Answer(); }

    std::unique_ptr<TDEXImage> FChecks;
};

TEST_F(GapFilling, MarkupBecomesRuns)
{
    const auto runs = ParseFillingText(QStringLiteral("~1.~ [Big] (note) _it_ {u}\t#a[b]\\c#|x\r\n`T i`"));
    struct Expect {
        Kind kind;
        const char* text;
        Font font;
        Colour colour;
    };
    const Expect expected[] = {
        { Kind::Label, "1.", Font::Normal, Colour::Text },
        { Kind::Word, " ", Font::Normal, Colour::Text },
        { Kind::Word, "Big", Font::Bold, Colour::Title },
        { Kind::Word, " ", Font::Normal, Colour::Text },
        { Kind::Word, "(note)", Font::Normal, Colour::Bold },
        { Kind::Word, " ", Font::Normal, Colour::Text },
        { Kind::Word, "it", Font::Italic, Colour::Text },
        { Kind::Word, " ", Font::Normal, Colour::Text },
        { Kind::Word, "u", Font::Underline, Colour::Text },
        { Kind::Tab, "", Font::Normal, Colour::Text },
        { Kind::Blank, "ab\\c", Font::Normal, Colour::Text },
        { Kind::Bar, "", Font::Normal, Colour::Text },
        { Kind::Word, "x", Font::Normal, Colour::Text },
        { Kind::NewLine, "", Font::Normal, Colour::Text },
        { Kind::Title, "T i", Font::Normal, Colour::Text },
    };
    ASSERT_EQ(runs.size(), std::size(expected));
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].Kind, expected[i].kind) << i;
        EXPECT_EQ(runs[i].Text, QString::fromUtf8(expected[i].text)) << i;
        if (runs[i].Kind == Kind::Word) {
            EXPECT_EQ(runs[i].Font, expected[i].font) << i;
            EXPECT_EQ(runs[i].Colour, expected[i].colour) << i;
        }
    }
    // The answer keeps the font marks; the measured text does not.
    EXPECT_EQ(runs[10].Answer, QStringLiteral("a[b]\\c"));
    // An unclosed blank makes nothing.
    EXPECT_EQ(ParseFillingText(QStringLiteral("a #open")).back().Kind, Kind::Word);
}

TEST_F(GapFilling, EachStyleMakesItsItems)
{
    const QString text = QStringLiteral("One #go\\went# two # # three #X# four #x#");
    struct Case {
        Style style;
        TExerComplexItemType type;
        std::vector<const char*> answers;
        std::vector<int32_t> groups;
    };
    const Case cases[] = {
        { Style::efsNormal, TExerComplexItemType::diEdit, { "go\\went", " ", "X", "x" }, {} },
        { Style::efsNormalEx, TExerComplexItemType::diEdit, { "go\\went", " ", "X", "x" }, {} },
        { Style::efsBlank, TExerComplexItemType::diEdit, { "go\\went", " ", "X", "x" }, {} },
        { Style::efsCheck, TExerComplexItemType::diCheck, { "2", "2", "1", "1" }, {} },
        { Style::efs3States, TExerComplexItemType::diCheck, { "0", "0", "1", "1" }, {} },
        { Style::efsOption, TExerComplexItemType::diCheck, { "2", "2", "1", "1" }, { 1, 1, 2, 2 } },
        { Style::efsRepair, TExerComplexItemType::diCheck,
            { "2", "go\\went", "1", "", "2", "X", "2", "x" }, {} },
    };
    for (const Case& c : cases) {
        auto m = Make(c.style, text, 400);
        ASSERT_EQ(m->ItemCount(), int32_t(c.answers.size())) << int(c.style);
        EXPECT_EQ(m->ExerciseStyle(), uint8_t(c.style));
        for (int32_t i = 0; i < m->ItemCount(); ++i) {
            const bool repairGap = c.style == Style::efsRepair && i % 2 == 1;
            EXPECT_EQ(m->GetItem(i)->frStyle, repairGap ? TExerComplexItemType::diEdit : c.type) << i;
            EXPECT_EQ(Answer(*m, i), QString::fromUtf8(c.answers[size_t(i)])) << int(c.style) << " " << i;
            EXPECT_EQ(m->GetItem(i)->frEditor->Tag, i);
            if (!c.groups.empty())
                EXPECT_EQ(static_cast<TExerciseCheck*>(m->GetItem(i)->frEditor)->GroupID(), c.groups[size_t(i)]);
        }
        if (c.style == Style::efsRepair) {
            auto* box = static_cast<TExerciseCheck*>(m->GetItem(0)->frEditor);
            EXPECT_EQ(box->RepairBox, m->GetItem(1)->frEditor);
            EXPECT_EQ(m->GetItem(0)->RepairItem, m->GetItem(1));
            EXPECT_FALSE(m->GetItem(1)->frEditor->Visible());
        }
    }
}

TEST_F(GapFilling, GapWidthsFollowTheirAnswers)
{
    const QString text = QStringLiteral("#go# #abcdefghijklmnopqrst\\ab#");
    // Each gap as wide as its longest alternative + a blank + 8, at least 50.
    auto m = Make(Style::efsNormal, text, 400);
    EXPECT_EQ(Gap(*m, 0).Width(), 50);
    EXPECT_EQ(Gap(*m, 1).Width(), 20 * test::kLetter + 2 + 8);
    auto ex = Make(Style::efsNormalEx, text, 400);
    EXPECT_EQ(Gap(*ex, 0).Width(), 70);
    EXPECT_EQ(Gap(*ex, 1).Width(), 70);
    // A blank gap reaches to 20 units before the right edge.
    auto blank = Make(Style::efsBlank, QStringLiteral("ab #x#"), 400);
    EXPECT_EQ(Gap(*blank, 0).Right, 380);
}

TEST_F(GapFilling, LabelsMakeAColumnForTheText)
{
    auto probe = SynthCanvas();
    probe->Font().SetStyle(fsBold);
    const QString wide(20, u'w');
    ASSERT_EQ(probe->TextWidth(wide), 60) << "the bold Synth face is 3 units a letter";
    auto m = Make(Style::efsNormal, QStringLiteral("~wwwwwwwwwwwww~#a#\r~") + wide + QStringLiteral("~#b#"), 400);
    EXPECT_EQ(m->Indent(), 72);
    EXPECT_EQ(Gap(*m, 0).Left, 77);
    EXPECT_EQ(Gap(*m, 1).Left, 77);
    EXPECT_EQ(Gap(*m, 1).Top - Gap(*m, 0).Top, m->LineHeight());
    // Without labels the column starts 12 + 5 in; without the column at 5.
    EXPECT_EQ(Gap(*Make(Style::efsNormal, QStringLiteral("#a#"), 400), 0).Left, 17);
    auto flat = std::make_unique<TExerFillingModel>(TRectF { 0, 0, 400, 300 });
    UseSynth(*flat);
    flat->SetEnableIndent(false);
    flat->SetDataText(QStringLiteral("#a#"));
    flat->UpdateControl();
    EXPECT_EQ(Gap(*flat, 0).Left, 5);
}

TEST_F(GapFilling, BlanksThatDoNotFitMoveOrShrink)
{
    // Column 17..195 (178 wide). Words of 16 and 17 letters and their blanks
    // bring the pen from 17 to 120; a word of 10 letters more to 152, where a
    // 50-unit blank no longer fits and goes to the next line.
    const QString words = QString(16, u'a') + u' ' + QString(17, u'b') + u' ';
    auto moved = Make(Style::efsNormal, words + QString(10, u'c') + QStringLiteral(" #go#"));
    EXPECT_EQ(Gap(*moved, 0).Left, 17);
    EXPECT_GT(Gap(*moved, 0).Top, 0);
    // A blank wider than half the column, overflowing by less than a quarter,
    // is shortened to end 8 units before the edge.
    auto shortened = Make(Style::efsNormal, words + QStringLiteral("#") + QString(30, u'x') + QStringLiteral("#"));
    const TRectF gap = Gap(*shortened, 0);
    EXPECT_EQ(gap.Left, 120);
    EXPECT_EQ(gap.Right, 195 - 8);
    EXPECT_LT(gap.Top, float(shortened->LineHeight()));
}

TEST_F(GapFilling, ClosingPunctuationStaysOnItsLine)
{
    // The line is full up to 194; a "." word does not fit but stays, a word
    // "xy" goes to the next line and pushes the blank after it.
    const QString full = QString(16, u'a') + u' ' + QString(17, u'b') + u' ' + QString(24, u'c') + u' ';
    auto stop = Make(Style::efsNormal, full + QStringLiteral(". #go#"));
    EXPECT_EQ(Gap(*stop, 0).Left, 17); // the dot's word and its blank went with it
    auto word = Make(Style::efsNormal, full + QStringLiteral("xy #go#"));
    EXPECT_EQ(Gap(*word, 0).Left, 17 + 2 * test::kLetter + 2);
    EXPECT_EQ(Gap(*word, 0).Top, Gap(*stop, 0).Top);
}

TEST_F(GapFilling, LineHeightsAndTheBoxStylesStartLower)
{
    auto gaps = Make(Style::efsNormal, QStringLiteral("#a#"));
    EXPECT_EQ(gaps->LineHeight(), 12);
    auto boxes = Make(Style::efsCheck, QStringLiteral("#x#"));
    EXPECT_EQ(boxes->LineHeight(), 24); // the 20-unit box picture + 4
    const TRectF box = boxes->GetItem(0)->frEditor->Region();
    EXPECT_EQ(box.Top, 8 + (12 - 20) / 2.0f);
    EXPECT_EQ(box.Height(), 20);
    auto tall = std::make_unique<TExerFillingModel>(TRectF { 0, 0, 200, 300 });
    UseSynth(*tall);
    tall->SetMinimumLineHeight(30);
    tall->SetDataText(QStringLiteral("#a#\r#b#"));
    tall->UpdateControl();
    EXPECT_EQ(tall->LineHeight(), 30);
    EXPECT_EQ(Gap(*tall, 1).Top - Gap(*tall, 0).Top, 30);
    // A multiplier of 0 still leaves lines one unit high, and pages bounded.
    tall->SetMinimumLineHeight(0);
    tall->SetLineMultiply(0);
    tall->SetIndentFontname(QStringLiteral("none"));
    tall->SetTitleFontname(QStringLiteral("none"));
    tall->UpdateControl();
    EXPECT_GE(tall->LineHeight(), 1);
}

TEST_F(GapFilling, LongTextsAreCutIntoPages)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line #a#\r");
    auto m = Make(Style::efsNormal, text);
    ASSERT_NE(m->Picture(), nullptr);
    // 1024 div 12 = 85 lines to a page; 200 lines and two more make 3 pages.
    EXPECT_EQ(m->Picture()->SubImageCount(), 3);
    EXPECT_EQ(m->ExerciseHeight(), 202 * 12);
    EXPECT_EQ(Gap(*m, 199).Top, 199 * 12 + 11 - 11 - 1);
    // Hidden, the picture goes; shown again it is laid out.
    m->SetVisible(false);
    EXPECT_EQ(m->Picture(), nullptr);
    m->SetVisible(true);
    EXPECT_NE(m->Picture(), nullptr);
}

TEST_F(GapFilling, SentenceBoxesAndCorrectionsScore)
{
    auto m = Make(Style::efsRepair, QStringLiteral("I #goes\\go# home. She # # too."), 400);
    ASSERT_EQ(m->ItemCount(), 4);
    auto* wrongSentence = static_cast<TExerciseCheck*>(m->GetItem(0)->frEditor);
    auto* rightSentence = static_cast<TExerciseCheck*>(m->GetItem(2)->frEditor);
    const TRectF b0 = wrongSentence->Region();
    m->MouseDown(0, b0.Left + 5, b0.Top + 5);
    m->MouseDown(0, b0.Left + 5, b0.Top + 5); // ticked, then crossed
    EXPECT_EQ(wrongSentence->CheckValue(), 2);
    EXPECT_TRUE(m->GetItem(1)->frEditor->Visible());
    m->GetItem(1)->frEditor->SetText(QStringLiteral("go"));
    const TRectF b2 = rightSentence->Region();
    m->MouseDown(0, b2.Left + 5, b2.Top + 5);
    // Both boxes and both corrections count; the correction of a sentence
    // that is right expects nothing (its blank holds only a blank).
    EXPECT_EQ(m->Done(), 1.0f);
}

TEST_F(GapFilling, EditContentsGoToTheGapsByIndex)
{
    auto m = Make(Style::efsNormal, QStringLiteral("#a# #b# #c#"), 400);
    m->SetEditContents(QStringLiteral("x\r\ny\r\nz"));
    EXPECT_EQ(m->GetEditContents(), QStringLiteral("x\r\ny\r\nz\r\n"));
    m->SetEditContents(QString());
    EXPECT_EQ(m->GetItem(0)->frEditor->Text(), QStringLiteral("x"));
    m->SetDotColor(0x123456);
    EXPECT_EQ(static_cast<TExerciseEdit*>(m->GetItem(2)->frEditor)->DotColor(), 0x123456u);
}

TEST_F(GapFilling, StyleAndExerciseStyleSetTheBoxOptions)
{
    TExerFillingModel m({ 0, 0, 100, 100 });
    m.SetStyle(Style::efsOption);
    EXPECT_EQ(m.Options(), dmOptionCheck);
    m.SetStyle(Style::efs3States);
    EXPECT_EQ(m.Options(), dmThreeState);
    m.SetExerciseStyle(3);
    EXPECT_EQ(m.Style(), Style::efsCheck);
    EXPECT_EQ(m.Options(), dmNormalCheck);
    m.SetStyle(Style::efsNormal);
    EXPECT_EQ(m.Options(), 0);
    m.SetExerciseStyle(4);
    EXPECT_EQ(m.Options(), dmOptionCheck);
}

} // namespace
} // namespace mirelo
