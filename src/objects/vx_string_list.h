#pragma once

// TVXStringList (kind 63): an invisible working list for scripts, an ordered
// list of texts each with an integer datum and a selected item. Scripts fill
// it from a text cut at a separator (DataText), from a formula text cut into
// typed tokens (Expression) or item by item (AddItem, DeleteItem, Clear), and
// read it back item by item (ITEMS, ITEMDATA, Text) or whole (DataText).
//
// Only the separator is stored ("SepChar:"); the items are not. The list
// holds at most kMaxItems items of kMaxChars characters in all; what would go
// beyond is refused with one log line per object.
//
// Expression tokens and their data: 0 a bracket or "=", 1 an operator + - * :,
// 2 a number, 3 a number with a fraction slash, 4 a word or a bracketed text,
// 5 the power sign ^, 6 the sign ~.

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace mirelo {

class TVXStringList : public TVXObjBase, public IVXStringListKind {
public:
    static constexpr int32_t kMaxItems = 1000000;
    static constexpr int64_t kMaxChars = int64_t(64) * 1024 * 1024;

    TVXStringList();
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void Draw(TVXDibContext&) override {}
    bool MouseMove(float, float) override { return false; }
    bool MouseDown(float, float) override { return false; }
    bool MouseUp(float, float, TMouseGestureInfo&) override { return false; }

    // IVXStringListKind.
    void Clear() override;
    void AddItem(const QString& text, int32_t datum) override;
    void DeleteItem(int32_t index) override;
    QString GetItemText(int32_t index) const override;
    int32_t GetItemData(int32_t index) const override;

    // Inserts at 0..Count (the item becomes selected) and answers the index;
    // -1 for any other index or a full list.
    int32_t InsertItem(const QString& text, int32_t datum, int32_t index);
    // Items from a text cut at the separator (or at line breaks).
    void SetDataText(const QString& text);
    // Every item followed by CR LF.
    QString DataText() const;
    // The list emptied, then refilled with the tokens of a formula text.
    void ParseExpression(const QString& text);

    int32_t Count() const { return int32_t(FList.size()); }
    const QStringList& Items() const { return FList; }
    QString SelectedText() const { return GetItemText(FSelIndex); }
    void SetSelectedText(const QString& text);

    QString FSepChar;
    int32_t FSelIndex = -1;

private:
    // True when one more item of length chars fits (else one log line).
    bool Fits(qsizetype chars);

    QStringList FList;
    std::vector<int32_t> FDataList;
    int64_t FChars = 0;
    bool FFullLogged = false;
};

} // namespace mirelo
