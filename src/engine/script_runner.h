#pragma once

// The engine runs scripts only through this interface. A TMacroList is an event
// script as the engine keeps it: the engine stores, copies, writes and renames
// lists and hands them to the runner, without looking inside. The script layer
// provides the runner (and its own compiled lists derived from TMacroList); the
// program gives it to each scene. Without a runner a list keeps its source text,
// so it is written back unchanged, and nothing runs.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TVXObjBase;
class TVXScene;

class TMacroList {
public:
    TMacroList() = default;
    explicit TMacroList(QString text)
        : FText(std::move(text))
    {
    }
    TMacroList(const TMacroList&) = delete;
    TMacroList& operator=(const TMacroList&) = delete;
    virtual ~TMacroList() = default;

    // The source text of the list, lines joined with CR LF (none after the last).
    virtual QString Decode() const { return FText; }
    // A new list holding copies of every line.
    virtual std::unique_ptr<TMacroList> Clone() const { return std::make_unique<TMacroList>(FText); }

    // The scene the list was bound to for play (none until then).
    TVXScene* Scene() const { return FScene; }
    void SetScene(TVXScene* scene) { FScene = scene; }

protected:
    QString FText;
    TVXScene* FScene = nullptr;
};

// What the script layer keeps per scene (variables, handle table, result
// slots, background work). The scene owns it and tells it of its life cycle.
class TSceneScriptData {
public:
    virtual ~TSceneScriptData() = default;
    // The scene is emptied (before a load, on close), before its objects go:
    // background work is stopped and joined, handles, result slots and scene
    // variables go.
    virtual void Clear() {}
    // A play begins: the result slots are cleared.
    virtual void BeforePlay() {}
    // The scene is about to be freed: background work is stopped and joined
    // before any object goes.
    virtual void Shutdown() {}
    // The scene's handle table takes over a data buffer the host handed in;
    // the new handle, or 0 when it was refused.
    virtual int32_t AdoptDataBuffer(QByteArray buffer)
    {
        (void)buffer;
        return 0;
    }
};

class TScriptRunner {
public:
    virtual ~TScriptRunner() = default;

    // Compiles a script text; none when the text has no statement. A text
    // with a line that does not compile gives a plain TMacroList keeping the
    // text (Decode gives it back unchanged, so a save writes it back, and
    // nothing runs); the failing line is logged. checkParens is false for
    // stored texts and true for texts made at run time.
    virtual std::unique_ptr<TMacroList> ParseMacroText(const QString& text, bool checkParens) = 0;
    // Binds the list to the scene and prepares it to run for the object
    // (names of objects, variables and properties resolved).
    virtual void AnalyzeMacroList(TVXScene* scene, TVXObjBase* obj, TMacroList& list) = 0;
    // Runs the whole list for an event of code style, with fresh local
    // variables holding that style's event variables, taken from the scene's
    // event values; afterwards copies the style's results back to the scene
    // (for the Swipe style, "$Handled" into EventValue1). Never raises.
    virtual void Execute(TMacroList& list, TVXObjBase* obj, int32_t style) = 0;
};

} // namespace mirelo
