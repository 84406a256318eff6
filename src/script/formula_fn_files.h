#pragma once

// The formula functions that reach variables by a name computed at run time
// (application and scene-global variables) and the files, directory searches
// and arrays of the scene's script handle table (handle_table.h). Handles pass
// through formulas as numbers. File names are resolved inside the scene's
// script folders (TFormulaScene::ScriptFileRoots); a refused name gives the
// function's failure result. Without a scene or handle table every function
// gives its default.

namespace mirelo {

class TFormulaFunctionTable;

// APPVAREXISTS, GLOBALVAREXISTS, GETAPPVARINT, GETAPPVARSTR, GETGLOBALVARINT,
// GETGLOBALVARSTR, SETAPPVAR, SETGLOBALVAR; FILECREATE ... FILEEOF,
// FILEDELETE; FILEFINDFIRST ... FILEFINDINFO; NEWBYTEARRAY, NEWINTARRAY,
// ARRAY, ARRAYLEN.
void RegisterFileFunctions(TFormulaFunctionTable& table);

} // namespace mirelo
