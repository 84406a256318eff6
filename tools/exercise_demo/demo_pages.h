#pragma once

// The pages of the exercise demo after the first: gap filling and status
// checking; matching and the multi-check grid; the picture worksheet and the
// picture matching; the questioner with its question bank. Each page holds its
// controls and the models its buttons check, hint, reveal and reset.

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace mirelo {

class TControl;
class TDEXImage;
class TExerciseCheckerModel;
class TExerciseMatcherModel;
class TExerciseModel;
class TExerComplexModel;
class TExerFillingModel;
class TExerMultiCheckModel;
class TExerPicMatchModel;
class TExerQuestionerModel;

namespace tools {

class TDemoLabel;

struct TDemoPage {
    std::vector<TControl*> Controls; // shown only while the page is
    std::vector<std::pair<QString, TExerciseModel*>> Models; // what the buttons act on
};

// The models and pictures of pages 2 to 5 (the demo owns them).
struct TDemoKinds {
    TDemoKinds();
    ~TDemoKinds();

    std::unique_ptr<TExerFillingModel> Filling;
    std::unique_ptr<TExerciseCheckerModel> Checker;
    std::unique_ptr<TExerciseMatcherModel> Matcher;
    std::unique_ptr<TExerMultiCheckModel> MultiCheck;
    std::unique_ptr<TExerComplexModel> Worksheet;
    std::unique_ptr<TExerPicMatchModel> PictureMatch;
    std::unique_ptr<TExerQuestionerModel> Questioner;
    std::vector<std::unique_ptr<TDEXImage>> Pictures;
};

// Builds pages 2 to 5 into root (hidden); status shows what the exercises
// report (a tracked item, an opened question).
void BuildKindPages(TControl* root, TDemoKinds& kinds, TDemoLabel* status, std::vector<TDemoPage>& pages);

// What a learner does on page (1-based, from 2) before it is checked: fills in
// some answers, one of them wrong.
void AnswerSomeOnPage(TDemoKinds& kinds, int32_t page);

} // namespace tools
} // namespace mirelo
