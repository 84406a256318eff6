// What a child does on the practice page, the picture page and the toys page
// of volume 1, and on the lessons of volume 2 and of volume 3 once downloaded,
// pressed through the real window (lesson_plays.h). Each check is answered
// wrong, then Làm lại, then right, and each step waits for the note the check
// writes in its colour (sample_pages.h); a word is joined to its meaning by a
// drag that starts 15 pixels off its button's middle, as a finger does. Where
// the exercises' rows lie comes from the pages themselves, made and started
// here as the program makes and starts them.

#include "lesson_plays.h"

#include "exercise/exer_arranger.h"
#include "exercise/exer_checker.h"
#include "exercise/exer_list.h"
#include "exercise/exer_matcher.h"
#include "exercise/exer_multi_checks.h"
#include "objects/exercise/vx_arranger.h"
#include "objects/exercise/vx_checker.h"
#include "objects/exercise/vx_connector.h"
#include "objects/exercise/vx_listbox.h"
#include "objects/exercise/vx_multi_checker.h"
#include "objects/object_kinds.h"
#include "objects/vx_label.h"
#include "sample_course/volume_lessons.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/picture_page.h"
#include "sample_scene/practice_page.h"
#include "sample_scene/toys_page.h"
#include "script/macro_runner.h"

#include <QImage>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace mirelo::test {

#ifdef MIRELO_X11_PROBE

namespace {

using course::TKeyboardKind;

// A page made as the course makes it and started as the program starts it,
// so that its exercises are laid out as the window shows them.
class TStartedPage {
public:
    explicit TStartedPage(void (*build)(TVXScene&))
    {
        RegisterObjectKinds();
        FScene.SetScriptRunner(&DefaultMacroRunner());
        build(FScene);
        course::AddBackButton(FScene);
        FScene.BeforePlay();
    }
    ~TStartedPage() { FScene.EndPlay(); }
    TStartedPage(const TStartedPage&) = delete;
    TStartedPage& operator=(const TStartedPage&) = delete;

    template<typename T> T& Get(const QString& name)
    {
        auto* obj = dynamic_cast<T*>(FScene.GetObjectName(name));
        if (!obj)
            throw std::runtime_error("no object " + name.toStdString() + " of that kind on the page");
        return *obj;
    }
    // The scene rectangle of an object.
    TRectF At(const QString& name) { return Get<TVXObjBase>(name).ObjRect(); }

private:
    TVXScene FScene;
};

TPointF Middle(const TRectF& r) { return { (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 }; }
// A rectangle of an exercise's content moved to the scene.
TPointF InScene(const TVXObjBase& obj, const TRectF& r) { return { obj.Fx + Middle(r).X, obj.Fy + Middle(r).Y }; }

// A second tap at the same place, apart from the first by more than a
// double click's time.
void TapAgain(TSteps& steps, TPointF p)
{
    steps.Shell(QStringLiteral("sleep 0.6"));
    steps.Click(p);
}
// A finger drawing a line from one place to another.
void Drag(TSteps& steps, TPointF from, TPointF to)
{
    const TPlayWindow& w = steps.Window();
    steps.Shell(QStringLiteral("\"$3\" drag Mirelo %1 %2 %3 %4")
                    .arg(w.X(from.X))
                    .arg(w.Y(from.Y))
                    .arg(w.X(to.X))
                    .arg(w.Y(to.Y)));
}
// Waits for the note's words in the colour of a check all right, or not.
void WaitNote(TSteps& steps, const TRectF& note, bool right)
{
    steps.WaitInk(note.Left, note.Top, note.Width(), note.Height(),
        FromTColor(right ? sample::NoteRightColor : sample::NoteWrongColor));
}
// Types a word on the letter keyboard, once it has slid in whole.
void TypeOnKeyboard(TSteps& steps, const QString& word)
{
    const TPlayWindow& w = steps.Window();
    steps.WaitWindow(w.KeyboardLeft() + 60, w.KeyboardTop(), course::KeyboardGroundColor);
    QChar last;
    for (const QChar c : word) {
        if (c == last)
            steps.Shell(QStringLiteral("sleep 0.6"));
        TapKey(steps, TKeyboardKind::Lower, QString(c));
        last = c;
    }
}

// The places of an arranger's rows and the taps that move a line.
struct TArrangerRows {
    const TVXObjArranger& Object;
    TPointF Row(int32_t i) const
    {
        const TKRVListItem* p = Object.Arranger().GetListItem(i);
        if (!p)
            throw std::runtime_error("no row " + std::to_string(i));
        return { Object.Fx + float(Object.FWidth) / 2, Object.Fy + float(p->y) + float(p->Height) / 2 };
    }
    // Picks the line at from, lifts it and puts it at to, at a child's pace.
    // In a hurry, the child first taps the line twice quickly: a double tap,
    // which only chooses it; a tap a moment later lifts it.
    void Move(TSteps& steps, int32_t from, int32_t to, bool hurried = false) const
    {
        steps.Click(Row(from));
        if (hurried)
            steps.Click(Row(from));
        TapAgain(steps, Row(from));
        steps.Shell(QStringLiteral("sleep 0.6"));
        steps.Click(Row(to));
        steps.Shell(QStringLiteral("sleep 0.6"));
    }
};
// The arrangers of the sample are given their lines in the order of places
// 3, 1, 4, 2: one move leaves one line in its place, two put all four there.
void ArrangeWrong(TSteps& steps, const TArrangerRows& rows) { rows.Move(steps, 1, 0); }
void ArrangeRight(TSteps& steps, const TArrangerRows& rows, bool hurried = false)
{
    rows.Move(steps, 1, 0, hurried);
    rows.Move(steps, 3, 1);
}

// The red of the arrows the other lines show while a line is lifted
// (exercise/general_artwork.cpp).
constexpr uint32_t LiftArrowInk = 0xFFE53935u;

// Where an arranger's lines and their numbers lie in the scene.
TRectF ArrangerPlace(const TArrangerRows& rows)
{
    const TVXObjArranger& a = rows.Object;
    return { a.Fx, a.Fy, a.Fx + float(a.FWidth), a.Fy + float(a.FHeight) };
}

// The right quarter of an arranger, where the picture of a lifted line shows
// (filled in the colour of the numbers, which the lines' texts are not).
TRectF LiftedPicturePlace(const TArrangerRows& rows)
{
    const TRectF at = ArrangerPlace(rows);
    return { at.Left + at.Width() * 3 / 4 + 30, at.Top, at.Right, at.Bottom };
}

// Lifts line i by two slow taps: the other lines show the arrow, and the
// line's picture shows.
void Lift(TSteps& steps, const TArrangerRows& rows, int32_t i)
{
    steps.Click(rows.Row(i));
    TapAgain(steps, rows.Row(i));
    const TRectF at = ArrangerPlace(rows);
    steps.WaitInk(at.Left, at.Top, at.Width(), at.Height(), LiftArrowInk);
    const TRectF picture = LiftedPicturePlace(rows);
    steps.WaitInk(picture.Left, picture.Top, picture.Width(), picture.Height(),
        FromTColor(rows.Object.Arranger().NumberColor()));
}

// Waits until no line shows the arrow, the lifted line's picture is gone and
// line i's number shows again in the list's colour for numbers.
void WaitNumbers(TSteps& steps, const TArrangerRows& rows, int32_t i)
{
    const TRectF at = ArrangerPlace(rows);
    const TKRVListModel& list = rows.Object.Arranger();
    const uint32_t number = FromTColor(list.NumberColor());
    steps.WaitNoInk(at.Left, at.Top, at.Width(), at.Height(), LiftArrowInk);
    const TRectF picture = LiftedPicturePlace(rows);
    steps.WaitNoInk(picture.Left, picture.Top, picture.Width(), picture.Height(), number);
    const TRectF row = list.GetItemRect(i);
    steps.WaitInk(at.Left, at.Top + row.Top, float(list.Indent()), row.Height(), number);
}

// A check and Làm lại while a line is lifted (the arrangers' lines in the
// order of places 3, 1, 4, 2 after Làm lại). Lifted, then Kiểm tra: the
// score, the numbers back in place of the arrows, and a tap chooses a line.
// Lifted, then Làm lại: no arrow left, and the lines put right by lifts and
// moves (the first tap on a line the lifted one did not stand on), checked
// right.
void PlayArrangerLifts(TSteps& steps, const TArrangerRows& rows, TPointF check, TPointF again, const TRectF& note)
{
    steps.Click(again);
    Lift(steps, rows, 2);
    steps.Click(check);
    WaitNote(steps, note, false);
    WaitNumbers(steps, rows, 3);
    steps.Click(rows.Row(0));
    const TKRVListModel& list = rows.Object.Arranger();
    const TRectF first = list.GetItemRect(0);
    const TRectF at = ArrangerPlace(rows);
    steps.WaitInk(at.Left + float(list.Indent()), at.Top + first.Top, first.Width() - float(list.Indent()),
        first.Height(), FromTColor(list.HighlightBarColor()));
    WaitNumbers(steps, rows, 3);
    steps.Click(again);
    Lift(steps, rows, 2);
    steps.Click(again);
    WaitNumbers(steps, rows, 3);
    ArrangeRight(steps, rows);
    steps.Click(check);
    WaitNote(steps, note, true);
}

// The status box of a checker's row: one tap crosses it.
TPointF CheckerBox(const TVXObjChecker& checker, int32_t row)
{
    const TExerCheckerItem* p = checker.Checker().GetItem(row);
    if (!p)
        throw std::runtime_error("no checker row " + std::to_string(row));
    return InScene(checker, p->ButtonRng);
}
// The places of a connector's buttons.
TPointF LeftButton(const TVXObjConnector& c, int32_t i) { return InScene(c, c.Matcher().LeftItem(i)->FButtonRgn); }
TPointF RightButton(const TVXObjConnector& c, int32_t i) { return InScene(c, c.Matcher().RightItem(i)->FButtonRgn); }
// Where a finger lands beside a button's middle (window pixels): 15 pixels
// off it, each join another way.
constexpr float FingerSlips[][2] = {{15, 0}, {0, 15}, {-15, 0}, {0, -15}, {10.6f, 10.6f}, {-10.6f, 10.6f},
    {10.6f, -10.6f}, {-10.6f, -10.6f}};
// A finger joining a word to a meaning: a drag that starts 15 pixels off the
// word's button, the way slip names, and ends as far off the meaning's, the
// other way.
void JoinByFinger(TSteps& steps, const TVXObjConnector& c, int32_t word, int32_t meaning, int32_t slip)
{
    const float* way = FingerSlips[size_t(slip) % std::size(FingerSlips)];
    const float dx = way[0] / steps.Window().Scale(), dy = way[1] / steps.Window().Scale();
    const TPointF from = LeftButton(c, word), to = RightButton(c, meaning);
    Drag(steps, {from.X + dx, from.Y + dy}, {to.X - dx, to.Y - dy});
}

// The middle of a multi-check grid's cell (column 0 the first option).
TPointF GridCell(const TVXObjMultiChecker& grid, int32_t row, int32_t column)
{
    const TExerMultiCheckModel& m = grid.Grid();
    const TExerMultiCheckItem* p = m.GetItem(row);
    if (!p)
        throw std::runtime_error("no grid row " + std::to_string(row));
    return TPointF { grid.Fx + m.SentenceWidth() + float(m.ColumnWidth()) * (float(column) + 0.5f),
        grid.Fy + Middle(p->Region).Y };
}

// Leaves a page by its button back.
void LeavePage(TSteps& steps, const std::vector<sample::TSamplePage>& pages, size_t i)
{
    steps.Click(BackX, BackY);
    steps.Wait(course::LessonLeft(i) + 10, course::LessonTop(i) + 10, pages[i].Color);
}

// --- the practice page ------------------------------------------------------

void PlayPractice(TSteps& steps)
{
    using namespace sample;
    TStartedPage page(&BuildPracticePage);
    auto& checker = page.Get<TVXObjChecker>(PracticeCheckerName);
    auto& connector = page.Get<TVXObjConnector>(PracticeConnectorName);
    auto& grid = page.Get<TVXObjMultiChecker>(PracticeGridName);
    const TArrangerRows morning { page.Get<TVXObjArranger>(PracticeArrangerName) };
    const auto cell = [&](int32_t row, int32_t column) { return GridCell(grid, row, column); };
    const TPointF check = Middle(page.At(QStringLiteral("CheckAll")));
    const TPointF again = Middle(page.At(QStringLiteral("AgainAll")));
    const QString exercises[] = { PracticeCheckerName, PracticeConnectorName, PracticeGridName, PracticeArrangerName };
    const auto notes = [&](bool right) {
        for (const QString& name : exercises)
            WaitNote(steps, page.At(PracticeNoteName(name)), right);
    };
    // The days: all seven in the list's view, nothing hidden below; a tap on
    // the last shows it.
    const auto& days = page.Get<TVXObjListBox>(PracticeDaysName);
    const TKRVListItem* sunday = days.List().GetListItem(6);
    if (!sunday || sunday->y + sunday->Height > days.FHeight)
        ADD_FAILURE() << "Sunday lies below the list's view";
    else
        steps.Click({ days.Fx + 60, days.Fy + float(sunday->y) + float(sunday->Height) / 2 });
    const TRectF day = page.At(PracticeDayName);
    steps.WaitInk(day.Left, day.Top, day.Width(), day.Height(), 0xFF203040u);
    PlayArrangerLifts(steps, morning, check, again, page.At(PracticeNoteName(PracticeArrangerName)));
    steps.Click(again);

    // Wrong: the first sentence crossed (it is true), cat joined to con chó,
    // "Sai" for birds that fly, one line moved.
    steps.Click(CheckerBox(checker, 0));
    JoinByFinger(steps, connector, 0, 0, 0);
    steps.Click(cell(0, 1));
    steps.Click(cell(1, 1));
    steps.Click(cell(2, 0));
    ArrangeWrong(steps, morning);
    steps.Click(check);
    notes(false);
    steps.Shot(QStringLiteral("practice-wrong"));

    // Again, then right: a tap on each false sentence's box (the last one a
    // quick double tap, as a child's finger may give: it stays crossed),
    // each animal to its meaning, Đúng, Sai, Đúng, the morning in order (its
    // first line lifted after a quick double tap).
    steps.Click(again);
    steps.Click(CheckerBox(checker, 1));
    steps.Click(CheckerBox(checker, 2));
    steps.Click(CheckerBox(checker, 2));
    JoinByFinger(steps, connector, 0, 2, 1);
    JoinByFinger(steps, connector, 1, 0, 2);
    JoinByFinger(steps, connector, 2, 1, 3);
    steps.Click(cell(0, 0));
    steps.Click(cell(1, 1));
    steps.Click(cell(2, 0));
    ArrangeRight(steps, morning, true);
    steps.Click(check);
    notes(true);
    steps.Shot(QStringLiteral("practice-right"));
}

// --- the picture page --------------------------------------------------------

void PlayPictures(TSteps& steps)
{
    using namespace sample;
    TStartedPage page(&BuildPicturePage);
    // The image map names the door.
    steps.Click({ PictureLeft(0) + 110 * PictureMapScale, PictureMapTop + 228 * PictureMapScale });
    const TRectF word = page.At(PictureWordName);
    steps.WaitInk(word.Left, word.Top, word.Width(), word.Height(), FromTColor(PictureInkColor));

    const auto gap = [](int32_t i) {
        const TRect& g = PictureGaps[i];
        return TPointF { PictureLeft(1) + float(g.Left + g.Right) / 2, PictureTop + float(g.Top + g.Bottom) / 2 };
    };
    const auto question = [](int32_t i) {
        return TPointF { PictureLeft(2) + PictureQuestionX(i) + PictureQuestionWidth / 2.0f,
            PictureTop + PictureQuestionY + PictureQuestionHeight / 2.0f };
    };
    const auto answer = [](int32_t i) {
        return TPointF { PictureAnswerX(i) + PictureAnswerWidth / 2.0f, PictureAnswerY(i) + PictureAnswerHeight / 2.0f };
    };
    const TPointF checkSheet = Middle(page.At(QStringLiteral("Check") + PictureSheetName));
    const TPointF againSheet = Middle(page.At(QStringLiteral("Again") + PictureSheetName));
    const TRectF sheetNote = page.At(PictureSheetNoteName);
    const TPointF checkAsk = Middle(page.At(QStringLiteral("Check") + PictureQuestionsName));
    const TPointF againAsk = Middle(page.At(QStringLiteral("Again") + PictureQuestionsName));
    const TRectF askNote = page.At(PictureQuestionsNoteName);

    // A worksheet gap typed into on the on-screen keyboard (misspelt), and
    // with the keyboard still in view the questioner answered, each question
    // asked by its number and answered by a tap ("red" for the sun first),
    // and checked: wrong, and the keyboard goes.
    steps.Click(gap(0));
    TypeOnKeyboard(steps, QStringLiteral("hous"));
    for (const auto& [q, a] : { std::pair { 0, 1 }, { 1, 1 }, { 2, 2 } }) {
        steps.Click(question(q));
        steps.Click(answer(a));
    }
    WaitKeyboardShown(steps);
    steps.Shot(QStringLiteral("pictures-typing"));
    steps.Click(checkAsk);
    WaitNote(steps, askNote, false);
    // The worksheet checked (one word misspelt, the others left empty), then
    // typed right.
    steps.Click(checkSheet);
    WaitNote(steps, sheetNote, false);
    steps.Click(againSheet);
    for (int32_t i = 0; i < 3; ++i) {
        steps.Click(gap(i));
        TypeOnKeyboard(steps, QString::fromLatin1(PictureGapWords[i]));
    }
    steps.Click(checkSheet);
    WaitNote(steps, sheetNote, true);
    // The questioner over again, answered right.
    steps.Click(againAsk);
    for (int32_t i = 0; i < 3; ++i) {
        steps.Click(question(i));
        steps.Click(answer(i));
    }
    steps.Click(checkAsk);
    WaitNote(steps, askNote, true);
    steps.Shot(QStringLiteral("pictures-right"));
}

// --- the toys page -----------------------------------------------------------

// The presses of the pad's right arrow that take the ball onto the flag.
int ToysPressesToFlag()
{
    using namespace sample;
    return int(std::ceil((ToysFlagX - ToysBallX) / ToysBallStep));
}

void PlayToys(TSteps& steps)
{
    using namespace sample;
    TStartedPage page(&BuildToysPage);
    steps.Shot(QStringLiteral("toys"));
    // A handful of presses of the pad's right arrow roll the ball onto the
    // flag, a step each however long it is held, and the note says well done
    // in green. Each press is held a moment (a finger sliding within the
    // arrow): a press shorter than two frames does not reach the scene's key
    // scripts.
    const int presses = ToysPressesToFlag();
    EXPECT_LE(presses, 6) << "presses to the flag";
    const float arrowX = ToysPadX + ToysPadSize * 5 / 6.0f, arrowY = ToysPadY + ToysPadSize / 2.0f;
    for (int i = 0; i < presses; ++i)
        steps.Drag(arrowX - 12, arrowY, arrowX + 12, arrowY);
    steps.Wait(ToysFlagX + ToysFlagSize / 2.0f, ToysFlagY + ToysFlagSize / 2.0f, ToysBallColor);
    const TRectF goal = page.At(ToysGoalNoteName);
    steps.WaitInk(goal.Left, goal.Top, goal.Width(), goal.Height(), FromTColor(NoteRightColor));
    steps.Shot(QStringLiteral("toys-goal"));
    // A press more rolls it past the flag: the hint is back in its place.
    steps.Drag(arrowX - 12, arrowY, arrowX + 12, arrowY);
    steps.Wait(ToysFlagX + ToysBallStep + ToysBallSize / 2.0f, ToysBallY + ToysBallSize / 2.0f, ToysBallColor);
    steps.WaitInk(goal.Left, goal.Top, goal.Width(), goal.Height(), FromTColor(ToysHintColor));
    steps.Shot(QStringLiteral("toys-past-flag"));

    const TPointF zoom = Middle(page.At(ToysZoomName));
    // Zoomed, the button back (white, the only white of the page) stays in
    // the corner it grows from, twice as large (right of where it stood),
    // with the button that zooms out.
    steps.Click(zoom);
    steps.WaitInk(course::BackX + course::BackSize + 12, 20, 160, 80, course::HomeColor);
    steps.Shot(QStringLiteral("toys-zoomed"));
    // Twice as large: the button grows to cover the middle of its place.
    steps.Click({ zoom.X * ToysZoom, zoom.Y * ToysZoom });
    steps.Wait(BackX, BackY, course::HomeColor);
}

// --- volumes 2 and 3 -----------------------------------------------------------

// A lesson of volume 2 or 3 (volume_lessons.h): its one exercise answered
// wrong, Làm lại, then right (the sentences of the true-or-false grids are
// true, false, true).
void PlayOwnPage(TSteps& steps, const sample::TSamplePage& lesson, const QString& shot)
{
    using namespace course;
    TStartedPage page(lesson.Build);
    const TPointF check = Middle(page.At(QStringLiteral("Check")));
    const TPointF again = Middle(page.At(QStringLiteral("Again")));
    const TRectF note = page.At(OwnNoteName);
    const auto answer = [&](bool right) {
        steps.Click(check);
        WaitNote(steps, note, right);
    };
    TVXObjBase& exercise = page.Get<TVXObjBase>(OwnExerciseName);
    if (auto* join = dynamic_cast<TVXObjConnector*>(&exercise)) {
        // Each word to its meaning: the texts' fourth line names the
        // meanings of the three words (from 1).
        const QString text = lesson.FileName == QStringLiteral("sky.gmf") ? StarSkyText() : SkyWeatherText();
        const QStringList targets = text.split(QStringLiteral("\r\n")).value(3).split(u',');
        if (targets.size() != 3)
            throw std::runtime_error("no targets in " + lesson.FileName.toStdString());
        const auto meaning = [&](int32_t l) { return targets[l].toInt() - 1; };
        JoinByFinger(steps, *join, 0, (meaning(0) + 1) % 3, 4);
        answer(false);
        steps.Click(again);
        for (int32_t l = 0; l < 3; ++l)
            JoinByFinger(steps, *join, l, meaning(l), 5 + l);
        answer(true);
    } else if (auto* grid = dynamic_cast<TVXObjMultiChecker*>(&exercise)) {
        // Column 0 "Đúng", 1 "Sai".
        for (int32_t row = 0; row < 3; ++row)
            steps.Click(GridCell(*grid, row, 1));
        answer(false);
        steps.Click(again);
        for (const auto& [row, column] : { std::pair { 0, 0 }, { 1, 1 }, { 2, 0 } })
            steps.Click(GridCell(*grid, row, column));
        answer(true);
    } else {
        const TArrangerRows lines { page.Get<TVXObjArranger>(OwnExerciseName) };
        ArrangeWrong(steps, lines);
        answer(false);
        steps.Click(again);
        ArrangeRight(steps, lines);
        answer(true);
        PlayArrangerLifts(steps, lines, check, again, note);
    }
    steps.Shot(shot);
}

// On volume n's entry scene: every lesson named there, each opened, played
// and left by its button back.
void PlayOwnLessons(TSteps& steps, int32_t n)
{
    const std::vector<sample::TSamplePage>& pages = course::VolumePages(n);
    if (pages.empty())
        ADD_FAILURE() << "volume " << n << " has no lessons";
    for (size_t i = 0; i < pages.size(); ++i)
        steps.WaitInk(course::LessonLeft(i), course::LessonTop(i), course::LessonWidth, course::LessonHeight,
            course::InkOn(pages[i].Color));
    steps.Shot(QStringLiteral("volume%1-lessons").arg(n));
    for (size_t i = 0; i < pages.size(); ++i) {
        OpenLesson(steps, i);
        PlayOwnPage(steps, pages[i], QStringLiteral("volume%1-lesson%2").arg(n).arg(i + 1));
        LeavePage(steps, pages, i);
    }
}

// The place of the name on volume 3's button.
QRectF Volume3Name()
{
    return {course::ButtonLeft(course::DownloadedVolume) + 6, course::ButtonTop + 82, course::ButtonWidth - 12, 48};
}

} // namespace

std::vector<TLessonPlay> PracticeLessonPlays()
{
    return {
        { sample::PracticePageFile, &PlayPractice },
        { sample::PicturePageFile, &PlayPictures },
        { sample::ToysPageFile, &PlayToys },
    };
}

void CheckPictureLessonShots(const TempFolder& folder, const TPlayWindow& window)
{
    // The picture page while a worksheet gap is typed into: the keyboard
    // in view, and above it the questioner's answers, its check, and the
    // question asked with its answer.
    using namespace sample;
    const QImage typing(folder.File(QStringLiteral("pictures-typing.ppm")));
    ASSERT_EQ(typing.size(), QSize(window.Width, window.Height));
    EXPECT_EQ(typing.pixel(window.KeyboardLeft() + 60, window.KeyboardTop() + 2) | 0xFF000000u,
        course::KeyboardGroundColor);
    TStartedPage page(&BuildPicturePage);
    std::vector<std::pair<QString, uint32_t>> needed {
        { QStringLiteral("Check") + PictureQuestionsName, PictureButtonColor },
        { PictureAskName, PictureInkColor } };
    for (int32_t i = 0; i < int32_t(std::size(PictureAnswers)); ++i)
        needed.emplace_back(QStringLiteral("Answer%1").arg(i + 1), PictureAnswerColor);
    for (const auto& [name, colour] : needed) {
        const TRectF r = page.At(name);
        EXPECT_LT(window.Y(r.Bottom), window.KeyboardTop()) << name.toStdString() << " under the keyboard";
        EXPECT_TRUE(window.HasInk(typing, r.Left, r.Top, r.Width(), r.Height(), FromTColor(colour)))
            << name.toStdString();
    }
}

void CheckPracticeLessonShots(const TempFolder& folder, const TPlayWindow& window)
{
    // No matching row stays coloured as chosen once checked: the word pressed
    // last is not marked on the sample's pages.
    const uint32_t chosen = FromTColor(TExerciseMatcherModel(TRectF {}).HighlightColor());
    for (const char* name : {"practice-wrong", "practice-right"}) {
        const QImage image(folder.File(QString::fromLatin1(name) + QStringLiteral(".ppm")));
        const sample::TPracticePlace& at = sample::PracticeConnector;
        EXPECT_FALSE(window.HasInk(image, at.X, at.Y, float(at.Width), float(at.Height), chosen)) << name;
    }

    // Each lesson of volumes 2 and 3 answered right at last: its note says
    // so, with nothing left of the wrong one.
    for (int32_t n : { 2, 3 }) {
        const std::vector<sample::TSamplePage>& pages = course::VolumePages(n);
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(pages[i].FileName.toStdString());
            const QImage image(folder.File(QStringLiteral("volume%1-lesson%2.ppm").arg(n).arg(i + 1)));
            ASSERT_EQ(image.size(), QSize(window.Width, window.Height));
            const float x = course::OwnNoteX, y = course::OwnButtonY + 7, w = course::OwnNoteWidth, h = 30;
            EXPECT_TRUE(window.HasInk(image, x, y, w, h, FromTColor(sample::NoteRightColor)));
            EXPECT_FALSE(window.HasInk(image, x, y, w, h, FromTColor(sample::NoteWrongColor)));
            EXPECT_FALSE(window.HasInk(image, course::OwnExerciseX, course::OwnExerciseY, course::OwnExerciseWidth,
                course::OwnExerciseHeight, chosen))
                << "a matching row coloured as chosen";
        }
    }
    // The signpost's word in the middle of its board: as much of the board's
    // face left of it as right of it, and above it as below.
    using namespace sample;
    const QImage toys(folder.File(QStringLiteral("toys.ppm")));
    ASSERT_EQ(toys.size(), QSize(window.Width, window.Height));
    const int left = window.X(ToysBoardX + 6), right = window.X(ToysBoardX + ToysBoardWidth - 6);
    const int top = window.Y(ToysBoardY + 6), bottom = window.Y(ToysBoardY + ToysBoardHeight - 6);
    QRect ink;
    for (int py = top; py < bottom; ++py)
        for (int px = left; px < right; ++px) {
            const QRgb p = toys.pixel(px, py), face = ToysBoardColor;
            if (std::abs(qRed(p) - qRed(face)) + std::abs(qGreen(p) - qGreen(face)) + std::abs(qBlue(p) - qBlue(face)) > 90)
                ink |= QRect(px, py, 1, 1);
        }
    ASSERT_FALSE(ink.isEmpty()) << "the word on the board";
    EXPECT_LE(std::abs((ink.left() - left) - (right - 1 - ink.right())), 4) << "left and right of the word";
    EXPECT_LE(std::abs((ink.top() - top) - (bottom - 1 - ink.bottom())), 4) << "above and below the word";

    // The pad's arrows point away from its middle: the white of the left
    // arrow narrow by the pad's edge and wide by its middle, the right one's
    // the other way round.
    const auto white = [&](float x) {
        int count = 0;
        for (int py = window.Y(ToysPadY + ToysPadSize / 3.0f); py < window.Y(ToysPadY + ToysPadSize * 2 / 3.0f); ++py)
            count += qGreen(toys.pixel(window.X(x), py)) > 0xC0 ? 1 : 0;
        return count;
    };
    const float third = ToysPadSize / 3.0f;
    EXPECT_LT(white(ToysPadX + third * 0.3f), white(ToysPadX + third * 0.7f)) << "the left arrow";
    EXPECT_GT(white(ToysPadX + ToysPadSize - third * 0.7f), white(ToysPadX + ToysPadSize - third * 0.3f))
        << "the right arrow";

    // The ball where those presses put it, a step each: its left edge at the
    // flag's.
    const QImage goal(folder.File(QStringLiteral("toys-goal.ppm")));
    ASSERT_EQ(goal.size(), QSize(window.Width, window.Height));
    const float ballLeft = ToysBallX + float(ToysPressesToFlag()) * ToysBallStep;
    const float ballMiddle = ToysBallY + ToysBallSize / 2.0f;
    EXPECT_EQ(window.Ink(goal, ballLeft + 3, ballMiddle), ToysBallColor);
    EXPECT_NE(window.Ink(goal, ballLeft - 3, ballMiddle), ToysBallColor);
    // Rolled past the flag, nothing of the well done is left beside the
    // hint.
    const QImage past(folder.File(QStringLiteral("toys-past-flag.ppm")));
    ASSERT_EQ(past.size(), QSize(window.Width, window.Height));
    TStartedPage page(&BuildToysPage);
    const TRectF note = page.At(ToysGoalNoteName);
    EXPECT_TRUE(window.HasInk(past, note.Left, note.Top, note.Width(), note.Height(), FromTColor(ToysHintColor)));
    EXPECT_FALSE(window.HasInk(past, note.Left, note.Top, note.Width(), note.Height(), FromTColor(NoteRightColor)));
}

void CheckMenuShots(const TempFolder& folder, const TPlayWindow& window)
{
    // Volume 3's name on its button: with the offer to download it ("menu",
    // the first start), and without it once the volume is on the disk, so
    // its words take less of the button.
    const QRectF name = Volume3Name();
    const uint32_t ink = course::InkOn(course::VolumeButtonColor[course::DownloadedVolume - 1]);
    const auto wordsWidth = [&](const QString& shot) {
        const QImage image(folder.File(shot + QStringLiteral(".ppm")));
        EXPECT_EQ(image.size(), QSize(window.Width, window.Height)) << shot.toStdString();
        int left = window.Width, right = -1;
        for (int py = window.Y(float(name.top())); py < window.Y(float(name.bottom())); ++py)
            for (int px = window.X(float(name.left())); px < window.X(float(name.right())); ++px)
                if (image.valid(px, py) && (image.pixel(px, py) | 0xFF000000u) == ink) {
                    left = std::min(left, px);
                    right = std::max(right, px);
                }
        return right - left + 1;
    };
    const int offered = wordsWidth(QStringLiteral("menu"));
    const int there = wordsWidth(QStringLiteral("menu-volume3-there"));
    EXPECT_GT(there, 0) << "the name on the button";
    EXPECT_LT(float(there), 0.85f * float(offered)) << "the offer to download it still there";
}

void PlayVolume2(TSteps& steps)
{
    ClickVolume(steps, 2);
    WaitVolume(steps, 2);
    PlayOwnLessons(steps, 2);
    GoHome(steps);
}

void PlayVolume3Again(TSteps& steps)
{
    // On the menu, volume 3 named as the others are (the shot is checked by
    // CheckMenuShots).
    const QRectF name = Volume3Name();
    steps.WaitInk(float(name.x()), float(name.y()), float(name.width()), float(name.height()),
        course::InkOn(course::VolumeButtonColor[course::DownloadedVolume - 1]));
    steps.Shot(QStringLiteral("menu-volume3-there"));
    // The volume's own page, not the offer to download it; its lessons.
    ClickVolume(steps, course::DownloadedVolume);
    WaitVolume(steps, course::DownloadedVolume);
    steps.Shot(QStringLiteral("volume3-again"));
    PlayOwnLessons(steps, course::DownloadedVolume);
    GoHome(steps);
}

#endif

} // namespace mirelo::test
