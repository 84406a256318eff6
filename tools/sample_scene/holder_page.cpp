/*
 * Builds the holder page and the data table it reads. HolderStoryDocument assembles a formatted
 * document in an editor buffer through the Append helpers, and HolderRecords packs three exercise
 * records. WriteHolderTable stores them one per record in a DOC/EX/HELP table, putting the story
 * only into the first record's DOC. BuildHolderPage adds an ODF object for that table, a document
 * object showing record 1's DOC and an exercise holder reading EX and HELP. It also adds a bar and
 * buttons whose scripts switch, check and redo the exercise shown.
 */
#include "sample_scene/holder_page.h"

#include "base/general_types.h"
#include "document/fe_buffer.h"
#include "document/fe_equation_obj.h"
#include "document/fe_fonts.h"
#include "document/fe_image.h"
#include "document/fe_info.h"
#include "document/fe_obj_list.h"
#include "document/fe_shapes.h"
#include "document/fe_sound.h"
#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "equation/eq_text_run.h"
#include "equation/equation.h"
#include "graphics/vx_dib_obj.h"
#include "exercise/exercise_model.h"
#include "objects/exercise/exercise_record.h"
#include "objects/exercise/vx_document.h"
#include "objects/exercise/vx_exer_holder.h"
#include "objects/vx_background.h"
#include "objects/vx_label.h"
#include "objects/vx_odf.h"
#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "platform/bitmap.h"
#include "platform/font.h"
#include "sample_scene/sample_scene.h"
#include "sample_scene/worksheet_page.h"


namespace mirelo::sample {

namespace {

void AppendRun(TEditorInfo& info, const QString& text, int32_t format)
{
    TEditorBuffer& b = *info.eiBuffers;
    // Appends at the buffer's current end. The format index is narrowed to uint8_t, so only
    // indices below 256 are kept intact.
    b.InsertChar(reinterpret_cast<const char16_t*>(text.utf16()), uint8_t(format), int32_t(text.size()),
        b.TextLength());
}

void AppendParagraphEnd(TEditorInfo& info)
{
    AppendRun(info, QStringLiteral("\r\n"), 0);
}

// A floating object, anchored where the text ends now (it stands in no line).
void AppendFloating(TEditorInfo& info, std::unique_ptr<TObjectItem> obj)
{
    // The anchor is the current text length and no character is inserted, so a floating object
    // belongs to the text appended right after it.
    obj->Info.oiAnchorAt = uint32_t(info.eiBuffers->TextLength());
    info.eiObjects->AddNewObject(std::move(obj));
}

void AppendObject(TEditorInfo& info, std::unique_ptr<TObjectItem> obj)
{
    // An inline object is a character of code 1 in the text, with the object's ID passed in the
    // format argument. When the list does not add the object, nothing is inserted.
    TObjectItem* added = info.eiObjects->AddNewObject(std::move(obj));
    if (!added)
        return;
    const char16_t mark = 1;
    info.eiBuffers->InsertChar(&mark, added->Info.oiID, 1, info.eiBuffers->TextLength());
}

TCharFormat Format(int16_t height, uint8_t attr, TColor color)
{
    TCharFormat f;
    f.SetFaceName(QStringLiteral("DejaVu Sans"));
    f.ftHeight = height;
    f.ftAttr = attr;
    f.ftColor = color;
    f.ftScale = 100;
    return f;
}

// A sun over a green hill, 160 x 100.
QByteArray HillPicture()
{
    TBitmap bm(160, 100);
    for (int32_t y = 0; y < 100; ++y) {
        uint32_t* row = bm.ScanLine(y);
        for (int32_t x = 0; x < 160; ++x) {
            const int32_t dx = x - 110;
            const int32_t dy = y - 30;
            // The hill's top is a parabola peaking at row 70 at x = 80. At x = 20 it is 70 + 3600
            // / 200 = 88; at x = 0 it is 102, below the picture, so the far edges are all sky. The
            // sun, a disc of radius 18 round (110, 30), is tested first and covers both.
            const int32_t hill = 70 + (x - 80) * (x - 80) / 200;
            if (dx * dx + dy * dy <= 18 * 18)
                row[x] = 0xFFF0C020u;
            else if (y >= hill)
                row[x] = 0xFF40A040u;
            else
                row[x] = 0xFFB0D8F0u;
        }
    }
    TDibObject dib;
    dib.AssignBitmap(std::make_unique<TBitmap>(bm));
    QByteArray out;
    dib.SaveDexToBuffer(out, 100);
    return out;
}


} // namespace

QByteArray HolderStoryDocument()
{
    TEditorInfo info;
    // Formats are registered first so their indices can be passed to the runs.
    const int32_t title = info.eiFonts->AddFontFormat(Format(20, 1, 0x00804000));
    const int32_t body = info.eiFonts->AddFontFormat(Format(14, 0, 0));
    AppendRun(info, QString::fromUtf8("Buổi sáng "), title);
    // A speaker that plays the title's tone.
    AppendObject(info, std::make_unique<TSoundObject>(&info, 0, nullptr, ToneWav(300, 660)));
    AppendParagraphEnd(info);
    // The story's first letter as a large initial.
    TCaptionInfo initial;
    initial.ciText = u'T';
    initial.ciFormat = Format(40, 1, 0x00206080);
    initial.ciTransparent = 1;
    // The initial 'T' floats where the body run begins, so it reads with "he sun is up." as "The
    // sun".
    AppendFloating(info, std::make_unique<TCaptionObject>(&info, 0, nullptr, initial));
    AppendRun(info, QStringLiteral("he sun is up. The hill is green. Lan has two apples and Nam gives her three."),
        body);
    AppendParagraphEnd(info);
    TObjectInfo picture;
    picture.oiScale = 2;
    // oiScale is set on an info block passed by pointer, and the image data is HillPicture's
    // encoded picture.
    AppendObject(info, std::make_unique<TImageObj>(&info, 0, &picture, HillPicture()));
    AppendParagraphEnd(info);
    AppendRun(info, QStringLiteral("How many apples has Lan now? "), body);
    auto equation = std::make_unique<TEquation>();
    equation->Add(std::make_unique<TEQSimpleExpression>(QStringLiteral("2 + 3 = 5")));
    TFont font;
    font.SetFamily(QStringLiteral("DejaVu Sans"));
    font.SetSize(16);
    AppendObject(info, std::make_unique<TFEEquationObj>(&info, 0, std::move(equation), font));
    AppendParagraphEnd(info);
    // A red apple drawn as an ellipse, and a box that counts them.
    TDrawingInfo apple;
    apple.diStyle = 2;
    apple.diWidth = 2;
    apple.diLineColor = 0x00102080;
    apple.diFillColor = 0x002030D0;
    apple.diOutline = apple.diFill = 1;
    auto drawn = std::make_unique<TDrawingObj>(&info, 0, TRect {0, 0, 60, 56}, apple, nullptr);
    drawn->Info.oiWrapText = 1; // the line runs beside it
    // Clear of the page's edge, outline and all.
    drawn->Info.oiMargins.omLeft = 6;
    // The apple and the sum box both float, anchored at the same point just before the closing
    // sentence. The apple has text wrapping beside it, and the box is laid out at the right
    // margin.
    AppendFloating(info, std::move(drawn));
    TTextInfo box;
    box.tiFormat = Format(14, 1, 0x00204020);
    box.tiFill = 1;
    box.tiBackground = 0x00D0F0E0;
    box.tiFrame = 1;
    box.tiFrameColor = 0x00408040;
    box.tiAlignment = 1;
    TObjectInfo boxHeader;
    boxHeader.oiWidth = 160;
    boxHeader.oiHeight = 40;
    auto sum = std::make_unique<TTextObject>(&info, 0, &boxHeader, box, QStringLiteral("2 + 3 = 5"));
    sum->Info.oiLayout = 1; // at the right margin, its frame clear of the page's edge
    sum->Info.oiMargins.omRight = 6;
    AppendFloating(info, std::move(sum));
    AppendRun(info, QString::fromUtf8("Năm quả táo."), body);
    AppendParagraphEnd(info);
    return info.eiBuffers->GetData();
}

std::vector<QByteArray> HolderRecords()
{
    TExerciseRecord choice;
    choice.Style = 2;
    // Uses the same layout as ChoiceText: the question, the right answer's number, then the
    // answers split by CR LF; here 1 points at "green".
    choice.Data = ExerciseRecordTextData(
        QStringLiteral("What colour is the hill?\\1\\green\r\nred\r\nblue\\"));
    TExerciseRecord arrange;
    arrange.Style = 4;
    arrange.Data = ExerciseRecordTextData(HolderArrangerText);
    TExerciseRecord match;
    match.Style = 10;
    match.Option = 1u << 30;
    match.Data = WorksheetMatchData();
    // The order is the exercises' order: entry i pairs with help[i] in WriteHolderTable and with
    // the button "i + 1" on the page.
    return {PackExerciseRecord(choice), PackExerciseRecord(arrange), PackExerciseRecord(match)};
}

bool WriteHolderTable(const QString& path)
{
    auto fields = std::make_unique<TODFStructure>();
    fields->Add(odfMemo, QStringLiteral("DOC"), 0, 0);
    fields->Add(odfMemo, QStringLiteral("EX"), 0, 0);
    fields->Add(odfWideString, QStringLiteral("HELP"), 64, 0);
    fields->UpdatePosition();
    std::unique_ptr<TODFFile> table = TODFFile::CreateNew(path, std::move(fields));
    if (table->State() != 0)
        return false;
    const std::vector<QByteArray> records = HolderRecords();
    // The arranging exercise's help says how a line is moved.
    const QString help[] = {QString::fromUtf8("Chọn câu đúng."), HolderArrangeHelp(),
        QString::fromUtf8("Kéo chữ vào ô màu.")};
    for (size_t i = 0; i < records.size(); ++i) {
        // Each record is appended, filled and flushed in turn. Any failure returns false at once,
        // and the records flushed before it stay in the file.
        if (!table->AppendBlank())
            return false;
        if (i == 0) {
            const QByteArray story = HolderStoryDocument();
            // Memo style 2: a stored formatted document.
            if (table->SaveToMemo(u"DOC", story.constData(), uint32_t(story.size()), 2) != 0)
                return false;
        }
        if (table->SaveToMemo(u"EX", records[i].constData(), uint32_t(records[i].size()), 0) != 0)
            return false;
        table->Setfu(u"HELP", help[i]);
        if (!table->Flush())
            return false;
    }
    return true;
}

QString HolderArrangeHelp() { return QString::fromUtf8("Chạm chậm 2 lần để nhấc câu, rồi chạm chỗ mới."); }

std::vector<TSampleFile> HolderPageFiles()
{
    // Writes the table as HolderTableFile inside the folder the lambda is given.
    return WrittenFiles([](const QString& folder) { return WriteHolderTable(folder + u'/' + HolderTableFile); });
}

void BuildHolderPage(TVXScene& scene)
{
    scene.SetDibAttr(PageWidth, PageHeight);
    scene.SetViewTo(PageWidth, PageHeight);

    auto back = std::make_unique<TVXObjBackground>();
    back->FName = QStringLiteral("Desk");
    back->SetSize(PageWidth, PageHeight);
    // The low three bytes of HolderDeskColor are split into red, green and blue by shifts of 16, 8
    // and 0.
    back->SetColor(RGBToColor(HolderDeskColor >> 16 & 0xFF, HolderDeskColor >> 8 & 0xFF, HolderDeskColor & 0xFF));
    scene.AddObject(std::move(back));

    auto table = std::make_unique<TVXObjODF>();
    table->FName = HolderTableName;
    table->FFileName = HolderTableFile;
    scene.AddObject(std::move(table));

    auto story = std::make_unique<TVXObjDocument>();
    story->FName = HolderStoryName;
    story->Fx = HolderStoryX;
    story->Fy = HolderStoryY;
    story->FDatabaseName = HolderTableName;
    story->FFieldname = QStringLiteral("DOC");
    // Record 1 is the only record WriteHolderTable gives a DOC.
    story->FRecNo = 1;
    scene.AddObject(std::move(story))->SetSize(HolderStoryWidth, HolderStoryHeight);

    auto holder = std::make_unique<TVXObjExerHolder>();
    holder->FName = HolderName;
    holder->Fx = HolderX;
    holder->Fy = HolderY;
    holder->FMultiple = true;
    holder->FFontname = QStringLiteral("DejaVu Sans");
    holder->FFontSize = 16;
    holder->FODFName = HolderTableName;
    holder->FFieldname = QStringLiteral("EX");
    holder->FHelpname = QStringLiteral("HELP");
    // The lines of the arranging exercise come in the order of their text,
    // which is not theirs (a shuffle could give the right order at once);
    // "Làm lại" shuffles them.
    holder->FAutoShuffle = false;
    scene.AddObject(std::move(holder))->SetSize(HolderWidth, HolderHeight);

    // The bar: the help text of the exercise shown, or the mark of its check.
    const QString help = QStringLiteral("%1.Info := %2.HelpText\n%1.Color := %3")
                             .arg(HolderMarkName, HolderName)
                             .arg(HolderBarColor);
    AddPageButton(scene, HolderMarkName, QString(), HolderX, HolderMarkY, HolderWidth, HolderBarColor, QString());
    // Buttons are numbered from 1 while Index counts from 0. For example, i = 1 makes Show2,
    // captioned "2", which sets Index := 1 and then restores the help bar.
    for (int32_t i = 0; i < HolderRecordCount; ++i)
        AddPageButton(scene, QStringLiteral("Show%1").arg(i + 1), QString::number(i + 1),
            HolderX + HolderShowStep * float(i), HolderButtonY, HolderShowWidth, HolderBarColor,
            QStringLiteral("%1.Index := %2\n").arg(HolderName).arg(i) + help);
    // A ResultMark of exactly 1 shows the right text in HolderRightColor. Otherwise the mark is
    // ResultMark * 10 rounded, so a ResultMark of 0.5 shows 5, in HolderWrongColor.
    const QString check = QString::fromUtf8("%1.Status := \"Done\"\n"
                                            "If %1.ResultMark = 1\n"
                                            "%2.Info := \"Đúng rồi! Điểm: 10\"\n"
                                            "%2.Color := %3\n"
                                            "Else\n"
                                            "%2.Info := \"Điểm: \" + STR(ROUND(%1.ResultMark * 10)) + \". Bấm Làm lại để thử lại.\"\n"
                                            "%2.Color := %4\n"
                                            "EndIf")
                              .arg(HolderName, HolderMarkName)
                              .arg(HolderRightColor)
                              .arg(HolderWrongColor);
    AddPageButton(scene, HolderCheckName, QString::fromUtf8("Kiểm tra"), HolderCheckX, HolderButtonY, HolderKeyWidth,
        HolderBarColor, check);
    // Sets Status to "Redo" and puts the help text back in the bar in place of the mark.
    AddPageButton(scene, HolderAgainName, QString::fromUtf8("Làm lại"), HolderAgainX, HolderButtonY, HolderKeyWidth,
        HolderBarColor, QStringLiteral("%1.Status := \"Redo\"\n").arg(HolderName) + help);

    // The page opens on the first exercise, the one its button "1" shows
    // (adding them leaves the last one shown).
    SetPageScript(scene, SceneMacro::OnInit,
        QStringLiteral("%1.AddExercises := \"1, 2, 3\"\n%1.Index := 0\n").arg(HolderName) + help);
}

} // namespace mirelo::sample
