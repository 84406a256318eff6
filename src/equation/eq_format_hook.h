#pragma once

// Equations embedded in the text canvas markup ("~E ... ~e"): the equation
// layer's implementation of the canvas's hook (graphics/format_equation.h).
// Programs that draw markup texts with equations call InstallEquationFormatHook
// once at start-up, on the user-interface thread; without it the canvas skips
// embedded equations.

namespace mirelo {

class IFormatEquation;

// The implementation: reads the text form into a new row each time; damaged
// text (the reader refuses it) is reported as such and nothing is drawn.
IFormatEquation& EquationFormatHook();
// Installs EquationFormatHook() as the canvas's hook.
void InstallEquationFormatHook();

} // namespace mirelo
