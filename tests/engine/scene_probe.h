/*
 * TProbeKind turns each call the scene makes on an object into one line of a shared log, tagged
 * with the object's FName, and answers pointer calls from its public flags. TLogRunner takes the
 * place of the script engine: it stores each Execute call together with the scene's event values
 * read at that moment. TReadyScene wires a scene, a runner and a log together. Every object added
 * through it writes to the same log, so the order of the lines shows the order of the scene's
 * calls. The runner can read event values only once its Scene pointer is set, and the TReadyScene
 * constructor sets it.
 */
#pragma once

// Helpers of the pass and input tests: a probe object that logs what the
// scene asks of it, a script runner that logs every run with the event values
// of that moment, and a scene made ready to play from a file of its own.

#include "engine/property_codes.h"
#include "engine/script_runner.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "platform/files.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace mirelo::testing {

class TProbeKind : public TTestKind {
public:
    // The log is not owned. It must outlive the probe, since every logged call appends to it.
    explicit TProbeKind(QStringList* log)
        : Log(log)
    {
    }

    void Action(TVXDibContext&) override
    {
        // The line is logged before the hook runs, so anything the hook causes appears after
        // "action:<name>".
        Note(QStringLiteral("action"));
        if (OnActionHook)
            OnActionHook(*this);
    }
    void Draw(TVXDibContext&) override { Note(QStringLiteral("draw")); }
    void ReleaseResource() override { Note(QStringLiteral("release")); }
    bool MouseMove(float x, float y) override { return Pointer(QStringLiteral("move"), x, y, AnswerMove); }
    bool MouseDown(float x, float y) override { return Pointer(QStringLiteral("down"), x, y, AnswerDown); }
    // Mouse-up always answers true and ignores the gesture info; the other pointer calls answer
    // from their flags.
    bool MouseUp(float x, float y, TMouseGestureInfo&) override { return Pointer(QStringLiteral("up"), x, y, true); }
    bool MouseWheel(int32_t delta, float x, float y) override
    {
        // The delta is part of the word, so a delta of -120 logs as "wheel-120:name@x,y".
        return Pointer(QStringLiteral("wheel%1").arg(delta), x, y, AnswerOther);
    }
    bool DoubleClick(float x, float y) override { return Pointer(QStringLiteral("dbl"), x, y, AnswerOther); }
    // The flag is logged as 1 or 0, for example "in1:name".
    void SetMouseIn(bool value) override { Note(QStringLiteral("in%1").arg(int(value))); }
    void KeyDown(uint16_t key, TShiftState) override { Note(QStringLiteral("key%1").arg(key)); }
    // The character is appended directly after "char", so 'a' logs as "chara:name".
    void KeyPress(QChar c) override { Note(QStringLiteral("char") + c); }
    bool GetControlKeysNeeded() const override { return ControlKeys; }
    // Only the blink colour code is answered here: BlinkColor as a number with empty text. Every
    // other code goes to TTestKind.
    TValueKind GetValue(uint16_t code, double& number, QString& text, TVXObjBase*& object) override
    {
        if (code == pcBlinkColor) {
            number = BlinkColor;
            text.clear();
            return TValueKind::Number;
        }
        return TTestKind::GetValue(code, number, text, object);
    }

    // Places the object and refreshes its rectangle.
    void Place(float x, float y, int32_t w, int32_t h)
    {
        Fx = x;
        Fy = y;
        FWidth = w;
        FHeight = h;
        // The rectangle is recomputed only after all four fields are set, so it reflects the new
        // position and size together.
        UpdateLocalRect();
    }

    QStringList* Log;
    std::function<void(TProbeKind&)> OnActionHook;
    bool AnswerMove = false;
    bool AnswerDown = false;
    bool AnswerOther = false;
    bool ControlKeys = false;
    double BlinkColor = 0;

private:
    // Lines have the form "what:name", for example "draw:b".
    void Note(const QString& what) { Log->append(what + u':' + FName); }
    bool Pointer(const QString& what, float x, float y, bool answer)
    {
        Log->append(QStringLiteral("%1:%2@%3,%4").arg(what, FName).arg(double(x)).arg(double(y)));
        return answer;
    }
};

class TLogRunner final : public TScriptRunner {
public:
    struct TRun {
        QString Text;
        TVXObjBase* Obj = nullptr;
        int32_t Style = 0;
        double EventValue1 = 0;
        double EventValue2 = 0;
        QString EventString;
    };
    TVXScene* Scene = nullptr;
    std::vector<TRun> Runs;
    // Acts as the script: called after the run is recorded.
    std::function<void(const TRun&)> OnRun;

    std::unique_ptr<TMacroList> ParseMacroText(const QString& text, bool) override
    {
        return std::make_unique<TMacroList>(text);
    }
    void AnalyzeMacroList(TVXScene* scene, TVXObjBase*, TMacroList& list) override { list.SetScene(scene); }
    void Execute(TMacroList& list, TVXObjBase* obj, int32_t style) override
    {
        // The text is the decoded macro list. The event values start at zero and stay zero when no
        // scene is set.
        TRun run {list.Decode(), obj, style, 0, 0, {}};
        if (Scene) {
            run.EventValue1 = Scene->FEventValue1;
            run.EventValue2 = Scene->FEventValue2;
            run.EventString = Scene->FEventString;
        }
        Runs.push_back(run);
        // OnRun receives the stored entry in Runs, not the local copy.
        if (OnRun)
            OnRun(Runs.back());
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const TRun& run : Runs)
            texts << run.Text;
        return texts;
    }
};

// A scene loaded from a file of its own (empty, view 640 x 400), so that the
// action pass runs; the runner is the scene's.
class TReadyScene {
public:
    TReadyScene()
    {
        scene.SetDibAttr(640, 400);
        scene.SetViewTo(640, 400);
        const QString file = folder.FilePath(QStringLiteral("ready.gmf"));
        // Loaded is true only if both the save and the reload succeed; tests can check it before
        // relying on the action pass.
        Loaded = scene.SaveToFile(file) && scene.LoadFromFile(file);
        // The runner's Scene link is what lets it read the event values; after that the scene is
        // given the runner.
        runner.Scene = &scene;
        scene.SetScriptRunner(&runner);
    }

    template<typename T = TProbeKind>
    T* Add(const QString& name, float x = 0, float y = 0, int32_t w = 10, int32_t h = 10)
    {
        // Every added object writes to the fixture's one log.
        auto obj = std::make_unique<T>(&log);
        obj->FName = name;
        obj->Place(x, y, w, h);
        auto* raw = obj.get();
        scene.AddObject(std::move(obj));
        // Placement is repeated once the object is in the scene, so the position and size given
        // here are the ones in force afterwards.
        raw->Place(x, y, w, h);
        // The scene owns the object; the returned pointer is valid only while the scene holds it.
        return raw;
    }
    void SetMacro(uint8_t code, const QString& text) { scene.SetSceneMacro(code, std::make_unique<TMacroList>(text)); }
    // The slot enum is passed on as its integer value.
    static void SetEvent(TVXObjBase* obj, TVXEventSlot slot, const QString& text)
    {
        obj->SetEventMacro(int32_t(slot), std::make_unique<TMacroList>(text));
    }
    // Names come in the scene's object order, so tests can check ordering.
    QStringList Names() const
    {
        QStringList names;
        for (const auto& obj : scene.Objects())
            names << obj->FName;
        return names;
    }

    platform::TTempFolder folder;
    TVXScene scene;
    TLogRunner runner;
    QStringList log;
    bool Loaded = false;
};

} // namespace mirelo::testing
