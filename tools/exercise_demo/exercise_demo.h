#pragma once

// exercise_demo: every exercise kind with Vietnamese texts in one window, two
// to a page (arranging and multiple choice; gap filling and status checking;
// matching and the multi-check grid; the picture worksheet and picture
// matching; the questioner with its question bank), with buttons to turn the
// page, check, hint, reveal and start over. The window is a tree of our own
// controls; each exercise is shown by a small host control that paints its
// model and hands it the pointer (and, for answer fields, typed letters).
//
//   exercise_demo                          the window
//   exercise_demo --png FILE [--page N] [--state S]
//                                          the window drawn into a PNG file,
//                                          N a page from 1 to 5, S one of start,
//                                          picked, done, answered
//   exercise_demo --tracker ...            the image map (tracker_demo.h)
//
// The PNG is drawn offscreen, with a fixed shuffle, so that it is the same on
// every run.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace mirelo {

class TControlHost;
class TExerciseArrangerModel;
class TExerciseCheckerModel;
class TExerciseMatcherModel;
class TExerciseModel;
class TExerComplexModel;
class TExerFillingModel;
class TExerMultiCheckModel;
class TExerPicMatchModel;
class TExerQuestionerModel;
class TQAExerciseModel;

namespace tools {

// The exercise texts of the demo.
QString DemoArrangingText();
QString DemoMultipleChoiceText();

class TExerciseDemo {
public:
    static constexpr int32_t kWidth = 980;
    static constexpr int32_t kHeight = 600;

    // Builds the window's controls (not shown). A seed of 0 shuffles from the
    // clock.
    explicit TExerciseDemo(uint32_t seed = 0);
    ~TExerciseDemo();
    TExerciseDemo(const TExerciseDemo&) = delete;
    TExerciseDemo& operator=(const TExerciseDemo&) = delete;

    TControlHost& Host() { return *FHost; }
    TExerciseArrangerModel& Arranger();
    TQAExerciseModel& Questions();
    TExerFillingModel& Filling();
    TExerciseCheckerModel& Checker();
    TExerciseMatcherModel& Matcher();
    TExerMultiCheckModel& MultiCheck();
    TExerComplexModel& Worksheet();
    TExerPicMatchModel& PictureMatch();
    TExerQuestionerModel& Questioner();

    // Pages from 1; the buttons act on the exercises of the page shown.
    static constexpr int32_t kPageCount = 5;
    int32_t Page() const;
    void SetPage(int32_t Page);
    // The exercises of the page shown.
    std::vector<TExerciseModel*> PageModels() const;
    // What the status line says.
    QString StatusText() const;

    // What a learner does on pages 2 to 5 before checking: some answers, one
    // of them wrong.
    void AnswerSome();

    // What the buttons do.
    void Check();
    void Hint();
    void ShowAnswers();
    void Again();
    // Lays out what waits and paints the whole window now.
    void PaintNow();

private:
    struct TImpl;
    std::unique_ptr<TControlHost> FHost;
    std::unique_ptr<TImpl> FImpl;
};

// The command line without the program name; err gets a message. Answers the
// exit code (the window's event loop runs here when no --png is given).
int RunExerciseDemo(const QStringList& args, QString& err);

} // namespace tools
} // namespace mirelo
