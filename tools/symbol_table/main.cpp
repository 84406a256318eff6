// mirelo_symbol_table OUT: writes the program's own symbol table (the
// outlines the equation elements stretch; symbol_table.h) to OUT, normally
// "Symbols.oda" beside the programs that draw equations.

#include "symbol_table/symbol_table.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirelo_symbol_table OUT.oda\n");
        return 2;
    }
    QString error;
    if (!mirelo::tools::WriteSymbolTable(QString::fromLocal8Bit(argv[1]), error)) {
        std::fprintf(stderr, "mirelo_symbol_table: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
