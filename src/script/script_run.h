#pragma once

// What one run of scripts keeps for itself: the line it is on, how deeply its
// lists are nested, the lines and time it may still use, and how many log lines
// it wrote. A run is the outermost script run of one thread in one scene (an
// event, a scene macro, a background body), with every list it calls.
//
// Scripts on the user-interface thread share one budget per scene and frame
// (TSceneScriptState); each background run has a budget of its own. A run that
// spends its budget, or whose call is refused at the depth cap, stops as a
// whole: every list it is in ends at its next line.

#include "script/script_caps.h"

#include <QString>

#include <cstdint>

namespace mirelo {

class TVXScene;

// Lines and milliseconds scripts may still use.
struct TScriptBudget {
    int64_t StepsLeft = kDefaultStepBudget;
    int64_t StepBudget = kDefaultStepBudget;
    // Milliseconds of the monotonic clock from the refill.
    int64_t TimeBudget = kScriptFrameMilliseconds;
    int64_t Deadline = 0;
    // The stop of a spent budget was logged (once per refill).
    bool Reported = false;
    void Refill();
};

class TScriptRun {
public:
    // Becomes the current run of this thread until it goes.
    TScriptRun(TVXScene& scene, TScriptBudget& budget);
    ~TScriptRun();
    TScriptRun(const TScriptRun&) = delete;
    TScriptRun& operator=(const TScriptRun&) = delete;

    // The innermost run of this thread, or none.
    static TScriptRun* Current();
    // The current run when it belongs to scene, else none.
    static TScriptRun* Of(const TVXScene* scene);

    TVXScene& Scene() const { return FScene; }
    TScriptBudget& Budget() const { return FBudget; }

    // Counts one line against the budget and makes it the current line; false
    // when the run is stopped (now or before).
    bool TakeStep(int32_t line)
    {
        if (FStopped)
            return false;
        CurrentLine = line;
        --FBudget.StepsLeft;
        return !StepDue(FBudget.StepsLeft) || StepCounted();
    }
    // For a caller that counts lines down itself from Budget().StepsLeft
    // (a compiled loop, which keeps the count in a register): a count after
    // which TakeStep would look further, and the look itself, made with the
    // count stored back and the current line set; false as TakeStep.
    static bool StepDue(int64_t stepsLeft) { return stepsLeft < 0 || (stepsLeft & 15) == 0; }
    bool StepCounted()
    {
        if (FBudget.StepsLeft < 0 || ((FBudget.StepsLeft & 15) == 0 && TimeSpent()))
            return BudgetSpent();
        return true;
    }
    // Counts n lines passed over at once (n above 0); false as TakeStep.
    bool PassLines(int64_t n, int32_t lastLine);
    // Ends the whole run at its next line, with why as its log line (none
    // when empty).
    void Stop(const QString& why);
    bool Stopped() const { return FStopped; }
    // A log line of the run, to the scene's log and the script category; the
    // lines after the first kMaxRunLogLines of a run are left out (the first
    // of them says so). False when it was left out.
    bool Log(const QString& text);
    // Logs a refused allocation, once per run.
    void MemoryRefused(const QString& text);

    int32_t CurrentLine = 0;
    // Lists run inside one another in this run.
    int32_t Depth = 0;

private:
    bool TimeSpent() const;
    bool BudgetSpent();

    TVXScene& FScene;
    TScriptBudget& FBudget;
    TScriptRun* FOuter;
    bool FStopped = false;
    bool FMemoryLogged = false;
    int32_t FLogLines = 0;
};

// A line for the scene's log (OnLog, through TVXScene::ToHost): through its
// current run (limited per run) when one runs, else at once. False when it was
// left out.
bool ScriptRunLog(TVXScene* scene, const QString& text);

} // namespace mirelo
