#pragma once

// The tolerant comparison of typed answers. An expected answer and the
// learner's text are the same answer when they agree after both were cleaned
// of punctuation and doubled blanks, had the letters A to Z lower-cased and had
// the common English contractions spelled out («I'm» = «I am», «can't» =
// «cannot» = «can not»). Letters outside A to Z keep their case and their marks
// («Việt» is not «VIỆT», «Viet» is not «Việt»), but a letter typed with
// combining marks equals the same letter written precomposed: both texts are
// compared in their composed Unicode form.
//
// Trimming here removes every character of code 32 or below at both ends.
// Stateless: any thread may call these.

#include "base/general_types.h"
#include <QString>

#include <cstdint>
#include <span>

namespace mirelo {

// One row of the contraction table: a lower-case key and what it stands for.
struct TContraction {
    const char16_t* Key;
    const char16_t* Expansion;
};

// The 36 rows, tried in this order (earlier rows win).
std::span<const TContraction> ContractionTable();

// Trims the text, drops ! " ( ) , . : ; ? [ ] and the curly double quotes, turns
// the curly single quotes into "'", shrinks every run of blanks (code 32) to one
// blank, and trims again. A mark dropped between two blanks leaves both blanks:
// «a , b» becomes «a  b».
QString NormalizeAnswerText(const QString& AText);

// Spells out the first contraction found, trying the rows in table order and
// taking the leftmost place of the first key that occurs (anywhere, ignoring
// the case of A to Z). When the replaced text began with a capital A to Z, the
// expansion's first letter becomes a capital too. Text without a key comes back
// unchanged.
QString ExpandContractions(const QString& AText);

// ExpandContractions until the text no longer changes.
QString ExpandAllContractions(const QString& AText);

// True when A and B are the same answer; false when either is empty (as given,
// before any cleaning). The order of the two texts does not matter; callers
// pass the expected alternative as A and the learner's text as B.
bool SameAnswer(const QString& A, const QString& B);

// The text with only the letters A to Z made lower case.
QString LowerCaseAscii(const QString& AText);

// TrimControls (every character of code 32 or below removed at both ends)
// is the base layer's (base/general_types.h).

} // namespace mirelo
