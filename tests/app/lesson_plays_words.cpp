// What a child does on the pages of volume 1 that take words: the text page
// (3), the exercise page (8), the worksheet page (9) and the holder page
// (10). Words are typed on the on-screen keyboard (a right one in capitals,
// after Shift), answers picked by a tap on their round boxes, colour words
// dragged into their boxes; each check is answered wrong and then right, and
// waits for what its page must show then (the note's or the bar's colour, the
// keyboard gone after a tap beside the box or a check). The places of words that a layout decides (answers, gaps, lines)
// are those the pages' objects give when the page plays here, offscreen.

#include "lesson_plays.h"

#include "engine/vx_scene.h"
#include "exercise/exer_arranger.h"
#include "exercise/exer_complex.h"
#include "exercise/exer_qas.h"
#include "objects/exercise/vx_arranger.h"
#include "objects/exercise/vx_exer_filling.h"
#include "objects/exercise/vx_exer_holder.h"
#include "objects/exercise/vx_exer_qa.h"
#include "objects/object_kinds.h"
#include "odf/odf_types.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/ui_timer.h"
#include "sample_course/keyboards.h"
#include "sample_scene/choice_question.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/holder_page.h"
#include "sample_scene/page_viewer.h"
#include "sample_scene/picture_page.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/text_page.h"
#include "sample_scene/word_pages.h"
#include "sample_scene/worksheet_page.h"
#include "script/macro_runner.h"

#include <QImage>
#include <QPoint>

#include <algorithm>
#include <array>
#include <memory>

namespace mirelo::test {

#ifdef MIRELO_X11_PROBE

namespace {

using namespace sample;

// ---- Where the words are ----

// Scene points to tap, as the pages lay their exercises out.
struct TWordPlaces {
    // The exercise page's choice question: the box of answer a of question q.
    std::array<std::array<TPointF, 2>, 2> Choice {};
    // The worksheet page's gaps, in order.
    std::array<TPointF, 5> Gaps {};
    // The holder page: the boxes of the multiple-choice answers, and the
    // arranging exercise's lines, from the top.
    std::array<TPointF, 3> HolderAnswers {};
    std::array<TPointF, 3> HolderLines {};
};

// The middle of a multiple-choice answer's round box, which alone takes the
// tap (where the question was last drawn).
TPointF AnswerBox(const TVXObjExerQA& qa, int32_t question, int32_t answer)
{
    const TQAExerciseModel& m = qa.QA();
    const TQAQuestionItem* q = m.GetItem(question);
    const TQAAnswerItem* a = q ? q->Answer(answer) : nullptr;
    EXPECT_NE(a, nullptr) << question << " " << answer;
    if (!a)
        return {};
    const TRectF& box = a->CheckRegion;
    EXPECT_GE(box.Width(), 36) << "a fingertip's box, " << question << " " << answer;
    return {qa.Fx + (box.Left + box.Right) / 2, qa.Fy + (box.Top + box.Bottom) / 2 - m.Origin().Y};
}

// Plays each page offscreen in a viewer of the page's size and reads its
// layout.
TWordPlaces LayOut()
{
    RegisterObjectKinds();
    platform::TManualTimers timers;
    platform::TTempFolder folder;
    TWordPlaces places;
    auto play = [&](const QString& file) -> std::unique_ptr<TPageViewer> {
        const std::vector<TSamplePage>& pages = SamplePages();
        const auto page = std::find_if(pages.begin(), pages.end(), [&](const TSamplePage& p) { return p.FileName == file; });
        EXPECT_NE(page, pages.end()) << file.toStdString();
        if (page == pages.end())
            return nullptr;
        TVXScene scene;
        scene.SetScriptRunner(&DefaultMacroRunner());
        page->Build(scene);
        const QString path = folder.FilePath(file);
        EXPECT_TRUE(scene.SaveToFile(path));
        if (page->Files)
            for (const auto& [name, bytes] : page->Files())
                EXPECT_TRUE(platform::SaveFileAtomic(folder.FilePath(name), bytes)) << name.toStdString();
        auto viewer = std::make_unique<TPageViewer>(PageWidth, PageHeight);
        EXPECT_TRUE(viewer->Play(path)) << file.toStdString();
        timers.Advance(200);
        return viewer;
    };
    if (auto viewer = play(QStringLiteral("exercises.gmf")))
        if (auto* qa = dynamic_cast<TVXObjExerQA*>(viewer->Scene().GetObjectName(ChoiceName))) {
            qa->QA().FlushLayout();
            qa->RefreshContent();
            for (int32_t q = 0; q < 2; ++q)
                for (int32_t a = 0; a < 2; ++a)
                    places.Choice[size_t(q)][size_t(a)] = AnswerBox(*qa, q, a);
        }
    if (auto viewer = play(WorksheetPageFile))
        if (auto* fill = dynamic_cast<TVXObjFilling*>(viewer->Scene().GetObjectName(WorksheetFillName))) {
            fill->RefreshContent();
            TExerComplexModel* m = fill->ComplexModel();
            EXPECT_EQ(m->ItemCount(), 5);
            for (int32_t i = 0; i < std::min<int32_t>(5, m->ItemCount()); ++i) {
                const TRect& r = m->GetItem(i)->frRegion;
                places.Gaps[size_t(i)] = {fill->Fx + float(r.Left + r.Right) / 2, fill->Fy + float(r.Top + r.Bottom) / 2};
            }
        }
    if (auto viewer = play(HolderPageFile)) {
        TVXScene& scene = viewer->Scene();
        auto* holder = dynamic_cast<TVXObjExerHolder*>(scene.GetObjectName(HolderName));
        EXPECT_TRUE(holder && holder->Count() == HolderRecordCount);
        for (int32_t i : {0, 1})
            if (TVXObjBase* show = scene.GetObjectName(QStringLiteral("Show%1").arg(i + 1)); show && holder) {
                show->DoOnClick();
                timers.Advance(200);
                if (auto* qa = i == 0 ? dynamic_cast<TVXObjExerQA*>(holder->Item(0)->Object()) : nullptr) {
                    qa->QA().FlushLayout();
                    qa->RefreshContent();
                    for (int32_t a = 0; a < 3; ++a)
                        places.HolderAnswers[size_t(a)] = AnswerBox(*qa, 0, a);
                }
                if (auto* arranger = i == 1 ? dynamic_cast<TVXObjArranger*>(holder->Item(1)->Object()) : nullptr)
                    for (int32_t line = 0; line < 3; ++line) {
                        const TRectF r = arranger->Arranger().GetItemRect(line);
                        EXPECT_GT(r.Height(), 10) << line;
                        places.HolderLines[size_t(line)] = {arranger->Fx + 120, arranger->Fy + (r.Top + r.Bottom) / 2};
                    }
            }
    }
    ResetODFAreaTableForTesting();
    return places;
}

const TWordPlaces& Places()
{
    static const TWordPlaces places = LayOut();
    return places;
}

// The red of the drawn wrong mark (objects/exercise/exercise_marks.cpp).
constexpr uint32_t WrongMarkColor = 0xFFC62828u;

// ---- The keyboard ----

// The brightest place of a caption stroke of one keyboard's picture (bright
// beside it too) that lies away from the other's captions: while the window
// shows the first keyboard, it shows that place's colour there.
struct TCaptionPlace {
    QPoint At;
    uint32_t Colour = 0;
};
TCaptionPlace InkOnlyOn(const TBitmap& shown, const TBitmap& other)
{
    auto ink = [](const TBitmap& b, int x, int y, uint32_t least) {
        const uint32_t c = b.Pixel(x, y);
        return (c >> 16 & 0xFF) >= least && (c >> 8 & 0xFF) >= least && (c & 0xFF) >= least;
    };
    TCaptionPlace best;
    for (int y = 1; y + 1 < shown.Height(); ++y)
        for (int x = 1; x + 1 < shown.Width(); ++x) {
            bool only = (shown.Pixel(x, y) & 0xFF) > (best.Colour & 0xFF);
            for (const QPoint d : {QPoint(0, 0), QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
                only = only && ink(shown, x + d.x(), y + d.y(), 0xC0) && !ink(other, x + d.x(), y + d.y(), 0x60);
            if (only)
                best = {{x, y}, shown.Pixel(x, y)};
        }
    EXPECT_NE(best.Colour, 0u) << "no place tells the keyboards apart";
    return best;
}

struct TKeyboardPictures {
    std::unique_ptr<TBitmap> Lower = course::KeyboardPicture(course::TKeyboardKind::Lower);
    std::unique_ptr<TBitmap> Upper = course::KeyboardPicture(course::TKeyboardKind::Upper);
};
const TKeyboardPictures& Keyboards()
{
    static const TKeyboardPictures pictures;
    return pictures;
}

// Taps Shift on the keyboard shown (from) and waits for the other one: a
// place of its captions where the window draws it at its picture's size (in
// a window as wide as it at least); a shrunk keyboard is given a child's
// moment.
void TapShift(TSteps& steps, course::TKeyboardKind from)
{
    using course::TKeyboardKind;
    TapKey(steps, from, QStringLiteral("^"));
    const TKeyboardPictures& k = Keyboards();
    if (!k.Lower || !k.Upper) {
        ADD_FAILURE() << "the keyboards' pictures";
        return;
    }
    const TPlayWindow& w = steps.Window();
    if (w.KeyboardScale() != 1) {
        steps.Pause();
        return;
    }
    const TCaptionPlace other
        = from == TKeyboardKind::Lower ? InkOnlyOn(*k.Upper, *k.Lower) : InkOnlyOn(*k.Lower, *k.Upper);
    steps.WaitWindow(w.KeyboardLeft() + other.At.x(), w.KeyboardTop() + other.At.y(), other.Colour);
}

// Shift and back: the upper-case keyboard shows, then the lower-case one
// (each saved where a keyboard is drawn at its picture's size).
void ShiftAndBack(TSteps& steps)
{
    if (steps.Window().KeyboardScale() != 1)
        return;
    steps.Shot(QStringLiteral("words-lower"));
    TapShift(steps, course::TKeyboardKind::Lower);
    steps.Shot(QStringLiteral("words-upper"));
    TapShift(steps, course::TKeyboardKind::Upper);
}

// Types a word on the letter keyboard shown: a word in capitals after Shift
// (which stays on for every letter), Shift again after it.
void TypeWord(TSteps& steps, const QString& word)
{
    using course::TKeyboardKind;
    if (word != word.toUpper()) {
        TapKeys(steps, word);
        return;
    }
    TapShift(steps, TKeyboardKind::Lower);
    for (const QChar ch : word)
        TapKey(steps, TKeyboardKind::Upper, QString(ch));
    TapShift(steps, TKeyboardKind::Upper);
}

// The share of the keyboard's pixels that a saved window shows as its
// picture has them (none without the saved window).
double KeyboardShown(const QImage& image, const TBitmap& picture, const TPlayWindow& w)
{
    if (image.size() != QSize(w.Width, w.Height) || w.KeyboardScale() != 1)
        return 0;
    int same = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const QRgb a = image.pixel(w.KeyboardLeft() + x, w.KeyboardTop() + y);
            const uint32_t b = picture.Pixel(x, y);
            same += std::abs(qRed(a) - int(b >> 16 & 0xFF)) <= 16 && std::abs(qGreen(a) - int(b >> 8 & 0xFF)) <= 16
                    && std::abs(qBlue(a) - int(b & 0xFF)) <= 16
                ? 1
                : 0;
        }
    return double(same) / (double(picture.Width()) * picture.Height());
}

// ---- The text page (3) ----

void PlayTextPage(TSteps& steps)
{
    // A tap on the typing box brings the keyboard; what its keys type shows
    // in the box; a tap beside the box puts the keyboard away.
    steps.Click(TextTypedX + 60, TextTypedY + TextTypedHeight / 2.0f);
    WaitKeyboardShown(steps);
    TapKeys(steps, QStringLiteral("xin"));
    steps.WaitInk(TextTypedX + 2, TextTypedY + 4, 120, TextTypedHeight - 8, 0xFF000000u);
    steps.Click(TextTypedX + 60, TextTypedY + TextTypedHeight + 30);
    WaitKeyboardGone(steps, TextPageColor);
    steps.Shot(QStringLiteral("words-typed"));
    // So does a tap on the label that lights up, which takes the tap itself.
    steps.Click(TextTypedX + 60, TextTypedY + TextTypedHeight / 2.0f);
    WaitKeyboardShown(steps);
    steps.Click(TextTouchX + TextTouchWidth / 2.0f, TextTouchY + TextTouchHeight / 2.0f);
    WaitKeyboardGone(steps, TextPageColor);
}

// ---- The exercise page (8) ----

void TapAnswerBox(TSteps& steps)
{
    steps.Click(ExercisesAnswerX + ExercisesAnswerWidth - 6, ExercisesAnswerY + ExercisesAnswerHeight / 2.0f);
}

void TapCheck(TSteps& steps)
{
    steps.Click(ExercisesCheckX + ExercisesCheckWidth / 2.0f, ExercisesCheckY + ExercisesCheckHeight / 2.0f);
}

void WaitNote(TSteps& steps, float x, float y, int32_t w, int32_t h, uint32_t colour)
{
    steps.WaitInk(x, y, float(w), float(h), FromTColor(colour));
}

void PlayExercisesPage(TSteps& steps)
{
    const TWordPlaces& at = Places();
    // "is": wrong, the note red, the keyboard away. Checked twice more, the
    // same answer keeps no more records.
    TapAnswerBox(steps);
    WaitKeyboardShown(steps);
    TapKeys(steps, QStringLiteral("is"));
    // Each keyboard whole where its keys are hit; Enter adds nothing to a
    // box of one line.
    ShiftAndBack(steps);
    TapKey(steps, course::TKeyboardKind::Lower, QStringLiteral("#13"));
    TapCheck(steps);
    WaitNote(steps, ExercisesNoteX, ExercisesNoteY, ExercisesNoteWidth, ExercisesNoteHeight, NoteWrongColor);
    WaitKeyboardGone(steps, ExercisesPageColor);
    steps.Shot(QStringLiteral("words-exercise-wrong"));
    steps.Pause();
    TapCheck(steps);
    steps.Pause();
    TapCheck(steps);
    // The red note goes with the first change.
    TapAnswerBox(steps);
    WaitKeyboardShown(steps);
    TapKey(steps, course::TKeyboardKind::Lower, QStringLiteral("#8"));
    steps.WaitNoInk(ExercisesNoteX, ExercisesNoteY, ExercisesNoteWidth, ExercisesNoteHeight, FromTColor(NoteWrongColor));
    steps.Shot(QStringLiteral("words-exercise-changed"));
    // "am", the keyboard put away by a tap beside the box, then the check:
    // right, the note green.
    TapKey(steps, course::TKeyboardKind::Lower, QStringLiteral("#8"));
    TapKeys(steps, QStringLiteral("am"));
    steps.Click(ExercisesAnswerX + 20, ExercisesAnswerY + ExercisesAnswerHeight + 20);
    WaitKeyboardGone(steps, ExercisesPageColor);
    TapCheck(steps);
    WaitNote(steps, ExercisesNoteX, ExercisesNoteY, ExercisesNoteWidth, ExercisesNoteHeight, NoteRightColor);
    steps.Shot(QStringLiteral("words-exercise-right"));
    // Làm lại: the note goes and the box is empty again.
    steps.Click(ExercisesAgainX + ExercisesCheckWidth / 2.0f, ExercisesCheckY + ExercisesCheckHeight / 2.0f);
    steps.WaitNoInk(ExercisesNoteX, ExercisesNoteY, ExercisesNoteWidth, ExercisesNoteHeight, FromTColor(NoteRightColor));
    steps.Shot(QStringLiteral("words-exercise-again"));

    // The choice question, by taps on the answers' boxes: red (wrong) and
    // four (right), then over again: blue and four.
    struct TRound {
        int32_t First, Second; // the answers tapped
        uint32_t Note;
        const char* Shot;
    };
    for (const TRound& round : {TRound {1, 1, NoteWrongColor, "words-choice-wrong"},
             TRound {0, 1, NoteRightColor, "words-choice-right"}}) {
        if (round.Note == NoteRightColor)
            steps.Click(ChoiceCheckX + ExercisesCheckWidth / 2.0f, ChoiceRedoY + ExercisesCheckHeight / 2.0f);
        steps.Click(at.Choice[0][size_t(round.First)]);
        steps.Click(at.Choice[1][size_t(round.Second)]);
        steps.Click(ChoiceCheckX + ExercisesCheckWidth / 2.0f, ChoiceCheckY + ExercisesCheckHeight / 2.0f);
        WaitNote(steps, ChoiceCheckX, ChoiceNoteY, ChoiceNoteWidth, ChoiceNoteHeight, round.Note);
        steps.Shot(QString::fromLatin1(round.Shot));
    }
}

// ---- The worksheet page (9) ----

void TapGapsAndType(TSteps& steps, const std::vector<QString>& words)
{
    steps.Click(Places().Gaps[0]);
    WaitKeyboardShown(steps);
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            TapKey(steps, course::TKeyboardKind::Lower, QStringLiteral("#13")); // on to the next gap
        TypeWord(steps, words[i]);
    }
}

// Drags word j of the colour-word matcher whose top-left corner is at (x,
// y) into the box of row `box`.
void DragWord(TSteps& steps, float x, float y, int32_t j, int32_t box)
{
    steps.Drag(x + float(WorksheetWordLeft) + 12, y + float(WorksheetWordTop(j)) + 12, x + float(WorksheetBoxLeft) + 12,
        y + float(WorksheetBoxTop(box)) + 14);
}

void PlayWorksheetPage(TSteps& steps)
{
    auto button = [&](const QString& exercise, bool again) {
        const float x = exercise == WorksheetFillName ? WorksheetFillX : WorksheetMatchX;
        steps.Click(x + (again ? WorksheetButtonStep : 0) + WorksheetButtonWidth / 2.0f, WorksheetButtonY + 22);
    };
    auto note = [&](const QString& exercise, uint32_t colour) {
        const bool fill = exercise == WorksheetFillName;
        WaitNote(steps, fill ? WorksheetFillX : WorksheetMatchX, WorksheetNoteY,
            fill ? WorksheetFillWidth : WorksheetMatchWidth, WorksheetNoteHeight, colour);
    };
    // The gaps: "go" right and "go" wrong; a tap on the worksheet beside the
    // gaps puts the keyboard away; checked, the note is red.
    TapGapsAndType(steps, {QStringLiteral("go"), QStringLiteral("go")});
    steps.Click(WorksheetFillX + WorksheetFillWidth - 40, WorksheetFillY + WorksheetFillHeight - 20);
    WaitKeyboardGone(steps, WorksheetDeskColor);
    button(WorksheetFillName, false);
    note(WorksheetFillName, NoteWrongColor);
    steps.Shot(QStringLiteral("words-gaps-wrong"));
    // Over again, every gap right, one in capitals (whole in its gap, and
    // right), checked with the keyboard still up.
    button(WorksheetFillName, true);
    TapGapsAndType(steps, {QStringLiteral("go"), QStringLiteral("WENT"), QStringLiteral("are"), QStringLiteral("is"),
                              QStringLiteral("play")});
    button(WorksheetFillName, false);
    note(WorksheetFillName, NoteRightColor);
    WaitKeyboardGone(steps, WorksheetDeskColor);
    steps.Shot(QStringLiteral("words-gaps-right"));

    // The matcher: "blue" into the red box, checked: crossed, the note red;
    // over again, every word into its box: the note green.
    DragWord(steps, WorksheetMatchX, WorksheetMatchY, 0, 0);
    button(WorksheetMatchName, false);
    note(WorksheetMatchName, NoteWrongColor);
    steps.Shot(QStringLiteral("words-match-wrong"));
    button(WorksheetMatchName, true);
    for (int32_t j = 0; j < 3; ++j)
        DragWord(steps, WorksheetMatchX, WorksheetMatchY, j, WorksheetWordOrder[j]);
    button(WorksheetMatchName, false);
    note(WorksheetMatchName, NoteRightColor);
    steps.Shot(QStringLiteral("words-match-right"));
}

// ---- The holder page (10) ----

void WaitBar(TSteps& steps, uint32_t colour) { steps.Wait(HolderX + 8, HolderMarkY + 6, FromTColor(colour)); }

void HolderButton(TSteps& steps, float x, int32_t w) { steps.Click(x + w / 2.0f, HolderButtonY + HolderButtonHeight / 2.0f); }

void PlayHolderPage(TSteps& steps)
{
    const TWordPlaces& at = Places();
    auto check = [&] { HolderButton(steps, HolderCheckX, HolderKeyWidth); };
    auto again = [&] { HolderButton(steps, HolderAgainX, HolderKeyWidth); };
    auto show = [&](int32_t i) { HolderButton(steps, HolderX + HolderShowStep * float(i), HolderShowWidth); };
    WaitBar(steps, HolderBarColor);
    // The matcher, its third: a word in a wrong box, then all in theirs.
    show(2);
    WaitBar(steps, HolderBarColor);
    DragWord(steps, HolderX, HolderY, 0, 0);
    check();
    WaitBar(steps, HolderWrongColor);
    steps.Shot(QStringLiteral("words-holder-match-wrong"));
    again();
    WaitBar(steps, HolderBarColor);
    for (int32_t j = 0; j < 3; ++j)
        DragWord(steps, HolderX, HolderY, j, WorksheetWordOrder[j]);
    check();
    WaitBar(steps, HolderRightColor);
    // The multiple-choice question, by a tap on its words: red, then green.
    show(0);
    WaitBar(steps, HolderBarColor);
    steps.Click(at.HolderAnswers[1]);
    check();
    WaitBar(steps, HolderWrongColor);
    again();
    WaitBar(steps, HolderBarColor);
    steps.Click(at.HolderAnswers[0]);
    check();
    WaitBar(steps, HolderRightColor);
    steps.Shot(QStringLiteral("words-holder-choice-right"));
    // The lines to put in order, as they come: wrong. "Làm lại" shuffles
    // them, so the page is opened again, where they come in the same order:
    // the last line (the first of the story) picked up by two taps and put
    // first by a third, then right.
    show(1);
    WaitBar(steps, HolderBarColor);
    check();
    WaitBar(steps, HolderWrongColor);
    steps.Click(BackX, BackY);
    const std::vector<TSamplePage>& pages = SamplePages();
    const size_t lesson = size_t(std::find_if(pages.begin(), pages.end(),
                                     [](const TSamplePage& p) { return p.FileName == HolderPageFile; })
        - pages.begin());
    steps.Wait(course::LessonLeft(lesson) + 10, course::LessonTop(lesson) + 10, pages[lesson].Color);
    OpenLesson(steps, lesson);
    WaitBar(steps, HolderBarColor);
    show(1);
    WaitBar(steps, HolderBarColor);
    steps.Click(at.HolderLines[2]);
    steps.Pause();
    steps.Click(at.HolderLines[2]);
    steps.Pause();
    steps.Click(at.HolderLines[0]);
    steps.Pause();
    check();
    WaitBar(steps, HolderRightColor);
    steps.Shot(QStringLiteral("words-holder-lines-right"));
}

} // namespace

std::vector<TLessonPlay> WordLessonPlays()
{
    return {
        {QStringLiteral("text.gmf"), &PlayTextPage},
        {QStringLiteral("exercises.gmf"), &PlayExercisesPage},
        {WorksheetPageFile, &PlayWorksheetPage},
        {HolderPageFile, &PlayHolderPage},
    };
}

bool TypedOn(const QString& page)
{
    const std::vector<TLessonPlay> words = WordLessonPlays();
    return page == PicturePageFile
        || std::any_of(words.begin(), words.end(), [&](const TLessonPlay& play) { return play.Page == page; });
}

std::vector<sample::TExerciseResult> WordLessonResults()
{
    // The exercise page's answers checked: "is" (its two checks more keep
    // nothing), then "am".
    return {{ExercisesLesson, 0}, {ExercisesLesson, 1}};
}

void CheckWordLessonShots(const TempFolder& folder, const TPlayWindow& window)
{
    // A shot, the note's place and the colour it must show alone there.
    struct TShot {
        const char* Name;
        float X, Y;
        int32_t W, H;
        uint32_t Shows, NotAlso;
    };
    const TShot shots[] = {
        {"words-exercise-wrong", ExercisesNoteX, ExercisesNoteY, ExercisesNoteWidth, ExercisesNoteHeight,
            NoteWrongColor, NoteRightColor},
        {"words-exercise-right", ExercisesNoteX, ExercisesNoteY, ExercisesNoteWidth, ExercisesNoteHeight,
            NoteRightColor, NoteWrongColor},
        {"words-choice-wrong", ChoiceCheckX, ChoiceNoteY, ChoiceNoteWidth, ChoiceNoteHeight, NoteWrongColor,
            NoteRightColor},
        {"words-choice-right", ChoiceCheckX, ChoiceNoteY, ChoiceNoteWidth, ChoiceNoteHeight, NoteRightColor,
            NoteWrongColor},
        {"words-gaps-right", WorksheetFillX, WorksheetNoteY, WorksheetFillWidth, WorksheetNoteHeight, NoteRightColor,
            NoteWrongColor},
        {"words-match-right", WorksheetMatchX, WorksheetNoteY, WorksheetMatchWidth, WorksheetNoteHeight,
            NoteRightColor, NoteWrongColor},
    };
    for (const TShot& s : shots) {
        SCOPED_TRACE(s.Name);
        const QImage image(folder.File(QString::fromLatin1(s.Name) + QStringLiteral(".ppm")));
        ASSERT_EQ(image.size(), QSize(window.Width, window.Height));
        EXPECT_TRUE(window.HasInk(image, s.X, s.Y, float(s.W), float(s.H), FromTColor(s.Shows)));
        EXPECT_FALSE(window.HasInk(image, s.X, s.Y, float(s.W), float(s.H), FromTColor(s.NotAlso)));
    }
    // The typed answer in its box, and none once Làm lại was pressed.
    const auto typedInk = [&](const char* name) {
        const QImage image(folder.File(QString::fromLatin1(name) + QStringLiteral(".ppm")));
        return window.InkPixels(image, ExercisesAnswerX + 6, ExercisesAnswerY + 6, ExercisesAnswerWidth - 12,
            ExercisesAnswerHeight - 12, 0xFFFFFFFFu);
    };
    EXPECT_GT(typedInk("words-exercise-right"), 20);
    EXPECT_EQ(typedInk("words-exercise-again"), 0);
    // Neither note while the answer is being changed.
    const QImage changed(folder.File(QStringLiteral("words-exercise-changed.ppm")));
    for (const uint32_t note : {NoteWrongColor, NoteRightColor})
        EXPECT_FALSE(window.HasInk(changed, ExercisesNoteX, ExercisesNoteY, float(ExercisesNoteWidth),
            float(ExercisesNoteHeight), FromTColor(note)))
            << "the note of the answer before";
    // Each keyboard whole, at its picture's size, where its keys were tapped
    // (in a window as wide as it at least).
    if (const TKeyboardPictures& k = Keyboards(); k.Lower && k.Upper && window.KeyboardScale() == 1) {
        EXPECT_GE(KeyboardShown(QImage(folder.File(QStringLiteral("words-lower.ppm"))), *k.Lower, window), 0.99);
        EXPECT_GE(KeyboardShown(QImage(folder.File(QStringLiteral("words-upper.ppm"))), *k.Upper, window), 0.99);
    }
    // The multiple-choice question the holder built, shown by its button in
    // place of the matcher.
    const QImage choice(folder.File(QStringLiteral("words-holder-choice-right.ppm")));
    const QRgb background = MostPixels(choice);
    EXPECT_GE(window.InkPixels(choice, HolderX, HolderY, HolderWidth, 150, background), DrawnPixels);
    EXPECT_LT(window.InkPixels(choice, HolderX, HolderY + 200, HolderWidth, 200, background), 50)
        << "the matcher's words are gone";
    // The words typed on the keyboard in the text page's box, the keyboard
    // gone; a word in a wrong box crossed.
    const QImage typed(folder.File(QStringLiteral("words-typed.ppm")));
    EXPECT_GE(window.InkPixels(typed, TextTypedX, TextTypedY, 120, float(TextTypedHeight), 0xFFFFFFFFu), 20);
    const QImage crossed(folder.File(QStringLiteral("words-match-wrong.ppm")));
    EXPECT_TRUE(window.HasInk(crossed, WorksheetMatchX, WorksheetMatchY, float(WorksheetMatchWidth),
        float(WorksheetMatchHeight), WrongMarkColor));
}

#endif

} // namespace mirelo::test
