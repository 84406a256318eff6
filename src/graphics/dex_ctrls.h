#pragma once

// Picture components for controls and forms.
//
// TDEXBitmap holds one DEX picture (owned) with a display scale, loads it from
// files, streams, the resource package and table memos, and draws it whole or
// by frame. TDEXImage is a component holding a TDEXBitmap as a strip of Count
// equal pictures (or a picture with a frame table) and announces every change
// through its OnChanged event and a TDexImageMessage on the default message
// manager. Buttons, selection handles and exercise controls draw from them.
//
// Sizes: the holder's Width and Height are display units (pixels divided by
// Scale); frame sizes of the holder are pixels.

#include "platform/component.h"
#include "platform/control.h"
#include "platform/messages.h"
#include "platform/types.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace mirelo {

class TBitmap;
class TCanvas;
class TDexFrameItem;
class TDibObject;
class TKRVResourceFile;
class TODFFile;
class TStream;
class TVXDibContext;

class TDEXBitmap : public TObject {
public:
    TDEXBitmap();
    ~TDEXBitmap() override;

    // The picture; null when empty.
    TDibObject* DEX() const { return FDib.get(); }
    // Empties the holder and takes the given picture, then Changed.
    void SetDEX(std::unique_ptr<TDibObject> dib);

    // The picture's frame-table count, 0 when empty or without a table.
    int32_t FrameCount() const;
    // Sets the kept count; only while the holder has a picture without a table.
    void SetFrameCount(int32_t value);
    float Scale() const { return FScale; }
    // Values that are not positive and finite are ignored.
    void SetScale(float value);
    // Display units: the picture's pixels divided by Scale, rounded; 0 when empty.
    int32_t Width() const;
    int32_t Height() const;
    // The frame cell in pixels; 0 when empty.
    int32_t FrameWidth() const;
    int32_t FrameHeight() const;
    // Frame-table entry Index; null when empty or out of range.
    const TDexFrameItem* Frames(int32_t Index) const;
    // Alpha at display point (X, Y); 0 when empty.
    uint8_t AlphaValue(float X, float Y) const;

    // Called after every change.
    TNotifyEvent OnChanged;

    void Clear();
    // True when the holder has no picture to show: no picture object, or one
    // whose load found no valid picture.
    bool Empty() const;

    // One DEX block from the stream, then Changed. Errors of the reader pass to
    // the caller after the old picture was freed.
    void LoadFromStream(TStream& stream);
    // One DEX block at quality 100; nothing when empty.
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const QString& filename);
    void SaveToFile(const QString& filename) const;
    // Any picture format the codecs read (DEX files by their extension).
    void LoadFromAnyFile(const QString& filename);
    // Picture ID of the resource package file ALib; empty when the package is
    // not valid or ID is no picture.
    void LoadFromLib(const QString& ALib, int32_t ID);
    // Picture ID of an open package (may be null).
    void LoadFromResource(TKRVResourceFile* ARes, int32_t ID);
    // The picture stored in memo field AFieldname of record idx. The table's
    // record position is the same afterwards.
    void LoadFromMemo(TODFFile* odf, uint32_t idx, const QString& AFieldname);
    void MakeFromFiles(const QStringList& FileList);

    // A copy of Source's picture; false (and nothing changed) unless Source is
    // a TDEXBitmap.
    bool Assign(const TObject* Source);
    // A copy of Value; empties the holder when Value is null or empty.
    void AssignDib(const TDibObject* Value);
    // Appends dib on the right; an empty holder takes a copy of it.
    void Add(const TDibObject* dib);
    // Cuts AWidth pixels from the right end; nothing when the picture is
    // narrower than that.
    void Reduce(int32_t AWidth);

    void Draw(TCanvas& ACanvas, int32_t X, int32_t Y) const;
    void DrawMerge(TCanvas& ACanvas, int32_t X, int32_t Y, uint16_t AMerge) const;
    void StretchDraw(TCanvas& ACanvas, const TRect& Rt) const;
    void DrawFrame(TCanvas& ACanvas, float X, float Y, int32_t Index, float AOpacity, float AScale) const;
    void DrawFrameAbsolute(TCanvas& ACanvas, TPointF Pt, int32_t Index, float AOpacity, float AScale) const;

    // The form property "Data": one DEX block at quality 100, stored only when
    // the holder has a picture.
    bool HasData() const { return !Empty(); }
    void ReadData(TStream& stream) { LoadFromStream(stream); }
    void WriteData(TStream& stream) const { SaveToStream(stream); }

protected:
    virtual void Changed();

private:
    std::unique_ptr<TDibObject> FDib;
    int32_t FFrameCount = 0;
    float FScale = 1;
};

// Sent through the default message manager whenever a TDEXImage changes; the
// sender is the component.
class TDexImageMessage : public TMessageBase {};

class TDEXImage : public TComponent {
public:
    explicit TDEXImage(TComponent* AOwner = nullptr);
    ~TDEXImage() override;

    // Display size of one picture.
    int32_t Width() const;
    int32_t Height() const;
    int32_t Count() const { return FNum; }
    void SetCount(int32_t Value);
    TDEXBitmap& DEXBitmap() { return *FBitmap; }
    const TDEXBitmap& DEXBitmap() const { return *FBitmap; }
    void SetDEXBitmap(const TDEXBitmap& Value);
    float Scale() const { return FScale; }
    void SetScale(float Value);
    // The frame cell in display units (with a frame table), else the picture size.
    float FrameWidth() const;
    float FrameHeight() const;
    TNotifyEvent OnChanged;

    bool IsEmpty() const;
    void AssignDib(const TDibObject* Value);
    // A copy of the picture's pixels; null when empty.
    std::unique_ptr<TBitmap> CreateNewBitmap() const;
    void Add(const TDibObject* DEX);
    void Remove(int32_t Num);

    void Draw(TCanvas& ACanvas, float X, float Y, int32_t Index) const;
    void Draw(TCanvas& ACanvas, float X, float Y, int32_t Index, float AOpacity, float AScale) const;
    void DrawInRect(TCanvas& ACanvas, const TRectF& Rt, uint16_t AOpacity, int32_t Index, int32_t AFlipX = 1,
        int32_t AFlipY = 1) const;
    void DrawEx(TCanvas& ACanvas, float X, float Y, float dx, float dy, int32_t Index) const;
    void DrawMergeEx(TCanvas& ACanvas, float X, float Y, uint16_t AMerge, float dx, float dy, int32_t Index) const;
    void DrawOnContext(TVXDibContext& dib, float X, float Y, uint16_t AMerge, float dx, float dy, int32_t Index) const;

protected:
    virtual void Changed();

private:
    void BitmapChanged();
    bool IndexValid(int32_t Index) const;

    std::unique_ptr<TDEXBitmap> FBitmap;
    int32_t FNum = 1;
    float FScale = 1;
};

} // namespace mirelo
