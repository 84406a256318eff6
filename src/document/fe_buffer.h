#pragma once

// TEditorBuffer: the text of a formatted document and its format bytes, and
// the document's stored forms.
//
// The text is UTF-16, NUL-terminated at TextLength. Paragraphs end with CR LF;
// the last one ends at the NUL. The character 1 stands for an embedded object.
// Beside every text position is one format byte:
//   plain character   bits 0-6 the character format, bit 7 the mark bit
//   CR                the paragraph format of the paragraph it ends
//   LF after a CR     that paragraph's layout byte (bits 0-1 the alignment)
//   1                 the object's ID
//   NUL at TextLength the last paragraph's format; the byte after it its
//                     layout byte
// Both buffers always have room for TextLength + 2 positions. They grow and
// shrink in blocks of 512 characters with at least 512 spare.
//
// Positions are full-width integers: texts of more than 65,535 characters
// work throughout. A text holds at most kMaxTextLength characters.
//
// Stored forms (fe_buffer_io.cpp, fe_format_text.cpp, fe_clipboard.cpp):
//   block      a 23-byte header (identifier, buffer size, format text size,
//              font count, paragraph count, table size, object count, links
//              flag), the font table (84-byte records), the paragraph table
//              (722-byte records), the format text in UTF-8 with a NUL, the
//              objects, the links section. Identifiers 0x0701 (normal), 0x0702
//              (no tables: they come from a template), 0x0703 (template: tables
//              only). The old forms 0x05xx and 0x06xx are read: raw UTF-16 text
//              in place of the format text, and the format bytes as runs of
//              (count, byte) pairs after the objects.
//   format text the text with every format byte, as tags: "<fN>" plain
//              characters from here on take byte N, "<pN:M>" CR LF with bytes N
//              and M, "<jN>" an object mark with byte N, "<eN:M>" the
//              terminator, "</>" and "<\>" the characters "<" and ">"; the
//              string form adds "<o...>" per object and "<h...>" per link.
//   clipboard  the block of a selection: its characters and format bytes with
//              the whole format tables and the objects it marks.
//
// Stored blocks are untrusted: every count and size is checked against the
// bytes that remain before anything is allocated; a block that does not fit
// is refused with one log line naming the section and its offset, and leaves
// the document as it was (a load is all or nothing).

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TEditorInfo;
class TKRVResourceFile;
class TLinkItem;
class TObjectItem;
class TStream;
struct TFormatTextContent;

class TEditorBuffer {
public:
    // The most characters a text may hold (32 MiB of UTF-16).
    static constexpr int32_t kMaxTextLength = 16 * 1024 * 1024;
    // Identifiers of the stored forms.
    static constexpr uint16_t kIdNormal = 0x0701;
    static constexpr uint16_t kIdUseTemplate = 0x0702;
    static constexpr uint16_t kIdTemplate = 0x0703;
    static constexpr size_t kHeaderSize = 23;
    // The most records a stored format table may hold (a format byte reaches 256).
    static constexpr uint16_t kMaxStoredFormats = 256;
    // The most objects a stored document may hold (IDs reach 255; stored
    // sections may repeat some).
    static constexpr uint32_t kMaxStoredObjects = 1024;
    // The name of the private clipboard format.
    static QString ClipboardFormatName();

    // Capacity 256 characters, length 0, no maximum.
    explicit TEditorBuffer(TEditorInfo* AInfo);
    ~TEditorBuffer();
    TEditorBuffer(const TEditorBuffer&) = delete;
    TEditorBuffer& operator=(const TEditorBuffer&) = delete;

    TEditorInfo* EditorInfo() const { return FEditorInfo; }

    // Upper bound in bytes of the text with its terminator for editing; 0 none.
    uint32_t MaximumSize() const { return FMaxSize; }
    void SetMaximumSize(uint32_t Value) { FMaxSize = Value; }
    // Capacity in characters.
    int32_t CurrentSize() const { return FCurrentSize; }
    int32_t TextLength() const { return FTextLength; }
    char16_t* TextBuffer() { return FText.data(); }
    const char16_t* TextBuffer() const { return FText.data(); }
    uint8_t* FormatBuffer() { return FFormat.data(); }
    const uint8_t* FormatBuffer() const { return FFormat.data(); }
    // (characters before the first NUL + 1) x 2.
    uint32_t BufferSize() const;
    // The text before the terminator.
    QString Text() const;

    // Editing.

    // Capacity back to 256 characters, empty text, both terminator bytes 0.
    void Clear();
    // Capacity for n characters: ((n + 512) div 512 + 1) x 512. Nothing when
    // the maximum size forbids it or n is beyond kMaxTextLength. The text
    // buffer's new part is zero.
    void ResizeBuffers(int64_t n);
    // Opens a gap of Size characters at Index (0..TextLength), shifting the
    // links; the gap keeps what it held. False, and nothing changed, when the
    // maximum size or kMaxTextLength forbids it.
    bool InsertBuffer(int32_t Index, int32_t Size);
    // Removes Size characters at Index (clamped to the text; the terminator
    // stays), shifting the links; the capacity may shrink.
    void DeleteBuffer(int32_t Index, int32_t Size);
    // Inserts Count characters at Index, each with FormatByte (NUL, LF and CR
    // with 0). False when refused.
    bool InsertChar(const char16_t* Buffer, uint8_t FormatByte, int32_t Count, int32_t Index);
    bool DeleteChar(int32_t Index, int32_t Count);
    // TextLength := characters before the first NUL.
    void UpdateLength();

    // Queries.

    // The character at Idx; NUL outside the buffer.
    char16_t CharAt(int32_t Idx) const;
    // The font in effect at Idx: for NUL, LF and CR after the start the byte
    // of the character before; bit 7 cleared. 0 outside the buffer.
    uint8_t FormatAt(int32_t Idx) const;
    QString GetWordAt(int32_t Idx) const;
    QString GetWordAtString(int32_t Idx) const { return GetWordAt(Idx); }
    // The word around Idx (AEnd its last character, inclusive; AEnd = AStart - 1
    // for an empty range). False for an empty text or Idx past TextLength.
    bool GetWordRangeAt(int32_t Idx, int32_t& AStart, int32_t& AEnd) const;
    // The sentence around Idx, its closing character included.
    bool GetSentenceRangeAt(int32_t Idx, int32_t& AStart, int32_t& AEnd) const;
    // Whether the character at Position ends a sentence ("Mr.", "Mrs.", "Ms."
    // and "Dr." do not).
    bool IsSentenceEnd(int32_t Position) const;
    int32_t RightWord(int32_t Idx) const;
    int32_t LeftWord(int32_t Idx) const;

    // Paragraph maintenance.

    // Appends (after an empty paragraph when the text is not empty) Count
    // characters of TBuf with the Count + 2 format bytes of FBuf (the last two
    // for the terminator and the byte after it). False when refused.
    bool AddFormatText(const char16_t* TBuf, const uint8_t* FBuf, int32_t Count);
    // Replaces the text by the file's bytes read as UTF-16 little-endian, all
    // format bytes 0. False when the file cannot be read or is too long.
    bool LoadTextFrom(const QString& FileName);
    // Removes every paragraph of paragraph format FormatID (the last one is
    // emptied instead).
    void DeleteParas(uint8_t FormatID);
    // Removes every empty paragraph that follows an empty paragraph (empty
    // paragraphs at the start too); the last paragraph stays.
    void DeleteDoubleSpaceParas();

    // Identifiers.

    static bool ValidVersion(uint32_t Identifier);
    static bool ValidTemplateVersion(uint32_t Identifier);
    static bool IsOldVersion(uint32_t Identifier);
    static uint32_t UpgradeVersion(uint32_t Identifier);

    // Stored block (fe_buffer_io.cpp).

    // Loads a stored block of Size bytes into the document: text, format
    // tables (unless 0x0702), objects and links. The objects are those of the
    // format text's "<o" records (data from the host) and then the section's
    // (as many as the low 16 bits of the header's count say); the links those
    // of its "<h" records and then the section's. All or nothing: false (one log
    // line, the document unchanged) for an unknown identifier or a block that
    // does not hold what its header says. A template (0x0703) replaces only the
    // format tables. Source names the block in log lines.
    bool LoadData(const uint8_t* Buffer, size_t Size, const QString& Source = {});
    bool LoadData(const QByteArray& Block, const QString& Source = {});
    // The stored block of the document, in the form of eiEditorType.
    QByteArray GetData();
    // Writes the stored block; false for a null stream or a failed write.
    bool SaveToStream(TStream* AStream);
    // 23, the two tables unless dtUseTemplate, the objects and links unless
    // dtTemplate, and 1: the size the block had before its format text.
    uint32_t DocumentDataSize();

    // Format text and string form (fe_format_text.cpp).

    // The text and format bytes as tags, ending with the terminator's tag;
    // empty for an empty text whose terminator bytes are 0.
    QString BuildFormatText() const;
    // The format text followed by one "<o...>" per object and one "<h...>"
    // per link.
    QString FormatText() const;
    // Replaces text and format bytes by those of a string form and appends
    // the objects and links it carries; the format tables stay.
    void SetFormatText(const QString& Value);

    // Templates: the two format tables of a stored block of identifier 0x0701
    // or 0x0703 (old forms upgraded); text, objects and links stay. 1 when
    // loaded, 0 (the tables unchanged) otherwise.
    int32_t LoadTemplate(const QString& FileName);
    int32_t LoadTemplateFromBuffer(const uint8_t* Buf, int32_t ASize);
    int32_t LoadTemplateFromResource(TKRVResourceFile* ResFile, int32_t ID);

    // Clipboard (fe_clipboard.cpp).

    // The clipboard block of the selection (eiSelStart..eiSelEnd in order);
    // empty without a selection.
    QByteArray GetSelectionData();
    // Inserts a clipboard block (0x0701 or 0x0702) of Size bytes at the caret,
    // mapping its formats and objects into the document's tables; answers the
    // characters inserted, 0 when refused (nothing changed).
    uint32_t InsertDataFrom(const uint8_t* Buf, size_t Size);
    // Inserts the text at the caret with the font in effect there; answers
    // the characters inserted.
    uint32_t InsertPlainText(const QString& Text);
    // The selection to the system clipboard: its block under the private
    // format and its characters as plain text (object marks as blanks).
    void CopyToClipboard();
    // Inserts the clipboard's block, else its text; answers the characters
    // inserted.
    uint32_t PasteFromClipboard();
    bool CanPaste() const;

    // Low level, for the stored-form readers: sets the capacity for n
    // characters whatever the maximum size says.
    void SetCapacity(int64_t n);

private:
    // Replaces text and format bytes (the length is recomputed).
    void AssignText(std::vector<char16_t> text, std::vector<uint8_t> formats);
    // Replaces text and format bytes by those of a parsed format text.
    void TakeFormatText(TFormatTextContent& Content);
    // The objects and links that a parsed format text's "<o" and "<h" records
    // describe, in their order, made as the object and link tables make them
    // from text (objects take their data from the host). Appended to Objects
    // and Links; the stored block and the string form both read them so.
    void MakeFormatTextRecords(const TFormatTextContent& Content, std::vector<std::unique_ptr<TObjectItem>>& Objects,
        std::vector<std::unique_ptr<TLinkItem>>& Links) const;
    // Reads the two format tables of a template block from a stream holding
    // Available bytes; 1 when they were taken.
    int32_t LoadTemplateFrom(TStream& Stream, int64_t Available, const QString& Source);
    // The capacity ResizeBuffers gives for n characters.
    static int64_t CapacityFor(int64_t n);

    TEditorInfo* FEditorInfo;
    uint32_t FMaxSize = 0;
    int32_t FCurrentSize = 0;
    int32_t FTextLength = 0;
    std::vector<char16_t> FText;
    std::vector<uint8_t> FFormat;
};

// Character classes of the text operations.
bool IsWordDelimiter(char16_t c);
bool IsBreakChar(char16_t c);
// CR, LF, NUL and the object mark: their format byte is no font index.
bool IsFormatControl(char16_t c);
bool IsSentenceEndChar(char16_t c);

} // namespace mirelo
