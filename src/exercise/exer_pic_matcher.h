#pragma once

// TExerPicMatchModel: the picture-matching exercise. A worksheet picture with
// empty target boxes (worksheet items of type diSpace, each holding the text
// that belongs there) and buttons showing a word or a small picture. The
// learner drags each button onto its box; a dropped button snaps into the box
// it overlaps most. The score counts the buttons whose box holds their text.
//
// TExerPicMatchButton is also the question button of the questioner.
//
// Stored button (little-endian): u16 text bytes T ((characters + 1) x 2),
// u32 picture bytes D (0: none), u16 frames (0 read as 2 with a picture),
// i32 x, i32 y, the UTF-16LE text and its zero unit, D bytes of one DEX block
// (only for a button that owns its picture), then (current form only) u32 text,
// fill and outline colours.
//
// Picture-matching data (little-endian): a 22-byte header
//   0  6 signature "RVKPM" and a zero byte (version 3; "KRVPM" version 2 and
//        "WQXPM" version 1 are read, in any case)
//   6  4 u32 whole size      10 4 u32 worksheet picture bytes
//   14 2 u16 items           16 2 u16 buttons
//   18 2 u16 picture strips (0: one DEX block)   20 2 u16 picture scale
// then the picture, the worksheet item records and the buttons (the short form
// without colours in versions 1 and 2). Data that does not read changes
// nothing.
//
// User-interface thread only.

#include "exercise/exer_complex.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TDibObject;

enum class TPicMatchStatus : uint8_t { pmuNormal, pmuPressed };

// The first 16 bytes of a stored button.
struct TExerPicButtonInfo {
    uint16_t pbiTextSize = 0;
    uint32_t pbiDibSize = 0;
    uint16_t pbiFrames = 2;
    int32_t pbiXPos = 0;
    int32_t pbiYPos = 0;
};

class TExerPicMatchButton : public TObject {
public:
    static constexpr uint32_t kInfoSize = 16;

    // A button owning its picture (null: a word button) at (x, y).
    TExerPicMatchButton(TExerciseModel* AParent, std::unique_ptr<TDibObject> ADib, int32_t x, int32_t y,
        const QString& AText);
    ~TExerPicMatchButton() override;

    // One stored button at the reader's position (the colours only when
    // AOldVersion is false; black otherwise); null when it does not read. The
    // button's own picture is decoded within ABudget, or skipped when
    // ASkipPicture (the caller gives the button another one).
    static std::unique_ptr<TExerPicMatchButton> CreateFromBuffer(TExerciseModel* AParent, TByteReader& r,
        bool AOldVersion, TPictureBudget& ABudget, bool ASkipPicture = false);
    // Appends the stored button (the colours unless AOldVersion). False
    // (nothing appended) when the text does not fit its record.
    bool SaveToBuffer(TByteWriter& w, bool AOldVersion = false) const;

    // Takes a picture of its own (null: none), then the size rule.
    void SetPicture(std::unique_ptr<TDibObject> ADib);
    // Shows a picture it does not own (null: none), then the size rule.
    void SetSharedPicture(TDibObject* ADib);
    bool OwnPicture() const { return FOwnPic; }
    TDibObject* DibObj() const { return FDib; }
    const TExerPicButtonInfo& ButtonInfo() const { return FInfo; }
    uint16_t Frames() const { return FInfo.pbiFrames; }
    // Frames side by side in a picture without a frame table; 0 changes
    // nothing.
    void SetFrames(uint16_t Value);
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    const QString& Text() const { return FText; }
    void SetText(const QString& Value);
    // 30 + 2 x characters + D, and the short form's 18 + 2 x characters + D.
    uint32_t DataSize() const;
    uint32_t DataSizeOld() const;
    bool Wrong() const { return FWrong; }
    void SetWrong(bool Value) { FWrong = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TColor OutlineColor() const { return FOutlineColor; }
    void SetOutlineColor(TColor Value) { FOutlineColor = Value; }
    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor Value) { FTextColor = Value; }
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value) { FShowText = Value; }
    TDEXImage* WrongBitmap() const { return FWrongBitmap; }
    void SetWrongBitmap(TDEXImage* Value) { FWrongBitmap = Value; }
    TPointF Margin() const { return FMargin; }
    void SetMargin(TPointF Value) { FMargin = Value; }
    TPicMatchStatus Status() const { return FStatus; }
    // The rectangle at the button's position, content units.
    TRect Region() const { return { FInfo.pbiXPos, FInfo.pbiYPos, FInfo.pbiXPos + FWidth, FInfo.pbiYPos + FHeight }; }
    TPoint Home() const { return FOrgPos; }
    // The target box the button sits in, or null.
    TExerComplexItem* BelongTo() const { return FBelongTo; }
    void SetBelongTo(TExerComplexItem* Value) { FBelongTo = Value; }
    void SetPosition(int32_t x, int32_t y);

    // Draws the button at its position moved up by AOrgY.
    void Draw(TDibCanvas& ACanvas, int32_t AOrgY) const;
    // The content point lies on the button (and, on a picture, not on a
    // transparent pixel).
    bool PtInButton(float x, float y) const;
    // The button's rectangle meets the item's region.
    bool BelongThis(const TExerComplexItem& item) const;
    bool MouseDown(float x, float y);
    bool MouseUp(float x, float y);
    // Sits in a box of its own text (case matters); Wrong when it sits in
    // another.
    bool Check();
    // Home, in no box, not wrong, not pressed.
    void ReDo();
    void Offset(float dx, float dy);

private:
    void ApplySizeRule();

    TExerciseModel* FParent = nullptr;
    TPoint FOrgPos;
    TExerPicButtonInfo FInfo;
    TDibObject* FDib = nullptr;
    std::unique_ptr<TDibObject> FOwned;
    QString FText;
    TColor FTextColor = 0;
    TColor FColor = 0x00006CCB;
    TColor FOutlineColor = 0x00FFFFFF;
    bool FShowText = false;
    int32_t FWidth = 25;
    int32_t FHeight = 25;
    TPicMatchStatus FStatus = TPicMatchStatus::pmuNormal;
    TExerComplexItem* FBelongTo = nullptr;
    bool FOwnPic = true;
    bool FWrong = false;
    TDEXImage* FWrongBitmap = nullptr;
    TPointF FMargin;
};

using TExerPicMatchButtonClick = std::function<void(TObject* Sender, const QString& AText)>;

// What the 22-byte header of the picture-matching and questioner data says.
struct TExerDataHeader {
    int32_t Version = 0; // 0: an unknown signature
    uint32_t Size6 = 0; // the field at offset 6
    uint32_t Size10 = 0; // the field at offset 10
    uint16_t ItemCount = 0;
    uint16_t ButtonCount = 0;
    uint16_t Strips = 0;
    uint16_t Scale = 0;
};

// Reads the header; the signature (its characters up to its zero byte,
// within its six bytes, compared ignoring case) is looked up in ANames, whose
// entry i is version i + 1. False (one log line naming AWhat) when the data is
// shorter than the header or its signature is none of them.
bool ReadExerDataHeader(
    TByteReader& r, const std::vector<QString>& ANames, const QString& AWhat, TExerDataHeader& AHeader);
// Reads ACount stored buttons of AParent (the short form when AOldVersion);
// false (one log line naming AWhat) when they do not all read.
bool ReadButtons(TExerciseModel* AParent, TByteReader& r, uint16_t ACount, bool AOldVersion, TPictureBudget& ABudget,
    bool ASkipPictures, const QString& AWhat, std::vector<std::unique_ptr<TExerPicMatchButton>>& AButtons);
// Writes the 22-byte header with the signature ASignature (at most 5 characters).
void WriteExerDataHeader(TByteWriter& w, const char* ASignature, const TExerDataHeader& AHeader);
// Appends the buttons; false when there are too many or one does not fit.
bool WriteButtons(TByteWriter& w, const std::vector<std::unique_ptr<TExerPicMatchButton>>& AButtons);

class TExerPicMatchModel : public TExerComplexModel {
public:
    explicit TExerPicMatchModel(const TRectF& ARegion);
    ~TExerPicMatchModel() override;

    static constexpr int32_t kHeaderSize = 22;
    // The strip limit of a picture read as one DEX block, pixels.
    static constexpr int32_t kStripLimit = 2048;
    static constexpr int32_t kMaxButtons = 65535;

    int32_t ButtonCount() const { return int32_t(FButtons.size()); }
    TExerPicMatchButton* GetButton(int32_t Index) const;
    // The topmost button holding the content point, or null.
    TExerPicMatchButton* FindButtonAt(float X, float Y) const;
    // A new button over a picture it does not own (null: a word button).
    TExerPicMatchButton* AddButton(TDibObject* ADib, int32_t x, int32_t y, const QString& AText);
    // A new button owning its picture.
    TExerPicMatchButton* AddButton(std::unique_ptr<TDibObject> ADib, int32_t x, int32_t y, const QString& AText);
    void RemoveButton(TExerPicMatchButton* AButton);
    void DeleteButton(int32_t Index);
    TExerPicMatchButton* Selected() const { return FSelected; }
    bool OldVersion() const { return FOldVersion; }

    TColor ButtonColor() const { return FButtonColor; }
    void SetButtonColor(TColor Value);
    TColor ButtonOutline() const { return FButtonOutline; }
    void SetButtonOutline(TColor Value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value);
    // Handed to buttons loaded from now on.
    TDEXImage* WrongBitmap() const { return FWrongBitmap; }
    void SetWrongBitmap(TDEXImage* Value) { FWrongBitmap = Value; }
    TPointF Margin() const { return FMargin; }
    void SetMargin(TPointF Value) { FMargin = Value; }

    // A button was clicked: its text.
    TExerPicMatchButtonClick OnClick;
    // A button was dropped into a box it was not in.
    TNotifyEvent OnAttached;

    QByteArray GetDataBuffer(uint16_t Quality) override;
    bool SetDataBuffer(const uint8_t* Buf, size_t Size) override;
    using TExerComplexModel::SetDataBuffer;
    void ClearAll() override;
    void DrawControl(TDibCanvas& ACanvas) override;
    bool MouseDown(TShiftState Shift, float X, float Y) override;
    int32_t MouseMove(TShiftState Shift, float X, float Y) override;
    bool MouseUp(TShiftState Shift, float X, float Y) override;
    void ReDo() override;
    float Done() override;
    void Answer() override;

protected:
    void ItemsCleared() override;

private:
    bool FOldVersion = false;
    std::vector<std::unique_ptr<TExerPicMatchButton>> FButtons;
    bool FShowText = false;
    TColor FButtonColor = 0x00006CCB;
    TColor FButtonOutline = 0x00FFFFFF;
    TPointF FMargin;
    TDEXImage* FWrongBitmap = nullptr;
    TExerPicMatchButton* FSelected = nullptr;
    float FDX = 0;
    float FDY = 0;
};

} // namespace mirelo
