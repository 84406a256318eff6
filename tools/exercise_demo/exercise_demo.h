#pragma once

// exercise_demo: an arranging and a multiple-choice exercise with Vietnamese
// texts in one window, with buttons to check, hint, reveal and start over. The
// window is a tree of our own controls; each exercise is shown by a small host
// control that paints its model and hands it the taps.
//
//   exercise_demo                          the window
//   exercise_demo --png FILE [--state S]   the window drawn into a PNG file,
//                                          S one of start, picked, done, answered
//
// The PNG is drawn offscreen, with a fixed shuffle, so that it is the same on
// every run.

#include <QString>
#include <QStringList>

#include <memory>

namespace mirelo {

class TControlHost;
class TExerciseArrangerModel;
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
