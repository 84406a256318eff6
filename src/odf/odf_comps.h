#pragma once

// TODFObj: the component through which the rest of the program opens tables.
// It holds a file name (a full path, or a file name inside a path alias), an
// open mode, a share mode and an optional index file, opens a TODFFile when
// made active and hands it out as ODF(). Every change of file name, mode,
// share mode or alias while active closes and reopens the table. A missing
// file, a refused header or a missing memo file leaves it inactive; nothing
// raises.
//
// With an alias, names are looked up inside the alias folder the way content
// names are (backslashes, letter case) and never outside it.
//
// The memo helpers read a memo of a record through a component: as 8-bit or
// UTF-16 text, or as a stored formatted document handed to a document view.

#include "odf/odf_index_types.h"
#include "platform/component.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class IFormatEditor;
class TODFFile;
class TPathAlias;

enum TODFOpenMode : uint8_t { omRead, omReadWrite };
// The share modes map to the file share flags; this platform does not
// enforce them, so every mode opens the file for shared use.
enum TODFShareMode : uint8_t { osCompat, osExclusive, osDenyWrite, osDenyRead, osDenyNone };

class TODFObj : public TComponent {
public:
    // Inactive, no table, empty names, omRead, osCompat, no alias, index not in memory.
    explicit TODFObj(TComponent* AOwner = nullptr);
    // Closes the table.
    ~TODFObj() override;

    TPathAlias* Alias() const { return FAlias; }
    // A new alias cuts a non-empty Filename to its file name and, when active, reopens.
    void SetAlias(TPathAlias* AValue);
    const QString& Filename() const { return FFilename; }
    // Cut to its file name when an alias is set; reopens when active. An empty
    // name closes the table and makes the component inactive.
    void SetFilename(const QString& AValue);
    const QString& IndexFilename() const { return FIdxFile; }
    // Cut to its file name when an alias is set; a non-empty name becomes the
    // open table's index at once (loaded into memory when IndexInMemory).
    void SetIndexFilename(const QString& AValue);
    bool Active() const { return FActive; }
    // True with a non-empty Filename opens the table; anything else closes it.
    void SetActive(bool AValue);
    // An archive always opens read-only, and OpenMode then reads omRead.
    TODFOpenMode OpenMode() const { return FMode; }
    void SetOpenMode(TODFOpenMode AValue);
    TODFShareMode ShareMode() const { return FShare; }
    void SetShareMode(TODFShareMode AValue);
    // Takes effect at the next index opening.
    bool IndexInMemory() const { return FIndexInMemory; }
    void SetIndexInMemory(bool AValue) { FIndexInMemory = AValue; }

    // Passed on to the open table (its wide-string index event is left alone).
    const TStringIndexEvent& OnStringIndex() const { return FOnStringIndex; }
    void SetOnStringIndex(TStringIndexEvent AValue);
    const TNumberIndexEvent& OnNumberIndex() const { return FOnNumberIndex; }
    void SetOnNumberIndex(TNumberIndexEvent AValue);
    const TStrCompEvent& OnStrComp() const { return FOnStrComp; }
    void SetOnStrComp(TStrCompEvent AValue);
    const TStrNearCompEvent& OnStrNearComp() const { return FOnStrNearComp; }
    void SetOnStrNearComp(TStrNearCompEvent AValue);

    // The open table (owned or borrowed), or null.
    TODFFile* ODF() const { return FODF; }
    // Replaces the table (closing an owned old one) with one the component
    // takes over; active when the new one is open. Names, modes and events
    // stay as they are.
    void SetODF(std::unique_ptr<TODFFile> AValue);
    // The same with a table that stays its owner's: the component uses it
    // and never closes it; the owner keeps it alive while it is set here.
    void SetBorrowedODF(TODFFile* AValue);
    // Hands the owned table to the caller; the component is then inactive
    // with no table. Null (and nothing changes) when the table is borrowed.
    std::unique_ptr<TODFFile> TakeODF();
    // Nothing sets it.
    const QString& LastError() const { return FLastError; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void OpenTable();
    void CloseTable();
    void PassEvents();
    // The full path of a name: inside the alias folder when one is set
    // (empty when the name would leave it), else the name itself.
    QString FullPath(const QString& AName) const;
    QString CutToAlias(const QString& AName) const;

    TPathAlias* FAlias = nullptr;
    std::unique_ptr<TODFFile> FOwnedODF; // the table, when the component owns it
    TODFFile* FODF = nullptr;            // the table in use: FOwnedODF's, or a borrowed one
    TODFOpenMode FMode = omRead;
    TODFShareMode FShare = osCompat;
    QString FFilename;
    QString FIdxFile;
    bool FActive = false;
    bool FIndexInMemory = false;
    TStringIndexEvent FOnStringIndex;
    TNumberIndexEvent FOnNumberIndex;
    TStrCompEvent FOnStrComp;
    TStrNearCompEvent FOnStrNearComp;
    QString FLastError;
};

// The memo of field FieldName of record N (1..Reccount) as UTF-16 text (memo
// kind 7) or 8-bit text (kind 1, each byte the character of the same code),
// up to its first zero character and never past the memo's data. Empty when
// the component is not active, N is out of range (the table then does not
// move) or the record has no memo.
QString GetMemoWideText(TODFObj* Obj, int32_t N, const QString& FieldName);
QString GetMemoAnsiText(TODFObj* Obj, int32_t N, const QString& FieldName);

// Loads the stored formatted document of memo FieldName of record N into
// View: kind 2 as stored, kinds 4 and 10 inflated first (at most 256 MiB).
// Nothing when the component is not active; otherwise View.Clear when N is
// out of range, the field is no memo field, the memo is empty or of another
// kind, or its data cannot be read or inflated.
void LoadMemoIntoDocumentView(TODFObj* Obj, int32_t N, IFormatEditor* View, const QString& FieldName);

} // namespace mirelo
