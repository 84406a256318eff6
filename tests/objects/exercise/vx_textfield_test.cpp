// The text field (kind 31): its record and property text, the answer check,
// the Text, Value and NumberInput codes, typing filters, one-character mode,
// wrapping and cutting, CR LF caret keys and deletion, clicks, clones and its
// rendered box. Texts are measured with a synthetic bitmap font (letters 6
// pixels wide, the blank 4, lines 10 high), the scene's own.

#include "objects/exercise/vx_textfield.h"

#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "property_access.h"
#include "graphics/dib_font.h"
#include "graphics/dib_font_builders.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "platform/bitmap.h"
#include "platform/control.h"
#include "platform/stream.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirelo {
namespace {

class TextfieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        Scene.SetScriptRunner(&DefaultMacroRunner());
        Scene.EnableExecuteCode = true;
        Font = test::LoadSyntheticFont();
        ASSERT_NE(Font, nullptr);
        Scene.Font = Font.get();
    }
    void TearDown() override { Scene.Font = nullptr; }

    // A w x h field with the scene's bitmap font, prepared for play.
    TVXObjTextfield* AddField(int32_t w = 100, int32_t h = 32)
    {
        auto owned = std::make_unique<TVXObjTextfield>();
        owned->FName = QStringLiteral("Answer");
        owned->FUseDibFont = true;
        owned->FFontName.clear();
        owned->Fx = 20;
        owned->Fy = 10;
        auto* field = static_cast<TVXObjTextfield*>(Scene.AddObject(std::move(owned)));
        field->SetSize(w, h);
        field->BeforePlay();
        return field;
    }

    static void Type(TVXObjTextfield& field, const QString& text)
    {
        for (QChar c : text)
            field.KeyPress(c);
    }
    static double Number(TVXObjBase& obj, uint16_t code) { return testing::Number(obj, code); }
    static QString Text(TVXObjBase& obj, uint16_t code) { return testing::Text(obj, code); }
    static void Write(TVXObjBase& obj, uint16_t code, double number, const QString& text = {})
    {
        testing::Write(obj, code, number, text);
    }
    // Counts the runs of OnChanged in the field's Tag.
    static void CountChanges(TVXObjTextfield& field)
    {
        ASSERT_TRUE(field.SetCustomMacro(1, field.CompileMacroText(QStringLiteral("Answer.Tag := Answer.Tag + 1"))));
        field.AnalyzeMacros();
    }

    std::unique_ptr<TDibFont> Font;
    TVXScene Scene;
};

TEST_F(TextfieldTest, PropertyTextAndRecordRoundTripByteForByte)
{
    TVXObjTextfield field;
    field.FName = QStringLiteral("Gap");
    field.FTextID = QString::fromUtf8("Tiếng Việt");
    field.SetSize(80, 24);
    field.FFontName = QStringLiteral("DejaVu Sans");
    field.FSize = 16;
    field.FColor = 0x00102030;
    field.FBorderSize = -2;
    field.FRoundSize = 4;
    field.FAlign = 1;
    field.FEnglish = true;
    field.FOneChar = true;
    field.SetValidChars(QStringLiteral("&#259#bc"));
    field.SetDecimalSepChar(QStringLiteral(",."));
    field.FCenter = {0.25f, 0.75f};
    field.FScaleX = 1.5f;
    field.FBuffer = QStringLiteral("typed"); // not stored
    const QStringList lines = field.PropertiesToText().split(QChar(13), Qt::SkipEmptyParts);
    const QStringList own = lines.mid(lines.size() - 37);
    EXPECT_EQ(own,
        (QStringList {"FontName:DejaVu Sans", "Size:16", "Bold:1", "Italic:0", "Color:$00102030", "UseDibFont:0",
            "BorderSize:-2", "BorderColor:$00000000", "RoundSize:4", "Fill:1", "FillColor:$00FFFFFF", "Align:1",
            "Outline:0", "OColor:$00FFFFFF", "Shadow:0", "SColor:$00000000", "CaseSens:0", "IgnoreSign:1",
            "English:1", "OneChar:1", "WrapText:1", "Upper:0", "Number:0", "BlinkColor:$000000FF", "LineBlink:0",
            "DecimalSepChar:,", "ValidChars:&#259#bc", "EnableEnterKey:0", "Angle:0.00", "Skew:0", "Orient:0",
            "SkewDis:0.00", "CenterX:0.25", "CenterY:0.75", "ScaleX:1.50", "ScaleY:1.00", "Proportional:0"}));

    const QByteArray record = testing::RecordOf(field);
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = Scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjTextfield*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FTextID, QString::fromUtf8("Tiếng Việt"));
    EXPECT_EQ(back->ValidChars(), QString::fromUtf8("ăbc"));
    EXPECT_TRUE(back->FBuffer.isEmpty());
    ASSERT_NE(back->Picture(), nullptr);
    EXPECT_EQ(back->Picture()->Width(), 80);
    EXPECT_EQ(testing::RecordOf(*back), record);
}

TEST_F(TextfieldTest, TextThatDoesNotConvertTakesTheReadDefaults)
{
    TVXObjTextfield field;
    const struct {
        const char* Key;
        const char* Value;
    } lines[] = {{"Size", "x"}, {"BorderSize", "?"}, {"RoundSize", "-5"}, {"Align", ""}, {"CenterX", "no"},
        {"ScaleY", "n"}, {"Angle", "a"}, {"Bold", "0"}, {"FillColor", "#FF00FF00"}};
    for (const auto& line : lines)
        field.SetPropertyFromText(QString::fromLatin1(line.Key), QString::fromLatin1(line.Value));
    EXPECT_EQ(field.FSize, 10); // not the 14 a new field has
    EXPECT_EQ(field.FBorderSize, 0);
    EXPECT_EQ(field.FRoundSize, 0);
    EXPECT_EQ(field.FAlign, 0);
    EXPECT_EQ(field.FCenter.X, 0.5f);
    EXPECT_EQ(field.FScaleY, 1.0f);
    EXPECT_EQ(field.FAngle, 0.0f);
    EXPECT_FALSE(field.FBold);
    // Every line recolours the brushes.
    EXPECT_EQ(field.FBrush.Color, ColorToAlphaColor(field.FFillColor));
}

TEST_F(TextfieldTest, TheAnswerCheck)
{
    TVXObjTextfield* field = AddField(300, 40);
    const struct {
        const char* Info;
        const char* Typed;
        bool English;
        bool CaseSensitive;
        bool IgnoreSigns;
        bool Equal;
    } cases[] = {
        {"", "", false, false, true, false}, // nothing typed is never right
        {"abc", "", false, false, true, false},
        {"Hello world", "hello, world!", false, false, true, true},
        {"Hello world", "hello, world!", false, true, true, false},
        {"Hello world", "hello, world!", false, false, false, false},
        {"yes\\yeah", "yes", false, false, true, false}, // no alternatives here
        {"yes\\yeah", "yes\\yeah", false, false, true, true},
        {"I am\\I'm", "i'm", true, false, true, true},
        {"I am\\I'm", "I am.", true, false, true, true},
        {"I am\\I'm", "I\u2019m", true, false, true, true},
        {"I am\\I'm", "i'm", true, true, true, true}, // A to Z never matter in English
        {"I am\\I'm", "you are", true, false, true, false},
        {"red\r\nblue\r\n", "Blue", true, false, true, true},
        {"Tiếng Việt", "TIẾNG VIỆT", false, false, true, false}, // only A to Z change case
        {"Tiếng Việt", "tiếng việt", false, false, true, true},
    };
    for (const auto& c : cases) {
        field->FTextID = QString::fromUtf8(c.Info);
        field->FEnglish = c.English;
        field->FCaseSensitive = c.CaseSensitive;
        field->FIgnoreSigns = c.IgnoreSigns;
        field->SetText(QString::fromUtf8(c.Typed));
        EXPECT_EQ(Number(*field, pcEqual), c.Equal ? 1 : 0) << c.Info << " / " << c.Typed;
    }
    EXPECT_EQ(TVXObjTextfield::CleanEnglishAnswer(QStringLiteral("I'm Tom, you know.")),
        QStringLiteral("I'm Tom  you know"));
    EXPECT_EQ(TVXObjTextfield::CleanEnglishAnswer(QStringLiteral("Tom 's cat;it ran:  far\r\n")),
        QStringLiteral("Tom's cat it ran far"));
}

TEST_F(TextfieldTest, TextValueAndNumberInputCodes)
{
    TVXObjTextfield* field = AddField(300, 40);
    CountChanges(*field);
    Write(*field, pcValue, 3.5);
    EXPECT_EQ(Text(*field, pcText), QStringLiteral("3,5"));
    Write(*field, pcDecimalSepChar, 0, QStringLiteral(".x"));
    EXPECT_EQ(Text(*field, pcDecimalSepChar), QStringLiteral("."));
    Write(*field, pcValue, 2.25);
    EXPECT_EQ(Text(*field, pcText), QStringLiteral("2.25"));
    Write(*field, pcText, 0, QStringLiteral("1 000,5"));
    EXPECT_EQ(Number(*field, pcValue), 1000.5);
    EXPECT_EQ(field->FTag, 3);
    Write(*field, pcText, 0, QStringLiteral("1 000,5")); // unchanged: no OnChanged
    EXPECT_EQ(field->FTag, 3);
    Write(*field, pcText, 0, QStringLiteral("abc"));
    EXPECT_EQ(Number(*field, pcValue), 0);

    Write(*field, pcNumberInput, 0.5);
    EXPECT_EQ(Number(*field, pcNumberInput), 1);
    Write(*field, pcNumberInput, -1);
    EXPECT_EQ(Number(*field, pcNumberInput), 0);

    // Upper case turns a to z only; a script's text is not filtered.
    field->FUpperCase = true;
    field->SetValidChars(QStringLiteral("x"));
    Write(*field, pcText, 0, QString::fromUtf8("quả táo"));
    EXPECT_EQ(field->FBuffer, QString::fromUtf8("QUả TáO"));
    EXPECT_EQ(field->CharPos(), field->FBuffer.size());
}

TEST_F(TextfieldTest, TypingFilters)
{
    TVXObjTextfield* field = AddField(300, 40);
    field->FNumberInput = true;
    field->SetDecimalSepChar(QStringLiteral(","));
    Type(*field, QStringLiteral("1,5,-.2"));
    EXPECT_EQ(field->FBuffer, QStringLiteral("1,52"));

    field->SetText(QString());
    field->FNumberInput = false;
    field->SetValidChars(QStringLiteral("&#259#bc"));
    Type(*field, QString::fromUtf8("aăbcdă"));
    EXPECT_EQ(field->FBuffer, QString::fromUtf8("ăbcă"));

    field->SetText(QString());
    field->SetValidChars(QString());
    field->FUpperCase = true;
    Type(*field, QString::fromUtf8("qă"));
    EXPECT_EQ(field->FBuffer, QString::fromUtf8("Qă"));

    // The program's filter and the read-only switch.
    field->FOnKeyPressed = [](TVXObjTextfield*, QChar& ch) {
        if (ch == u'!')
            ch = QChar();
        else if (ch == u'1')
            ch = u'7';
    };
    Type(*field, QStringLiteral("!1"));
    EXPECT_EQ(field->FBuffer, QString::fromUtf8("Qă7"));
    field->FReadOnly = true;
    Type(*field, QStringLiteral("z"));
    EXPECT_EQ(field->FBuffer, QString::fromUtf8("Qă7"));
    EXPECT_FALSE(field->GetKeyNeeded());

    // The OnKeyPress script sees the key as $Key and may change or drop it.
    field->FReadOnly = false;
    field->FOnKeyPressed = nullptr;
    field->SetEventMacro(EventSlotOfCode(ecUser),
        field->CompileMacroText(QStringLiteral("If $Key = \"x\"\n$Key := \"\"\nEndIf\n$Key := UPPER($Key)")));
    field->AnalyzeMacros();
    field->SetText(QString());
    Type(*field, QStringLiteral("axb"));
    EXPECT_EQ(field->FBuffer, QStringLiteral("AB"));

    // At most 255 typed characters.
    TVXObjTextfield* big = AddField(4000, 4000);
    big->FWrapText = false;
    big->SetSize(4000, 40);
    Type(*big, QString(300, u'x'));
    EXPECT_EQ(big->FBuffer.size(), 255);
}

TEST_F(TextfieldTest, OneCharacterBoxes)
{
    TVXObjTextfield* field = AddField(30, 30);
    field->SetOneChar(true);
    CountChanges(*field);
    Write(*field, pcText, 0, QStringLiteral("xyz"));
    EXPECT_EQ(field->FBuffer, QStringLiteral("x"));
    EXPECT_EQ(Number(*field, pcChar), u'x');
    Write(*field, pcText, 0, QString());
    EXPECT_EQ(field->FBuffer, QStringLiteral(" "));
    field->SetText(QStringLiteral("a"));
    const int32_t before = field->FTag;
    Type(*field, QStringLiteral("b"));
    EXPECT_EQ(field->FBuffer, QStringLiteral("b"));
    EXPECT_EQ(field->FTag, before + 1);
    Type(*field, QStringLiteral("b"));
    EXPECT_EQ(field->FTag, before + 1);
    Type(*field, QString::fromUtf8("ă")); // above 254: ignored
    EXPECT_EQ(field->FBuffer, QStringLiteral("b"));
    field->KeyPress(QChar(8));
    EXPECT_TRUE(field->FBuffer.isEmpty());
    EXPECT_EQ(Scene.FocusedObj(), field);
    EXPECT_EQ(field->FTag, before + 2);
    EXPECT_FALSE(field->GetControlKeysNeeded());

    // The pulsing frame while focused: 0 .. 10 and back.
    std::vector<int32_t> counts;
    TVXDibContext context(8, 8);
    for (int i = 0; i < 12; ++i) {
        field->Action(context);
        counts.push_back(field->FBlinkCount);
    }
    EXPECT_EQ(counts, (std::vector<int32_t> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8}));
}

TEST_F(TextfieldTest, WrappedTextIsCutToTheLinesThatFit)
{
    // Usable width 100 - 2 - 4 = 94: three 4-letter words a line (24 + 4 each);
    // usable height 32 - 2 = 30 with lines 10 high: three lines.
    TVXObjTextfield* field = AddField(100, 32);
    QString words;
    for (int i = 0; i < 12; ++i)
        words += QStringLiteral("aaaa ");
    field->SetText(words);
    EXPECT_EQ(field->FBuffer, words.left(45));
    ASSERT_EQ(field->Lines().Count(), 3);
    EXPECT_EQ(field->Lines().GetItems(0), QStringLiteral("aaaa aaaa aaaa "));
    EXPECT_EQ(field->Lines().GetData(1), 15);
    EXPECT_EQ(field->Lines().GetData(2), 30);

    // A word is never split: it moves to the next line.
    field->SetText(QStringLiteral("aaaa aaaa aaaa bbbbbb"));
    ASSERT_EQ(field->Lines().Count(), 2);
    EXPECT_EQ(field->Lines().GetItems(1), QStringLiteral("bbbbbb"));
    EXPECT_EQ(field->Lines().GetData(1), 15);

    // Single-line mode keeps what fits W - 4.
    TVXObjTextfield* single = AddField(40, 20);
    single->SetWrapText(false);
    single->SetText(QStringLiteral("abcdefgh"));
    EXPECT_EQ(single->FBuffer, QStringLiteral("abcdef"));
}

TEST_F(TextfieldTest, LineBreaksMoveAndDeleteAsOne)
{
    TVXObjTextfield* field = AddField(100, 60);
    field->FEnableEnterKey = true;
    field->SetFocus();
    Type(*field, QStringLiteral("ab\rcd"));
    EXPECT_EQ(field->FBuffer, QStringLiteral("ab\r\ncd"));
    ASSERT_EQ(field->Lines().Count(), 2);
    EXPECT_EQ(field->Lines().GetItems(0), QStringLiteral("ab\r\n"));
    EXPECT_EQ(field->CharPos(), 6);
    // On the second line, ten pixels down.
    EXPECT_EQ(field->CaretPosition(), (TPoint {12, 10}));
    EXPECT_EQ(Scene.CaretPos(), (TPoint {1 + 12 + 2, 10}));

    const struct {
        uint16_t Key;
        TShiftState Shift;
        int32_t Pos;
    } steps[] = {
        {vk::Left, 0, 5}, {vk::Left, 0, 4}, {vk::Left, 0, 2}, {vk::Right, 0, 4}, {vk::Up, 0, 0},
        {vk::End, 0, 2}, {vk::Down, 0, 6}, {vk::Home, 0, 4}, {vk::Home, ssCtrl, 0}, {vk::End, ssCtrl, 6},
    };
    for (const auto& step : steps) {
        field->KeyDown(step.Key, step.Shift);
        EXPECT_EQ(field->CharPos(), step.Pos) << "key " << step.Key;
    }
    field->KeyDown(vk::Home, 0);
    field->KeyPress(QChar(8)); // right after the break: both go
    EXPECT_EQ(field->FBuffer, QStringLiteral("abcd"));
    EXPECT_EQ(field->CharPos(), 2);
    Type(*field, QStringLiteral("\r"));
    field->KeyDown(vk::Left, 0);
    field->KeyDown(vk::Delete, 0);
    EXPECT_EQ(field->FBuffer, QStringLiteral("abcd"));
    // Without EnableEnterKey, Enter types nothing.
    field->FEnableEnterKey = false;
    Type(*field, QStringLiteral("\r"));
    EXPECT_EQ(field->FBuffer, QStringLiteral("abcd"));
}

TEST_F(TextfieldTest, ClicksPlaceTheCaret)
{
    TVXObjTextfield* field = AddField(100, 60);
    field->SetText(QStringLiteral("ab\r\ncd"));
    field->CaretToPoint(3, 2);
    EXPECT_EQ(field->CharPos(), 1);
    // Past the end of a line that is not the last: the end of that line.
    field->CaretToPoint(80, 2);
    EXPECT_EQ(field->CharPos(), 2);
    field->CaretToPoint(80, 12);
    EXPECT_EQ(field->CharPos(), 6);
    field->CaretToPoint(0, 45);
    EXPECT_EQ(field->CharPos(), 6);

    // A press focuses the field and places the caret (scene point: the
    // field stands at (20, 10), the text area 3 pixels in).
    field->SetCharPos(0);
    ASSERT_TRUE(field->MouseDown(20 + 3 + 1, 10 + 12));
    EXPECT_EQ(Scene.FocusedObj(), field);
    EXPECT_EQ(Scene.CaretOwner(), field);
    EXPECT_EQ(field->CharPos(), 5);

    // A box without wrapping has one line, centred in its height: a tap
    // under the first line's height still lands between its letters.
    TVXObjTextfield* single = AddField(100, 40);
    single->FWrapText = false;
    single->SetText(QStringLiteral("abcdef"));
    for (const int32_t y : {2, 20, 38}) {
        single->SetCharPos(0);
        single->CaretToPoint(11, y);
        EXPECT_EQ(single->CharPos(), 2) << y;
    }
}

// Whoever gives a field the focus (a press, a script, a worksheet opening a
// gap through the scene), the scene's caret takes the field's own height and
// place, not those of the field that had it before; typing moves it and
// keeps that height. A one-character box shows none.
TEST_F(TextfieldTest, TheFocusGivesTheCaretTheFieldsOwnHeightAndPlace)
{
    // One-line boxes: the caret is one line high, beside the line's text.
    TVXObjTextfield* tall = AddField(100, 32);
    tall->FWrapText = false;
    TVXObjTextfield* gap = AddField(80, 20);
    gap->FWrapText = false;
    gap->Fy = 60;
    gap->SetText(QStringLiteral("go"));
    TVXObjTextfield* box = AddField(20, 20);
    box->Fy = 90;
    box->FOneChar = true;
    tall->SetFocus();
    Type(*tall, QStringLiteral("abcd"));
    ASSERT_EQ(Scene.CaretHeight(), 10);
    ASSERT_EQ(Scene.CaretPos(), (TPoint {tall->FBorderSize + 24 + 2, 11}));

    Scene.SetFocus(gap);
    EXPECT_EQ(Scene.CaretOwner(), gap);
    EXPECT_TRUE(Scene.CaretShown());
    EXPECT_EQ(Scene.CaretHeight(), 10);
    // Where the field's caret index stands: after the text it was given.
    EXPECT_EQ(gap->CharPos(), 2);
    EXPECT_EQ(Scene.CaretPos(), (TPoint {gap->FBorderSize + 12 + 2, 5}));
    Type(*gap, QStringLiteral("es"));
    EXPECT_EQ(Scene.CaretPos(), (TPoint {gap->FBorderSize + 24 + 2, 5}));
    EXPECT_EQ(Scene.CaretHeight(), 10);

    Scene.SetFocus(box);
    EXPECT_FALSE(Scene.CaretShown());
    Scene.SetFocus(tall);
    EXPECT_TRUE(Scene.CaretShown());
    EXPECT_EQ(Scene.CaretHeight(), 10);
    EXPECT_EQ(Scene.CaretPos(), (TPoint {tall->FBorderSize + 24 + 2, 11}));
}

// The caret is one line of text high and stands beside the text of its line
// (not the whole height of a one-line box, not the room a tall line height
// leaves under the glyphs), and never reaches out of the box, also when the
// box is lower than a line (a gap of a worksheet in a large font).
TEST_F(TextfieldTest, TheCaretIsOneLineHighBesideItsTextAndInsideTheBox)
{
    struct TCase {
        const char* Name;
        int32_t H;
        bool Wrap;
        int32_t LinePixels; // 0: the font's
        bool SecondLine;
        int32_t CaretY;
        int32_t CaretH;
    };
    const TCase cases[] = {
        {"one line in a tall box", 40, false, 0, false, 15, 10},
        {"one line in a box lower than a line", 8, false, 0, false, 0, 8},
        {"wrapped, the font's lines", 40, true, 0, true, 10, 10},
        {"wrapped, lines taller than the glyphs", 60, true, 24, true, 24, 10},
        {"wrapped in a box lower than a line", 7, true, 0, false, 0, 7},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TVXObjTextfield* field = AddField(120, c.H);
        field->FWrapText = c.Wrap;
        field->FEnableEnterKey = true;
        field->FLineHeight = c.LinePixels;
        field->FByPixel = c.LinePixels != 0;
        field->SetBorderSize(0);
        field->SetFill(false);
        field->SetFocus();
        Type(*field, c.SecondLine ? QStringLiteral("ab\rcd") : QStringLiteral("ab"));
        const int32_t top = Scene.CaretPos().Y;
        const int32_t height = Scene.CaretHeight();
        EXPECT_EQ(top, c.CaretY);
        EXPECT_EQ(height, c.CaretH);
        EXPECT_GE(top, 0);
        EXPECT_LE(top + height, c.H) << "inside the box";
        // The rows the caret's line of text is drawn on lie beside the caret.
        const TBitmap& bm = *field->Picture()->Image();
        int32_t first = -1;
        int32_t last = -1;
        const int32_t from = c.SecondLine ? top : 0;
        for (int32_t y = from; y < bm.Height(); ++y)
            for (int32_t x = 0; x < bm.Width(); ++x)
                if (AlphaOf(bm.Pixel(x, y)) != 0) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
        ASSERT_GE(first, 0) << "the text is drawn";
        EXPECT_GE(first, top);
        if (c.CaretH == 10)
            EXPECT_LE(last, top + height - 1);
    }
}

TEST_F(TextfieldTest, ACloneHasTheSettingsAndAnEmptyText)
{
    TVXObjTextfield* field = AddField(100, 32);
    field->FTextID = QStringLiteral("answer");
    field->SetValidChars(QStringLiteral("&#259#b"));
    field->FNumberInput = true;
    field->FReadOnly = true;
    field->SetAngle(30);
    field->FDrawDots = true; // not copied
    field->SetText(QStringLiteral("typed"));
    CountChanges(*field);
    std::unique_ptr<TVXObjBase> copy = VXKinds::Find(kind::Textfield)->Copy(*field);
    auto* c = dynamic_cast<TVXObjTextfield*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->FBuffer.isEmpty());
    EXPECT_EQ(c->FTextID, QStringLiteral("answer"));
    EXPECT_EQ(c->ValidChars(), QString::fromUtf8("ăb"));
    EXPECT_TRUE(c->FNumberInput);
    EXPECT_TRUE(c->FReadOnly);
    EXPECT_EQ(c->FAngle, 30.0f);
    EXPECT_FALSE(c->FDrawDots);
    EXPECT_NE(c->GetCustomMacroIndex(1), nullptr);
    EXPECT_EQ(c->FStroke.Dash, TStrokeDash::Dot);
    ASSERT_NE(c->Picture(), nullptr);
    EXPECT_EQ(c->Picture()->Width(), 100);
}

TEST_F(TextfieldTest, TheBoxIsRenderedWithItsFrameFillAndText)
{
    TVXObjTextfield* field = AddField(40, 20);
    field->SetFillColor(0x00FFFFFF);
    field->SetBorderColor(0x000000FF); // red
    field->SetText(QStringLiteral("a"));
    const TBitmap& bm = *field->Picture()->Image();
    // The frame covers (0, 0, W - 1, H - 1): the last column and row stay clear.
    EXPECT_EQ(bm.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(bm.Pixel(38, 18), 0xFFFF0000u);
    EXPECT_EQ(bm.Pixel(39, 19) >> 24, 0u);
    EXPECT_EQ(bm.Pixel(30, 10), 0xFFFFFFFFu);
    // The letter's box of ink at x 3..8 from the top, drawn black.
    EXPECT_EQ(bm.Pixel(5, 0), 0xFF000000u);
    EXPECT_EQ(bm.Pixel(5, 3), 0xFF000000u);
    EXPECT_EQ(bm.Pixel(12, 3), 0xFFFFFFFFu);

    // An underlined field: no frame, no fill around it.
    field->SetFill(false);
    field->SetBorderSize(-2);
    EXPECT_EQ(bm.Pixel(30, 10) >> 24, 0u);
}

} // namespace
} // namespace mirelo
