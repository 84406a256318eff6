#pragma once

// The formula functions that fill the scene's in-memory data tables, load
// sounds into sound players, add exercises to an exercise holder and make new
// table files from table objects. The kinds are reached through their
// interfaces (engine/kind_services.h); an object without the interface gives
// the function's default. File names go through the content resolver inside
// the scene's script folders.

namespace mirelo {

class TFormulaFunctionTable;

// GETTABLEDATA, SETTABLEDATA, TABLEDATANEWROW, TABLEDATAINSERTROW,
// TABLEDATADELETEROW, TABLEDATACLEAR, INDEXOF; MEDIALOADFROMFILE,
// MEDIALOADFROMODF, ADDEXERCISE; SEEK, FIND, GETMEMOTEXT, GETMEMOSIZE,
// GETMEMODATA, GETMEMODIB, LOADMEMODIBTOENTRY, LOADMEMODIBTOTRACKER, CREATENEWODFFROM
// (table objects whose table is open); DIBFROMJPGLIB and
// DIBTEXTWIDTH (which never give anything).
void RegisterMediaFunctions(TFormulaFunctionTable& table);

} // namespace mirelo
