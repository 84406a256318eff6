#pragma once

// The question bank and the questioner exercise.
//
// A question bank is a list of questions, each with its accepted answers, the
// learner's current answer, an optional picture and two sound ids. Bank form
// (little-endian): "RVQ" and a zero byte (not checked when read), u16 count N,
// two u32 zeros, then N records: u16 question bytes Q ((characters + 1) x 2),
// u16 answer count A, u32 picture bytes P (0: none), u32 question sound,
// u32 answer sound, the UTF-16LE question and its zero unit, A answers (each
// u16 bytes and the UTF-16LE text with its zero unit), and P bytes of JPEG.
// A picture is decoded when it is first shown, within the picture limits; the
// bytes read are written back as they were.
//
// TExerQuestionerModel shows a worksheet picture with numbered question
// buttons on it; a click on a button opens that question of the bank (OnClick),
// which the host shows and answers. Done compares, for every button, the
// question's current answer with its accepted answers.
//
// Questioner data (little-endian): a 22-byte header
//   0  6 signature "RVKQE" and a zero byte (version 3; "WQXQE" version 2 and
//        "RVJ" version 1 are read, in any case)
//   6  4 u32 worksheet picture bytes    10 4 u32 shared button picture bytes
//   14 2 u16 items    16 2 u16 buttons  18 2 u16 picture strips (0: DEX)
//   20 2 u16 picture scale
// version 3: u32 button text colour; then the worksheet picture, the shared
// button picture (one DEX block), the worksheet item records, the buttons (the
// short form in versions 1 and 2) and the bank. Data that does not read
// changes nothing.
//
// User-interface thread only.

#include "exercise/exer_pic_matcher.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo {

class TBitmap;
class TDibObject;
class TPictureBudget;
class TStream;

class TExerQuestionItem : public TObject {
public:
    TExerQuestionItem();
    ~TExerQuestionItem() override;

    // Answers past this many in one question are not written.
    static constexpr int32_t kMaxAnswers = 65535;
    // Bytes of decoded pictures one bank read from data may hold.
    static constexpr int64_t kMaxBankPictureBytes = int64_t(256) * 1024 * 1024;

    void AddAnswer(const QString& p);
    // Takes the picture (null: none); it is stored as JPEG at quality 100.
    void AddPicture(std::unique_ptr<TBitmap> APic);
    // The picture of an image file (backslashes become '/'); none when the
    // file does not load as a picture. The path is taken as given.
    void AddPictureFromFile(const QString& AFile);
    // The picture, decoded on first use; null when there is none or its bytes
    // do not decode within the picture limits and its bank's budget.
    const TBitmap* Picture() const;
    // The stored JPEG bytes.
    const QByteArray& PictureData() const { return FPictureData; }

    // The record size.
    uint32_t GetDataSize() const;
    // Appends the record; false (nothing appended) when a text or the answers
    // do not fit it.
    bool WriteToBuffer(TByteWriter& w) const;
    bool Write(TStream& f) const;
    // One record at the reader's position; null when it does not fit.
    static std::unique_ptr<TExerQuestionItem> ReadFromBuffer(TByteReader& r);
    // The same from a stream (bounded by what the stream holds).
    static std::unique_ptr<TExerQuestionItem> Read(TStream& f);
    // An accepted answer is the same answer as CurrentAnswer.
    bool Check() const;

    int32_t ItemIndex = 0; // 1-based position in the bank
    QString Question;
    QStringList Answers;
    QString CurrentAnswer;
    uint32_t QuesSound = 0;
    uint32_t AnsSound = 0;

private:
    friend class TExerQuestionList;

    QByteArray FPictureData;
    mutable std::unique_ptr<TBitmap> FPicture;
    mutable bool FDecoded = false;
    // The budget of the bank the question was read with (pictures decoded
    // from data count against it, and give their share back).
    std::shared_ptr<TPictureBudget> FBudget;
};

class TExerQuestionList : public TObject {
public:
    static constexpr uint32_t kHeaderSize = 14;
    static constexpr int32_t kMaxQuestions = 65535;

    TExerQuestionList();
    ~TExerQuestionList() override;

    int32_t Count() const { return int32_t(FList.size()); }
    TExerQuestionItem* Add(std::unique_ptr<TExerQuestionItem> AItem);
    void Delete(int32_t Index);
    void Clear() { FList.clear(); }
    void Swap(TExerQuestionList& AOther) { FList.swap(AOther.FList); }
    TExerQuestionItem* GetQuestion(int32_t Index) const;
    // 14 plus the records' sizes.
    uint32_t GetDataSize() const;

    // The bank form; empty when a question does not fit it (one log line).
    QByteArray SaveToBuffer() const;
    bool SaveToStream(TStream& f) const;
    // Replaces the bank by the one read; the questions are numbered 1..N.
    // False (the bank as it was) when the data does not hold the records it
    // counts.
    bool LoadFromBuffer(TByteReader& r);
    bool LoadFromStream(TStream& f);
    // The file is replaced atomically; the path is taken as given.
    bool SaveToFile(const QString& AFile) const;
    // False when the file does not exist or does not read.
    bool LoadFromFile(const QString& AFile);

private:
    std::vector<std::unique_ptr<TExerQuestionItem>> FList;
};

using TExerQuestionClick = std::function<void(TObject* Sender, TExerQuestionItem* AQues)>;

class TExerQuestionerModel : public TExerComplexModel {
public:
    explicit TExerQuestionerModel(const TRectF& ARegion);
    ~TExerQuestionerModel() override;

    static constexpr int32_t kHeaderSize = 22;
    static constexpr int32_t kStripLimit = 2048;

    int32_t QuestionCount() const { return FQuestions.Count(); }
    TExerQuestionItem* GetQuestion(int32_t Index) const { return FQuestions.GetQuestion(Index); }
    TExerQuestionList& Questions() { return FQuestions; }
    int32_t ButtonCount() const { return int32_t(FButtons.size()); }
    TExerPicMatchButton* GetButton(int32_t Index) const;
    // A new button over the shared picture, showing its text (its question's
    // number).
    TExerPicMatchButton* AddButton(int32_t x, int32_t y, const QString& AText);
    void RemoveButton(TExerPicMatchButton* AButton);
    void DeleteButton(int32_t Index);
    // The topmost button holding the content point, or null.
    TExerPicMatchButton* FindButtonAt(float X, float Y) const;
    bool OldVersion() const { return FOldVersion; }

    // The bank form of the questions.
    QByteArray GetQuestionBuffer() const { return FQuestions.SaveToBuffer(); }
    // Loads the bank from a bank block (nothing for none).
    void SetQuestionBuffer(const QByteArray& Buf);

    // The picture every button shows (owned).
    TDibObject* QuestionDib() const { return FQuesDib.get(); }
    void SetQuestionDib(std::unique_ptr<TDibObject> Value);
    // Frames of the shared picture: its frame table's count, else the value
    // set (1 at first, 2 after old data).
    int32_t QuesDibFrameCount() const;
    void SetQuesDibFrameCount(uint16_t Value);
    TDEXImage* WrongBitmap() const { return FWrongBitmap; }
    void SetWrongBitmap(TDEXImage* Value);
    const TFont& ButtonFont() const { return FButtonFont; }
    void SetButtonFont(const TFont& Value) { FButtonFont.Assign(Value); }
    TColor ButtonTextColor() const { return FButtonTextColor; }
    void SetButtonTextColor(TColor Value) { FButtonTextColor = Value; }

    // A button of a question was clicked.
    TExerQuestionClick OnClick;

    QByteArray GetDataBuffer(uint16_t Quality) override;
    bool SetDataBuffer(const uint8_t* Buf, size_t Size) override;
    using TExerComplexModel::SetDataBuffer;
    void ClearAll() override;
    void DrawControl(TDibCanvas& ACanvas) override;
    bool MouseDown(TShiftState Shift, float X, float Y) override;
    int32_t MouseMove(TShiftState Shift, float X, float Y) override;
    bool MouseUp(TShiftState Shift, float X, float Y) override;
    void Hint() override { }
    void ReDo() override;
    float Done() override;
    void Answer() override;

private:
    // The question a button's text names, or null.
    TExerQuestionItem* QuestionOf(const TExerPicMatchButton& AButton) const;

    bool FOldVersion = false;
    TExerQuestionList FQuestions;
    std::unique_ptr<TDibObject> FQuesDib;
    std::vector<std::unique_ptr<TExerPicMatchButton>> FButtons;
    TDEXImage* FWrongBitmap = nullptr;
    TFont FButtonFont;
    TColor FButtonTextColor = 0x00FFFFFF;
    uint16_t FFrameCount = 1;
};

} // namespace mirelo
