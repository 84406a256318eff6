/*
 * Stores question banks and runs the questioner exercise, which places numbered buttons on a
 * worksheet picture. A question item writes a 16-byte record head, then UTF-16 texts and its JPEG
 * bytes. The list adds a 14-byte bank head, and on load it gives every item one shared picture
 * budget, so pictures decoded later all count against a common limit. The model puts a worksheet
 * picture, one shared button picture, the base model's items, its buttons and the bank into one
 * data block. SetDataBuffer reads all of these into locals before it replaces any state. A button
 * is tied to a question by parsing its text as a 1-based number; that link drives clicks
 * (OnClick), Done, Answer and ReDo.
 */
#include "exercise/exer_questions.h"

#include "base/general_types.h"
#include "exercise/answer_normalizer.h"
#include "exercise/exercise_log.h"
#include "exercise/exercise_text.h"
#include "graphics/dex_ctrls.h"
#include "graphics/dib_canvas.h"
#include "graphics/large_image.h"
#include "graphics/picture_budget.h"
#include "graphics/vx_dib_obj.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstring>

namespace mirelo {

namespace {

// Largest bank or picture file, and largest part of a stream, read at once.
constexpr int64_t kMaxRead = int64_t(512) * 1024 * 1024;

// A text with its zero unit, as the bank stores it.
void WriteText(TByteWriter& w, const QString& text)
{
    // Each UTF-16 code unit goes out as one u16, so a surrogate pair takes two units, which
    // matches the count TextBytes gives.
    for (const QChar c : text)
        w.U16(c.unicode());
    w.U16(0);
}

// Decodes two bytes per unit, low byte first, and stops at the first zero unit or the last whole
// pair; an odd trailing byte is dropped. For example, bytes 41 00 42 00 00 00 give "AB".
QString ReadText(std::span<const uint8_t> bytes)
{
    QString s;
    s.reserve(qsizetype(bytes.size() / 2));
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0)
            break;
        s.append(QChar(unit));
    }
    return s;
}

// Bytes a text takes with its zero unit: "Hi" gives (2 + 1) * 2 = 6.
uint16_t TextBytes(const QString& text) { return uint16_t((text.size() + 1) * 2); }

// The rest of a stream (at most kMaxRead bytes), for the buffer readers; the
// stream is moved past what they took.
template<typename TParse>
auto ReadFromStream(TStream& f, TParse parse)
{
    const int64_t start = f.Position();
    // A stream already at or past its end gives 0 bytes, and no more than kMaxRead is buffered
    // however large the stream is.
    const int64_t rest = std::clamp<int64_t>(f.Size() - start, 0, kMaxRead);
    QByteArray bytes(qsizetype(rest), '\0');
    // A short or failed read shrinks the buffer to the bytes that actually arrived, and never
    // below zero.
    bytes.resize(qsizetype(std::max<int64_t>(0, f.Read(bytes.data(), rest))));
    TByteReader r(bytes);
    auto result = parse(r);
    // The stream is moved only past the bytes the parser consumed, not past everything buffered,
    // so the next read starts right after the record.
    f.SetPosition(start + int64_t(r.Position()));
    return result;
}

void LogRefusal(const QString& what)
{
    qCWarning(lcExercise).noquote() << QStringLiteral("questioner data refused: %1").arg(what);
}

// Label passed to the header and button readers for this exercise's data.
const QString kWhat = QStringLiteral("questioner data");

} // namespace

// --- questions ------------------------------------------------------------------------

TExerQuestionItem::TExerQuestionItem() = default;

TExerQuestionItem::~TExerQuestionItem()
{
    // Returns the decoded picture's dimensions to the bank budget, so other questions that share
    // it can still decode.
    if (FBudget && FPicture)
        FBudget->Give(FPicture->Width(), FPicture->Height());
}

void TExerQuestionItem::AddAnswer(const QString& p) { Answers.append(p); }

void TExerQuestionItem::AddPicture(std::unique_ptr<TBitmap> APic)
{
    if (FBudget && FPicture)
        FBudget->Give(FPicture->Width(), FPicture->Height());
    // A picture given here never counts against a bank budget, so the link to the budget is
    // dropped after its share is returned.
    FBudget.reset();
    FPictureData.clear();
    // If JPEG encoding fails, the picture still shows, but the record is saved with no picture
    // bytes.
    if (APic && !APic->IsEmpty())
        if (auto s = BitmapToJPEGStream(APic.get(), 100))
            FPictureData = s->Bytes();
    FPicture = std::move(APic);
    // Marked as decoded so that Picture does not decode FPictureData over the given bitmap.
    FDecoded = true;
}

void TExerQuestionItem::AddPictureFromFile(const QString& AFile)
{
    QString path = AFile;
    path.replace(u'\\', u'/');
    // Clears any earlier picture first, so a file that fails to load leaves the question with no
    // picture.
    AddPicture(nullptr);
    const std::optional<QByteArray> data = platform::ReadFileBounded(path, kMaxRead);
    if (!data)
        return;
    auto bm = std::make_unique<TBitmap>();
    const auto* bytes = reinterpret_cast<const uint8_t*>(data->constData());
    if (DecodePictureWithin(*bm, { bytes, size_t(data->size()) }, { path, 0 }))
        AddPicture(std::move(bm));
}

const TBitmap* TExerQuestionItem::Picture() const
{
    if (!FDecoded) {
        // Set before the attempt, so a failing decode is not retried on every call.
        FDecoded = true;
        auto bm = std::make_unique<TBitmap>();
        const auto* bytes = reinterpret_cast<const uint8_t*>(FPictureData.constData());
        // Decoded within FBudget, which is null for questions that were not read as part of a
        // bank.
        if (DecodePictureWithin(*bm, { bytes, size_t(FPictureData.size()) }, {}, FBudget.get()))
            FPicture = std::move(bm);
    }
    return FPicture.get();
}

uint32_t TExerQuestionItem::GetDataSize() const
{
    // 16 is the fixed head: u16 Q, u16 A, u32 P and two u32 sounds. For example, question "Hi"
    // with one answer "ok" and no picture gives 16 + 6 + 2 + 6 = 30.
    uint32_t size = 16 + uint32_t(TextBytes(Question)) + uint32_t(FPictureData.size());
    for (const QString& a : Answers)
        size += 2 + uint32_t(TextBytes(a));
    return size;
}

bool TExerQuestionItem::WriteToBuffer(TByteWriter& w) const
{
    // All limits are checked before anything is written, so a refusal leaves the writer untouched
    // and the bank can stop without a partial record.
    if (Question.size() > TExerComplexItem::kMaxTextUnits || Answers.size() > kMaxAnswers)
        return false;
    for (const QString& a : Answers)
        if (a.size() > TExerComplexItem::kMaxTextUnits)
            return false;
    w.U16(TextBytes(Question));
    w.U16(uint16_t(Answers.size()));
    w.U32(uint32_t(FPictureData.size()));
    w.U32(QuesSound);
    w.U32(AnsSound);
    WriteText(w, Question);
    for (const QString& a : Answers) {
        w.U16(TextBytes(a));
        WriteText(w, a);
    }
    // The stored bytes are written as they were read, so a bank that is loaded and saved again
    // keeps its pictures byte for byte.
    w.Bytes(FPictureData);
    return true;
}

bool TExerQuestionItem::Write(TStream& f) const
{
    QByteArray bytes;
    TByteWriter w(bytes);
    if (!WriteToBuffer(w))
        return false;
    // Succeeds only when the stream took the whole record.
    return f.Write(bytes.constData(), bytes.size()) == bytes.size();
}

std::unique_ptr<TExerQuestionItem> TExerQuestionItem::ReadFromBuffer(TByteReader& r)
{
    // Overruns in these head reads are caught by the r.Err() check below, not after each field.
    const uint16_t q = r.U16();
    const uint16_t a = r.U16();
    const uint32_t p = r.U32();
    auto item = std::make_unique<TExerQuestionItem>();
    item->QuesSound = r.U32();
    item->AnsSound = r.U32();
    item->Question = ReadText(r.Span(q));
    // Each answer needs at least its 2-byte length, so more answers than half the remaining bytes
    // cannot fit. For example, A = 65535 with 100 bytes left is refused before any answer is
    // appended.
    if (r.Err() || uint64_t(a) * 2 > r.Remaining())
        return nullptr;
    for (uint16_t i = 0; i < a; ++i) {
        const uint16_t bytes = r.U16();
        item->Answers.append(ReadText(r.Span(bytes)));
    }
    // P is 32-bit; a size past the end of the data shows up in the Err check that follows.
    item->FPictureData = r.Bytes(p);
    if (r.Err())
        return nullptr;
    // A record with no picture bytes counts as already decoded, so Picture returns null without
    // trying.
    item->FDecoded = item->FPictureData.isEmpty();
    return item;
}

std::unique_ptr<TExerQuestionItem> TExerQuestionItem::Read(TStream& f)
{
    return ReadFromStream(f, [](TByteReader& r) { return ReadFromBuffer(r); });
}

bool TExerQuestionItem::Check() const
{
    // With an empty Answers list this is always false.
    return std::any_of(Answers.begin(), Answers.end(), [this](const QString& a) { return SameAnswer(a, CurrentAnswer); });
}

// --- the bank ---------------------------------------------------------------------------

TExerQuestionList::TExerQuestionList() = default;
TExerQuestionList::~TExerQuestionList() = default;

TExerQuestionItem* TExerQuestionList::Add(std::unique_ptr<TExerQuestionItem> AItem)
{
    // Null items are refused, so the list never holds null; Answer relies on this when it
    // dereferences every question.
    if (!AItem)
        return nullptr;
    FList.push_back(std::move(AItem));
    return FList.back().get();
}

void TExerQuestionList::Delete(int32_t Index)
{
    // Indexes out of range are ignored.
    if (Index >= 0 && Index < Count())
        FList.erase(FList.begin() + Index);
}

TExerQuestionItem* TExerQuestionList::GetQuestion(int32_t Index) const
{
    return Index >= 0 && Index < Count() ? FList[size_t(Index)].get() : nullptr;
}

uint32_t TExerQuestionList::GetDataSize() const
{
    // 14 is the 4-byte signature, the u16 count and two u32 zeros.
    uint32_t size = kHeaderSize;
    for (const auto& q : FList)
        size += q->GetDataSize();
    return size;
}

QByteArray TExerQuestionList::SaveToBuffer() const
{
    QByteArray out;
    // The count must fit its u16 field.
    if (FList.size() > size_t(kMaxQuestions)) {
        qCWarning(lcExercise).noquote() << QStringLiteral("question bank not written: more than %1 questions").arg(kMaxQuestions);
        return out;
    }
    TByteWriter w(out);
    w.Bytes("RVQ\0", 4);
    w.U16(uint16_t(FList.size()));
    w.U32(0);
    w.U32(0);
    for (size_t i = 0; i < FList.size(); ++i)
        if (!FList[i]->WriteToBuffer(w)) {
            qCWarning(lcExercise).noquote()
                << QStringLiteral("question bank not written: question %1 does not fit its record").arg(i + 1);
            // Returns empty instead of the partial buffer; callers treat empty as failure.
            return {};
        }
    return out;
}

bool TExerQuestionList::SaveToStream(TStream& f) const
{
    const QByteArray bytes = SaveToBuffer();
    // An empty buffer means the bank could not be formed, so nothing is written.
    return !bytes.isEmpty() && f.Write(bytes.constData(), bytes.size()) == bytes.size();
}

bool TExerQuestionList::LoadFromBuffer(TByteReader& r)
{
    r.Skip(4); // the signature is not checked
    const uint16_t n = r.U16();
    r.Skip(8);
    // A record is at least its 16-byte head, so a count above Remaining / 16 cannot fit; Err also
    // catches data shorter than the 14-byte bank head.
    if (r.Err() || uint64_t(n) * 16 > r.Remaining())
        return false;
    std::vector<std::unique_ptr<TExerQuestionItem>> items;
    items.reserve(n);
    // Every item holds this one budget through a shared_ptr, so it outlives the loader and any
    // later swap of the list.
    auto budget = std::make_shared<TPictureBudget>(TExerQuestionItem::kMaxBankPictureBytes);
    for (uint16_t i = 0; i < n; ++i) {
        auto item = TExerQuestionItem::ReadFromBuffer(r);
        if (!item)
            return false;
        item->ItemIndex = int32_t(i) + 1;
        item->FBudget = budget;
        items.push_back(std::move(item));
    }
    // The list is replaced only after every record has parsed.
    FList = std::move(items);
    return true;
}

bool TExerQuestionList::LoadFromStream(TStream& f)
{
    return ReadFromStream(f, [this](TByteReader& r) { return LoadFromBuffer(r); });
}

bool TExerQuestionList::SaveToFile(const QString& AFile) const
{
    const QByteArray bytes = SaveToBuffer();
    if (bytes.isEmpty())
        return false;
    QString path = AFile;
    path.replace(u'\\', u'/');
    return platform::SaveFileAtomic(path, bytes);
}

bool TExerQuestionList::LoadFromFile(const QString& AFile)
{
    QString path = AFile;
    path.replace(u'\\', u'/');
    // A missing file, or one larger than kMaxRead, gives no data.
    const std::optional<QByteArray> data = platform::ReadFileBounded(path, kMaxRead);
    if (!data)
        return false;
    TByteReader r(*data);
    return LoadFromBuffer(r);
}

// --- the questioner ----------------------------------------------------------------------

TExerQuestionerModel::TExerQuestionerModel(const TRectF& ARegion)
    : TExerComplexModel(ARegion)
{
}

// Buttons hold pointers to FQuesDib and FWrongBitmap and were built with this model as owner, so
// they are destroyed here, before any member or the base part.
TExerQuestionerModel::~TExerQuestionerModel() { FButtons.clear(); }

TExerPicMatchButton* TExerQuestionerModel::GetButton(int32_t Index) const
{
    return Index >= 0 && Index < ButtonCount() ? FButtons[size_t(Index)].get() : nullptr;
}

TExerPicMatchButton* TExerQuestionerModel::AddButton(int32_t x, int32_t y, const QString& AText)
{
    auto button = std::make_unique<TExerPicMatchButton>(this, nullptr, x, y, AText);
    // Every button draws the one shared picture, not a picture of its own.
    button->SetSharedPicture(FQuesDib.get());
    button->SetShowText(true);
    button->SetWrongBitmap(FWrongBitmap);
    FButtons.push_back(std::move(button));
    return FButtons.back().get();
}

void TExerQuestionerModel::RemoveButton(TExerPicMatchButton* AButton)
{
    // A null or unknown pointer matches nothing, so DeleteButton with a bad index removes nothing.
    const auto it = std::find_if(FButtons.begin(), FButtons.end(), [AButton](const auto& b) { return b.get() == AButton; });
    if (it != FButtons.end())
        FButtons.erase(it);
}

void TExerQuestionerModel::DeleteButton(int32_t Index) { RemoveButton(GetButton(Index)); }

TExerPicMatchButton* TExerQuestionerModel::FindButtonAt(float X, float Y) const
{
    // Searches from the last button added, which is drawn on top.
    for (auto it = FButtons.rbegin(); it != FButtons.rend(); ++it)
        if ((*it)->PtInButton(X, Y))
            return it->get();
    return nullptr;
}

TExerQuestionItem* TExerQuestionerModel::QuestionOf(const TExerPicMatchButton& AButton) const
{
    // Text "3" names question index 2. A non-numeric text gives -1, and any number outside
    // 1..QuestionCount gives null, so such buttons are left out of clicks and scoring.
    const int32_t n = StrToIntDef(AButton.Text(), -1);
    return n >= 1 && n <= QuestionCount() ? GetQuestion(n - 1) : nullptr;
}

void TExerQuestionerModel::SetQuestionBuffer(const QByteArray& Buf)
{
    if (Buf.isEmpty())
        return;
    TByteReader r(Buf);
    // On refusal the old bank stays as it was, but the layout is still refreshed.
    if (!FQuestions.LoadFromBuffer(r))
        qCWarning(lcExercise).noquote() << QStringLiteral("question bank refused: its records do not fit the data");
    UpdateScrollbar();
    LayoutConnectors();
    UpdateControl();
}

void TExerQuestionerModel::SetQuestionDib(std::unique_ptr<TDibObject> Value)
{
    FQuesDib = std::move(Value);
    // The assignment frees the old picture; every button is then pointed at the new one.
    for (const auto& b : FButtons)
        b->SetSharedPicture(FQuesDib.get());
    DoRefreshEvent();
}

int32_t TExerQuestionerModel::QuesDibFrameCount() const
{
    return FQuesDib && FQuesDib->FrameCount() > 0 ? FQuesDib->FrameCount() : FFrameCount;
}

void TExerQuestionerModel::SetQuesDibFrameCount(uint16_t Value)
{
    // A frame count from the shared picture's own table takes precedence, so a value set here is
    // ignored; the same value again is a no-op.
    if ((FQuesDib && FQuesDib->FrameCount() > 0) || Value == FFrameCount)
        return;
    for (const auto& b : FButtons)
        b->SetFrames(Value);
    FFrameCount = Value;
}

void TExerQuestionerModel::SetWrongBitmap(TDEXImage* Value)
{
    FWrongBitmap = Value;
    for (const auto& b : FButtons)
        b->SetWrongBitmap(Value);
}

void TExerQuestionerModel::ClearAll()
{
    // Buttons are cleared before the shared picture they point to.
    FButtons.clear();
    FQuesDib.reset();
    FQuestions.Clear();
    TExerComplexModel::ClearAll();
}

// --- data ------------------------------------------------------------------------------------

QByteArray TExerQuestionerModel::GetDataBuffer(uint16_t Quality)
{
    if (!HasPicture())
        return {};
    QByteArray picture;
    // A size of 0 means the picture did not save; it is refused together with items and buttons
    // below.
    const uint32_t pictureSize = FDib->SaveToBuffer(picture, Quality);
    QByteArray shared;
    if (FQuesDib && !FQuesDib->IsEmpty())
        FQuesDib->SaveDexToBuffer(shared, Quality);
    // Items and buttons go to their own buffer first, so a record that does not fit refuses the
    // whole block before the header is built.
    QByteArray rest;
    TByteWriter rw(rest);
    if (pictureSize == 0 || !WriteItems(rw) || !WriteButtons(rw, FButtons)) {
        LogRefusal(QStringLiteral("not written: a count or a text does not fit the data"));
        return {};
    }
    const QByteArray bank = FQuestions.SaveToBuffer();
    // SaveToBuffer has already logged why the bank failed.
    if (bank.isEmpty())
        return {};
    TExerDataHeader head;
    head.Size6 = pictureSize;
    head.Size10 = uint32_t(shared.size());
    head.ItemCount = uint16_t(FList.size());
    head.ButtonCount = uint16_t(FButtons.size());
    head.Strips = FDib->SubImageCount();
    // The scale is rounded and kept within 1..65535; for example, 0.4 becomes 1.
    head.Scale = uint16_t(std::clamp(Round(FDibScale), 1, int32_t(UINT16_MAX)));
    QByteArray out;
    TByteWriter w(out);
    // The order after the header (colour, picture, shared picture, rest, bank) is the order
    // SetDataBuffer reads.
    WriteExerDataHeader(w, "RVKQE", head);
    w.U32(FButtonTextColor);
    w.Bytes(picture);
    w.Bytes(shared);
    w.Bytes(rest);
    w.Bytes(bank);
    return out;
}

bool TExerQuestionerModel::SetDataBuffer(const uint8_t* Buf, size_t Size)
{
    if (!Buf || Size == 0) {
        // Null or empty data clears the exercise and reports failure.
        ClearAll();
        UpdateControl();
        return false;
    }
    TByteReader r(Buf, Size);
    TExerDataHeader head;
    if (!ReadExerDataHeader(r, { QStringLiteral("RVJ"), QStringLiteral("WQXQE"), QStringLiteral("RVKQE") }, kWhat, head))
        return false;
    const bool old = head.Version < 3;
    // Versions 1 and 2 carry no colour field, so the current colour is kept.
    const TColor textColour = old ? FButtonTextColor : r.U32();
    TPictureBudget budget;
    std::unique_ptr<TLargeImage> picture
        = r.Err() ? nullptr : ReadPicture(r, head.Strips != 0, head.Size6, kStripLimit, budget);
    if (!picture) {
        LogRefusal(QStringLiteral("the picture does not read"));
        return false;
    }
    std::unique_ptr<TDibObject> shared;
    if (head.Size10 > 0) {
        // Sub gives exactly Size10 bytes, so the shared picture's loader cannot read into the
        // records that follow; an exception from it counts as a failed read.
        TByteReader part = r.Sub(head.Size10);
        shared = std::make_unique<TDibObject>(true);
        try {
            if (r.Err() || !shared->LoadFromBuffer(part, &budget))
                shared.reset();
        } catch (const std::exception&) {
            shared.reset();
        }
        if (!shared) {
            LogRefusal(QStringLiteral("the button picture does not read"));
            return false;
        }
    }
    std::vector<std::unique_ptr<TExerComplexItem>> items;
    if (!ReadItemRecords(r, head.ItemCount, items)) {
        LogRefusal(QStringLiteral("%1 item records do not fit the data").arg(head.ItemCount));
        return false;
    }
    // A picture of a button's own is passed over: every button shows the
    // shared one.
    std::vector<std::unique_ptr<TExerPicMatchButton>> buttons;
    // Old data is read in the short button form.
    if (!ReadButtons(this, r, head.ButtonCount, old, budget, true, kWhat, buttons))
        return false;
    TExerQuestionList bank;
    // The bank is read into a local list, so its failure also leaves the exercise as it was.
    if (!bank.LoadFromBuffer(r)) {
        LogRefusal(QStringLiteral("the question bank does not read"));
        return false;
    }

    // Everything read: the exercise takes it.
    ClearAll();
    FOldVersion = old;
    FButtonTextColor = textColour;
    FDib = std::move(picture);
    // A stored scale of 0 is treated as 1.
    FDibScale = head.Scale == 0 ? 1 : head.Scale;
    // The view scrolls back to the top of the content.
    FOrigin = { 0, 0 };
    FQuesDib = std::move(shared);
    TakeItems(items);
    for (auto& button : buttons) {
        // Buttons from old data show two frames, matching FFrameCount below.
        if (old)
            button->SetFrames(2);
        button->SetSharedPicture(FQuesDib.get());
        button->SetWrongBitmap(FWrongBitmap);
        FButtons.push_back(std::move(button));
    }
    if (old)
        FFrameCount = 2;
    // The loaded bank moves in; the local now holds the old list, which is freed on return.
    FQuestions.Swap(bank);
    UpdateScrollbar();
    LayoutConnectors();
    FState = TExerciseState::esDoing;
    DoRefreshEvent();
    return true;
}

// --- drawing and input -----------------------------------------------------------------------

void TExerQuestionerModel::DrawControl(TDibCanvas& ACanvas)
{
    TExerComplexModel::DrawControl(ACanvas);
    // Buttons are drawn in content coordinates shifted up by the scroll origin.
    const int32_t orgY = Round(FOrigin.Y);
    for (const auto& b : FButtons) {
        b->Draw(ACanvas, orgY);
        ACanvas.SetFont(FButtonFont);
        const TRect r = b->Region();
        const float w = ACanvas.TextWidth(b->Text());
        const float h = ACanvas.TextHeight();
        // The label is centred in the button: with a region 100 wide and text 20 wide, it starts
        // 40 from the left.
        TextOut(ACanvas, float(r.Left) + (float(r.Width()) - w) / 2, float(r.Top - orgY) + (float(r.Height()) - h) / 2,
            b->Text(), FButtonFont.Style(), ColorToAlphaColor(FButtonTextColor));
    }
}

bool TExerQuestionerModel::MouseDown(TShiftState Shift, float X, float Y)
{
    const bool result = TExerComplexModel::MouseDown(Shift, X, Y);
    // Button hit tests use content coordinates; the topmost button takes the press, and the
    // display refreshes only while the exercise is being done.
    const float cy = Y + FOrigin.Y;
    for (auto it = FButtons.rbegin(); it != FButtons.rend(); ++it)
        if ((*it)->MouseDown(X, cy)) {
            if (FState == TExerciseState::esDoing)
                DoRefreshEvent();
            return true;
        }
    return result;
}

int32_t TExerQuestionerModel::MouseMove(TShiftState Shift, float X, float Y)
{
    if (FindButtonAt(X, Y + FOrigin.Y))
        return 4;
    return TExerComplexModel::MouseMove(Shift, X, Y);
}

bool TExerQuestionerModel::MouseUp(TShiftState Shift, float X, float Y)
{
    const float cy = Y + FOrigin.Y;
    // Buttons get the release in order until one reports a click on a question while OnClick is
    // set; the loop then stops, so later buttons do not see this release.
    for (const auto& b : FButtons)
        if (b->MouseUp(X, cy) && OnClick)
            if (TExerQuestionItem* q = QuestionOf(*b)) {
                OnClick(this, q);
                break;
            }
    if (FState != TExerciseState::esDoing)
        DoRefreshEvent();
    return TExerComplexModel::MouseUp(Shift, X, Y);
}

// --- scores --------------------------------------------------------------------------------------

float TExerQuestionerModel::Done()
{
    // With no buttons the score is 0 and the state does not change.
    if (FButtons.empty())
        return 0;
    int32_t counted = 0;
    int32_t right = 0;
    // Only buttons that name a question count, and two buttons naming the same question count it
    // twice. For example, 3 counted and 2 right gives about 0.667; each wrong one is marked.
    for (const auto& b : FButtons) {
        const TExerQuestionItem* q = QuestionOf(*b);
        if (!q)
            continue;
        ++counted;
        if (q->Check())
            ++right;
        else
            b->SetWrong(true);
    }
    FState = TExerciseState::esDone;
    DoRefreshEvent();
    return counted == 0 ? 0 : float(right) / float(counted);
}

void TExerQuestionerModel::Answer()
{
    // Fills every question in the bank with its first accepted answer, including questions no
    // button names; a question with no answers gets an empty one.
    for (int32_t i = 0; i < QuestionCount(); ++i) {
        TExerQuestionItem* q = GetQuestion(i);
        q->CurrentAnswer = q->Answers.isEmpty() ? QString() : q->Answers.first();
    }
    FState = TExerciseState::esAnswered;
    DoRefreshEvent();
}

void TExerQuestionerModel::ReDo()
{
    // Clears the wrong marks, and clears answers only of questions that some button names.
    for (const auto& b : FButtons) {
        b->SetWrong(false);
        if (TExerQuestionItem* q = QuestionOf(*b))
            q->CurrentAnswer.clear();
    }
    FState = TExerciseState::esDoing;
    DoRefreshEvent();
}

} // namespace mirelo
