#pragma once

// TVXObjExerHolder (kind 56): a placeholder rectangle that builds exercise
// objects at run time from packed exercise records (exercise_record.h), read
// from a memo field of a table object (kind 38) or handed over by a script as
// a data handle (ADDEXERCISE).
//
// For each record it makes the scene exercise object of the record's style
// (1 gap filling 48, 2 multiple choice 50, 3 checker 51, 4 arranger 49,
// 5 connector 53, 6 multi-checker 52, 7 worksheet 47, 8 tracker 34,
// 9 questioner 55, 10 picture matcher 54) through the kind table, gives it the
// holder's place, size, fonts and colours (kind settings through their
// property codes) and the option bits, inserts it into the scene just above
// itself as its child, and keeps it. In single mode a new exercise replaces
// the held ones; in multiple mode (Multiple) several are kept and one is shown
// (Index). Scripts check the current exercise through Status ("Done",
// "DoneAll", "Answer", "AnswerAll", "Hint", "Redo", "RedoAll") and read
// ResultMark.
//
// A record's request document is shown in the document object named in
// Document (kind 46), which AutoArrange fits to its text (MinDocHeight ..
// MaxDocHeight) with the holder moved below it; with MergeRequest it is drawn
// into a picture that the exercise shows with its content instead.
//
// The holder draws nothing and takes no pointer while the scene plays.
// Property text after the base lines: "Multiple:", "Document:",
// "UseTemplate:", "Template:", "AutoArrange:", "MinHeight:", "MaxHeight:",
// "Scrollbar:", "Fontname:", "Size:", "Bold:", "Italic:", "FontColor:",
// "UseDibFont:", "Angle:", "Skew:", "Orient:", "SkewDis:", "NormalColor:",
// "AnswerColor:", "WrongColor:", "DotColor:", "LabelColor:", "TitleColor:",
// "ExplainColor:", "HighColor:", "LineColor:", "AutoShuffle:", "Spacing:",
// "HFont:", "HFontsize:", "HFontBold:", "HeaderColor:", "HTextColor:", "ODF:",
// "ODFField:", "RecNo:", "HelpText:", "MergeReq:". No bytes follow the record.
//
// User-interface thread only.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_weak.h"
#include "objects/custom_macro_slot.h"
#include "objects/exercise/turned_picture.h"
#include "objects/exercise/vx_exercise.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TBitmap;
class TDocumentView;
class TExerQuestionItem;
class TMacroList;
class TSentenceList;
class TVXObjExercise;
class TVXObjDocument;
class TWaveSentence;
struct TCharFormatHelper;

// One held exercise and the request document kept for it.
struct TVXExerciseItem {
    TVXObjRef Exercise; // owned by the scene
    uint16_t Style = 0;
    float Mark = -1;
    // The request: a copy of its bytes (empty: none), its type (only 0 is
    // shown) and whether the holder's template goes first.
    QByteArray RequestData;
    uint8_t RequestType = 0;
    bool RequestTemplate = false;
    QString HelpText;
    QString UsageText;
    int32_t Data = 0;
    QByteArray SoundData;
    QString TextData;

    TVXObjExercise* Object() const;
    bool Visible() const;
    void SetVisible(bool value);
};

class TVXObjExerHolder : public TVXObjBase, public IVXExerHolderKind {
public:
    TVXObjExerHolder();
    ~TVXObjExerHolder() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void SizeChanged() override;
    void SetVisible(bool value) override;
    void CopyFrom(const TVXObjBase& source) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext&) override {}
    void BeforePlay() override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    void ClearMacros() override;
    uint16_t GetCustomMacroCount() const override { return FMacros.Count(); }
    TMacroList* GetCustomMacroIndex(int32_t index) const override;
    QString GetCustomMacroName(int32_t index) const override;
    QString GetCustomMacroPrototype(int32_t index) const override;
    bool SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list) override;

    // IVXExerHolderKind.
    void Clear() override;
    TVXObjBase* AddExerciseFromID(int32_t handle, const QString& helpText) override;

    // Builds the exercise of a packed record (refused records build nothing)
    // and shows it; the new item, or none.
    TVXExerciseItem* AddExerciseEx(const QByteArray& packed, const QString& helpText);
    // Builds one exercise of a style (1..10) from its data (a UTF-16LE text for
    // 1..6, a binary block for 7..10) and an optional request picture.
    TVXExerciseItem* AddExercise(uint8_t style, const QByteArray& data, uint32_t option,
        std::unique_ptr<TBitmap> request);
    void ShowExerise(int32_t index);
    void ShowRequest(const QByteArray& data);
    void ArrangeRequestDocument();
    bool IsEmpty() const { return FExers.empty(); }
    int32_t Count() const { return int32_t(FExers.size()); }
    TVXExerciseItem* Item(int32_t index) const;
    TVXExerciseItem* Current() const;
    bool ButtonsNeeded() const;
    bool CanHint() const;
    bool CanDone() const;
    bool CanAnswer() const;
    bool Doing() const;
    float Done();
    float DoneAll();
    void Answer();
    void AnswerAll();
    void HintMe();
    void Redo();
    void RedoAll();
    void ExecuteStatus(const QString& text);
    QString GetHelpText() const;
    void SetSelText(const QString& text);
    QString GetHeldSelText() const;
    void SetEnableTracking(bool value);
    void SetSoundPos(int32_t position);
    void SetRecno(int32_t value);
    void LoadExerciseFromRecord(int32_t recNo);
    QString ReadHelpText(int32_t recNo) const;
    void AddExercisesFromList(const QString& text);
    // The questioner's accessors (style 9 only; -1 or empty otherwise).
    int32_t GetHeldQuestionIndex() const;
    void SetHeldQuestionIndex(int32_t value);
    QString GetHeldAnswer() const;
    void SetHeldAnswer(const QString& value);
    QString GetHeldQuestion() const;

    void SetScrollbarName(const QString& value);
    void SetReqDocName(const QString& value);
    void SetODFName(const QString& value);
    void SetMinHeight(int32_t value);
    void SetMaxHeight(int32_t value);
    void SetScalePara(float value);
    void SetSkewDistance(float value);
    TVXObjDocument* RequestDocument() const;
    TVXObjBase* TableObject() const { return FODF.Get(); }
    TDocumentView* MergeView() const { return FDoc.get(); }

    // ---- Fields, named as the data model names them ----
    bool FNeedLoading = false;
    float FAngle = 0;
    bool FSkew = false;
    uint8_t FSkewOrient = 0;
    float FSkewDistance = 0;
    int32_t FCurrentExerIndex = -1;
    bool FMultiple = false;
    float FMark = 0;
    // Answers are offered once an exercise was checked (see the .cpp).
    float FMaxMark = 4.0f;
    float FResultMark = 0;
    bool FAutoShuffle = true;
    bool FMergeRequest = false;
    bool FUseTemplate = false;
    QString FTemplate;
    QString FReqDocName;
    bool FAutoArrange = false;
    int32_t FMinHeight = 40;
    int32_t FMaxHeight = 300;
    float FScalePara = 1.0f;
    bool FUseDibFont = false;
    QString FFontname = QStringLiteral("Arial");
    int32_t FFontSize = 12;
    bool FFontBold = false;
    bool FFontItalic = false;
    uint32_t FTextColor = 0;
    QString FScrollbarName;
    uint32_t FNormalColor = 0x00945000;
    uint32_t FAnswerColor = 0x008000A6;
    uint32_t FWrongColor = 0x000000D0;
    uint32_t FLineColor = 0x00FFCA24;
    uint32_t FHighlightColor = 0x00F2D6B4;
    QString FHeaderFontName = QStringLiteral("Arial");
    float FHeaderFontSize = 14.0f;
    bool FHeaderFontBold = true;
    uint32_t FHeaderColor = 0x00C0C0C0;
    uint32_t FHeaderTextColor = 0x00FFFFFF;
    uint32_t FNumberColor = 0x00963C00;
    uint32_t FRedColor = 0x00162292;
    uint32_t FBlueColor = 0x009C5E22;
    uint32_t FDotColor = 0x00BE8634;
    int32_t FSpace = 80;
    bool FEnalbeTracking = true;
    QString FODFName;
    QString FFieldname;
    QString FHelpname;
    int32_t FRecno = 0;

private:
    void LinkScrollbar();
    void LinkRequestDocument();
    void LinkTable();
    void LinkAll();
    // The new exercise object of a style with the holder's settings; none for
    // a style outside 1..10 or a kind that is not registered.
    std::unique_ptr<TVXObjBase> BuildExercise(uint8_t style, const QByteArray& data, uint32_t option,
        std::unique_ptr<TBitmap>& request);
    void PrepareExercise(TVXObjExercise& exercise);
    std::unique_ptr<TBitmap> RenderRequest(const QByteArray& data, uint8_t type, bool useTemplate);
    // Wires the holder's handlers for a kind into a new exercise; each holds
    // the holder weakly (an exercise may outlive it).
    void WireExercise(TVXObjExercise& exercise, uint8_t style);
    void ExerciseChanged();
    void ExerciseHottrack(const QString& id);
    void ButtonClicked(const QString& text);
    void ButtonAttached();
    void QuestionClicked(const TExerQuestionItem& question);
    TTurnShear Turn() const { return {FAngle, FSkew, FSkewOrient, FSkewDistance}; }

    std::vector<std::unique_ptr<TVXExerciseItem>> FExers;
    TVXObjRef FReqDoc;
    TVXObjRef FScrollbar;
    TVXObjRef FODF;
    std::unique_ptr<TDocumentView> FDoc;
    TSentenceListPtr FSentences {nullptr, nullptr};
    const TWaveSentence* FCurrSent = nullptr;
    TCustomMacroSlots FMacros;
};

} // namespace mirelo
