#pragma once

// The fixed records of formatted documents, as stored: little-endian, packed,
// Doubles at odd offsets. Each record is read and written field by field
// (never by copying the struct); text fields keep all their bytes, so a record
// read and written again is the same bytes. Booleans are kept as their byte.
//
//   TCharFormat      84 bytes   character format
//   TIndent          24         first-line, left and right indents (inches)
//   TTab             11         one tab stop; TTabArray is 51 of them
//   TBorderEdge      13         one paragraph border edge; TBorder is 4 (52)
//   TBullet          68         paragraph bullet
//   TParaFormat     722         paragraph format
//   TObjectMargins   32         margins of an embedded object (points)
//   TObjectInfo     200         header of an embedded object
//   THyperTextInfo  268         hyperlink or comment record
//   TCaptionInfo     91         data of a caption object
//   TTextInfo        96         attributes of a text box
//   TDrawingInfo     21         attributes of a drawn shape
//
// Also the line records the layout fills (TLineRegion, TLineInfo), which are
// never stored, and the small enumerations of the document model.

#include "platform/types.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace mirelo {

class TByteReader;
class TByteWriter;

// What a document stores (the identifier of its stored form follows it).
enum TEditorDocumentType : uint8_t {
    dtNormal, // text and its own format tables
    dtUseTemplate, // text only: the format tables come from a template
    dtTemplate, // the format tables only
};

// How marked characters are drawn.
enum TEditorMarkType : uint8_t { mtZigzag = 0, mtColor = 1 };
// How the highlighted range is drawn.
enum TEditorHighlightType : uint8_t { htText = 0, htBar = 1 };

// An 8-bit text field of N bytes: Windows-1252 (as the binary formats store
// texts), zero-terminated; the bytes after the zero are kept as read.
template<size_t N>
using TAnsiField = std::array<char, N>;

// The characters before the first zero byte (each byte its character code).
template<size_t N>
QString AnsiFieldToStr(const TAnsiField<N>& field);
// Stores text cut at its first NUL and at N - 1 characters, then a zero byte;
// the rest of the field is zeroed.
template<size_t N>
void StrToAnsiField(const QString& text, TAnsiField<N>& field);

struct TCharFormat {
    static constexpr size_t kSize = 84;
    static constexpr size_t kFaceSize = 51;

    TAnsiField<kFaceSize> ftFaceName {}; // at most 50 characters; may end in "-Stretch"
    int16_t ftHeight = 0; // points
    uint8_t ftAttr = 0; // bit 0 bold, bit 1 italic, bit 3 hot link
    TColor ftColor = 0;
    int16_t ftShadow = 0; // shadow offset; 0 no shadow
    TColor ftShadColor = 0;
    int16_t ftScale = 0; // percent
    int16_t ftScript = 0; // < 0 subscript, > 0 superscript
    uint16_t ftUnderline = 0; // 0 none, 1..14 the underline styles
    TColor ftUnderlineColor = 0;
    uint16_t ftStrikethrough = 0; // 0 none, 1 single, 2 double
    TColor ftStrikeColor = 0;
    int32_t ftReserved = 0;

    QString FaceName() const { return AnsiFieldToStr(ftFaceName); }
    void SetFaceName(const QString& name) { StrToAnsiField(name, ftFaceName); }

    // Reads kSize bytes (check the reader's error afterwards).
    void Read(TByteReader& in);
    void Write(TByteWriter& out) const;
    QByteArray Bytes() const;
    friend bool operator==(const TCharFormat&, const TCharFormat&) = default;
};

struct TIndent {
    static constexpr size_t kSize = 24;
    double inFirst = 0; // relative to the left indent; negative hangs out
    double inLeft = 0;
    double inRight = 0;

    void Read(TByteReader& in);
    void Write(TByteWriter& out) const;
    friend bool operator==(const TIndent&, const TIndent&) = default;
};

struct TTab {
    static constexpr size_t kSize = 11;
    double tbPosition = 0; // inches
    uint8_t tbAlign = 0; // 0 left, 1 centred, 2 right, 3 decimal, 4 bar
    uint8_t tbLeader = 0; // 0 none, 1 ".", 2 "-", 3 "_"
    uint8_t tbDefault = 0; // a default stop (not set by the author)

    void Read(TByteReader& in);
    void Write(TByteWriter& out) const;
    friend bool operator==(const TTab&, const TTab&) = default;
};

inline constexpr int32_t kTabCount = 51;
using TTabArray = std::array<TTab, kTabCount>;

struct TBorderEdge {
    static constexpr size_t kSize = 13;
    uint8_t beStyle = 0; // low 4 bits the line kind 1..10; 0x20 shadow; high bits a shared box
    double beSpace = 0;
    TColor beColor = 0;

    void Read(TByteReader& in);
    void Write(TByteWriter& out) const;
    friend bool operator==(const TBorderEdge&, const TBorderEdge&) = default;
};

struct TBorder {
    static constexpr size_t kSize = 52;
    TBorderEdge btLeft;
    TBorderEdge btTop;
    TBorderEdge btRight;
    TBorderEdge btBottom;

    void Read(TByteReader& in);
    void Write(TByteWriter& out) const;
    friend bool operator==(const TBorder&, const TBorder&) = default;
};

struct TBullet {
    static constexpr size_t kSize = 68;
    uint8_t blPresent = 0;
    TAnsiField<51> blFaceName {};
    uint8_t blChar = 0; // symbol number in the symbol table
    int16_t blSize = 0; // points; 0 or less means 12
    TColor blColor = 0;
    uint8_t blHanging = 0;
    double blIndent = 0; // inches

    QString FaceName() const { return AnsiFieldToStr(blFaceName); }
    void Read(TByteReader& in);
    void Write(TByteWriter& out) const;
    friend bool operator==(const TBullet&, const TBullet&) = default;
};

struct TParaFormat {
    static constexpr size_t kSize = 722;
    TIndent ptIndent;
    uint8_t ptAlign = 0;
    TBorder ptBorder;
    TColor ptShading = 0; // $FFFFFF no shading
    TBullet ptBullet;
    TTabArray ptTabs {};
    uint16_t ptBefore = 0; // points
    uint16_t ptAfter = 0; // points
    uint32_t ptLineSpacing = 0; // low 16 bits the kind, high 16 bits its value
    int32_t ptReserved = 0;

    void Read(TByteReader& in);
    void Write(TByteWriter& out) const;
    QByteArray Bytes() const;
    friend bool operator==(const TParaFormat&, const TParaFormat&) = default;
};

struct TObjectMargins {
    static constexpr size_t kSize = 32;
    double omLeft = 0; // points
    double omTop = 0;
    double omRight = 0;
    double omBottom = 0;
    friend bool operator==(const TObjectMargins&, const TObjectMargins&) = default;
};

// Object kinds by header style.
enum : uint16_t {
    kObjPicture = 1,
    kObjSound = 3,
    kObjPicture5 = 5,
    kObjCaption = 6,
    kObjDrawing = 7,
    kObjTextBox = 9,
    kObjPicture10 = 10,
    kObjEquation = 257,
};

struct TObjectInfo {
    static constexpr size_t kSize = 200;
    static constexpr size_t kIDTextSize = 129;

    uint16_t oiStyle = 0;
    uint8_t oiID = 0; // 1..255
    TAnsiField<kIDTextSize> oiIDText {}; // at most 128 characters
    uint16_t oiWidth = 0; // document pixels before division by oiScale
    uint16_t oiHeight = 0;
    uint32_t oiSize = 0; // data bytes after the record
    uint8_t oiLink = 0; // the data comes from the host
    int16_t oiAction = 0;
    uint16_t oiBelowHeight = 0;
    uint8_t oiFloated = 0;
    int32_t oiPosition = 0;
    uint8_t oiLayout = 0; // 0 left, 1 right
    int32_t oiData = 0;
    TObjectMargins oiMargins;
    uint8_t oiWrapText = 0;
    uint32_t oiAnchorAt = 0;
    uint8_t oiScale = 0; // 1 or 2; 0 reads as 1
    uint8_t oiAutoDark = 0;
    uint16_t oiReservedWord = 0;
    int32_t oiReserved2 = 0;

    QString IDText() const { return AnsiFieldToStr(oiIDText); }
    void Read(TByteReader& in);
    void Write(TByteWriter& out) const;
    QByteArray Bytes() const;
    friend bool operator==(const TObjectInfo&, const TObjectInfo&) = default;
};

struct THyperTextInfo {
    static constexpr size_t kSize = 268;
    int32_t ikStart = 0;
    int32_t ikEnd = 0; // inclusive
    int16_t ikData = 0;
    uint16_t ikTextSize = 0; // bytes of the comment after the record, 0 for none
    TAnsiField<256> ikText {}; // hyperlink target, at most 255 characters

    QString Target() const { return AnsiFieldToStr(ikText); }
    void Read(TByteReader& in);
    void Write(TByteWriter& out) const;
    friend bool operator==(const THyperTextInfo&, const THyperTextInfo&) = default;
};

// The data of a caption object (91 bytes): one large character in a format.
struct TCaptionInfo {
    static constexpr size_t kSize = 91;
    char16_t ciText = 0;
    TCharFormat ciFormat;
    TColor ciBackground = 0;
    uint8_t ciTransparent = 0;

    void Read(TByteReader& in);
    void Write(TByteWriter& out) const;
    friend bool operator==(const TCaptionInfo&, const TCaptionInfo&) = default;
};

// The attributes of a text box (96 bytes).
struct TTextInfo {
    static constexpr size_t kSize = 96;
    TCharFormat tiFormat;
    TColor tiBackground = 0;
    uint8_t tiFill = 0;
    int16_t tiFrame = 0; // 1..10 a frame kind, else none
    TColor tiFrameColor = 0;
    uint8_t tiAlignment = 0;

    void Read(TByteReader& in);
    void Write(TByteWriter& out) const;
    friend bool operator==(const TTextInfo&, const TTextInfo&) = default;
};

// The attributes of a drawn shape (21 bytes).
struct TDrawingInfo {
    static constexpr size_t kSize = 21;
    uint8_t diStyle = 0; // 0 line, 1 rectangle, 2 ellipse
    TPoint diDirection; // only the signs count
    uint16_t diWidth = 0; // line width, document pixels
    TColor diLineColor = 0;
    TColor diFillColor = 0;
    uint8_t diOutline = 0;
    uint8_t diFill = 0;

    void Read(TByteReader& in);
    void Write(TByteWriter& out) const;
    friend bool operator==(const TDrawingInfo&, const TDrawingInfo&) = default;
};

// The horizontal extent a line may use, and the space a floating object added above it.
struct TLineRegion {
    int16_t Left = 0;
    int16_t Right = 0;
    int16_t MoreHeight = 0;
    friend bool operator==(const TLineRegion&, const TLineRegion&) = default;
};

// The metrics and flags of one laid-out line (document pixels).
struct TLineInfo {
    int32_t tmLeft = 0;
    int32_t tmRight = 0;
    uint16_t tmWidth = 0;
    uint16_t tmHeight = 0;
    uint16_t tmBaseline = 0;
    uint16_t tmTextHeight = 0;
    bool tmBreakPara = false;
    bool tmEndOfDoc = false;
    // Characters on the line; 32 bits wide, so that a long line of a long
    // text is counted whole.
    int32_t tmLength = 0;
    bool tmFirstLine = false;
    uint32_t tmIndex = 0;
    TRect tmParaRegion;
    TRect tmRegion;
    bool tmWrapping = false;
    TLineRegion tmLineRegion;
    int32_t tmLeftIndent = 0;
    bool tmEraseBackground = false;
    TRect tmBkgndRegion;
    uint8_t tmAlignment = 0; // 0 left, 1 centred, 2 right, 3 justified
    bool tmTopBorder = false;
    bool tmBottomBorder = false;
    bool tmSamePrevPara = false;
    bool tmSameNextPara = false;
    int32_t tmWindowPosition = 0;
    int32_t tmDocPosition = 0;
    uint16_t tmBreakCount = 0;
    int32_t tmJustifyWidth = 0;
    friend bool operator==(const TLineInfo&, const TLineInfo&) = default;
};

// Document units: 96 pixels per inch, points are 96/72 of a pixel.
inline constexpr double kPixelsPerInch = 96.0;
inline constexpr double PointsToPixels(double points) { return points * 96.0 / 72.0; }
inline constexpr double PixelsToPoints(double pixels) { return pixels * 72.0 / 96.0; }

// Exchanges two integers (puts a range's ends in order).
template<typename T>
inline void SwapValues(T& a, T& b)
{
    T t = a;
    a = b;
    b = t;
}

// Template definitions.

template<size_t N>
QString AnsiFieldToStr(const TAnsiField<N>& field)
{
    QString s;
    for (char c : field) {
        if (c == 0)
            break;
        s.append(QChar(char16_t(uint8_t(c))));
    }
    return s;
}

void StrToAnsiFieldBytes(const QString& text, char* field, size_t size);

template<size_t N>
void StrToAnsiField(const QString& text, TAnsiField<N>& field)
{
    StrToAnsiFieldBytes(text, field.data(), N);
}

} // namespace mirelo
