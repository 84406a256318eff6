#pragma once

// TExerComplexModel: the picture worksheet. A large picture (a scanned
// workbook page, a drawing) with items an author placed on it: answer fields
// to type into, tick boxes, choice lists, words to underline, the two ends of
// matching lines, embedded arranging and multiple-choice exercises, blank
// areas, and tracking regions that report taps and light up while a sound
// plays. The model draws the picture and the items, scrolls vertically, routes
// presses to the items, hints, shows the answers and scores.
//
// Coordinates of items are content units: picture pixels divided by the
// picture scale. The view shows the content from Origin.Y down; Origin.X
// stays 0.
//
// Worksheet data (GetDataBuffer / SetDataBuffer, little-endian):
//   header, 23 bytes:
//     0  6 signature "KRVDF" and a zero byte ("WQXDF" is read the same way)
//     6  4 u32 total size (written, not read)
//     10 4 u32 picture part size (large-image form)
//     14 2 u16 item count
//     16 1 u8  style (written, not read)
//     17 2 u16 font size in points
//     19 2 u16 font name bytes with their zero byte (0: no name part)
//     21 1 u8  picture form: strips of the large image (0: one DEX block)
//     22 1 u8  picture scale, pixels per unit (0 read as 1)
//   the font name (Windows-1252 bytes and a zero byte),
//   the picture (the large-image record, or one DEX block),
//   the item records: u8 type, 4 x i32 region (left, top, right, bottom),
//     i32 data, u16 text bytes (2 x units + 2, or 0), UTF-16LE text and a zero
//     unit.
// A reader checks every size and count against the bytes there are and takes
// nothing from data it refuses: the worksheet then stays as it was.
//
// Subclasses (gap filling, picture matching, the questioner) reuse the item
// records, the drawing of the picture and items, and the scoring.
//
// User-interface thread only.

#include "exercise/exer_arranger.h"
#include "exercise/exercise_model.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TByteReader;
class TByteWriter;
class TDEXImage;
class TExerComplexModel;
class TLargeImage;
class TPictureBudget;

namespace platform {
class TRandom;
}

enum class TExerComplexItemType : uint8_t {
    diTrack = 0, // a tracking region; its text names it (or a sentence range)
    diEdit = 1, // a one-line gap; the text is its answer
    diCheck = 2, // a tick box; the text is its check code and group
    diList = 3, // a choice list; the text holds the choices
    diSpace = 4, // a blank area (a target box of the picture matching)
    diMulti = 5, // a multi-line gap
    diUnderline = 6, // a word to underline (when the text is not empty)
    diLeftConnect = 7, // the left end of a matching line; the text is its key
    diRightConnect = 8, // the right end of a matching line
    diArranger = 9, // an embedded arranging exercise (header and data)
    diQA = 10, // an embedded multiple-choice list (header and data)
};

// Bit values of the worksheet's options.
enum TExerComplexOption : uint8_t {
    dmNormalCheck = 1,
    dmOptionCheck = 2, // tick boxes are options of groups
    dmThreeState = 4, // tick boxes have three states
    dmHighlight = 8, // pointing at a tracking item lights up those of the same text
};
using TExerComplexOptions = uint8_t;

// Lets a host replace a font the data names, its size (points) and the raise
// of the answer fields (units).
using TExerComplexMapFontEvent
    = std::function<void(TObject* Sender, QString& AName, float& AFontSize, int32_t& ARaise)>;

// Positions read from data are held within +-kMaxCoordinate units (far past
// any picture), so that sizes and sums of them stay within 32 bits.
inline constexpr int32_t kMaxCoordinate = 1 << 24;

// A colour text of the content: "$" and hexadecimal digits of a TColor, a
// decimal number, or a colour name ("clRed", any case). False for any other
// text (blanks at either end are ignored).
bool TryStringToColor(const QString& AText, TColor& AColor);

class TExerComplexItem : public TObject {
public:
    // The fixed part of an item record.
    static constexpr uint32_t kRecordHead = 23;
    // Texts longer than this do not fit an item record.
    static constexpr int32_t kMaxTextUnits = 32766;

    explicit TExerComplexItem(TExerComplexModel* AParent);
    ~TExerComplexItem() override;

    // Stores the text and its text size.
    void SetText(const QString& AText);
    // The text size from the stored text: 2 x units + 2, 0 for an empty text.
    void UpdateTextSize();
    // The region := Rt rounded; the answer field's region := Rt.
    void SetRegion(const TRectF& Rt);
    // The hit region holds the content point: the item's region, reaching to
    // the knob for a connector; left and top edges inside. An item whose
    // answer field is hidden is never hit.
    bool PtInRegion(TPointF Pt) const;
    bool PtInRegion(TPoint Pt) const { return PtInRegion(TPointF { float(Pt.X), float(Pt.Y) }); }

    // The record size: 23 + the text size from the current text.
    uint32_t GetSize() const;
    // Appends the record (the text size recomputed from the text first).
    void WriteToBuffer(TByteWriter& w);
    // One record at the reader's position; null (the reader's error set) when
    // it does not fit. The region comes back normalised; the text ends at its
    // first zero unit.
    static std::unique_ptr<TExerComplexItem> ReadFromBuffer(TExerComplexModel* AParent, TByteReader& r);
    // Creates the item's answer field or embedded exercise (nothing when it
    // has one already or its type has none). False when the header of an
    // embedded exercise does not read: the item is then to be left out.
    bool CreateEdit();

    TExerComplexModel* FParent = nullptr;
    TRect frRegion;
    uint16_t frTextSize = 0;
    QString frText;
    int32_t frGroupID = 0;
    TExerComplexItemType frStyle = TExerComplexItemType::diEdit;
    int32_t frData = 0;
    // The item's answer field, owned by the model's field list.
    TExerciseCommonEdit* frEditor = nullptr;
    // The embedded exercise of types 9 and 10.
    std::unique_ptr<TExerciseModel> frModel;
    // The correction item of a sentence box (gap filling); not owned.
    TExerComplexItem* RepairItem = nullptr;
    // A left connector's partner (a right connector), or null.
    TExerComplexItem* CurrentConnect = nullptr;
    // The knob of a connector, content units.
    TRectF ConnectRegion;
    bool FLocked = false;

private:
    bool CreateArranger();
    bool CreateQA();
};

class TExerComplexModel : public TExerciseModel {
public:
    explicit TExerComplexModel(const TRectF& ARegion);
    ~TExerComplexModel() override;

    static constexpr int32_t kHeaderSize = 23;
    // The strip limit of the worksheet picture, pixels.
    static constexpr int32_t kStripLimit = 1024;
    // Item records a worksheet's data can count.
    static constexpr int32_t kMaxItems = 65535;
    // Bytes of canvas the embedded exercises of one worksheet may hold in
    // all; an embedded exercise past it is left out (one log line).
    static constexpr int64_t kMaxEmbeddedBytes = int64_t(128) * 1024 * 1024;
    // The longest font name the data holds, characters.
    static constexpr int32_t kMaxFontName = 255;

    // --- items ------------------------------------------------------------------

    int32_t ItemCount() const { return int32_t(FList.size()); }
    // Null outside 0..ItemCount-1.
    TExerComplexItem* GetItem(int32_t Index) const;
    // A new item appended with these values (no answer field is made).
    TExerComplexItem* AddItem(const TRect& ARegion, const QString& AText, TExerComplexItemType AStyle, int32_t AData);
    TExerComplexItem* AddItem(std::unique_ptr<TExerComplexItem> AItem);
    // At AtIndex (clamped into 0..ItemCount).
    TExerComplexItem* InsertItem(
        const TRect& ARegion, const QString& AText, TExerComplexItemType AStyle, int32_t AData, int32_t AtIndex);
    // The items and their fields go; the picture stays.
    void ClearItems();
    // The picture, the fields and the items go.
    virtual void ClearAll();
    // The first item whose hit region holds the content point; null.
    TExerComplexItem* FindItemAt(float X, float Y) const;
    // Places the knobs of the connectors (after items were loaded).
    void LayoutConnectors();

    // --- picture ----------------------------------------------------------------

    const TLargeImage* Picture() const { return FDib.get(); }
    // Picture pixels per content unit.
    float PictureScale() const { return FDibScale; }
    void SetPictureScale(float Value);
    // An image file becomes the picture; false (the picture kept) when the file
    // does not load as a non-empty picture.
    bool LoadImageFromFile(const QString& AName);
    // Takes the picture (null: none), then the scroll range and a redraw.
    void SetPicture(std::unique_ptr<TLargeImage> APicture);

    // --- data -------------------------------------------------------------------

    // The worksheet data at the strip quality (0..100); empty when there is
    // no picture or the worksheet does not fit the format (one log line).
    virtual QByteArray GetDataBuffer(uint16_t Quality);
    // Replaces the worksheet by the data. Null or empty data clears it and
    // answers false; data that does not read answers false and changes
    // nothing.
    virtual bool SetDataBuffer(const uint8_t* Buf, size_t Size);
    bool SetDataBuffer(const QByteArray& Data)
    {
        return SetDataBuffer(reinterpret_cast<const uint8_t*>(Data.constData()), size_t(Data.size()));
    }
    // The data at quality 100 into the file (replaced atomically); false
    // without data or when it cannot be written. The path is taken as given:
    // content names are resolved by the caller.
    bool SaveToFile(const QString& AFile);
    // The file's data through SetDataBuffer; answers its result.
    bool LoadFromFile(const QString& AFile);

    // --- input ------------------------------------------------------------------

    // View units.
    virtual bool MouseDown(TShiftState Shift, float X, float Y);
    // A pointer code: 0 none, 1 a press target, 2 a list, 3 a text gap, 4 a
    // button (kinds that have them).
    virtual int32_t MouseMove(TShiftState Shift, float X, float Y);
    virtual bool MouseUp(TShiftState Shift, float X, float Y);
    // A click without movement reported by the host.
    void DoTapped(TShiftState Shift, float X, float Y);
    void ChangeOrigin(int32_t Delta);
    // Scrolls so that Rt (content units) shows.
    void ScrollInView(const TRect& Rt);
    // The text of the current item; writing selects the tracking items of
    // that text (ignoring case) and scrolls to them.
    QString SelText() const;
    void SetSelText(const QString& Value);
    TExerComplexItem* CurrentItem() const { return FCurrentItem; }

    // The sentence ranges of the tracking items named "prefix:start-end": each
    // such item is renamed "0:" + the range (start and end as 7 digits joined
    // by "-"), and each distinct range gives one span, in sorted order. Items
    // whose start or end is no number are left alone.
    std::vector<TSentenceSpan> SentenceSpans();
    // A new list of the spans, the caller's.
    TSentenceListPtr GetSentences() override;

    // --- settings ---------------------------------------------------------------

    // Stores the colours and gives them to every answer field.
    void SetTextColors(TColor Normal, TColor Answer, TColor Wrong);
    TColor NormalColor() const { return FNormalColor; }
    TColor AnswerColor() const { return FAnswerColor; }
    TColor WrongColor() const { return FWrongColor; }
    uint8_t Style() const { return FStyle; }
    TExerComplexOptions Options() const { return FOptions; }
    void SetOptions(TExerComplexOptions Value) { FOptions = Value; }
    // The font name the data named.
    const QString& Fontname() const { return FFontname; }
    bool EnableTracking() const { return FEnableTracking; }
    void SetEnableTracking(bool Value) { FEnableTracking = Value; }
    TColor ConnectLineColor() const { return FConnectLineColor; }
    void SetConnectLineColor(TColor Value) { FConnectLineColor = Value; }
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value) { FHighlightColor = Value; }
    bool AutoShuffle() const { return FAutoShuffle; }
    void SetAutoShuffle(bool Value) { FAutoShuffle = Value; }
    // Pictures of tick boxes, option boxes and connector knobs (not owned).
    TDEXImage* BitmapCheck() const { return FCheckBitmap; }
    void SetBitmapCheck(TDEXImage* Value) { FCheckBitmap = Value; }
    TDEXImage* BitmapQA() const { return FQABitmap; }
    void SetBitmapQA(TDEXImage* Value) { FQABitmap = Value; }
    TDEXImage* BitmapConnect() const { return FConnectBitmap; }
    void SetBitmapConnect(TDEXImage* Value) { FConnectBitmap = Value; }
    // One-line gaps made from now on draw dotted rules in DotColor.
    bool DrawDots() const { return FDrawDots; }
    void SetDrawDots(bool Value) { FDrawDots = Value; }
    TColor DotColor() const { return FDotColor; }
    virtual void SetDotColor(TColor Value) { FDotColor = Value; }
    int32_t RaiseEdit() const { return FRaiseEdit; }
    void SetRaiseEdit(int32_t Value) { FRaiseEdit = Value; }
    // Embedded arranging exercises shuffle from this source (not owned); null:
    // the process-wide one.
    void SetRandom(platform::TRandom* Value) { FRandom = Value; }

    // --- events -----------------------------------------------------------------

    // A tracking item was tapped: its region and its text.
    TTrackerTrackingEvent OnHottrack;
    TExerArrangerCreateDragger OnCreateDragger;
    TNotifyEvent OnHideDragger;
    // Called last in every redraw.
    TNotifyEvent OnDrawContent;
    TExerComplexMapFontEvent OnMapFont;

    // --- the model's operations ---------------------------------------------------

    void SetOrigin(TPointF Value) override;
    void UpdateScrollbar() override;
    void DrawControl(TDibCanvas& ACanvas) override;
    void Resize(const TRectF& ARegion) override;
    int32_t GetExerciseHeight() const override;
    int32_t GetExerciseWidth() const override;
    void UpdateControl() override;
    void Hint() override;
    void ReDo() override;
    float Done() override;
    void Answer() override;

protected:
    void FontChanged() override;
    // After the items went (ClearItems): kinds drop what pointed at them.
    virtual void ItemsCleared() { }
    void SetCurrentItem(TExerComplexItem* AItem);
    // Three strokes from P1 to P2 (content units): white above, black below,
    // the colour between.
    void DrawConnectLine(TDibCanvas& ACanvas, TPointF P1, TPointF P2, TColor AColor) const;
    // Appends the item records of the items in list order; false (nothing
    // appended) when an item does not fit a record.
    bool WriteItems(TByteWriter& w);
    // Reads ACount item records (nothing else happens to them yet). False
    // when the records do not fit the reader.
    static bool ReadItemRecords(TByteReader& r, uint32_t ACount, std::vector<std::unique_ptr<TExerComplexItem>>& AItems);
    // Takes read items: each gets its answer field or embedded exercise and is
    // appended, its field tagged with its index; items whose embedded header
    // does not read are left out.
    void TakeItems(std::vector<std::unique_ptr<TExerComplexItem>>& AItems);
    // The picture part: a large-image record of ASize bytes when AStrips is
    // not 0, else one DEX block cut into strips of at most AStripLimit pixels.
    // Null when it does not read; the reader stands after the part.
    static std::unique_ptr<TLargeImage> ReadPicture(
        TByteReader& r, bool ALargeForm, uint32_t ASize, int32_t AStripLimit, TPictureBudget& ABudget);
    // A non-empty picture is there.
    bool HasPicture() const;
    void ResetInput();

    TColor FNormalColor = 0x02945000;
    TColor FAnswerColor = 0x028000A6;
    TColor FWrongColor = 0x020000D0;
    uint8_t FStyle = 0;
    TExerComplexOptions FOptions = dmNormalCheck | dmHighlight;
    TExerComplexItem* FCurrentItem = nullptr;
    QString FFontname;
    bool FEnableTracking = true;
    TColor FConnectLineColor = 0x00C69600;
    TColor FHighlightColor = 0x00F2D6B4;
    bool FAutoShuffle = true;
    std::unique_ptr<TLargeImage> FDib;
    float FDibScale = 1;
    std::vector<std::unique_ptr<TExerComplexItem>> FList;
    TDEXImage* FCheckBitmap = nullptr;
    TDEXImage* FQABitmap = nullptr;
    TDEXImage* FConnectBitmap = nullptr;
    bool FDrawDots = false;
    TColor FDotColor = 0x00BE8634;
    int32_t FRaiseEdit = 0;
    TPointF StartPoint;
    TPointF EndPoint;
    bool FIsLeftDown = false;
    TExerComplexItem* CurrentConnect = nullptr;
    TExerComplexItem* FMouseDownItem = nullptr;

private:
    friend class TExerComplexItem;
    // The embedded exercise drew itself into its own canvas.
    void SubModelRefresh(TExerciseModel& AModel);

    platform::TRandom* FRandom = nullptr;
    std::unique_ptr<TPictureBudget> FEmbeddedBudget;
};

} // namespace mirelo
