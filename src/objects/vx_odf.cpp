/*
 * Binds a scene object to one table file. SetActive(true) runs Open, which finds the table and an
 * optional index through Search. Open keeps the component in FODF only when it came up active with
 * a table behind it. Every record and field accessor first checks IsOpen, so a closed or failed
 * table reads as zero, false or no value and ignores writes. Writes pass RefuseReadOnly, which
 * checks the mode the table was actually opened in, and then Commit, which flushes and logs a
 * failed flush. GetField and SetField map each field type onto the caller's number-or-text pair.
 */
#include "objects/vx_odf.h"

#include "engine/property_codes.h"
#include "engine/vx_properties.h"
#include "engine/vx_scene.h"
#include "objects/object_files.h"
#include "objects/objects_log.h"
#include "odf/odf_comps.h"
#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "platform/arith.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "script/macro_runner.h"

#include <QFileInfo>

#include <utility>
#include <vector>

namespace mirelo {

TVXObjODF::TVXObjODF()
{
    // A new object has the kind tag, no id yet and no open table; FReadOnly starts true, so tables
    // open for reading unless the script changes it.
    FStyle = kind::ODF;
    FID = -1;
    FActive = false;
}

TVXObjODF::~TVXObjODF() = default;

TVXKindInfo TVXObjODF::KindInfo()
{
    return VXKinds::KindOf<TVXObjODF>(kind::ODF, QStringLiteral("TVXObjODF"), {.NoScenePicture = true});
}

const TVXPropertyTable& TVXObjODF::PropertyTable() const
{
    using K = TVXObjODF;
    // Built on first call and shared by every instance. Recno, Reccount and Deleted go through
    // accessors rather than fields, so they only mean something while the table is open, and
    // Reccount has no setter.
    static const TVXPropertyTable table(&TVXObjBase::PropertyTable(), {
        Prop<&K::FODFPath>(pcODFPath, u"Path"),
        Prop<&K::FFileName>(pcFilename, u"Filename"),
        Prop<&K::FIndexPath>(pcIndexPath, u"IdxPath"),
        Prop<&K::FIdxFile>(pcIndexFilename, u"IdxFile"),
        Prop<&K::FReadOnly>(pcReadOnly, u"ReadOnly"),
        Prop(pcRecno).Get<&K::Recno>().Set<&K::SetRecno>(),
        Prop(pcReccount).Get<&K::Reccount>(),
        Prop(pcDeleted).Get<&K::Deleted>().Set<&K::SetDeleted>(),
    }, {pcRecno, pcReccount, pcODFPath, pcFilename, pcIndexPath, pcIndexFilename, pcDeleted, pcReadOnly});
    return table;
}

void TVXObjODF::CopyFrom(const TVXObjBase& source)
{
    // A copy takes the base settings but never the source's open table: FODF is dropped and the
    // flag cleared, so the clone opens its own table when switched on.
    TVXObjBase::CopyFrom(source);
    FStyle = kind::ODF;
    FID = -1;
    FActive = false;
    FODF.reset();
}

void TVXObjODF::ReadFromStream(TStream& stream, uint32_t version)
{
    // Reading a record resets the id and restores the kind tag; the open table is not touched
    // here.
    TVXObjBase::ReadFromStream(stream, version);
    FID = -1;
    FStyle = kind::ODF;
}

// ---- Opening ----

std::optional<QString> TVXObjODF::Search(const QString& folder, const QString& name) const
{
    // Backslashes become the platform delimiter before the last path part is taken, so
    // "sub\res.dat" is searched as "res.dat". An empty, "." or ".." part, or no parent scene, ends
    // the search at once.
    const QString file = platform::ExtractFileName(QString(name).replace(u'\\', platform::kPathDelim));
    if (file.isEmpty() || file == u"." || file == u".." || !FParent)
        return std::nullopt;
    // The object's own folder (a relative one taken in the scene folder, then
    // in the data folder), then the scene folder, then the data folder.
    std::vector<std::pair<QString, QString>> candidates;
    if (!folder.isEmpty()) {
        const QString inFolder = platform::CombinePath(folder, file);
        candidates.emplace_back(FParent->ScenePath, inFolder);
        candidates.emplace_back(FParent->DataPath, inFolder);
    }
    candidates.emplace_back(FParent->ScenePath, file);
    candidates.emplace_back(FParent->DataPath, file);
    for (const auto& [base, candidate] : candidates) {
        // A candidate the resolver refuses gives nothing and the next one is tried; a path that
        // exists but is a folder is passed over as well.
        const std::optional<QString> path = ResolveObjectFile(FParent, base, candidate);
        if (path && QFileInfo(*path).isFile())
            return path;
    }
    return std::nullopt;
}

void TVXObjODF::Open()
{
    // The earlier table is dropped and the remembered path cleared first, so a failed open leaves
    // the object closed with OpenedPath empty.
    FODF.reset();
    FOpenedPath.clear();
    const std::optional<QString> table = Search(FODFPath, FFileName);
    if (!table)
        return;
    auto component = std::make_unique<TODFObj>();
    // ReadOnly chooses the mode only at opening time; changing it later does not affect a table
    // already open.
    component->SetOpenMode(FReadOnly ? omRead : omReadWrite);
    component->SetShareMode(osCompat);
    component->SetFilename(*table);
    // An index file that cannot be found is not an error: the table opens without it.
    if (!FIdxFile.isEmpty()) {
        if (const std::optional<QString> index = Search(FIndexPath, FIdxFile))
            component->SetIndexFilename(*index);
    }
    component->SetActive(true);
    // On failure the unique_ptr destroys the component on return and FODF stays empty.
    if (!component->Active() || !component->ODF())
        return;
    FODF = std::move(component);
    FOpenedPath = *table;
}

void TVXObjODF::SetActive(bool value)
{
    // Repeating the current value does nothing, so switching on twice does not reopen the table.
    if (value == FActive)
        return;
    FActive = value;
    if (!value) {
        FODF.reset();
        return;
    }
    Open();
    // A failed open sets the flag back, so Active reads false when the table could not be found or
    // opened.
    if (!FODF)
        FActive = false;
}

bool TVXObjODF::IsOpen() const
{
    return FODF && FODF->Active() && FODF->ODF();
}

// ---- Records ----

int32_t TVXObjODF::Recno() const
{
    return IsOpen() ? int32_t(FODF->ODF()->RecNo()) : 0;
}

void TVXObjODF::SetRecno(double value)
{
    // The script value is rounded; results below 1, such as 0 or -3, leave the record position
    // unchanged.
    const int32_t n = Round(value);
    if (IsOpen() && n >= 1)
        FODF->ODF()->Go(uint32_t(n));
}

int32_t TVXObjODF::Reccount() const
{
    // The unsigned count is capped at INT32_MAX so a very large table cannot wrap to a negative
    // number.
    return IsOpen() ? int32_t(std::min<uint32_t>(FODF->ODF()->Reccount(), INT32_MAX)) : 0;
}

bool TVXObjODF::Deleted() const
{
    return IsOpen() && FODF->ODF()->Deleted();
}

void TVXObjODF::SetDeleted(bool value)
{
    // Checked before the change, so a table opened read-only is neither marked nor flushed.
    if (!IsOpen() || RefuseReadOnly("delete mark", QString()))
        return;
    FODF->ODF()->SetDeleted(value);
    Commit(QStringLiteral("delete mark"));
}

bool TVXObjODF::AppendBlank()
{
    // Unlike field writes and delete marks, no Commit follows here.
    return IsOpen() && FODF->ODF()->AppendBlank();
}

// ---- Fields ----

TStructItem* TVXObjODF::FieldOf(const QString& name)
{
    // Requires an open table; every caller checks IsOpen first.
    TStructItem* item = FODF->ODF()->GetStructOfName(name);
    if (!item)
        MacroLog(FParent, QStringLiteral("Field not found: ") + name, 0);
    return item;
}

bool TVXObjODF::RefuseReadOnly(const char* what, const QString& name)
{
    // The mode the table was opened in counts, not a later ReadOnly.
    if (!FODF->ODF()->ReadOnly())
        return false;
    qCWarning(lcObjects).noquote() << "table write refused:" << what << name << "of object" << FName << "on"
                                   << FOpenedPath << "which is open read-only";
    MacroLog(FParent, QStringLiteral("Table is read-only: ") + FName, 0);
    return true;
}

void TVXObjODF::Commit(const QString& what)
{
    if (FODF->ODF()->Flush())
        return;
    qCWarning(lcObjects).noquote() << "table write failed:" << what << "of object" << FName << "on" << FOpenedPath;
    MacroLog(FParent, QStringLiteral("Table write failed: ") + FName, 0);
}

uint8_t TVXObjODF::GetField(const QString& name, double& number, QString& text)
{
    // Outputs are cleared first, so each early return hands back 0 and empty text with kind None.
    number = 0;
    text.clear();
    if (!IsOpen())
        return uint8_t(TValueKind::None);
    const TStructItem* item = FieldOf(name);
    if (!item)
        return uint8_t(TValueKind::None);
    // The returned kind says which output holds the value: Text uses text, Number and Boolean use
    // number.
    switch (item->FieldType()) {
    case odfString:
        // Windows-1252, the code page the field is written in.
        text = platform::Cp1252ToString(item->fsBytes());
        return uint8_t(TValueKind::Text);
    case odfChar:
        text = QString(QChar(platform::Cp1252ToUnicode(item->fc())));
        return uint8_t(TValueKind::Text);
    case odfByte: number = item->fb(); return uint8_t(TValueKind::Number);
    case odfWord: number = item->fw(); return uint8_t(TValueKind::Number);
    case odfSmallInt: number = item->fi(); return uint8_t(TValueKind::Number);
    case odfLongInt: number = item->fl(); return uint8_t(TValueKind::Number);
    case odfReal: number = item->GetDataValue(); return uint8_t(TValueKind::Number);
    case odfLogical: number = item->flog() ? 1 : 0; return uint8_t(TValueKind::Boolean);
    // A memo gives the mfSize of its memo entry as a number, not its contents.
    case odfMemo: number = item->fm().mfSize; return uint8_t(TValueKind::Number);
    case odfDouble: number = item->fe(); return uint8_t(TValueKind::Number);
    case odfWideString: text = item->fu(); return uint8_t(TValueKind::Text);
    default: return uint8_t(TValueKind::None); // dates and unknown types
    }
}

void TVXObjODF::SetField(const QString& name, double number, const QString& text)
{
    if (!IsOpen())
        return;
    TStructItem* item = FieldOf(name);
    if (!item)
        return;
    const uint8_t type = item->FieldType();
    // Dates, memos and type codes past the last known one are not written. The read-only check
    // comes after the field lookup, so an unknown name is logged as unknown first.
    if (type == odfDate || type == odfMemo || type > odfLastFieldType)
        return;
    if (RefuseReadOnly("field", name))
        return;
    // Integer fields take the rounded number through a plain cast; for example 300 written to a
    // byte field stores 44.
    const int32_t n = Round(number);
    switch (type) {
    case odfString: item->SetDataString(text); break; // Windows-1252, cut at a zero and at 255
    // Only the first character of the text is stored; empty text stores a zero.
    case odfChar: item->Setfc(text.isEmpty() ? 0 : platform::UnicodeToCp1252(text[0].unicode())); break;
    case odfByte: item->Setfb(uint8_t(n)); break;
    case odfWord: item->Setfw(uint16_t(n)); break;
    case odfSmallInt: item->Setfi(int16_t(n)); break;
    case odfLongInt: item->Setfl(n); break;
    case odfReal: item->Setfr(double(n)); break;
    case odfLogical: item->Setflog(n != 0); break;
    case odfDouble: item->Setfe(double(n)); break;
    case odfWideString: item->Setfu(text); break;
    default: return;
    }
    Commit(QStringLiteral("field ") + name);
}

bool TVXObjODF::CreateNewODF(const QString& fileName)
{
    // An open table is needed because the new file takes its structure.
    if (!IsOpen() || fileName.isEmpty())
        return false;
    // New tables go where scripts keep their files: the data folder.
    const std::optional<QString> path = ResolveObjectFile(FParent, FParent->DataPath, fileName);
    if (!path) {
        MacroLog(FParent, QStringLiteral("Table name refused: ") + fileName, 0);
        return false;
    }
    // A new empty table never takes the place of one that holds records.
    if (QFileInfo::exists(*path)) {
        qCWarning(lcObjects).noquote() << "new table refused:" << *path << "exists already (object" << FName << ")";
        MacroLog(FParent, QStringLiteral("Table exists already: ") + fileName, 0);
        return false;
    }
    // Only the structure is copied, so the new table starts without records; the result is whether
    // the copy succeeded.
    return FODF->ODF()->CopyStructureTo(*path);
}

} // namespace mirelo
