/*
 * Puts a TExerQuestionerModel into a scene object and keeps a current question number for scripts.
 * WireModel routes the model's click to QuestionClicked. That method stores the clicked item's
 * number, runs the OnQuestion script with the item's data, then calls the outside handler, and the
 * destructor unhooks the click. FQuesIndex counts from 1, and CurrentQuestion turns it into the
 * model's index, so Question, CurrentAnswer and SetCurrentAnswer all work on the same item. Custom
 * script slot 2 is answered here, and the rest by TVXObjCustomComplex.
 */
#include "objects/exercise/vx_questioner.h"

#include "engine/property_codes.h"
#include "engine/script_runner.h"
#include "engine/vx_scene.h"
#include "script/script_variables.h"

namespace mirelo {

using namespace complex_props;

namespace {

// Slot number of the OnQuestion script.
constexpr int32_t kQuestionMacro = 2;

} // namespace

TVXObjQuestioner::TVXObjQuestioner()
{
    FStyle = kind::Questioner;
    InitComplex();
}

TVXObjQuestioner::~TVXObjQuestioner()
{
    // The lambda captures this, so it is cleared before the base part holding the model is
    // destroyed.
    if (TExerQuestionerModel* m = QuestionerModel())
        m->OnClick = nullptr;
}

TVXKindInfo TVXObjQuestioner::KindInfo()
{
    return VXKinds::KindOf<TVXObjQuestioner>(
        kind::Questioner, QStringLiteral("TVXObjQuestioner"), {.NoScenePicture = true});
}

std::unique_ptr<TExerciseModel> TVXObjQuestioner::CreateModel()
{
    return std::make_unique<TExerQuestionerModel>(TRectF {0, 0, float(FWidth), float(FHeight)});
}

TExerQuestionerModel* TVXObjQuestioner::QuestionerModel() const
{
    // Null before a model exists, and the model's type is not checked.
    return static_cast<TExerQuestionerModel*>(FModel.get());
}

void TVXObjQuestioner::WireModel()
{
    TVXObjCustomComplex::WireModel();
    if (TExerQuestionerModel* m = QuestionerModel())
        m->OnClick = [this](TObject*, TExerQuestionItem* question) { QuestionClicked(question); };
}

const TVXPropertyTable& TVXObjQuestioner::PropertyTable() const
{
    using K = TVXObjQuestioner;
    // Shared by all questioners. The question text is read-only, while the index and the current
    // answer can both be set.
    static const TVXPropertyTable table(&WorksheetDataTable(),
        {
            ModelProp<&K::QuestionIndex, &K::SetQuestionIndex>(pcItemIndex),
            ModelProp<&K::CurrentAnswer, &K::SetCurrentAnswer>(pcAnswer),
            Prop(pcQuestion).Get<&K::Question>().ReadOnly(),
        },
        {pcCheckMode, pcSelData, pcHighlightColor, pcConnectColor, pcAutoShuffle, pcItemIndex, pcAnswer, pcQuestion});
    return table;
}

TExerQuestionItem* TVXObjQuestioner::CurrentQuestion() const
{
    const TExerQuestionerModel* m = QuestionerModel();
    // QuestionIndex counts from 1, so index 3 asks the model for entry 2. Without a model the
    // result is null.
    return m ? m->GetQuestion(FQuesIndex - 1) : nullptr;
}

QString TVXObjQuestioner::Question() const
{
    const TExerQuestionItem* q = CurrentQuestion();
    return q ? q->Question : QString();
}

QString TVXObjQuestioner::CurrentAnswer() const
{
    const TExerQuestionItem* q = CurrentQuestion();
    return q ? q->CurrentAnswer : QString();
}

void TVXObjQuestioner::SetCurrentAnswer(const QString& value)
{
    if (TExerQuestionItem* q = CurrentQuestion())
        q->CurrentAnswer = value;
}

void TVXObjQuestioner::QuestionClicked(TExerQuestionItem* question)
{
    // A click without an item does nothing.
    if (!question)
        return;
    const TVXObjRef self(this);
    // Set before the script runs, so the script's reads of Question and CurrentAnswer see the
    // clicked item.
    FQuesIndex = question->ItemIndex;
    if (macroOnQuesClick) {
        TVariableList locals;
        locals.AddVar(QStringLiteral("$Index"), 2, question->ItemIndex);
        locals.AddVar(QStringLiteral("$Question"), 3, 0, question->Question);
        locals.AddVar(QStringLiteral("$CurAnswer"), 3, 0, question->CurrentAnswer);
        locals.AddVar(QStringLiteral("$QuesSoundID"), 2, double(question->QuesSound));
        locals.AddVar(QStringLiteral("$Picture"), 2, 0);
        RunCustomList(macroOnQuesClick.get(), &locals);
    }
    // The script may have taken the object or its data away.
    if (!self.Get() || !FOnClick)
        return;
    // Searches by pointer: the handler only gets the item if the model still lists it after the
    // script. Otherwise, or without a model, the handler is skipped.
    const TExerQuestionerModel* m = QuestionerModel();
    for (int32_t i = 0; m && i < m->QuestionCount(); ++i) {
        if (m->GetQuestion(i) == question) {
            FOnClick(this, question);
            return;
        }
    }
}

void TVXObjQuestioner::BeforePlay()
{
    TVXObjCustomComplex::BeforePlay();
    if (TExerQuestionerModel* m = QuestionerModel())
        m->SetWrongBitmap(ScenePicture(FParent, TScenePicture::Wrong));
}

bool TVXObjQuestioner::ModelMouseMove(float x, float y)
{
    TExerQuestionerModel* m = QuestionerModel();
    if (!m)
        return false;
    const int32_t code = m->MouseMove(TShiftState {}, x, y);
    // Codes 1 to 4 claim the move, and anything else lets it pass.
    return code >= 1 && code <= 4;
}

void TVXObjQuestioner::RefreshContent()
{
    TVXObjCustomComplex::RefreshContent();
    // In design view or with no scene, a named placeholder is drawn after the base content.
    if (!FParent || FParent->Designing)
        DrawPlaceholder(QStringLiteral("Questioner Exercise"));
}

void TVXObjQuestioner::CopyFrom(const TVXObjBase& source)
{
    TVXObjCustomComplex::CopyFrom(source);
    FID = -1;
    FStyle = kind::Questioner;
    // The copy starts with no current question, no OnQuestion script and no handler.
    FQuesIndex = 0;
    ReplaceCustomList(macroOnQuesClick, nullptr);
    FOnClick = nullptr;
}

// ---- The custom script ----

uint16_t TVXObjQuestioner::GetCustomMacroCount() const
{
    // One slot on top of the base's count.
    return uint16_t(TVXObjCustomComplex::GetCustomMacroCount() + 1);
}

TMacroList* TVXObjQuestioner::GetCustomMacroIndex(int32_t index) const
{
    return index == kQuestionMacro ? macroOnQuesClick.get() : TVXObjCustomComplex::GetCustomMacroIndex(index);
}

QString TVXObjQuestioner::GetCustomMacroName(int32_t index) const
{
    return index == kQuestionMacro ? QStringLiteral("OnQuestion") : TVXObjCustomComplex::GetCustomMacroName(index);
}

QString TVXObjQuestioner::GetCustomMacroPrototype(int32_t index) const
{
    return index == kQuestionMacro ? QStringLiteral("OnQuestion($Index, $Question, $CurAnswer, $QuesSoundID, $Picture)")
                                   : TVXObjCustomComplex::GetCustomMacroPrototype(index);
}

bool TVXObjQuestioner::SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list)
{
    // Only slot 2 is kept here, and true reports that it was taken.
    if (index != kQuestionMacro)
        return TVXObjCustomComplex::SetCustomMacro(index, std::move(list));
    ReplaceCustomList(macroOnQuesClick, std::move(list));
    return true;
}

void TVXObjQuestioner::ClearMacros()
{
    TVXObjCustomComplex::ClearMacros();
    ReplaceCustomList(macroOnQuesClick, nullptr);
}

} // namespace mirelo
