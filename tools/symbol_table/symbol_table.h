#pragma once

// The program's own symbol table: outlines of our own drawing for the symbols
// the equation elements fit to what they enclose - the radical, the summation
// and product signs, union and intersection, the integral sign, parentheses,
// square and angle brackets, braces, arrows, the bar, the angle mark, the
// arrow head and the horizontal brace - each laid out with the entries (one
// per segment, a cubic one entry) at the places their fittings move, and the
// built-in dot for every other symbol number. Record N is symbol N.
//
// Written as "Symbols.oda" beside the programs that draw equations, which read
// it by default.

#include "equation/symbol_object.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo::tools {

// The highest symbol number the equation elements use.
inline constexpr int32_t kSymbolTableSize = 145;

// Symbol numbers of the outlines drawn here.
namespace sym {
inline constexpr int32_t ArrowRight = 21;
inline constexpr int32_t ArrowLeft = 22;
inline constexpr int32_t ArrowBoth = 23;
inline constexpr int32_t ArrowUp = 24;
inline constexpr int32_t ArrowDown = 25;
inline constexpr int32_t Bar = 26;
inline constexpr int32_t Angle = 27;
inline constexpr int32_t ArrowHead = 29;
inline constexpr int32_t BraceLeft = 36;
inline constexpr int32_t BraceRight = 37;
inline constexpr int32_t HorizontalBrace = 38;
inline constexpr int32_t Intersection = 105;
inline constexpr int32_t Union = 106;
inline constexpr int32_t Radical = 136;
inline constexpr int32_t Summation = 137;
inline constexpr int32_t Product = 138;
inline constexpr int32_t Integral = 139;
inline constexpr int32_t ParenLeft = 140;
inline constexpr int32_t ParenRight = 141;
inline constexpr int32_t BracketLeft = 142;
inline constexpr int32_t BracketRight = 143;
inline constexpr int32_t AngleLeft = 144;
inline constexpr int32_t AngleRight = 145;
} // namespace sym

// Records 1..kSymbolTableSize (index 0 is symbol 1).
std::vector<TSymbolRecord> SymbolTableRecords();
// The drawn outline of a symbol number; the built-in dot for the others.
TSymbolRecord SymbolTableRecord(int32_t number);
// Whether the table draws an outline of its own for the symbol number.
bool IsDrawnSymbol(int32_t number);

// Writes the table as a packed read-only table at path (replacing it);
// false with a message in error when it cannot.
bool WriteSymbolTable(const QString& path, QString& error);

} // namespace mirelo::tools
