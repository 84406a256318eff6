#pragma once

// A script runner for tests of the engine: it compiles every non-blank text
// (except texts holding "!fail"), records every analysis and every run with the
// event values the scene held at that moment, and lets a test act as the script
// (OnRun), for example to set "$Handled" through EventValue1.

#include "engine/script_runner.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace mirelo::testing {

class TRecordingRunner final : public TScriptRunner {
public:
    struct TRun {
        QString Text;
        // The list's text once the run (OnRun) is over: the list must still be alive.
        QString TextAfterRun;
        TVXObjBase* Obj = nullptr;
        int32_t Style = 0;
        double EventValue1 = 0;
        double EventValue2 = 0;
        double EventValue3 = 0;
        QString EventString;
        TVXObjBase* EventObject = nullptr;
    };
    struct TAnalysis {
        QString Text;
        TVXScene* Scene = nullptr;
        TVXObjBase* Obj = nullptr;
    };

    std::vector<TRun> Runs;
    std::vector<TAnalysis> Analyses;
    // Called after a run is recorded, with the scene it ran in.
    std::function<void(TVXScene& scene, const TRun& run)> OnRun;

    std::unique_ptr<TMacroList> ParseMacroText(const QString& text, bool checkParens) override
    {
        (void)checkParens;
        if (text.trimmed().isEmpty() || text.contains(QStringLiteral("!fail")))
            return nullptr;
        return std::make_unique<TMacroList>(text);
    }

    void AnalyzeMacroList(TVXScene* scene, TVXObjBase* obj, TMacroList& list) override
    {
        list.SetScene(scene);
        Analyses.push_back({list.Decode(), scene, obj});
    }

    void Execute(TMacroList& list, TVXObjBase* obj, int32_t style) override
    {
        TRun run;
        run.Text = list.Decode();
        run.Obj = obj;
        run.Style = style;
        TVXScene* scene = obj ? obj->Parent() : nullptr;
        if (scene) {
            run.EventValue1 = scene->FEventValue1;
            run.EventValue2 = scene->FEventValue2;
            run.EventValue3 = scene->FEventValue3;
            run.EventString = scene->FEventString;
            run.EventObject = scene->EventObject.Get();
        }
        Runs.push_back(run);
        const size_t index = Runs.size() - 1;
        if (OnRun && scene)
            OnRun(*scene, Runs[index]);
        Runs[index].TextAfterRun = list.Decode();
    }

    // The texts of the runs, in order.
    std::vector<QString> RunTexts() const
    {
        std::vector<QString> texts;
        for (const TRun& r : Runs)
            texts.push_back(r.Text);
        return texts;
    }
};

} // namespace mirelo::testing
