#pragma once

// TObjectItem: the base of the objects a formatted document embeds (pictures,
// sound buttons, captions, drawings, text boxes, equations). An object either
// sits in a line (the character 1 in the text stands for it and its format
// byte is the object's ID) or floats at a vertical position with text wrapped
// beside it.
//
// Every object carries a 200-byte header (TObjectInfo) followed in stored form
// by data of its kind. Sizes and positions are document pixels (96 per inch),
// margins points; drawing multiplies by the document's scale.
//
// Text form of the header (inside the string form's "<o" tag): twelve lines
// joined by CR LF: style, ID, ID text, floated, layout, data, wrap text,
// anchor, scale, auto dark, reserved word, reserved. An object described in
// text takes its data from the host (oiLink is set when read).
//
// An object's ID text names the data the host supplies for a linked object:
// the host treats it as an opaque key.

#include "document/fe_types.h"
#include "platform/component.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace mirelo {

class TByteReader;
class TByteWriter;
class TCanvas;
class TEditorInfo;
class TStream;

class TObjectItem : public TObject {
public:
    // A new object (Create): ID AID, margins 2 points, wrapping on; the kind
    // sets its style, size and data size.
    TObjectItem(TEditorInfo* AInfo, uint8_t AID);
    // The base part of an object read from its stored form (CreateFrom): the
    // kind then takes the header.
    struct TStored {};
    TObjectItem(TEditorInfo* AInfo, TStored);
    // The base part of a copy of Obj under the ID AID (InitFrom).
    TObjectItem(TEditorInfo* AInfo, uint8_t AID, const TObjectItem& Obj);
    ~TObjectItem() override;

    // The header; writing it also takes the natural size from it (and a scale
    // of 0 becomes 1).
    const TObjectInfo& ObjectInfo() const { return Info; }
    void SetObjectInfo(const TObjectInfo& Value);

    // Sizes (each reads a scale of 0 as 1).

    // Round(oiWidth / oiScale), 5 when that is 0.
    int32_t DataWidth() const;
    int32_t DataHeight() const;
    // DataWidth for an inline object; for a floating one the stored size with
    // both margins; 5 when 0.
    int32_t Width() const;
    int32_t Height() const;
    int32_t BelowHeight() const { return Info.oiBelowHeight; }
    int32_t Position() const { return Info.oiPosition; }
    // Where the object was last drawn: floating (TheX, TheY) down; inline
    // standing on the baseline TheY and reaching BelowHeight below it.
    TRect ObjectRect() const;
    uint32_t DataSize() const { return GetDataSize(); }
    bool Showing() const { return FDrawn; }
    void SetShowing(bool Value) { FDrawn = Value; }
    bool CanResize() const { return FCanResize; }
    int32_t OriginX() const { return FOriginX; }
    int32_t OriginY() const { return FOriginY; }
    void SetOrigin(int32_t X, int32_t Y)
    {
        FOriginX = X;
        FOriginY = Y;
    }
    int32_t OriginWidth() const { return FOriginWidth; }
    int32_t OriginHeight() const { return FOriginHeight; }
    bool DarkMode() const { return FDarkMode; }
    bool PositionInvalid() const { return FPositionInvalid; }
    void SetPositionInvalid(bool Value) { FPositionInvalid = Value; }

    // The virtual operations of the kinds.

    virtual void SetDarkMode(bool Value) { FDarkMode = Value; }
    // Records where it was drawn (x, y: document pixels; y the baseline of an
    // inline object, the top of a floating one); the kinds draw after this.
    virtual void DrawObject(TCanvas& ACanvas, int32_t x, int32_t y, bool IsPrint);
    // Sizes the object to the available area, keeping its proportions.
    virtual void Fit(float x, float AWidth, float AHeight);
    // Bytes of the whole stored object, header included.
    virtual uint32_t GetDataSize() const { return 0; }
    // Appends the stored form (header and data).
    virtual void WriteTo(TByteWriter& Out);
    // The per-tick step of animated objects.
    virtual void Action(TCanvas& ACanvas) {}
    // Tells the document (ObjectClick).
    virtual void OnClick(int32_t x, int32_t y);
    // Back to the natural size.
    virtual void Reset();
    // Inside the drawn rectangle grown by 5 pixels, moved by the origin, and
    // drawn since the last reset.
    virtual bool IsPointIn(TPoint Pt) const;
    virtual int32_t MouseDown(int32_t x, int32_t y);
    virtual int32_t MouseUp(int32_t x, int32_t y);
    virtual int32_t MouseMove(int32_t x, int32_t y) { return 0; }
    virtual bool DoubleClick(int32_t x, int32_t y);
    virtual void Hide() {}
    // Stores AText (cut at its first NUL and at 128 characters) as the ID text.
    virtual void SetIDText(const QString& AText);
    virtual void SetActive(bool Value) {}
    virtual void FontIncrease(int32_t AInc) {}
    virtual void ResetSize(int32_t AWidth, int32_t AHeight) {}

    void WriteToStream(TStream& AStream);

    // ObjectRect strictly overlaps Rt, and the object was drawn.
    bool VisibleIn(const TRect& Rt) const;
    // A floating object with wrapping, whose band strictly overlaps
    // [AbsY, AbsY + AHeight) (0 counts as 16); never while its position is invalid.
    bool IsWrappedAt(int32_t AbsY, int32_t AHeight) const;
    TRect GetWrappedRect(const TRect& BoundRect) const;
    // The header's text form, and the header a text form gives (all zero
    // with fewer than 10 lines; oiLink set otherwise).
    QString GetTextData() const;
    static TObjectInfo ObjectInfoFromText(const QString& Value);

    TEditorInfo* EditorInfo = nullptr;
    uint8_t Language = 0;
    TObjectInfo Info;
    // Draw the content; a placeholder (10 x 10 when fitted) otherwise.
    bool ShowContent = true;
    int32_t TheX = 0;
    int32_t TheY = 0;

protected:
    // The data of a linked object from the document's host.
    std::optional<QByteArray> HostData() const;
    // The data of a stored object: the bytes that followed its header (all
    // that Data holds), or, for a linked object with none, the host's.
    QByteArray StoredOrHostData(TByteReader& Data) const;
    // The size fields and the natural size := w x h (each kept within 0..65535).
    void TakeSize(int32_t w, int32_t h);

    bool FIsMouseDown = false;
    bool FDrawn = false;
    int32_t FOriginWidth = 0;
    int32_t FOriginHeight = 0;
    bool FCanResize = false;
    int32_t FOriginX = 0;
    int32_t FOriginY = 0;
    bool FDarkMode = false;
    bool FPositionInvalid = false;
};

} // namespace mirelo
