/*
 * Keeps a table of named number or text columns with rows of cell texts, and converts it to and
 * from a single text value. SetTable parses that text into FColumns and FData, using ReadRow for
 * each line and UnescapeCell for each piece; GetText builds it back with EscapeCell. The property
 * table routes the stored Data line, the Text property and the cell at the current FRow and FCol
 * through these methods. Cell access by number or by name becomes a 0-based column index and a
 * 1-based row over FData. Every row holds one text per column, because rows are only built by
 * ResetRow or copied.
 */
#include "objects/vx_data_table.h"

#include "engine/property_codes.h"
#include "engine/vx_procedures.h"
#include "engine/vx_properties.h"
#include "engine/vx_types.h"
#include "objects/objects_log.h"
#include "platform/arith.h"

#include <QStringList>

namespace mirelo {

namespace {

// ESC ends the header and each row in the text form and is turned into CR LF before parsing, so a
// cell can never hold one.
constexpr char16_t kEsc = 27;
constexpr char16_t kMark = 1; // starts an escape inside a cell
// Column type codes held in TDataColumnInfo::FType.
constexpr uint8_t kNumber = 2;
constexpr uint8_t kText = 3;

// A line break or a backslash would cut the row or the cell, so each becomes kMark plus a letter,
// and ESC is dropped. Example: a, backslash, b, CR LF, c gives a, U+0001, ^, b, U+0001, _, c.
QString EscapeCell(const QString& cell)
{
    QString out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const char16_t c = cell[i].unicode();
        if (c == u'\r' || c == u'\n') {
            // CR LF, and a lone CR or LF, as one line break.
            if (c == u'\r' && i + 1 < cell.size() && cell[i + 1] == u'\n')
                ++i;
            out += QChar(kMark);
            out += u'_';
        } else if (c == u'\\') {
            out += QChar(kMark);
            out += u'^';
        } else if (c != kEsc) {
            out += QChar(c);
        }
    }
    return out;
}

// Any escaped line break comes back as CR LF, whether it was written from CR LF, a lone CR or a
// lone LF.
QString UnescapeCell(QString piece)
{
    piece.replace(QStringLiteral("\x01_"), QStringLiteral("\r\n"));
    piece.replace(QStringLiteral("\x01^"), QStringLiteral("\\"));
    return piece;
}

} // namespace

QString TDataColumnInfo::ToString() const
{
    // SetTable reads a first character of 0, or anything other than a digit 1 to 9, as a number
    // column, so these two strings keep both types across a save and a load.
    return (FType == kNumber ? QStringLiteral("=0:") : QStringLiteral("=1:")) + FName;
}

TVXObjDataTable::TVXObjDataTable()
{
    FStyle = kind::DataTable;
    FID = -1;
}

TVXKindInfo TVXObjDataTable::KindInfo()
{
    return VXKinds::KindOf<TVXObjDataTable>(kind::DataTable, QStringLiteral("TVXObjDataTable"),
                                            {.NoScenePicture = true});
}

const TVXPropertyTable& TVXObjDataTable::PropertyTable() const
{
    using K = TVXObjDataTable;
    // Built once and chained to the base table. The stored Data line and the Text property both go
    // through SetTable after ESC becomes CR LF, so they parse alike. The Data property works on
    // the cell at the current FCol and FRow, both counted from 1.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop(pcText, u"Data")
            .OnRead<[](K& obj, const QString& value) { obj.SetTable(QString(value).replace(QChar(kEsc), QStringLiteral("\r\n"))); }>()
            .OnWriteLines<&K::WriteDataLine>()
            .OnSet<[](K& obj, const TVXSetArgs& a) { obj.SetTable(QString(a.Text).replace(QChar(kEsc), QStringLiteral("\r\n"))); }>()
            .OnGet<[](K& obj, TVXGetArgs& out) {
                out.Text = obj.GetText();
                return TValueKind::Text;
            }>(),
        Prop(pcData)
            .OnSet<[](K& obj, const TVXSetArgs& a) { obj.SetData(obj.FCol, obj.FRow, a.Number, a.Text); }>()
            .OnGet<[](K& obj, TVXGetArgs& out) {
                // The type code from GetData, or 0 when there is no such cell, is passed on as the
                // value kind.
                return TValueKind(obj.GetData(obj.FCol, obj.FRow, out.Number, out.Text));
            }>(),
        Prop<&K::FRow>(pcRow).NoCopy(),
        Prop<&K::FCol>(pcColumn).NoCopy(),
        Prop(pcColCount).Get<&K::ColCount>(),
        Prop(pcRowCount).Get<&K::RowCount>(),
    }, {pcRow, pcColumn, pcData, pcRowCount, pcColCount, pcText});
    return table;
}

void TVXObjDataTable::WriteDataLine(const TVXObjDataTable& obj, QString& text)
{
    // GetText holds no CR, since cells escape it and rows end with ESC, so the closing CR ends the
    // whole table as one property line.
    text += QStringLiteral("Data:") + obj.GetText() + QChar(13);
}

void TVXObjDataTable::CopyFrom(const TVXObjBase& source)
{
    // The cursor is reset; columns and rows are replaced only when the source is also a data
    // table.
    TVXObjBase::CopyFrom(source);
    FStyle = kind::DataTable;
    FID = -1;
    FRow = 0;
    FCol = 0;
    if (const auto* other = dynamic_cast<const TVXObjDataTable*>(&source)) {
        FColumns = other->FColumns;
        FData = other->FData;
    }
}

// ---- Text form ----

QString TVXObjDataTable::GetText() const
{
    if (FColumns.empty())
        return {};
    QString text;
    for (size_t k = 0; k < FColumns.size(); ++k)
        text += u'\\' + QString::number(k + 1) + FColumns[k].ToString();
    text += QChar(kEsc);
    for (const auto& row : FData) {
        for (size_t k = 0; k < row.size(); ++k)
            text += u'\\' + QString::number(k + 1) + u'=' + EscapeCell(row[k]);
        text += QChar(kEsc);
    }
    return text;
}

std::vector<QString> TVXObjDataTable::ResetRow() const
{
    std::vector<QString> cells;
    cells.reserve(FColumns.size());
    for (const auto& column : FColumns)
        cells.push_back(column.FType == kNumber ? QStringLiteral("0") : QString());
    return cells;
}

void TVXObjDataTable::ReadRow(const QString& text, std::vector<QString>& cells) const
{
    cells = ResetRow();
    // Splitting at backslashes before unescaping keeps an escaped backslash (U+0001 ^) inside its
    // cell.
    for (const QString& raw : text.split(u'\\')) {
        const QString piece = UnescapeCell(raw);
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0)
            continue;
        bool ok = false;
        const int32_t k = piece.left(eq).toInt(&ok);
        // A piece with a bad or out-of-range number is dropped, and a repeated number keeps the
        // last piece. Example with two columns, the first a number column: \2=x\7=y gives {"0",
        // "x"}.
        if (ok && k >= 1 && size_t(k) <= cells.size())
            cells[size_t(k - 1)] = piece.mid(eq + 1);
    }
}

bool TVXObjDataTable::SetTable(const QString& text)
{
    FColumns.clear();
    FData.clear();
    // Blank text is an accepted empty table.
    if (text.trimmed().isEmpty())
        return true;
    // Cut by hand: a regular expression matches nothing in text that is not
    // valid UTF-16 (a lone surrogate), which would leave the breaks in a name.
    QString broken = text;
    broken.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    broken.replace(u'\n', u'\r');
    const QStringList lines = broken.split(u'\r');
    // The header: entries numbered from 1 until a number is missing.
    QString header = lines.front();
    // Example: for \1=0:Price\2=1:Name, marker \1= leaves 0:Price\2=1:Name. The 0 makes a number
    // column, and its name runs from the colon to the next backslash, Price. Then \2= leaves
    // 1:Name, a text column Name, and no \3= ends the loop.
    for (int32_t k = 1;; ++k) {
        const QString marker = u'\\' + QString::number(k) + u'=';
        const qsizetype at = header.indexOf(marker);
        if (at < 0)
            break;
        // Later searches only see the rest after this marker, so entries must come in increasing
        // order.
        header = header.mid(at + marker.size());
        // A marker with no colon after it adds no column, but the search goes on with the next
        // number.
        if (!header.contains(u':'))
            continue;
        if (ColCount() >= kMaxColumns) {
            qCWarning(lcObjects).noquote() << "data table" << FName << "refused: more than" << kMaxColumns
                                           << "columns";
            FColumns.clear();
            return false;
        }
        TDataColumnInfo column;
        const QChar type = header.isEmpty() ? QChar() : header[0];
        column.FType = type.isDigit() && type != u'0' ? kText : kNumber;
        const qsizetype colon = header.indexOf(u':');
        const qsizetype end = header.indexOf(u'\\', colon + 1);
        column.FName = header.mid(colon + 1, end < 0 ? -1 : end - colon - 1);
        FColumns.push_back(std::move(column));
    }
    // The cell bound counts at least one column per row. With 256 columns, row 3907 is refused,
    // since 3907 × 256 = 1000192 exceeds kMaxCells.
    const int64_t width = std::max<int64_t>(1, ColCount());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Blank lines, including the one after the final ESC, add no row.
        if (lines[i].trimmed().isEmpty())
            continue;
        if (FColumns.empty()) {
            // Rows of no column: the header did not read.
            qCWarning(lcObjects).noquote() << "data table" << FName << "refused: its text has rows but no column";
            return false;
        }
        if (RowCount() >= kMaxRows || (RowCount() + 1) * width > kMaxCells) {
            qCWarning(lcObjects).noquote() << "data table" << FName << "refused: more than" << RowCount()
                                           << "rows of" << ColCount() << "columns";
            FColumns.clear();
            FData.clear();
            return false;
        }
        std::vector<QString> cells;
        ReadRow(lines[i], cells);
        FData.push_back(std::move(cells));
    }
    return true;
}

// ---- Cells ----

const std::vector<QString>* TVXObjDataTable::RowCells(int32_t row) const
{
    // Null for row 0, a negative row or one past the end; callers use this as the test that a row
    // exists.
    return row >= 1 && row <= RowCount() ? &FData[size_t(row - 1)] : nullptr;
}

int32_t TVXObjDataTable::ColumnIndex(const QString& name) const
{
    for (size_t i = 0; i < FColumns.size(); ++i) {
        // With duplicate names, the first column wins.
        if (SameAsciiText(FColumns[i].FName, name))
            return int32_t(i);
    }
    return -1;
}

uint8_t TVXObjDataTable::CellValue(int32_t columnIndex, int32_t row, double& number, QString& text) const
{
    number = 0;
    text.clear();
    const std::vector<QString>* cells = RowCells(row);
    // No such row or column answers 0, with number 0 and empty text.
    if (!cells || columnIndex < 0 || size_t(columnIndex) >= cells->size() || size_t(columnIndex) >= FColumns.size())
        return 0;
    const QString& cell = (*cells)[size_t(columnIndex)];
    if (FColumns[size_t(columnIndex)].FType == kNumber) {
        // The cell text is parsed on every read, and text that does not parse reads as 0.
        number = PropStrToFloatDef(cell, 0);
        return kNumber;
    }
    text = cell;
    return kText;
}

bool TVXObjDataTable::SetCell(int32_t columnIndex, int32_t row, double number, const QString& text)
{
    if (!RowCells(row))
        return false;
    std::vector<QString>& cells = FData[size_t(row - 1)];
    // A bad column on an existing row changes nothing but still answers true; only a missing row
    // answers false.
    if (columnIndex >= 0 && size_t(columnIndex) < cells.size() && size_t(columnIndex) < FColumns.size())
        cells[size_t(columnIndex)] = FColumns[size_t(columnIndex)].FType == kNumber ? FloatToPropStr(number) : text;
    return true;
}

uint8_t TVXObjDataTable::GetData(int32_t column, int32_t row, double& number, QString& text)
{
    // Column numbers here start at 1, so 0 or less reaches CellValue as a negative index and finds
    // no cell.
    return CellValue(column - 1, row, number, text);
}

uint8_t TVXObjDataTable::GetData(const QString& column, int32_t row, double& number, QString& text)
{
    return CellValue(ColumnIndex(column), row, number, text);
}

bool TVXObjDataTable::SetData(int32_t column, int32_t row, double number, const QString& text)
{
    return SetCell(column - 1, row, number, text);
}

bool TVXObjDataTable::SetData(const QString& column, int32_t row, double number, const QString& text)
{
    return SetCell(ColumnIndex(column), row, number, text);
}

// ---- Rows ----

int32_t TVXObjDataTable::AddNewRow()
{
    // Appends a row and makes the new last row the cursor row; answers its number, or 0 when the
    // table is full.
    return InsertNewRowAt(RowCount() + 1) == 0 ? 0 : (FRow = RowCount());
}

int32_t TVXObjDataTable::InsertNewRowAt(int32_t row)
{
    if (row < 1 || row > RowCount() + 1)
        return 0;
    // The same bounds as SetTable, so a script cannot grow the table past what loading accepts.
    if (RowCount() >= kMaxRows || int64_t(RowCount() + 1) * std::max(1, ColCount()) > kMaxCells) {
        qCWarning(lcObjects).noquote() << "data table" << FName << "full: no row added past" << RowCount();
        return 0;
    }
    // The new row gets default cells and becomes the cursor row; the rows after it move down by
    // one.
    FData.insert(FData.begin() + (row - 1), ResetRow());
    FRow = row;
    return row;
}

int32_t TVXObjDataTable::DeleteRow(int32_t row)
{
    if (!RowCells(row))
        return 0;
    // FRow is left where it was.
    FData.erase(FData.begin() + (row - 1));
    return 1;
}

void TVXObjDataTable::ClearData()
{
    // The columns stay; only the rows go.
    FData.clear();
}

int32_t TVXObjDataTable::IndexOfColumn(int32_t columnIndex, const QString& value) const
{
    if (columnIndex < 0 || size_t(columnIndex) >= FColumns.size())
        return 0;
    const bool numbers = FColumns[size_t(columnIndex)].FType == kNumber;
    // Number columns compare parsed values, so "2" finds a cell "2.00", and text that does not
    // parse counts as 0 on either side. Text columns compare with SameAsciiText.
    const double wanted = numbers ? PropStrToFloatDef(value, 0) : 0;
    for (size_t r = 0; r < FData.size(); ++r) {
        const std::vector<QString>& cells = FData[r];
        if (size_t(columnIndex) >= cells.size())
            continue;
        const QString& cell = cells[size_t(columnIndex)];
        if (numbers ? PropStrToFloatDef(cell, 0) == wanted : SameAsciiText(cell, value))
            return int32_t(r + 1);
    }
    return 0;
}

int32_t TVXObjDataTable::IndexOf(int32_t column, const QString& value)
{
    // This column number is used as a 0-based index as it is, unlike the one GetData takes.
    return IndexOfColumn(column, value);
}

int32_t TVXObjDataTable::IndexOf(const QString& column, const QString& value)
{
    return IndexOfColumn(ColumnIndex(column), value);
}

} // namespace mirelo
