// Table expressions: the bytes as UTF-16 expression text, parsed against the
// seed table (work area 1, with a second copy named STOCK in work area 2) and
// evaluated on every record, the whole expression and each of its top-level
// tokens.

#include "fuzz_support.h"
#include "odf/odf_formula.h"
#include "odf_fuzz_common.h"

using namespace mirelo;
using namespace mirelo::fuzz;

namespace {

// Longer texts only repeat what shorter ones reach; they would spend the
// replay's time budget on the same paths.
constexpr qsizetype kMaxText = 2048;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TSeedTable& seed = SeedTable();
    static const bool written = [&seed] {
        PutFile(FilePath("x.odf"), seed.Table);
        PutFile(FilePath("x.odm"), seed.Memo);
        PutFile(FilePath("stock.odf"), seed.Table);
        PutFile(FilePath("stock.odm"), seed.Memo);
        return true;
    }();
    (void)written;
    const QString text = Utf16FromBytes(data, size).left(kMaxText);
    auto t = TODFFile::Create(FilePath("x.odf"), fmOpenRead);
    auto stock = TODFFile::Create(FilePath("stock.odf"), fmOpenRead);
    auto f = ParseODFFormula(t.get(), text);
    const uint32_t count = t->Reccount();
    for (uint32_t p = 1; p <= count; ++p) {
        t->Go(p);
        double v = 0;
        QString s;
        (void)f->GetValue(v, s);
        for (int32_t i = 0; i < f->Count(); ++i)
            (void)f->Items(i)->GetValue(v, s);
    }
    // The formula outlives the table it reads through STOCK.
    stock.reset();
    double v = 0;
    QString s;
    (void)f->GetValue(v, s);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    for (const char* text : {
             "NAME='twelve chars'",
             "(LI>0-3)&(RE<=5)|OK",
             "1+2*3-4/2%3:1^2@7!1#0",
             "A2.RE+STOCK.LI*2>=A3.DBL",
             "IIF(LEN(NAME)>3,LEFT(NAME,2),SUBSTR(WIDE,2,3))+STR(RE,5,2)",
             "DATESTR(DAY)+DOWNAME(DOW(DAY))+VMONTHNAME(MONTH(STRDATE('12/25/1999')))",
             "SUM(RE)+RECCOUNT()+RECNO()+AT(NAME,'e')+RAT(NAME,'e')",
             "UPPER(TRIM(\"  a b \"))+HEX(255)+BIN(5)+REPLACE('XY','abcd',2)+REPLICATE('ab',3)",
             "INT(SIN(1)+COS(1)+TAN(1)+COTAN(1)+ABS(0-2)+PI()+ARCTAN(1)+ARCSIN(0.5)+ARCCOS(0.5))",
             "ROUND(SQR(2)+SQRT(2)+LN(2)+RADIAN(90))+VAL('1e3')+LEN(SPACE(3))",
             "LTRIM(RTRIM(STRVCHANGE(STRACHANGE(VUPPER(VLOWER(LOWER('X')))))))+DOWVNAME(1)+MONTHNAME(1)",
             "YEAR(TODAY())+DAY(DAY)",
             "((1)))+(2,3",
             ".x+7%0",
         })
        seeds.push_back(BytesFromUtf16(QString::fromLatin1(text)));
    return seeds;
}
