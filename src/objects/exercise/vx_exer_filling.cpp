/*
 * Connects a gap-filling exercise model to a scene object. The constructor fixes the kind and
 * builds the worksheet parts, and CreateModel makes a TExerFillingModel sized to the object. Every
 * getter and setter forwards to that model through FillingModel, giving an empty string or 0 when
 * no model exists. Text from the property table waits in FOrgText (SetStoredText) and reaches
 * SetDataText only once ReadFromStream has finished the record, or at BeforePlay. CopyFrom drops
 * any pending text and copies the other object's colours and settings straight into the model.
 */
#include "objects/exercise/vx_exer_filling.h"

#include "engine/property_codes.h"
#include "engine/vx_scene.h"
#include "exercise/exer_filling.h"

namespace mirelo {

using namespace complex_props;

namespace {

// Written in place of each CR LF in the stored text, so the value stays on one line of the
// property text.
const QChar kEscape(27);
const QString kLineBreak = QStringLiteral("\r\n");

} // namespace

TVXObjFilling::TVXObjFilling()
{
    FStyle = kind::Filling;
    InitComplex();
}

TVXKindInfo TVXObjFilling::KindInfo()
{
    return VXKinds::KindOf<TVXObjFilling>(kind::Filling, QStringLiteral("TVXObjFilling"), {.NoScenePicture = true});
}

std::unique_ptr<TExerciseModel> TVXObjFilling::CreateModel()
{
    // The model lays out within a rectangle at the origin, with the object's FWidth and FHeight at
    // the time the model is created.
    return std::make_unique<TExerFillingModel>(TRectF {0, 0, float(FWidth), float(FHeight)});
}

TExerFillingModel* TVXObjFilling::FillingModel() const
{
    // The static_cast relies on CreateModel having made a TExerFillingModel. The result is null
    // when no model is held, which is why every accessor below tests it first.
    return static_cast<TExerFillingModel*>(FModel.get());
}

const TVXPropertyTable& TVXObjFilling::PropertyTable() const
{
    using K = TVXObjFilling;
    // Built once and shared by every filling object, on top of the worksheet's table. The "Text"
    // entry has code 0 and passes through StoredText and SetStoredText, which defers layout.
    // pcDataText goes through DataText and SetDataText and lays out at once.
    static const TVXPropertyTable table(&TVXObjCustomComplex::PropertyTable(),
        {
            ModelProp<&K::ExerciseStyle, &K::SetExerciseStyle>(pcExerciseStyle, u"ExerStyle"),
            ModelProp<&K::StoredText, &K::SetStoredText>(0, u"Text"),
            ModelProp<&K::DataText, &K::SetDataText>(pcDataText),
            ModelProp<&K::MinimumLineHeight, &K::SetMinimumLineHeight>(pcMinimumHeight, u"MinHeight"),
            ModelProp<&K::LabelColor, &K::SetLabelColor>(pcLabelColor, u"LabelColor").Color(),
            ModelProp<&K::TitleColor, &K::SetTitleColor>(pcTitleColor, u"TitleColor").Color(),
            ModelProp<&K::BoldColor, &K::SetBoldColor>(pcExplainColor, u"ExplainColor").Color(),
        },
        {pcDataText, pcMinimumHeight, pcExerciseStyle, pcLabelColor, pcTitleColor, pcExplainColor});
    return table;
}

// ---- Text ----

void TVXObjFilling::SetDataText(const QString& text)
{
    if (TExerFillingModel* m = FillingModel()) {
        // The model's current child is cleared before its text is replaced, so no current child is
        // carried over from the old layout.
        m->Children().SetCurrent(nullptr);
        m->SetDataText(text);
        RefreshContent();
    }
}

QString TVXObjFilling::DataText() const
{
    return FillingModel() ? FillingModel()->Text() : QString();
}

QString TVXObjFilling::StoredText() const
{
    QString text = DataText();
    // For example "a\r\nb" becomes "a", ESC, "b". A lone CR or LF is not part of a CR LF pair and
    // is kept as it is.
    text.replace(kLineBreak, QString(kEscape));
    return text;
}

void TVXObjFilling::SetStoredText(const QString& value)
{
    QString text = value;
    text.replace(kEscape, kLineBreak);
    // Only stores the text, after turning each ESC back into CR LF. Layout waits until
    // ReadFromStream or BeforePlay moves FOrgText into the model.
    FOrgText = text;
}

void TVXObjFilling::ReadFromStream(TStream& stream, uint32_t version)
{
    TVXObjCustomComplex::ReadFromStream(stream, version);
    if (!FOrgText.isEmpty()) {
        // SizeChanged runs before the text is handed over, so the model lays the text out at the
        // object's size just read.
        SizeChanged();
        // std::exchange empties FOrgText before layout, so BeforePlay does not lay the same text
        // out a second time.
        const QString text = std::exchange(FOrgText, QString());
        SetDataText(text);
    }
}

void TVXObjFilling::BeforePlay()
{
    TVXObjCustomComplex::BeforePlay();
    if (!FOrgText.isEmpty()) {
        const QString text = std::exchange(FOrgText, QString());
        SetDataText(text);
    }
}

void TVXObjFilling::RefreshContent()
{
    TVXObjCustomComplex::RefreshContent();
    // The placeholder is drawn over the base refresh whenever there is no model or its text is
    // empty.
    if (!FillingModel() || FillingModel()->Text().isEmpty())
        DrawPlaceholder(QStringLiteral("Filling Exercise"));
}

// ---- Settings ----

uint8_t TVXObjFilling::ExerciseStyle() const
{
    return FillingModel() ? FillingModel()->ExerciseStyle() : 0;
}

void TVXObjFilling::SetExerciseStyle(int32_t value)
{
    // The value is cut to its low 8 bits, so 258 becomes 2 and -1 becomes 255.
    if (TExerFillingModel* m = FillingModel())
        m->SetExerciseStyle(uint8_t(uint32_t(value)));
}

int32_t TVXObjFilling::MinimumLineHeight() const
{
    return FillingModel() ? FillingModel()->MinimumLineHeight() : 0;
}

void TVXObjFilling::SetMinimumLineHeight(int32_t value)
{
    if (TExerFillingModel* m = FillingModel())
        m->SetMinimumLineHeight(value);
}

uint32_t TVXObjFilling::LabelColor() const
{
    return FillingModel() ? FillingModel()->LabelColor() : 0;
}

void TVXObjFilling::SetLabelColor(uint32_t value)
{
    if (TExerFillingModel* m = FillingModel())
        m->SetLabelColor(value);
}

uint32_t TVXObjFilling::TitleColor() const
{
    return FillingModel() ? FillingModel()->TitleColor() : 0;
}

void TVXObjFilling::SetTitleColor(uint32_t value)
{
    if (TExerFillingModel* m = FillingModel())
        m->SetTitleColor(value);
}

uint32_t TVXObjFilling::BoldColor() const
{
    return FillingModel() ? FillingModel()->BoldColor() : 0;
}

void TVXObjFilling::SetBoldColor(uint32_t value)
{
    if (TExerFillingModel* m = FillingModel())
        m->SetBoldColor(value);
}

// ---- Copies ----

void TVXObjFilling::CopyFrom(const TVXObjBase& source)
{
    TVXObjCustomComplex::CopyFrom(source);
    // The kind is set again after the base copy. Any pending text of this object is dropped rather
    // than laid out later.
    FStyle = kind::Filling;
    FOrgText.clear();
    const auto* other = dynamic_cast<const TVXObjFilling*>(&source);
    TExerFillingModel* m = FillingModel();
    if (!other || !m)
        return;
    // Updates are switched off while the settings are copied and switched back on after the last
    // one.
    m->SetEnableUpdate(false);
    m->SetTextColors(other->NormalColor(), other->AnswerColor(), other->WrongColor());
    m->SetDrawDots(other->DrawDots());
    // The qualified call reaches TExerComplexModel's SetDotColor directly, so any override in the
    // filling model is not used.
    m->TExerComplexModel::SetDotColor(other->DotColor());
    m->SetExerciseStyle(other->ExerciseStyle());
    m->SetMinimumLineHeight(other->MinimumLineHeight());
    m->SetLabelColor(other->LabelColor());
    m->SetTitleColor(other->TitleColor());
    m->SetBoldColor(other->BoldColor());
    m->SetEnableUpdate(true);
}

} // namespace mirelo
