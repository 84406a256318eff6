#pragma once

// Markup texts of the canvas format tests, also the seeds of the markup fuzz
// target. Embedded equations in the fake form "width,height,above" (canvas
// units) are read by the tests' fake equation hook; other hooks refuse them.

#include <QString>

#include <vector>

namespace mirelo::test {

inline std::vector<QString> FormatMarkupSamples()
{
    return {
        QString(),
        QStringLiteral("plain words on one line"),
        QStringLiteral("~Bbold~B ~Iitalic~I ~Uunder~U ~B~Iboth~I~B"),
        QStringLiteral("x~-2~- + a~_n~_ = ~-up~0 normal"),
        QStringLiteral("~Cff8000orange ~C000000default ~Czzzzzzz ~CFF"),
        QStringLiteral("~Mred~M ~Nviolet~N ~M~Nswap"),
        QStringLiteral("~PCHcentred ~PjN ~PRx ~PL"),
        QStringLiteral("~Ysymbol~Y text"),
        QStringLiteral("first~/second~\\third"),
        QStringLiteral("line one\r\nline two\r\n"),
        QStringLiteral("a\tb\tc\t\td"),
        QStringLiteral("well-known 1 -2 en\u2013dash em\u2014dash and/or back\\slash"),
        QStringLiteral("verylongwordthatdoesnotfit short"),
        QStringLiteral("eq ~E10,30,25~e after ~E5,5,5~e"),
        QStringLiteral("~Ebad~e skipped ~Eunterminated"),
        QStringLiteral("~E1~0,2,3~e tilde inside"),
        QStringLiteral("trailing tilde~"),
        QStringLiteral("~Zunknown ~~ codes"),
        QStringLiteral("~-carried~/into the next line~-"),
    };
}

} // namespace mirelo::test
