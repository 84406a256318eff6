#pragma once

// TTrackerModel: an image map. A picture (and an optional background under it)
// that scrolls along one axis, with rectangular items laid over it. Each item's
// text is at once its name, its identifier for scripts and hosts, and (in edit
// mode) the answer the learner types into a box drawn at the item. The model
// answers which item lies under a point, shows the hot region of the selected
// item (the union of the rectangles of every item of the same name), selects
// items by name, checks typed answers, and turns items whose text holds a time
// range into sentence timings of a sound. It does not score.
//
// Hosts: the tracker control (tracker_control.h; the on-screen keyboards are
// three of them) and the tracker scene object. Both feed pointer positions in
// and listen to the model's events.
//
// Units: item regions, the scroll offset and the scroll extent are picture
// units; after a load the canvas's scale is the bitmap scale, so one picture
// unit is BitmapScale canvas pixels and the picture is drawn pixel for pixel.
//
// Tracker data (little-endian, packed; tracker_data.cpp reads and writes it):
//   version 2, written: a 27-byte header
//     0 u32 magic 0x00EDCFEC, 4 u32 total size (written, not read),
//     8 u32 picture block size, 12 u32 background block size (0: none),
//     16 u8 scroll axis (1 horizontal, else vertical), 17 u16 item count,
//     19 u16 item form (0: fixed 37-byte items, else variable items),
//     21 u16 background strips (0: the block is a picture file),
//     23 u16 picture strips (0: the block is one DEX picture),
//     25 u16 bitmap scale (0 and 1 both mean 1);
//   then the background block, the picture block and the items. A variable
//   item is its region (4 x i32 left, top, right, bottom), u16 n (bytes of its
//   text with the terminating zero; 0 for no text) and n bytes of UTF-16LE
//   text. A fixed item is the region and 21 single-byte characters up to the
//   first zero.
//   version 1, read only: a 14-byte header (u32 magic 0x00EDBEDB, 8 bytes
//   not read, u16 item count at 12), one DEX picture, fixed items.
// The data is untrusted: every size is checked against the bytes there are,
// pictures stay within one picture budget, and a block that is refused loads
// nothing and leaves the model as it was (one log line).
//
// Item texts (with UseExtentText): 'lead#answer#extent=alt1\alt2|2' - a
// leading text, the answer, the text after the box, further accepted answers,
// and "|2" for a box that grows left from the region's right edge ("||": not
// editable). A text "N:..." gives the item the sound id N; "N:start-end" marks
// a stretch of a sound (GetSentences).
//
// User-interface thread only.

#include "exercise/exercise_model.h"
#include "platform/types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirelo {

class TDibCanvas;
class TDibObject;
class TKRVResourceFile;
class TLargeImage;
class TODFObj;
class TStream;
struct TTrackerData;

enum class TTrackerRegionType : uint8_t { hrFrame, hrBar, hrFill };
enum class TTrackerOrientation : uint8_t { dtoVertical, dtoHorizontal };

// An answer box was answered correctly: the item's text.
using TTrackerEditEvent = std::function<void(TObject* Sender, const QString& ID)>;

class TTrackerItem : public TObject {
public:
    // Longest text a variable item stores (its byte count is 16-bit); longer
    // texts are cut to it when written.
    static constexpr int32_t kMaxStoredText = 32766;
    static constexpr uint32_t kFixedSize = 37;
    static constexpr uint32_t kFixedTextSize = 21;

    TTrackerItem() = default;

    // The item's text: its name, identifier and expected answer.
    const QString& Text() const { return FTextData; }
    // With UseExtentText the text is parsed (see the top of the file);
    // otherwise it is taken whole.
    void SetText(const QString& AValue);
    bool UseExtentText() const { return FUseExtentText; }
    void SetUseExtentText(bool AValue) { FUseExtentText = AValue; }
    const QString& LeadingText() const { return FLeadingText; }
    const QString& ExtentText() const { return FExtentText; }
    // Further accepted answers, each followed by a backslash.
    const QString& Answers() const { return FAnswers; }
    // The answer was given correctly: it is shown instead of an empty box.
    bool ShowText() const { return FShowText; }
    void SetShowText(bool AValue) { FShowText = AValue; }
    bool Editable() const { return FEditable; }
    // 0: the box grows right from the region's left edge; 2: left from its right edge.
    uint8_t Alignment() const { return FAlignment; }
    // The answer box's area in picture units (CalculateDrawingRegion).
    const TRectF& DrawRegion() const { return FDrawRegion; }

    // The stored size of the variable form: 18 + the text's bytes.
    uint32_t DataSize() const;
    // Appends the variable form; answers its size.
    uint32_t SaveToBuffer(QByteArray& out) const;

    // The answer box: the answer followed by "AA", with the leading and the
    // extent text beside it, one text line (+ 4) high.
    void CalculateDrawingRegion(TDibCanvas& ACanvas);
    // Draws the box (empty or answered) with its texts, moved by (-ox, -oy);
    // only editable items draw.
    void Draw(TDibCanvas& ACanvas, int32_t ox, int32_t oy, TColor ABorderColor);
    // Where a host puts its typing box: inside the answer box, after the
    // leading text.
    TRectF GetEditingBounds(TDibCanvas& ACanvas, int32_t ox, int32_t oy);
    // Double blanks become single ones (one pass) and A to Z are lowered;
    // answered when that equals the lowered text, or one of the further
    // answers (lowered). Once answered the item stays answered.
    bool Check(const QString& st);

    // The item's rectangle in picture units.
    TRect Region;
    // Kept for scripts; no tracker operation consults it.
    bool Enabled = true;
    // The number before a ':' of the text (set by SetDataBuffer).
    int32_t SoundID = 0;

private:
    QString FTextData;
    QString FLeadingText;
    QString FExtentText;
    bool FUseExtentText = false;
    bool FShowText = false;
    QString FAnswers;
    bool FEditable = true;
    TRectF FDrawRegion;
    uint8_t FAlignment = 0;
};

class TTrackerModel : public TExerciseModel {
public:
    static constexpr uint32_t kMagic1 = 0x00EDBEDB;
    static constexpr uint32_t kMagic2 = 0x00EDCFEC;
    static constexpr uint16_t kHeaderSize1 = 14;
    static constexpr uint16_t kHeaderSize2 = 27;
    // Strips of the pictures the model cuts.
    static constexpr int32_t kStripSize = 1024;
    // Items one model holds (the stored count is 16-bit).
    static constexpr int32_t kMaxItems = 65535;
    // Bitmap scales a block may ask for: the canvas takes the scale, so a
    // larger one would make a canvas of thousands of pixels for a small view.
    static constexpr uint16_t kMaxBitmapScale = 16;
    // The longest file a loader reads whole.
    static constexpr int64_t kMaxFileSize = int64_t(256) * 1024 * 1024;

    explicit TTrackerModel(const TRectF& ARegion);
    ~TTrackerModel() override;

    // --- pictures -------------------------------------------------------------

    // Null when there is none; without a picture nothing is drawn or hit.
    TLargeImage* Dib() const { return FDib.get(); }
    TLargeImage* BackgroundImage() const { return FBkImage.get(); }
    // Picture pixels per picture unit.
    float BitmapScale() const { return FDibScale; }
    // A new value: offset 0, extent, UpdateScrollbar, OnRefreshEvent.
    void SetBitmapScale(float AValue);
    // The scroll extent in picture units; 0 without a picture.
    int32_t DataWidth() const;
    int32_t DataHeight() const;
    // (offset, 0) for horizontal scrolling, (0, offset) for vertical.
    TPoint LocalOrigin() const;

    // --- items ----------------------------------------------------------------

    const std::vector<std::unique_ptr<TTrackerItem>>& ItemList() const { return FList; }
    int32_t ItemCount() const { return int32_t(FList.size()); }
    int32_t EditableCount() const;
    // Null out of range.
    TTrackerItem* GetItem(int32_t Index) const;
    // Appends an item whose text is taken whole; null (one log line) when the
    // model already holds kMaxItems.
    TTrackerItem* AddItem(const TRect& ARegion, const QString& AText);
    // Up and down by one place; front is the end of the list, back its start.
    void MoveItemUp(int32_t idx);
    void MoveItemDown(int32_t idx);
    void MoveItemToFront(int32_t idx);
    void MoveItemToBack(int32_t idx);
    // The first item whose rectangle (the answer box in edit mode) holds the
    // point (picture units, the offset already added); left and top edges
    // belong to it, right and bottom do not.
    TTrackerItem* FindItemAt(float X, float Y) const;
    // The first item of that text, A to Z in any case.
    TTrackerItem* FindItemName(const QString& AName) const;
    void EnableItem(const QString& AName, bool AEna);

    // --- selection ------------------------------------------------------------

    TTrackerItem* SelItem() const { return FCurrentSel; }
    // Selects p (null deselects); OnRefreshEvent when hot regions are shown.
    void SetSelItem(TTrackerItem* p);
    QString SelText() const;
    // Selects the last item of that name (A to Z in any case) and scrolls the
    // union of all of them into view; an empty text deselects; the name of the
    // current selection changes nothing.
    void SetSelText(const QString& AValue);
    TTrackerItem* MouseDownItem() const { return FMouseDownItem; }
    void SetMouseDownItem(TTrackerItem* p) { FMouseDownItem = p; }
    // Scrolls so that uRt (picture units) comes into view.
    void ScrollInView(TTrackerItem* pSel, const TRect& uRt);
    // Scrolls by Delta units along the axis.
    void ChangeOrigin(int32_t Delta);

    // --- look -----------------------------------------------------------------

    TTrackerOrientation ScrollOrient() const { return FScrollOrient; }
    // Stores the value only.
    void SetScrollOrient(TTrackerOrientation AValue) { FScrollOrient = AValue; }
    bool ShowHotRegion() const { return FShowHot; }
    void SetShowHotRegion(bool AValue) { FShowHot = AValue; }
    TColor HotColor() const { return FHotColor; }
    void SetHotColor(TColor AValue) { FHotColor = AValue; }
    float HotLineWidth() const { return FHotLineWidth; }
    void SetHotLineWidth(float AValue) { FHotLineWidth = AValue; }
    TTrackerRegionType HotType() const { return FHotRegionType; }
    void SetHotType(TTrackerRegionType AValue) { FHotRegionType = AValue; }
    TColor EditBorderColor() const { return FEditBorderColor; }
    void SetEditBorderColor(TColor AValue) { FEditBorderColor = AValue; }
    // Copied into each item before its text is set.
    bool UseExtentText() const { return FUseExtentText; }
    void SetUseExtentText(bool AValue) { FUseExtentText = AValue; }
    // Hosts hit-test items at all.
    bool EnableTracking = true;

    // --- edit mode ------------------------------------------------------------

    bool EditMode() const { return FEditMode; }
    // Entering forgets every earlier answer, computes the answer boxes and
    // raises OnCreateEdit; leaving raises OnDestroyEdit; both then OnRefreshEvent.
    void SetEditMode(bool AValue);
    TTrackerItem* CurrentEditItem() const { return FCurrentEditItem; }
    void SetCurrentEditItem(TTrackerItem* p) { FCurrentEditItem = p; }
    // The answer boxes of every item.
    void CalculateItems();

    TNotifyEvent OnDestroyEdit;
    TNotifyEvent OnCreateEdit;
    // After drawing (not in edit mode).
    TNotifyEvent OnDrawContent;

    // --- data -----------------------------------------------------------------

    // Loads a version-1 or version-2 block (see the top of the file), sets the
    // sound ids and scrolls to the start; true when it loaded. An empty block
    // clears the model; a refused one leaves it as it was.
    bool SetDataBuffer(const QByteArray& ABuffer);
    bool SetDataBuffer(const uint8_t* Buf, size_t Size);
    // The version-2 block at the stream's position (the magic is checked);
    // sound ids are not set. True when it loaded; a refused block leaves the
    // model as it was and the stream somewhere inside the block.
    bool LoadFromStream(TStream& f);
    // A new version-2 block of pictures at Quality (100: the lossless form);
    // empty without a picture.
    QByteArray GetDataBuffer(uint16_t Quality) const;
    // The size GetDataBuffer would give at the default quality (100).
    uint32_t DataSize() const;
    // The block at quality 100 as the whole file, replaced atomically; a file
    // that cannot be written raises EFCreateError.
    void SaveToFile(const QString& AFile) const;
    // The whole file through SetDataBuffer; a file that cannot be opened (or
    // larger than kMaxFileSize) raises EFOpenError. Answers SetDataBuffer's result.
    bool LoadFromFile(const QString& AFile);
    // The block in memo field AFieldname of record ARecNo; false (the model
    // unchanged) when the table is missing or closed, or the memo is empty.
    bool LoadFromODFMemo(TODFObj* odf, const QString& AFieldname, int32_t ARecNo);
    // The same for a read-only table, read as a stream from the table's file.
    bool LoadFromODAMemo(TODFObj* odf, const QString& AFieldname, int32_t ARecNo);
    // The block of resource package entry ID.
    bool LoadFromResource(TKRVResourceFile* ARes, int32_t ID);
    // The pictures again from the source of the last load, whose block begins
    // at ADataPosition; the items stay.
    void ReloadImagesFrom(TStream& f, int64_t ADataPosition);
    // Frees both pictures; items and the facts of the last load stay.
    void ReleaseImages();
    // Facts of the last load that ReloadImagesFrom needs.
    uint16_t HeaderSize() const { return FHeaderSize; }
    uint32_t BkImageSize() const { return FBkImageSize; }
    uint16_t BkImageCount() const { return FBkImageCount; }
    uint16_t DibImageCount() const { return FDibImageCount; }

    // Pictures from files. Names come from content: they are resolved inside
    // ContentFolder (or the content roots) first; a refused name changes
    // nothing (one log line).
    const QString& ContentFolder() const { return FContentFolder; }
    void SetContentFolder(const QString& AFolder) { FContentFolder = AFolder; }
    // A picture file as the background; a file that does not read changes nothing.
    void LoadBackgroundFromFile(const QString& AName);
    void DeleteBackgroundImage();
    // A picture file as the picture (a file that does not read keeps the old
    // one); the offset goes to 0 in every case.
    void LoadImageFromFile(const QString& AName);
    // A copy of the picture, cut into strips; null keeps the current one.
    void SetImage(const TDibObject* ADib);
    // Picture files side by side (horizontal scrolling) or stacked.
    void LoadImageSequence(const QStringList& AList);
    // No pictures, no items, no selection; vertical scrolling.
    void Clear();

    // --- model overrides --------------------------------------------------------

    // Clamps to 0..extent - view along the axis; nothing when the picture is
    // shorter than the view; OnStopSwiping when the offset stays.
    void SetOrigin(TPointF Value) override;
    void UpdateScrollbar() override;
    void DrawControl(TDibCanvas& ACanvas) override;
    int32_t GetExerciseHeight() const override { return DataHeight(); }
    int32_t GetExerciseWidth() const override { return DataWidth(); }
    void UpdateControl() override;
    // Items "N:start-end" become the sentences start..end (ms), their texts
    // rewritten to "0:sssssss-eeeeeee"; an item whose numbers do not read is
    // left as it is (one log line).
    TSentenceListPtr GetSentences() override;

private:
    // The offset's upper end: extent - view along the axis (negative when the
    // picture is shorter than the view).
    int32_t MaxOffset() const;
    float ViewSize() const;
    int32_t Extent() const;
    void UpdateExtent();
    // Replaces everything with a parsed block (ends a swipe and edit mode),
    // sets the sound ids when asked, and scrolls to the start.
    void Adopt(TTrackerData&& data, bool ASoundIds);
    // Clear, with or without UpdateScrollbar and OnRefreshEvent.
    void Reset(bool ANotify);
    // After a change of the pictures: offset 0, extent, scroll bar, refresh.
    void PicturesChanged(bool ResetOrigin);
    void SetSoundIds();
    // The full path of a content name, or nothing (logged by the resolver).
    std::optional<QString> ResolveName(const QString& AName) const;
    void DrawHotRegion(TDibCanvas& ACanvas);

    std::unique_ptr<TLargeImage> FBkImage;
    std::unique_ptr<TLargeImage> FDib;
    float FDibScale = 1;
    int32_t FImgWidth = 0;
    int32_t FImgHeight = 0;
    TTrackerOrientation FScrollOrient = TTrackerOrientation::dtoVertical;
    std::vector<std::unique_ptr<TTrackerItem>> FList;
    int32_t FOrg = 0;
    bool FShowHot = false;
    TColor FHotColor = 255;
    float FHotLineWidth = 1;
    TTrackerRegionType FHotRegionType = TTrackerRegionType::hrFrame;
    TColor FEditBorderColor = 0x800000;
    TTrackerItem* FCurrentSel = nullptr;
    TTrackerItem* FMouseDownItem = nullptr;
    bool FUseExtentText = false;
    bool FEditMode = false;
    TTrackerItem* FCurrentEditItem = nullptr;
    uint16_t FHeaderSize = 0;
    uint32_t FBkImageSize = 0;
    uint16_t FBkImageCount = 0;
    uint16_t FDibImageCount = 0;
    QString FContentFolder;
};

} // namespace mirelo
