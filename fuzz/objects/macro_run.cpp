// Script texts run against a small scene: compiled, bound to the scene and run
// from a button's click, with every command and function the runner has. The
// step budget and the other script limits keep each run short; a run never
// crashes, whatever the text asks of the scene.

#include "fuzz_support.h"

#include "engine/vx_scene.h"
#include "objects/object_kinds.h"
#include "objects/vx_background.h"
#include "objects/vx_draw.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"

#include <memory>

using namespace mirelo;

namespace {

// A scene of a background that scripts draw on, two pictures without
// pictures of their own and a second scene object list entry by name.
std::unique_ptr<TVXScene> MakeScene()
{
    auto scene = std::make_unique<TVXScene>();
    scene->SetScriptRunner(&DefaultMacroRunner());
    scene->EnableExecuteCode = true;
    scene->SetDibAttr(64, 48);
    scene->SetViewTo(64, 48);
    auto sky = std::make_unique<TVXObjBackground>();
    sky->FName = QStringLiteral("Sky");
    sky->SetSize(64, 48);
    sky->SetUseBitmap(true);
    scene->AddObject(std::move(sky));
    for (const char* name : {"Ball", "Box"}) {
        auto obj = std::make_unique<TVXObjDraw>();
        obj->FName = QString::fromLatin1(name);
        obj->SetSize(8, 8);
        scene->AddObject(std::move(obj));
    }
    return scene;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    mirelo::fuzz::EnsureApplication();
    static const bool registered = (RegisterObjectKinds(), true);
    (void)registered;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<TVXScene> scene = MakeScene();
    TSceneScriptState& state = TSceneScriptState::Of(*scene);
    state.StepBudget = 2000;
    state.NewFrame();
    TVXObjBase* ball = scene->GetObjectName(QStringLiteral("Ball"));
    ExecuteMacroText(*scene, ball, text);
    // What the run queued (deletions, additions, moves) is carried out too.
    scene->FreeMarkedObjects();
    scene->AddQueuedObjects();
    scene->PerformQueuedMoves();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    const char* texts[] = {
        "Show Ball\nHide Box\nSetXPos Ball 10, 0\nSetYPos Box 5, 0",
        "MoveTo NULL 1, 1\nLineTo Sky 20, 20\nBarTo Sky 30, 30\nDrawObject Sky Ball",
        "Var $i Number\nWhile $i < 50\n$i := $i + 1\nIf $i % 2 = 0\nSetXPos Ball $i, 0\nElse\nHide Box\nEndIf\nEndWhile",
        "$o := GETOBJECT(\"Box\")\nBury Box\n$n := NewFrom\nMoveFront Ball\nMoveAbove Ball Box",
        "$k := MOVEONLINE(Ball, 0, 0, 40, 30, 2)\nPathTo Ball 10, 10\n$l := LINELENGTH(0, 0, 3, 4)",
        "CallOnClick Ball\nRaiseEvent Ball 1, 2\nRaiseString Ball 3, \"x\"\nSetFocus Ball",
        "PlaySound Ball \"none\", 1\nStopSound Ball 1\nSoundVolume Ball 300\nPlayFile NULL \"../x.wav\"",
        "LoadScene NULL \"../../etc/passwd\"\nScroll NULL 5, 5\nFadeIn NULL 10",
        "Execute Ball \"Execute Ball \\\"Show Ball\\\"\"\nFor $i = 1 to 5\nHide Ball\nEndFor",
        "$p := SCALEDIBID(1, 8, 8)\n$q := SCALEDIB($p, 4, 4)\nDrawDib $q 2, 2\nFreeDib $p\n"
        "$w := GETDIBWIDTH($p) + GETDIBALPHA($q, 1, 1)\nDrawDib $p 1, 1\n$t := CREATEDIBFROMTEXT(Ball, \"x\", 255)\n"
        "FreeDib $q\n$l := DIBFROMLIB(\"..\\\\x.res\", 1)",
    };
    std::vector<QByteArray> seeds;
    for (const char* t : texts)
        seeds.push_back(QByteArray(t));
    return seeds;
}
