#pragma once

// TEditorObjects: the embedded objects of a formatted document, in drawing
// order (the last is on top). The text refers to an object by the character
// 1 whose format byte is the object's ID (1..255; 0 means none). The table
// hands out IDs, finds objects by ID, text, position or point, places and
// draws floating objects, and reads and writes the objects section.
//
// Objects section: the objects one after the other, each its 200-byte header
// and its kind's data. Reading is bounded: each record is read from a window
// of its own size, so a record of an unknown kind is skipped and the records
// after it stay aligned; a record that does not fit refuses the section. The
// size is the header's oiSize, except for linked pictures and sounds (none:
// the host supplies their data) and text boxes, which carry their own count:
// 96 bytes of attributes, a 32-bit n and n bytes of text, whatever oiSize says
// (the text box then takes oiSize = n + 100).
//
// Kinds by header style: 1, 5, 10 picture (TImageObj); 3 sound (TSoundObject);
// 6 caption (TCaptionObject); 7 drawing (TDrawingObj); 9 text box
// (TTextObject); 257 equation (TFEEquationObj).

#include "document/fe_objects.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace mirelo {

class TByteReader;
class TByteWriter;
class TCanvas;
class TEditorInfo;
class TStream;

using TObjectList = std::vector<std::unique_ptr<TObjectItem>>;

class TEditorObjects {
public:
    explicit TEditorObjects(TEditorInfo* AInfo);
    ~TEditorObjects();
    TEditorObjects(const TEditorObjects&) = delete;
    TEditorObjects& operator=(const TEditorObjects&) = delete;

    TEditorInfo* EditorInfo() const { return FEditorInfo; }
    int32_t Count() const { return int32_t(FList.size()); }
    // Null outside the table.
    TObjectItem* GetObject(int32_t Index) const;
    TObjectItem* operator[](int32_t Index) const { return GetObject(Index); }
    void Clear() { FList.clear(); }
    void Add(std::unique_ptr<TObjectItem> Obj) { FList.push_back(std::move(Obj)); }
    // Removes and frees the object.
    void Delete(TObjectItem* Obj);
    // Replaces the objects.
    void Assign(TObjectList Objects) { FList = std::move(Objects); }
    bool ShowContent() const { return FShowContent; }
    // Pictures of style 1 and 5 show their content or not.
    void SetShowContent(bool Value);
    // The objects section's size: the sum of the objects' data sizes.
    uint32_t Size() const;

    // The kinds.

    // The bytes after a stored header that belong to its object, by the header.
    static uint32_t StoredDataSize(const TObjectInfo& Header);
    // The bytes after a stored header that belong to its object, with Data the
    // bytes that follow the header: a text box's 100 + n from its own count n,
    // the others' StoredDataSize. Nothing when a text box's count is cut short.
    static std::optional<uint64_t> RecordDataSize(const TObjectInfo& Header, TByteReader Data);
    // The object of a stored header and its data; null for an unknown style.
    static std::unique_ptr<TObjectItem> CreateKind(TEditorInfo* AInfo, const TObjectInfo& Header, TByteReader& Data);
    // A copy of Obj by the kind its style names; null for an unknown style.
    static std::unique_ptr<TObjectItem> CopyKind(TEditorInfo* AInfo, uint8_t AID, const TObjectItem& Obj);

    // IDs and lookups.

    // The smallest ID no object carries; 0 when all 255 are in use.
    uint8_t GetNewID() const;
    TObjectItem* ObjectByID(uint8_t ID) const;
    // The text index of the first object mark with format byte ID; -1 when none.
    int32_t IndexOf(uint8_t ID) const;
    // The text index of the mark of the object at list position Index; -1
    // when out of range or unmarked.
    int32_t GetObjectIndex(int32_t Index) const;
    // The ID of the first object whose ID text is AText; -1 when none.
    int32_t ObjectOfTextIndex(const QString& AText) const;
    void DeleteObject(uint8_t ID);

    // Reading and writing.

    // Reads Count records of a stored section from In into Objects (each
    // showing its content or not by ShowContent); false when a record does
    // not fit (Objects then holds the ones read before it) or Count is over
    // TEditorBuffer::kMaxStoredObjects. Unknown kinds are skipped.
    static bool ReadSection(TEditorInfo* AInfo, TByteReader& In, uint32_t Count, bool ShowContent, TObjectList& Objects);
    // Appends each object's stored form.
    void SaveTo(TByteWriter& Out);
    void SaveToStream(TStream& AStream);
    // An object from its header's text form (its data comes from the host),
    // showing its content or not by ShowContent; null for an unknown style.
    static std::unique_ptr<TObjectItem> ObjectFromText(TEditorInfo* AInfo, const QString& AText, bool ShowContent);
    // Appends the object of ObjectFromText, when one is made.
    void NewObjectFromText(const QString& AText);
    // A copy under a new ID; answers the ID, 0 when none could be made.
    uint8_t NewObjectFrom(const TObjectItem* Obj);
    // Copies the objects that Objs holds for the object marks of this
    // document's text from Index to Index + Len, each under a new ID; marks
    // without an object become blanks.
    void AddFrom(const TEditorObjects& Objs, int32_t Index, int32_t Len);
    // Adopts a new object under a new ID; null (and the object freed) for
    // null or when no ID is free.
    TObjectItem* AddNewObject(std::unique_ptr<TObjectItem> Obj);
    // A picture from a stored picture object of Size bytes at p, under a new ID.
    TObjectItem* InsertImageFromBuffer(const uint8_t* p, size_t Size);

    // Over all objects.

    void ResetObjects();
    // Fits each object to the bounds less 100 x 80 pixels.
    void FitObjects();
    void Hide();
    void ZeroObjPos();
    void ScrollObjects(int32_t XAmount, int32_t YAmount);
    void EnableActivate(bool Enable);
    // Action of each object in view.
    void Action(TCanvas& ACanvas);
    void FontIncrease(int32_t AInc);
    void SetDarkMode(bool Value);
    bool HasOldImageFormat() const;

    // Floating objects.

    void InvalidPositionObjects();
    // Places the floating objects anchored from Idx to Idx + Len + 2 at AbsY.
    bool UpdateFloatedPositionAt(int32_t Idx, int32_t Len, int32_t AbsY);
    // Places every floating object at the line holding its anchor.
    void UpdateFloatedPosition();
    // Moves a floating object to x, y (its outer margin keeps the x).
    bool SetFloatedAt(TObjectItem* Obj, int32_t x, int32_t y);
    TObjectItem* GetWrapObjectAt(int32_t AbsY, int32_t AHeight) const;
    // The largest Height + oiPosition over all objects (0 for none).
    int32_t GetObjsHeight() const;
    void InvalidDrawingStateObjects();
    void ValidDrawingStateObjects();
    // Draws the floating objects in view; AbsY is the document y at the
    // canvas's top.
    void PrintFloatedObjectAt(TCanvas& ACanvas, int32_t AbsY, bool CheckHeight, int32_t FOrgX, int32_t FOrgY);
    void DrawFloatedObjectAt(TCanvas& ACanvas, int32_t y);
    void PreviewFloatedObjectAt(TCanvas& ACanvas, int32_t AbsY, double Zoom);

    // Hit tests and mouse, from the top object down.

    TObjectItem* ObjectAt(int32_t x, int32_t y) const;
    bool MouseDown(int32_t x, int32_t y, TObjectItem*& OnObject);
    int32_t MouseUp(int32_t x, int32_t y);
    TObjectItem* DblClick(int32_t x, int32_t y) const;

    // Drawing order.

    void MoveUp(TObjectItem* Obj);
    void MoveDown(TObjectItem* Obj);
    void BringToFront(TObjectItem* Obj);
    void SendToBack(TObjectItem* Obj);

    uint8_t Language = 0;
    bool ExpertMode = false;

private:
    int32_t IndexOfObject(const TObjectItem* Obj) const;
    // The position where a floating object is drawn, or false when it is
    // out of the bounds' band.
    bool FloatPlace(const TObjectItem& Obj, int32_t AbsY, int32_t& x, int32_t& y) const;

    TEditorInfo* FEditorInfo;
    TObjectList FList;
    bool FShowContent = true;
};

} // namespace mirelo
