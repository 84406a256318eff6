// The data table's text form (the value of its "Data:" line and of its Text
// property): TVXObjDataTable::SetTable over any UTF-16 text (the input bytes as
// little-endian code units), with the checks that hold for every text: the
// table stays within its bounds, every row has a cell per column, and the text
// the table writes reads back into the same text once written again (when no
// column name holds a backslash or a line break, which the form cannot carry).
// Then the row operations and searches run on what was read.

#include "fuzz_support.h"

#include "objects/vx_data_table.h"

#include <cstdlib>

namespace {

QString Lines(QString text)
{
    return text.replace(QChar(27), QStringLiteral("\r\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using mirelo::TVXObjDataTable;
    const QString text = mirelo::fuzz::Utf16FromBytes(data, size);
    TVXObjDataTable table;
    table.SetTable(text);
    if (table.ColCount() > TVXObjDataTable::kMaxColumns || table.RowCount() > TVXObjDataTable::kMaxRows)
        std::abort();
    for (int32_t r = 1; r <= table.RowCount(); ++r) {
        if (int32_t(table.RowCells(r)->size()) != table.ColCount())
            std::abort();
    }
    bool cleanNames = true;
    for (const auto& column : table.Columns()) {
        for (QChar c : column.FName)
            cleanNames = cleanNames && c != u'\\' && c != u'\r' && c != u'\n' && c != QChar(27);
    }
    const QString written = table.GetText();
    TVXObjDataTable again;
    again.SetTable(Lines(written));
    if (cleanNames) {
        if (again.ColCount() != table.ColCount() || again.RowCount() != table.RowCount())
            std::abort();
        const QString second = again.GetText();
        TVXObjDataTable third;
        third.SetTable(Lines(second));
        if (third.GetText() != second)
            std::abort();
    }
    // What scripts do with a table.
    double number = 0;
    QString cell;
    table.IndexOf(0, QStringLiteral("1"));
    table.IndexOf(QStringLiteral("a"), QStringLiteral("x"));
    table.SetData(1, 1, 2.5, QStringLiteral("t"));
    table.GetData(1, 1, number, cell);
    table.GetData(QStringLiteral("A"), table.RowCount(), number, cell);
    table.InsertNewRowAt(table.RowCount() / 2 + 1);
    table.AddNewRow();
    table.DeleteRow(1);
    table.ClearData();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    using mirelo::fuzz::BytesFromUtf16;
    std::vector<QByteArray> seeds;
    mirelo::TVXObjDataTable table;
    table.SetTable(QStringLiteral("\\1=0:Score\\2=1:Word\\3=1:Note"));
    table.AddNewRow();
    table.SetData(1, 1, 7.25, {});
    table.SetData(2, 1, 0, QString::fromUtf8("quả táo"));
    table.AddNewRow();
    table.SetData(QStringLiteral("note"), 2, 0, QStringLiteral("a\\b\r\nc"));
    seeds.push_back(BytesFromUtf16(table.GetText()));
    seeds.push_back(BytesFromUtf16(Lines(table.GetText())));
    // Gaps in the numbering, columns without ':', cells beyond the columns.
    seeds.push_back(BytesFromUtf16(QStringLiteral("\\1=x:A\\3=1:C\\2=0\r\n\\1=1\\9=2\\=3\\x=4\r\n\r\n\\1=\x01_\x01^")));
    seeds.push_back(BytesFromUtf16(QStringLiteral("\\1=0:\\2=1:\\1=0:again\n\n\n\\2=z")));
    return seeds;
}
