/*
 * Opens tables for the component and reads memos through it. Every setter that changes the file,
 * the modes or the alias stores the value and, while active, calls OpenTable. OpenTable closes the
 * current table, builds the open flags, resolves the path and keeps the new TODFFile only if its
 * state is 0. FODF is the table in use and FOwnedODF holds it only when the component owns it, so
 * CloseTable, TakeODF and both table setters keep the two in step. The memo helpers position the
 * table on a record and decode the memo's bytes.
 */
#include "odf/odf_comps.h"

#include "base/general_types.h"
#include "base/path_alias.h"
#include "odf/format_editor.h"
#include "odf/odf_file.h"
#include "odf/odf_log.h"
#include "platform/paths.h"

#include <QFileInfo>

#include <cstring>

namespace mirelo {

TODFObj::TODFObj(TComponent* AOwner)
    : TComponent(AOwner)
{
}

TODFObj::~TODFObj() = default;

QString TODFObj::FullPath(const QString& AName) const
{
    if (!FAlias)
        return AName;
    // A name the alias refuses becomes an empty path. OpenTable reports it as missing rather than
    // trying the bare name.
    return FAlias->ResolveContentFile(AName).value_or(QString());
}

QString TODFObj::CutToAlias(const QString& AName) const
{
    // Only the last path component is kept while an alias is set, so a path ending in data.odf
    // stores just data.odf.
    return FAlias && !AName.isEmpty() ? platform::ExtractFileName(AName) : AName;
}

void TODFObj::CloseTable()
{
    // Clearing FODF drops a borrowed table without closing it. Resetting FOwnedODF closes the
    // table only when the component owns it.
    FODF = nullptr;
    FOwnedODF.reset();
}

void TODFObj::PassEvents()
{
    if (!FODF)
        return;
    FODF->OnStringIndex = FOnStringIndex;
    FODF->OnNumberIndex = FOnNumberIndex;
    FODF->OnStrComp = FOnStrComp;
    FODF->OnStrNearComp = FOnStrNearComp;
}

void TODFObj::OpenTable()
{
    CloseTable();
    // For example, omReadWrite with osDenyWrite gives fmOpenReadWrite plus fmShareDenyWrite.
    uint16_t mode = FMode == omReadWrite ? fmOpenReadWrite : fmOpenRead;
    switch (FShare) {
    case osExclusive:
        mode |= fmShareExclusive;
        break;
    case osDenyWrite:
        mode |= fmShareDenyWrite;
        break;
    case osDenyNone:
        mode |= fmShareDenyNone;
        break;
    default: // osCompat and osDenyRead add no flag
        break;
    }
    const QString path = FullPath(FFilename);
    // The old table is already closed here, so a failed lookup leaves the component inactive with
    // no table at all.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        qCWarning(lcOdf, "table component: no table file \"%s\"%s", qUtf8Printable(FFilename),
            path.isEmpty() ? " inside its alias folder" : "");
        FActive = false;
        return;
    }
    // A name from content (inside an alias folder) is opened for writing
    // only as the file itself, never through a final symbolic link.
    auto table = TODFFile::Create(path, mode, FAlias != nullptr && FMode == omReadWrite);
    if (table->State() != 0) {
        qCWarning(lcOdf, "table component: cannot open \"%s\" (state %d)", qUtf8Printable(path), table->State());
        FActive = false;
        return;
    }
    // An archived table is forced read-only. A later SetOpenMode(omReadWrite) reopens it and is
    // downgraded again.
    if (table->Archived())
        FMode = omRead;
    if (!FIdxFile.isEmpty())
        table->SetIndex(FullPath(FIdxFile), FIndexInMemory);
    // The table is stored only after the checks; on failure the local pointer frees it.
    FOwnedODF = std::move(table);
    FODF = FOwnedODF.get();
    // Events are passed after FODF is set, since PassEvents does nothing without a table.
    PassEvents();
    FActive = true;
}

void TODFObj::SetFilename(const QString& AValue)
{
    if (AValue == FFilename)
        return;
    if (AValue.isEmpty()) {
        FFilename.clear();
        CloseTable();
        FActive = false;
        return;
    }
    FFilename = CutToAlias(AValue);
    // While inactive, only the name is stored; SetActive(true) opens it later.
    if (FActive)
        OpenTable();
}

void TODFObj::SetIndexFilename(const QString& AValue)
{
    if (AValue == FIdxFile)
        return;
    FIdxFile = CutToAlias(AValue);
    if (FODF && !FIdxFile.isEmpty())
        FODF->SetIndex(FullPath(FIdxFile), FIndexInMemory);
}

void TODFObj::SetActive(bool AValue)
{
    if (AValue == FActive)
        return;
    // Switching on with no file name takes the close branch, so the component stays inactive.
    if (AValue && !FFilename.isEmpty()) {
        OpenTable();
    } else {
        CloseTable();
        FActive = false;
    }
}

void TODFObj::SetOpenMode(TODFOpenMode AValue)
{
    if (AValue == FMode)
        return;
    FMode = AValue;
    if (FActive)
        OpenTable();
}

void TODFObj::SetShareMode(TODFShareMode AValue)
{
    if (AValue == FShare)
        return;
    FShare = AValue;
    if (FActive)
        OpenTable();
}

void TODFObj::SetAlias(TPathAlias* AValue)
{
    if (AValue == FAlias)
        return;
    // The old alias's notification is dropped first, so only the current alias's removal clears
    // FAlias in Notification.
    if (FAlias) {
        FAlias->RemoveFreeNotification(this);
        RemoveFreeNotification(FAlias);
    }
    FAlias = AValue;
    // Removing the alias keeps the cut file name and leaves the open table as it is.
    if (!FAlias)
        return;
    FAlias->FreeNotification(this);
    FFilename = CutToAlias(FFilename);
    if (FActive)
        OpenTable();
}

void TODFObj::SetODF(std::unique_ptr<TODFFile> AValue)
{
    CloseTable();
    FOwnedODF = std::move(AValue);
    FODF = FOwnedODF.get();
    // A table whose state is not 0 is still kept in FOwnedODF and can be returned by TakeODF; only
    // Active is false.
    FActive = FODF && FODF->State() == 0;
}

void TODFObj::SetBorrowedODF(TODFFile* AValue)
{
    CloseTable();
    FODF = AValue;
    FActive = FODF && FODF->State() == 0;
}

std::unique_ptr<TODFFile> TODFObj::TakeODF()
{
    // A borrowed table leaves FOwnedODF empty, so the component keeps using it.
    if (!FOwnedODF)
        return nullptr;
    FODF = nullptr;
    FActive = false;
    return std::move(FOwnedODF);
}

void TODFObj::SetOnStringIndex(TStringIndexEvent AValue)
{
    FOnStringIndex = std::move(AValue);
    PassEvents();
}

void TODFObj::SetOnNumberIndex(TNumberIndexEvent AValue)
{
    FOnNumberIndex = std::move(AValue);
    PassEvents();
}

void TODFObj::SetOnStrComp(TStrCompEvent AValue)
{
    FOnStrComp = std::move(AValue);
    PassEvents();
}

void TODFObj::SetOnStrNearComp(TStrNearCompEvent AValue)
{
    FOnStrNearComp = std::move(AValue);
    PassEvents();
}

void TODFObj::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Forgetting a destroyed alias keeps FAlias from dangling; the stored names stay cut to file
    // names.
    if (Operation == TOperation::Remove && AComponent == FAlias)
        FAlias = nullptr;
}

// Memo helpers

namespace {

// The table of an active component positioned on record N; null when the
// component is not active or N is out of range (the table does not move).
TODFFile* TableAtRecord(TODFObj* Obj, int32_t N)
{
    TODFFile* table = Obj && Obj->Active() ? Obj->ODF() : nullptr;
    // N counts from 1. Zero, negatives and values past Reccount return before Go, so the table
    // keeps its record.
    if (!table || N < 1 || uint32_t(N) > table->Reccount())
        return nullptr;
    table->Go(uint32_t(N));
    return table;
}

} // namespace

QString GetMemoWideText(TODFObj* Obj, int32_t N, const QString& FieldName)
{
    TODFFile* table = TableAtRecord(Obj, N);
    const auto data = table ? table->ReadFromMemo(FieldName) : std::nullopt;
    if (!data)
        return {};
    // For example, 7 bytes give 3 UTF-16 units, copied in the platform's byte order.
    const qsizetype units = data->size() / 2; // an odd last byte is no character
    QString text(units, Qt::Uninitialized);
    std::memcpy(text.data(), data->constData(), size_t(units) * 2);
    // Text ends at the first zero unit, so zero padding after the text is dropped.
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

QString GetMemoAnsiText(TODFObj* Obj, int32_t N, const QString& FieldName)
{
    TODFFile* table = TableAtRecord(Obj, N);
    const auto data = table ? table->ReadFromMemo(FieldName) : std::nullopt;
    if (!data)
        return {};
    return AnsiPCharToStr(data->constData(), size_t(data->size()));
}

void LoadMemoIntoDocumentView(TODFObj* Obj, int32_t N, IFormatEditor* View, const QString& FieldName)
{
    if (!Obj || !Obj->Active() || !Obj->ODF() || !View)
        return; // the view keeps its document
    TODFFile* table = TableAtRecord(Obj, N);
    if (!table) {
        View->Clear();
        return;
    }
    const TStructItem* field = table->GetStructOfName(FieldName);
    const TMemoField memo = field && field->FieldType() == odfMemo ? field->fm() : TMemoField {};
    // A missing or non-memo field yields an all-zero TMemoField. Its size 0 clears the view, as
    // does any style other than 2, 4 or 10.
    if (memo.mfSize == 0 || (memo.mfStyle != 2 && memo.mfStyle != 4 && memo.mfStyle != 10)) {
        View->Clear();
        return;
    }
    auto data = table->ReadFromMemo(FieldName);
    if (!data || data->isEmpty()) {
        View->Clear();
        return;
    }
    // Style 2 is handed over as stored; styles 4 and 10 are inflated in place.
    if (memo.mfStyle != 2) {
        ZDecompressBuffer(*data); // bounded; bad data gives an empty block
        if (data->isEmpty()) {
            View->Clear();
            return;
        }
    }
    View->SetData(reinterpret_cast<const uint8_t*>(data->constData()), size_t(data->size()));
}

} // namespace mirelo
