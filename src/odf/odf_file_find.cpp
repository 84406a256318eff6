// TODFFile: searching with table expressions (Find, FindNext) and replacing
// a field's value in the records that meet one (Replace).

#include "odf/odf_file.h"

#include "odf/odf_formula.h"
#include "odf/odf_log.h"
#include "odf/odf_procs.h"
#include "platform/arith.h"

namespace mirelo {

namespace {

// The value of formula on the current record; kind 0 when it has none.
uint8_t Evaluate(TODFFormula& formula, double& value)
{
    QString text;
    value = 0;
    return formula.GetValue(value, text);
}

// Whether formula gives the current record a number or logical value above 0.
bool Matches(TODFFormula& formula)
{
    double value = 0;
    const uint8_t kind = Evaluate(formula, value);
    return (kind == odfkNumber || kind == odfkLogical) && value > 0;
}

// Whether a formula (its groups included) reads table.
bool Reads(const TODFFormula& formula, const TODFFile* table)
{
    if (formula.Table() == table)
        return true;
    for (int32_t i = 0; i < formula.Count(); ++i) {
        const TODFToken* token = formula.Items(i);
        if (token->ODF == table)
            return true;
        if (token->ttkChildExpr && Reads(*token->ttkChildExpr, table))
            return true;
    }
    return false;
}

// Whether a value of kind suits a field of type for Replace.
bool KindSuits(uint8_t kind, uint8_t type)
{
    switch (kind) {
    case odfkNumber:
        return (type >= odfByte && type <= odfLogical) || type == odfDouble;
    case odfkText:
        return type == odfString || type == odfChar || type == odfWideString;
    case odfkDate:
        return type == odfDate;
    case odfkLogical:
        return type == odfLogical;
    default:
        return false;
    }
}

// Assigns a value of kind to field; false when the kind gives this field nothing.
bool Assign(TStructItem& field, uint8_t kind, double value, const QString& text)
{
    const uint8_t type = field.FieldType();
    switch (kind) {
    case odfkNumber:
    case odfkLogical:
        switch (type) {
        case odfChar:
            field.Setfc(uint8_t(Round64(value)));
            return true;
        case odfByte:
        case odfWord:
        case odfSmallInt:
        case odfLongInt:
            field.SetValue(TODFValue(value)); // rounded, halves to even, cut to the width
            return true;
        case odfReal:
            field.Setfr(value);
            return true;
        case odfDouble:
            field.Setfe(value);
            return true;
        case odfLogical:
            field.Setflog(value != 0);
            return true;
        default:
            return false;
        }
    case odfkText:
        if (type != odfString && type != odfChar && type != odfWideString)
            return false;
        field.SetDataString(text);
        return true;
    case odfkDate:
        if (type != odfDate)
            return false;
        // A blank date field copied stays blank.
        field.Setfd(text == ODFBlankDateText() ? TODFDate() : TODFDate::FromPacked(uint32_t(DateTimeToODFDate(value))));
        return true;
    default:
        return false;
    }
}

} // namespace

void TODFFile::ForgetFormulaOf(const TODFFile* table)
{
    if (FFindingFormula && Reads(*FFindingFormula, table)) {
        FFindingFormula.reset();
        FFindingAt = 0;
    }
}

uint32_t TODFFile::Find(const QString& AFor)
{
    if (odfState != 0)
        return 0;
    FFindingFormula.reset();
    FFindingAt = 1;
    FFindingFormula = ParseODFFormula(this, AFor);
    const uint32_t count = Reccount();
    if (count == 0)
        return 0;
    Go(1);
    double value = 0;
    const uint8_t kind = Evaluate(*FFindingFormula, value);
    if (kind != odfkNumber && kind != odfkLogical)
        return 0;
    bool found = value > 0;
    while (!found && FFindingAt < count) {
        ++FFindingAt;
        Go(FFindingAt);
        found = Matches(*FFindingFormula);
    }
    return found ? FFindingAt : 0;
}

uint32_t TODFFile::FindNext()
{
    if (odfState != 0 || !FFindingFormula)
        return 0;
    const uint32_t count = Reccount();
    while (FFindingAt < count) {
        ++FFindingAt;
        Go(FFindingAt);
        if (Matches(*FFindingFormula))
            return FFindingAt;
    }
    return 0;
}

uint32_t TODFFile::Replace(const QString& AField, const QString& ARep, const QString& ACriteria)
{
    if (odfState != 0 || odfMode != fmOpenReadWrite || FArchived)
        return 0;
    TStructItem* field = GetStructOfName(AField);
    if (!field)
        return 0;
    const uint32_t count = Reccount(); // as counted at the start
    if (count == 0)
        return 0;
    const std::unique_ptr<TODFFormula> rep = ParseODFFormula(this, ARep);
    Go(1);
    double value = 0;
    QString text;
    if (!KindSuits(rep->GetValue(value, text), field->FieldType()))
        return 0;
    std::unique_ptr<TODFFormula> criteria;
    if (!ACriteria.isEmpty())
        criteria = ParseODFFormula(this, ACriteria);

    uint32_t changed = 0;
    bool written = true;
    for (uint32_t Num = 1; Num <= count && odfState == 0; ++Num) {
        Go(Num);
        bool qualifies = true;
        if (criteria) {
            const uint8_t kind = Evaluate(*criteria, value);
            qualifies = (kind == odfkNumber || kind == odfkLogical) && value != 0;
        }
        if (qualifies) {
            value = 0;
            text.clear();
            const uint8_t kind = rep->GetValue(value, text);
            if (Assign(*field, kind, value, text)) {
                // Written now, so that a failed write stops the run before it counts.
                if (!WriteBack()) {
                    written = false;
                    break;
                }
                ++changed;
            }
        }
        if (OnProgress)
            OnProgress(this, Num);
    }
    if (odfState == 0 && !Flush())
        written = false;
    if (!written)
        qCWarning(lcOdf, "table: replacing field \"%s\" of \"%s\" stopped by a failed write after %u records",
            qUtf8Printable(AField), qUtf8Printable(odfFileName), changed);
    return changed;
}

} // namespace mirelo
