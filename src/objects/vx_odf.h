#pragma once

// TVXObjODF (kind 38): binds one table of the table database to a scene.
// Switching it on finds the table (and an optional index) beside the scene or
// in the data folder and opens it, read-only or for writing; scripts then move
// through the records (Recno) and read and write fields of the current record
// by name (Obj.$Field). Switching it off closes the table.
//
// Tables hold learners' results, so the table object is careful with them:
// - names are only looked up inside the content folders (ODFPath and
//   IndexPath included), through the content file-name resolver;
// - a field written on a table opened for writing reaches the file before
//   the call returns (the record is flushed), and a failed write is logged;
// - a table opened read-only refuses writes with a log line;
// - CreateNewODF makes a new empty table only inside the content folders and
//   never replaces an existing file.
//
// Property text: "Path:", "Filename:", "IdxPath:", "IdxFile:", "ReadOnly:".
// No bytes follow the base record. It draws nothing and ignores the mouse.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace mirelo {

class TODFObj;
class TStructItem;

class TVXObjODF : public TVXObjBase, public IVXTableKind {
public:
    TVXObjODF();
    // Closes the table (written back and made durable).
    ~TVXObjODF() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    // On: opens the table (the flag falls back when it cannot); off: closes it.
    void SetActive(bool value) override;
    void Draw(TVXDibContext&) override {}
    bool MouseMove(float, float) override { return false; }
    bool MouseDown(float, float) override { return false; }
    bool MouseUp(float, float, TMouseGestureInfo&) override { return false; }

    // IVXTableKind.
    TODFObj* TableFile() const override { return FODF.get(); }
    uint8_t GetField(const QString& name, double& number, QString& text) override;
    void SetField(const QString& name, double number, const QString& text) override;
    bool CreateNewODF(const QString& fileName) override;

    bool AppendBlank();
    // The table is open.
    bool IsOpen() const;
    TODFObj* ODF() const { return FODF.get(); }

    // Record position (1-based), record count, delete mark; 0 when closed.
    int32_t Recno() const;
    void SetRecno(double value);
    int32_t Reccount() const;
    bool Deleted() const;
    void SetDeleted(bool value);

    // Where the table was found by the last opening (empty when not found).
    const QString& OpenedPath() const { return FOpenedPath; }

    QString FODFPath;
    QString FFileName;
    QString FIndexPath;
    QString FIdxFile;
    bool FReadOnly = true;

private:
    void Open();
    // The first of folder, the scene folder and the data folder holding the
    // file-name part of name; nothing when none does.
    std::optional<QString> Search(const QString& folder, const QString& name) const;
    // The field of the open table, or none after the log line.
    TStructItem* FieldOf(const QString& name);
    // A write refused on a table opened read-only (one log line); true when refused.
    bool RefuseReadOnly(const char* what, const QString& name);
    // Makes the record durable; a failure is logged.
    void Commit(const QString& what);

    std::unique_ptr<TODFObj> FODF;
    QString FOpenedPath;
};

} // namespace mirelo
