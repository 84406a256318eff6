#pragma once

// TVXObjDataTable (kind 43): a small table in memory with named columns of
// numbers or texts and numbered rows, kept in the scene file as one text
// value ("Data:"). Scripts read and write cells by row and column number or
// column name, add, insert, delete and clear rows and search a column
// (the Data, Row, Column and Text properties and the TABLEDATA... functions).
//
// Text form: a header of "\k=0:name" (number column) or "\k=1:name" (text
// column) entries for k = 1, 2, ..., then ESC; then per row "\k=cell" per cell
// and ESC. In a cell CR LF is written as U+0001 "_" and a backslash as
// U+0001 "^"; a lone CR or LF is written as a CR LF and an ESC is left out,
// since the form cannot carry them (they would cut the row). All cells are
// texts; number cells are read as numbers and written with two decimals.
//
// The text is read within bounds: at most kMaxColumns columns, kMaxRows rows
// and kMaxCells cells in all. A text beyond them, or one with rows but a
// header that gives no column, leaves the table empty, with a log line; rows
// are not added past kMaxRows.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace mirelo {

struct TDataColumnInfo {
    uint8_t FType = 0; // 2 number, 3 text
    QString FName;
    // "=0:" + name for a number column, "=1:" + name for any other.
    QString ToString() const;
};

class TVXObjDataTable : public TVXObjBase, public IVXDataTableKind {
public:
    static constexpr int32_t kMaxColumns = 256;
    static constexpr int32_t kMaxRows = 100000;
    static constexpr int64_t kMaxCells = 1000000;

    TVXObjDataTable();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;

    // The text form; empty without columns.
    QString GetText() const;
    // Replaces columns and rows by those of a text form (lines split at CR
    // LF, CR or LF). False, with the table left empty and a log line, when
    // the text exceeds the bounds or has rows without a column.
    bool SetTable(const QString& text);

    // IVXDataTableKind (rows and columns from 1; IndexOf's column from 0).
    uint8_t GetData(int32_t column, int32_t row, double& number, QString& text) override;
    uint8_t GetData(const QString& column, int32_t row, double& number, QString& text) override;
    bool SetData(int32_t column, int32_t row, double number, const QString& text) override;
    bool SetData(const QString& column, int32_t row, double number, const QString& text) override;
    int32_t AddNewRow() override;
    // Positions 1..RowCount + 1; others (and a full table) answer 0.
    int32_t InsertNewRowAt(int32_t row) override;
    int32_t DeleteRow(int32_t row) override;
    void ClearData() override;
    int32_t IndexOf(int32_t column, const QString& value) override;
    int32_t IndexOf(const QString& column, const QString& value) override;

    int32_t RowCount() const { return int32_t(FData.size()); }
    int32_t ColCount() const { return int32_t(FColumns.size()); }
    const std::vector<TDataColumnInfo>& Columns() const { return FColumns; }
    // The cell texts of row r (from 1); none outside.
    const std::vector<QString>* RowCells(int32_t row) const;
    // The column of that name (ASCII letters without case), from 0; -1 when none.
    int32_t ColumnIndex(const QString& name) const;

    int32_t FRow = 0;
    int32_t FCol = 0;

private:
    std::vector<QString> ResetRow() const;
    void ReadRow(const QString& text, std::vector<QString>& cells) const;
    uint8_t CellValue(int32_t columnIndex, int32_t row, double& number, QString& text) const;
    bool SetCell(int32_t columnIndex, int32_t row, double number, const QString& text);
    int32_t IndexOfColumn(int32_t columnIndex, const QString& value) const;
    static void WriteDataLine(const TVXObjDataTable& obj, QString& text);

    std::vector<TDataColumnInfo> FColumns;
    std::vector<std::vector<QString>> FData;
};

} // namespace mirelo
