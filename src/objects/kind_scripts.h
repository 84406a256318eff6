#pragma once

// Scripts that object kinds keep outside the event table: the sound player's
// position cues, the dialogue's item scripts and the kinds' custom events.
// They are compiled for one object of a scene and run with the caller's
// variables, the way the custom events of a kind run.

#include <QString>

#include <memory>

namespace mirelo {

class TMacroList;
class TVariableList;
class TVXObjBase;
class TVXScene;

// Compiles a script text made at run time (parentheses checked) and binds it
// to the scene for obj; none for an empty text, without a scene or runner, or
// when a line does not compile (the runner logs it).
std::unique_ptr<TMacroList> CompileKindScript(TVXScene* scene, TVXObjBase* obj, const QString& text);

// Runs a compiled list for obj with vars as its local variables; values the
// script assigns stay in vars. Nothing for none, outside a scene or while the
// scene is designed. Objects the script removes are freed only after the
// outermost run, so obj stays valid through the call.
void RunKindScript(TMacroList* list, TVXObjBase* obj, TVariableList& vars);
// The same with a fresh empty variable list.
void RunKindScript(TMacroList* list, TVXObjBase* obj);

} // namespace mirelo
