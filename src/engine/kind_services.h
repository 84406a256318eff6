#pragma once

// What the engine and the script language ask of particular object kinds.
//
// The kinds of text, controls, sound and data, and of exercises and documents,
// live in layers above the engine. The scene and the scripts reach the few
// operations they need of them through these interfaces: a kind class derives
// from TVXObjBase and from the interface of its capability, and callers find
// it with dynamic_cast. Until a kind lands, nothing implements its interface
// and the callers skip objects that lack it.

#include "engine/kind_codes.h"

#include <QString>

#include <cstdint>

namespace mirelo {

class TDibFont;
class TDibObject;
class TODFObj;
class TPathItemList;
class TVXDibContext;
class TVXObjBase;

// The background (kind 0): the script drawing operations the scene's pen
// commands hand to a background instead of drawing on the scene. Colours are
// $00BBGGRR; MoveTo, BarTo and ElippseTo take points on the background's own
// bitmap, LineTo and DrawObject (with useLocal) points relative to the
// object's position.
class IVXBackgroundKind {
public:
    virtual ~IVXBackgroundKind() = default;
    // The pen colour (fill and stroke) and stroke width in pixels.
    virtual void SetGraphAttr(uint32_t color, int32_t width) = 0;
    virtual void MoveTo(float x, float y) = 0;
    virtual void LineTo(float x, float y) = 0;
    virtual void BarTo(float x, float y) = 0;
    virtual void ElippseTo(float x, float y) = 0;
    // The own bitmap to transparent.
    virtual void Clear() = 0;
    // Draws another object (a group with its members) onto the own bitmap.
    virtual void DrawObject(TVXObjBase* obj, bool useLocal) = 0;
};

// The table object (kind 38).
class IVXTableKind {
public:
    virtual ~IVXTableKind() = default;
    virtual TODFObj* TableFile() const = 0;
    // A field of the current record by name into number or text; answers the
    // value kind (2 number, 3 text, 5 logical), 0 when the table is not open or
    // has no such field.
    virtual uint8_t GetField(const QString& name, double& number, QString& text) = 0;
    virtual void SetField(const QString& name, double number, const QString& text) = 0;
    // A new table file of that name from the open table; true on success.
    virtual bool CreateNewODF(const QString& fileName) = 0;
};

// The data table object (kind 43); rows count from 1.
class IVXDataTableKind {
public:
    virtual ~IVXDataTableKind() = default;
    // The cell's kind (2 number, 3 text) and value; 0 when the row does not exist.
    virtual uint8_t GetData(int32_t column, int32_t row, double& number, QString& text) = 0;
    virtual uint8_t GetData(const QString& column, int32_t row, double& number, QString& text) = 0;
    // True when the row exists.
    virtual bool SetData(int32_t column, int32_t row, double number, const QString& text) = 0;
    virtual bool SetData(const QString& column, int32_t row, double number, const QString& text) = 0;
    virtual int32_t AddNewRow() = 0;
    virtual int32_t InsertNewRowAt(int32_t row) = 0;
    virtual int32_t DeleteRow(int32_t row) = 0;
    virtual void ClearData() = 0;
    // The first matching row (from 1), 0 when none; the column counts from 0.
    virtual int32_t IndexOf(int32_t column, const QString& value) = 0;
    virtual int32_t IndexOf(const QString& column, const QString& value) = 0;
};

// The dialogue object (kind 35): a list of scene sounds.
class IVXDialogKind {
public:
    virtual ~IVXDialogKind() = default;
    virtual QString GetItemText(int32_t index) const = 0;
    // The item's sound id, -1 outside the range.
    virtual int32_t GetItemData(int32_t index) const = 0;
    virtual void Play(int32_t from, int32_t to) = 0;
    // The scene sound entry of that index was removed: every item sound id
    // above it goes down by one.
    virtual void SoundRemoved(int32_t index) = 0;
};

// Font settings the scene reads from labels (kind 30), text fields (31) and
// bitmap-font objects (40).
struct TVXKindFont {
    TDibFont* Font = nullptr;
    bool UseDibFont = false;
    QString Name;
    int16_t Size = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    uint32_t Color = 0;
    bool Outline = false;
    uint32_t OutColor = 0;
    bool Shadow = false;
    uint32_t ShadColor = 0;
};

class IVXFontKind {
public:
    virtual ~IVXFontKind() = default;
    virtual TVXKindFont KindFont() const = 0;
};

class IVXDibFontKind : public IVXFontKind {
public:
    // Makes the font ready for use.
    virtual void SetActive(bool value) = 0;
};

class IVXLabelKind : public IVXFontKind {
public:
    // The word of the label's text under a point given relative to the
    // label, or empty.
    virtual QString WordAt(float x, float y) const = 0;
    virtual bool CanAddText(const QString& text) const = 0;
};

// The particle object (kind 32).
class IVXParticleKind {
public:
    virtual ~IVXParticleKind() = default;
    // Deletes every particle copy from the scene.
    virtual void ClearAll() = 0;
};

// The scroll bar (kind 33): scene picture indexes of the thumb and buttons.
class IVXScrollbarKind {
public:
    virtual ~IVXScrollbarKind() = default;
    virtual void SetBoxButtonID(int32_t id) = 0;
    virtual void SetUpButtonID(int32_t id) = 0;
    virtual void SetDownButtonID(int32_t id) = 0;
    virtual void SetSmallStyle(bool value) = 0;
};

// The scroll box (kind 57) is a group; this is what it adds.
class IVXScrollboxKind {
public:
    virtual ~IVXScrollboxKind() = default;
    virtual void Scroll(float dx, float dy) = 0;
};

// The sound player (kind 45).
class IVXSoundPlayerKind {
public:
    virtual ~IVXSoundPlayerKind() = default;
    virtual bool OpenFromFile(const QString& fileName) = 0;
    virtual bool LoadFromODFMemo(TODFObj* table, const QString& field) = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
};

// The multi-pose sprite (kind 26).
class IVXSpriteExKind {
public:
    virtual ~IVXSpriteExKind() = default;
    virtual void MoveTo(float x, float y) = 0;
    virtual void PathTo(float x, float y) = 0;
    virtual void SetPlayFrom(int32_t value) = 0;
    virtual void SetPlayTo(int32_t value) = 0;
    virtual void Restart() = 0;
    virtual int32_t CurrentFrame() const = 0;
};

// Lists of items: the string list (kind 63) and the list box (kind 39).
class IVXStringListKind {
public:
    virtual ~IVXStringListKind() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const QString& text, int32_t datum) = 0;
    virtual void DeleteItem(int32_t index) = 0;
    virtual QString GetItemText(int32_t index) const = 0;
    virtual int32_t GetItemData(int32_t index) const = 0;
};

class IVXListBoxKind : public IVXStringListKind {
public:
    virtual void Sort() = 0;
    virtual int32_t GetItemIconIndex(int32_t index) const = 0;
    virtual int32_t GetItemTrailIconIndex(int32_t index) const = 0;
};

// Exercise objects refresh their control after their model changed.
class IVXExerciseKind {
public:
    virtual ~IVXExerciseKind() = default;
    virtual void UpdateControl() = 0;
};

// The tracker (kind 34).
class IVXTrackerKind {
public:
    virtual ~IVXTrackerKind() = default;
    virtual void EnableItem(const QString& name, bool enabled) = 0;
    // The tracker keeps its own copy of the picture.
    virtual void SetImage(const TDibObject* picture) = 0;
};

// The exercise holder (kind 56).
class IVXExerHolderKind {
public:
    virtual ~IVXExerHolderKind() = default;
    virtual void Clear() = 0;
    // An exercise built from a data handle of the scene's handle table; the new
    // item, or none.
    virtual TVXObjBase* AddExerciseFromID(int32_t handle, const QString& helpText) = 0;
};

// The host area (kind 255): the host draws it, told apart by its number.
class IVXExternalKind {
public:
    virtual ~IVXExternalKind() = default;
    virtual int16_t NameID() const = 0;
};

// The sprite (kind 12): moves, paths and frame ranges the scene's script
// operations start.
class IVXSpriteKind {
public:
    virtual ~IVXSpriteKind() = default;
    virtual void MoveTo(float x, float y) = 0;
    virtual void PathTo(float x, float y) = 0;
    virtual void SetPlayFrom(int32_t value) = 0;
    virtual void SetPlayTo(int32_t value) = 0;
    virtual int32_t CurrentFrame() const = 0;
    // The first frame of the pose shown, 0 or less when the sprite has no poses.
    virtual int32_t SourceFrame() const = 0;
    // Starts playing the range set.
    virtual void Reset() = 0;
};

// The moving button: it moves to a point or follows a path there.
class IVXMovingButtonKind {
public:
    virtual ~IVXMovingButtonKind() = default;
    virtual void MoveTo(float x, float y) = 0;
    virtual void PathTo(float x, float y) = 0;
};

// The animated character (kind 29): a part of its current picture drawn
// elsewhere - at (x, y), the part from (ox, oy) of size w x h, scaled by
// fx and fy, with the opacity - as scripts ask it.
class IVXCharacterKind {
public:
    virtual ~IVXCharacterKind() = default;
    virtual void DrawEx(TVXDibContext& context, int32_t x, int32_t y, int32_t ox, int32_t oy, int32_t w, int32_t h,
        int32_t fx, int32_t fy, int32_t opacity) = 0;
};

// The path mover (kind 42).
class IVXPathMoverKind {
public:
    virtual ~IVXPathMoverKind() = default;
    virtual void PathTo(float x, float y) = 0;
    virtual void Clear() = 0;
    // The mover's own points, which other objects copy to travel along
    // (PathFrom, MOVEBYPATH); none while the mover has no path.
    virtual const TPathItemList* PathPoints() const { return nullptr; }
};

} // namespace mirelo
