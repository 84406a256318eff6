#include "sample_scene/text_page.h"

#include "base/general_types.h"
#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "objects/vx_background.h"
#include "objects/vx_label.h"
#include "objects/vx_scrollbar.h"
#include "objects/vx_timer.h"
#include "objects/vx_track_bar.h"
#include "platform/bitmap.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/word_pages.h"

namespace mirelo::sample {

namespace {

// A system-font label; the text is the object's own.
TVXObjLabel* AddLabel(TVXScene& scene, const QString& name, const QString& text, float x, float y, int32_t w,
    int32_t h, int16_t size, uint32_t color)
{
    auto label = std::make_unique<TVXObjLabel>();
    label->FName = name;
    label->FTextID = text;
    label->Fx = x;
    label->Fy = y;
    label->FWidth = w;
    label->FHeight = h;
    label->FFontSize = size;
    label->FFontColor = color;
    label->FCurrentColor = color;
    label->FRegion = {x, y, x + float(w), y + float(h)};
    label->UpdateLocalRect();
    return static_cast<TVXObjLabel*>(scene.AddObject(std::move(label)));
}

void SetClickScript(TVXObjBase* obj, const QString& script)
{
    obj->SetEventMacro(EventSlotOfCode(ecClick), obj->CompileMacroText(script));
}

} // namespace

QString TypingScript()
{
    return QStringLiteral("If ORD($Key) = 8\n"
                          "Typed.Text := LEFT(Typed.Text, LEN(Typed.Text) - 1)\n"
                          "EndIf\n"
                          "If ORD($Key) >= 32\n"
                          "Typed.Text := Typed.Text + $Key\n"
                          "EndIf");
}

void BuildTextPage(TVXScene& scene)
{
    scene.SetDibAttr(PageWidth, PageHeight);
    scene.SetViewTo(PageWidth, PageHeight);

    auto back = std::make_unique<TVXObjBackground>();
    back->FName = QStringLiteral("Paper");
    back->SetSize(PageWidth, PageHeight);
    back->SetColor(RGBToColor(RedOf(TextPageColor), GreenOf(TextPageColor), BlueOf(TextPageColor)));
    scene.AddObject(std::move(back));

    // The title, bold with a soft shadow.
    TVXObjLabel* title = AddLabel(scene, TextTitleName, TextTitle, TextTitleX, TextTitleY, TextTitleWidth,
        TextTitleHeight, 28, TextTitleColor);
    title->FWrapText = false;
    title->FVAlign = 1;
    title->FShadow = true;
    title->FShadColor = 0x00A0A0A0;

    // A wrapped paragraph in a white, rounded frame, kept clear of the frame's
    // line (a label draws its text from its very edge).
    TVXObjLabel* frame = AddLabel(scene, QStringLiteral("ParagraphFrame"), QString(), 130, 100, 520, 150, 16, 0);
    frame->FFill = true;
    frame->FFillColor = 0x00FFFFFF;
    frame->FBorderSize = 2;
    frame->FBorderColor = 0x00C08040;
    frame->FRoundSize = 12;
    TVXObjLabel* paragraph = AddLabel(scene, TextParagraphName,
        QString::fromUtf8("Hôm nay chúng ta học tiếng Anh. Kéo thanh trượt bên dưới để đổi cỡ chữ của đoạn này, "
                          "và kéo thanh cuộn để đưa ngôi sao lên xuống."),
        142, 106, 496, 138, 16, 0x00303030);
    paragraph->FAlign = 0;
    paragraph->FFontBold = false;

    // The track bar sets the paragraph's size; its value is shown beside it.
    auto slider = std::make_unique<TVXObjTrackBar>();
    slider->FName = TextSliderName;
    slider->Fx = 130;
    slider->Fy = 265;
    slider->FWidth = 300;
    slider->FHeight = 24;
    slider->FPassColor = 0x00C08040;
    slider->FBorderColor = 0x00C08040;
    auto* sliderObj = scene.AddObject(std::move(slider));
    SetClickScript(sliderObj, KeyboardAwayScript + u'\n' + TextSliderScript);
    auto timer = std::make_unique<TVXObjTimer>();
    timer->FName = TextSliderFollowName;
    timer->FInterval = 5;
    timer->FAutoDie = false;
    auto* follow = scene.AddObject(std::move(timer));
    follow->SetEventMacro(EventSlotOfCode(ecUser), follow->CompileMacroText(TextSliderScript));
    TVXObjLabel* sliderValue = AddLabel(scene, TextSliderValueName, QString(), 450, 262, 80, 30, 16, 0x00C08040);
    sliderValue->FUseValue = true;
    sliderValue->FValue = 40;
    sliderValue->FWrapText = false;

    // The scroll bar moves a star up and down; its value is shown at its foot.
    auto bar = std::make_unique<TVXObjScrollbar>();
    bar->FName = TextBarName;
    bar->Fx = 680;
    bar->Fy = 100;
    bar->FWidth = 16;
    bar->FHeight = 200;
    bar->FColor = 0x00E0C8B0;
    bar->FThumbColor = 0x00C08040;
    auto* barObj = scene.AddObject(std::move(bar));
    SetClickScript(barObj, KeyboardAwayScript + QStringLiteral("\nScrolled.YPos := 100 + Bar.Position * 1.6\n"
                                                               "BarValue.Value := Bar.Position"));
    TVXObjLabel* scrolled = AddLabel(scene, TextScrolledName, QString::fromUtf8("★ Ngôi sao"), 705, 100, 150, 40,
        16, 0x0000A0E0);
    scrolled->FWrapText = false;
    TVXObjLabel* barValue = AddLabel(scene, QStringLiteral("BarValue"), QString(), 700, 268, 60, 30, 14, 0x00C08040);
    barValue->FUseValue = true;
    barValue->FWrapText = false;

    // Stacked fractions.
    TVXObjLabel* fractions = AddLabel(scene, TextFractionName, QStringLiteral("1/2 + 1/4 = 3/4"), 850, 95, 320, 70,
        22, 0x00205080);
    fractions->FWrapText = false;
    fractions->FUseFraction = true;
    fractions->FLineWidth = 2;

    // A greeting that rocks, a word that drifts to and fro.
    TVXObjLabel* rocking = AddLabel(scene, QStringLiteral("Rocking"), QString::fromUtf8("Xin chào!"), 880, 175, 200,
        50, 24, 0x000080FF);
    rocking->FWrapText = false;
    rocking->FRocking = true;
    rocking->FMinAngle = -8;
    rocking->FMaxAngle = 8;
    rocking->FDelta = 1;
    TVXObjLabel* drifting = AddLabel(scene, QStringLiteral("Drifting"), QString::fromUtf8("Bay lượn"), 850, 240, 120,
        36, 18, 0x00308030);
    drifting->FWrapText = false;
    drifting->FDx = 2;
    drifting->FRegion = {850, 240, 1180 - 120, 240};

    // Typing: a box that takes the on-screen keyboard when tapped; what is
    // typed while nothing has the focus lands in it too.
    TVXObjLabel* prompt = AddLabel(scene, QStringLiteral("Prompt"), QString::fromUtf8("Gõ chữ:"), 130, TextTypedY,
        110, TextTypedHeight, 18, 0x00303030);
    prompt->FWrapText = false;
    prompt->FAlign = 0;
    prompt->FVAlign = 1;
    AddTextBox(scene, TextTypedName, TextTypedX, TextTypedY, TextTypedWidth, TextTypedHeight, 16, 0x00000000, 1,
        0x00808080);
    if (TScriptRunner* runner = scene.ScriptRunner()) {
        scene.SetSceneMacro(SceneMacro::OnKeyPressed, runner->ParseMacroText(TypingScript(), false));
        // Positions are not stored: the start script sets the slider's.
        scene.SetSceneMacro(SceneMacro::OnInit, runner->ParseMacroText(TextStartScript, false));
    }
    // A tap beside the box and Escape put the keyboard away; so do the
    // objects that take a tap themselves (the bars, the label below).
    PutKeyboardAwayOnTaps(scene);

    // A label that lights up under the pointer and grows while pressed.
    TVXObjLabel* touch = AddLabel(scene, QStringLiteral("Touch"), QString::fromUtf8("Chạm vào tôi"), TextTouchX,
        TextTouchY, TextTouchWidth, TextTouchHeight, 18, 0x00803000);
    touch->FWrapText = false;
    touch->FSelColor = 0x000000E0;
    touch->FAutoScale = 1.2f;
    touch->SetSensitive(true);
    SetClickScript(touch, KeyboardAwayScript);
}

} // namespace mirelo::sample
