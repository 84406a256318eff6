// The operations scene scripts call: the pen, text in an object's font,
// scrolling, frame ranges, lists and tables, sounds, the drawn cursor, the
// host's data and queries, the scene folder and procedures.
//
// Most operations find what the object they are given can do through the kind
// interfaces (engine/kind_services.h) and hand the work on; an object without
// the capability is passed over quietly, as scripts expect.

#include "engine/vx_scene.h"

#include "engine/engine_log.h"
#include "engine/kind_services.h"
#include "engine/sound_manager.h"
#include "engine/vx_group.h"
#include "engine/vx_procedures.h"
#include "engine/vx_sound_entry.h"
#include "graphics/dib_canvas.h"
#include "graphics/dib_font.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "odf/odf_comps.h"
#include "odf/odf_file.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/font.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace mirelo {

// Carries out the operations scene scripts call on objects and on the scene itself. Each operation
// finds an object's capabilities by dynamic_cast to kind interfaces; where several are tried, the
// first match in a fixed order wins, and otherwise the scene does the work itself or nothing
// happens. Drawing that no background object handles goes to a canvas the scene creates on first
// use and resizes to its view, always between BeginScene and EndScene. The pen point GraphX,
// GraphY moves with each move, path, line, bar and ellipse call. Sounds are kept as a list of
// entries played through the sound manager, whose stop and play callbacks lead back into the scene
// and the owning objects, and host queries give defaults when refused in the background or when no
// handler is set.
void TVXScene::TCanvasDeleter::operator()(TDibCanvas* canvas) const { delete canvas; }

namespace {

// A null object gives null, and so does an object that does not implement T; this is how the
// operations pass over objects lacking a capability.
template <class T> T* As(TVXObjBase* obj) { return obj ? dynamic_cast<T*>(obj) : nullptr; }

template <class T> const T* As(const TVXObjBase* obj) { return obj ? dynamic_cast<const T*>(obj) : nullptr; }

// Draws on the context between BeginScene and EndScene (which nest).
template <class Fn> void OnContext(TDibCanvas& canvas, Fn&& fn)
{
    TVXDibContext* ctx = canvas.Context();
    // Without a context, or when BeginScene fails, fn is not run; EndScene is called only after a
    // successful BeginScene.
    if (!ctx || !ctx->BeginScene())
        return;
    fn(*ctx);
    ctx->EndScene();
}

TFontStyles StylesOf(const TVXKindFont& font, bool withUnderline)
{
    TFontStyles styles = 0;
    if (font.Bold)
        styles |= fsBold;
    if (font.Italic)
        styles |= fsItalic;
    // Underline is applied only when asked for. Text output asks for it only for label objects,
    // and measuring never does.
    if (withUnderline && font.Underline)
        styles |= fsUnderline;
    return styles;
}

void ApplyFont(TDibCanvas& canvas, const TVXKindFont& font, bool withUnderline)
{
    // Bitmap-font drawing is turned off, so the canvas draws with the system font set here.
    canvas.SetUseDibFont(false);
    TFont& f = canvas.Font();
    f.SetFamily(font.Name);
    f.SetSize(float(font.Size));
    f.SetStyle(StylesOf(font, withUnderline));
    canvas.UpdateFont();
}

} // namespace

TDibCanvas& TVXScene::Canvas()
{
    // The canvas is made at least 1 by 1, so a view that is not yet sized still gets one; a 0 by
    // 600 view gives 1 by 600.
    const int32_t w = std::max(FViewWidth, 1);
    const int32_t h = std::max(FViewHeight, 1);
    if (!FCanvas) {
        FCanvas.reset(new TDibCanvas(TCanvasQuality::HighQuality));
        FCanvas->SetScaleFactor(1);
        FCanvas->SetCanvasSize(w, h);
    } else if ((FViewWidth > 0 && FCanvas->CanvasWidth() != FViewWidth)
        || (FViewHeight > 0 && FCanvas->CanvasHeight() != FViewHeight)) {
        FCanvas->SetCanvasSize(w, h);
    }
    return *FCanvas;
}

// ---- Pen ----

void TVXScene::MoveTo(TVXObjBase* obj, float x, float y)
{
    // Only the first interface matched in this order gets the move, and the pen point moves even
    // for an object that matches none.
    if (auto* bg = As<IVXBackgroundKind>(obj))
        bg->MoveTo(x, y);
    else if (auto* sprite = As<IVXSpriteKind>(obj))
        sprite->MoveTo(x, y);
    else if (auto* spriteEx = As<IVXSpriteExKind>(obj))
        spriteEx->MoveTo(x, y);
    else if (auto* button = As<IVXMovingButtonKind>(obj))
        button->MoveTo(x, y);
    GraphX = x;
    GraphY = y;
}

void TVXScene::PathTo(TVXObjBase* obj, float x, float y)
{
    if (auto* sprite = As<IVXSpriteKind>(obj))
        sprite->PathTo(x, y);
    else if (auto* spriteEx = As<IVXSpriteExKind>(obj))
        spriteEx->PathTo(x, y);
    else if (auto* button = As<IVXMovingButtonKind>(obj))
        button->PathTo(x, y);
    else if (auto* mover = As<IVXPathMoverKind>(obj))
        mover->PathTo(x, y);
    GraphX = x;
    GraphY = y;
}

void TVXScene::LineTo(TVXObjBase* obj, float x, float y)
{
    if (auto* bg = As<IVXBackgroundKind>(obj)) {
        bg->LineTo(x, y);
    } else {
        // Other objects draw straight on the scene canvas from the previous pen point, with the
        // pen's width and colour; a negative opacity is drawn as 0.
        const float x0 = GraphX;
        const float y0 = GraphY;
        OnContext(Canvas(), [&](TVXDibContext& ctx) {
            ctx.Line(x0, y0, x, y, float(GraphWidth), GraphColor, uint16_t(std::max<int16_t>(GraphOpacity, 0)));
        });
    }
    GraphX = x;
    GraphY = y;
}

void TVXScene::BarTo(TVXObjBase* obj, float x, float y)
{
    if (auto* bg = As<IVXBackgroundKind>(obj)) {
        bg->BarTo(x, y);
    } else {
        // Corners in any order fill the same rectangle.
        const TRectF rect {std::min(GraphX, x), std::min(GraphY, y), std::max(GraphX, x), std::max(GraphY, y)};
        // From a pen point of (10, 40) to (5, 20), the filled rectangle runs from (5, 20) to (10,
        // 40).
        OnContext(Canvas(), [&](TVXDibContext& ctx) {
            ctx.FillRect(rect, GraphColor, uint16_t(std::max<int16_t>(GraphOpacity, 0)));
        });
    }
    GraphX = x;
    GraphY = y;
}

void TVXScene::EllipseTo(TVXObjBase* obj, float x, float y)
{
    // Only background objects draw an ellipse; for any other object the call just moves the pen.
    if (auto* bg = As<IVXBackgroundKind>(obj))
        bg->ElippseTo(x, y);
    GraphX = x;
    GraphY = y;
}

void TVXScene::DrawObjectOn(TVXObjBase* obj, TVXObjBase* drawObj, bool useLocal)
{
    // A background target and an object to draw are both needed; otherwise nothing happens.
    if (auto* bg = As<IVXBackgroundKind>(obj); bg && drawObj)
        bg->DrawObject(drawObj, useLocal);
}

void TVXScene::SetGraphAttr(TVXObjBase* obj, uint32_t color, int16_t width)
{
    GraphColor = color;
    // A width of 0 or below becomes 1, so -3 gives 1, and the background receives that adjusted
    // width rather than the one passed in.
    GraphWidth = width <= 0 ? int16_t(1) : width;
    if (auto* bg = As<IVXBackgroundKind>(obj))
        bg->SetGraphAttr(color, GraphWidth);
}

void TVXScene::SetGraphOpacity(TVXObjBase* obj, int16_t merge)
{
    (void)obj;
    // The value is kept for the scene's own line and bar drawing, where negative values are drawn
    // as 0.
    GraphOpacity = merge;
}

void TVXScene::DrawDibItem(int32_t id)
{
    TDibObject* dib = GetDib(id);
    if (!dib)
        return;
    const float x = GraphX;
    const float y = GraphY;
    // The item is drawn at the current pen point, and the pen does not move.
    OnContext(Canvas(), [&](TVXDibContext& ctx) { ctx.DrawDib(dib, x, y, 100); });
}

void TVXScene::DrawPictureAt(const TDibObject* dib, int32_t x, int32_t y)
{
    // Null or empty pictures are skipped.
    if (!dib || dib->IsEmpty())
        return;
    OnContext(Canvas(), [&](TVXDibContext& ctx) { ctx.DrawDib(dib, float(x), float(y), 100); });
}

// ---- Text ----

int32_t TVXScene::DATextOut(TVXObjBase* obj, int32_t x, int32_t y, const QString& text)
{
    if (auto* dibFontObj = As<IVXDibFontKind>(obj)) {
        // A bitmap-font object is activated first, and its face is set up with the object's
        // colour, outline and shadow before the text is written at the given point.
        dibFontObj->SetActive(true);
        const TVXKindFont font = dibFontObj->KindFont();
        if (TDibFont* face = font.Font) {
            face->SetFontColor(font.Color);
            face->SetOutline(font.Outline);
            face->SetOutlineColor(font.OutColor);
            face->SetShadow(font.Shadow);
            face->SetShadowColor(font.ShadColor);
            TDibCanvas& canvas = Canvas();
            if (canvas.BeginScene()) {
                face->WriteText(float(x), float(y), text, canvas.Canvas());
                canvas.EndScene();
            }
        }
        // The result is always 0.
        return 0;
    }
    auto* fontObj = As<IVXFontKind>(obj);
    if (!fontObj)
        return 0;
    // A label's or text field's own bitmap font is not used for output.
    const TVXKindFont font = fontObj->KindFont();
    TDibCanvas& canvas = Canvas();
    // Underline applies only when the object is a label.
    ApplyFont(canvas, font, As<IVXLabelKind>(obj) != nullptr);
    canvas.SetTextColor(font.Color);
    if (canvas.BeginScene()) {
        canvas.TextOut(float(x), float(y), text);
        canvas.EndScene();
    }
    return 0;
}

namespace {

enum class TMeasure { Width, Height };

} // namespace

static int32_t MeasureText(TVXScene& scene, TVXObjBase* obj, const QString& text, TMeasure what)
{
    // Bitmap-font objects measure with their face: width is rounded, height is the face's own
    // integer height, and a missing face measures 0.
    if (auto* dibFontObj = As<IVXDibFontKind>(obj)) {
        dibFontObj->SetActive(true);
        TDibFont* face = dibFontObj->KindFont().Font;
        if (!face)
            return 0;
        return what == TMeasure::Width ? Round(face->TextWidth(text)) : face->TextHeight();
    }
    auto* fontObj = As<IVXFontKind>(obj);
    if (!fontObj)
        return 0;
    TVXKindFont font = fontObj->KindFont();
    // A font object set to use its bitmap font but lacking a face is told its font changed and is
    // read again; if it still has no face, it measures 0.
    if (font.UseDibFont) {
        if (!font.Font) {
            obj->DibFontChanged();
            font = fontObj->KindFont();
        }
        if (!font.Font)
            return 0;
        return what == TMeasure::Width ? Round(font.Font->TextWidth(text)) : font.Font->TextHeight();
    }
    // Otherwise the scene canvas takes the object's system font without underline and measures
    // with it, and that font stays set on the scene canvas afterwards.
    TDibCanvas& canvas = scene.Canvas();
    ApplyFont(canvas, font, false);
    return Round(what == TMeasure::Width ? canvas.TextWidth(text) : canvas.TextHeight());
}

int32_t TVXScene::DATextWidth(TVXObjBase* obj, const QString& text)
{
    return MeasureText(*this, obj, text, TMeasure::Width);
}

int32_t TVXScene::DATextHeight(TVXObjBase* obj, const QString& text)
{
    return MeasureText(*this, obj, text, TMeasure::Height);
}

std::unique_ptr<TDibObject> TVXScene::CreateDibFromText(TVXObjBase* obj, const QString& st, uint32_t color)
{
    // A null object gives no picture; an object without a font gives an empty one.
    if (!obj)
        return nullptr;
    auto dib = std::make_unique<TDibObject>(true);
    auto* fontObj = As<IVXFontKind>(obj);
    if (!fontObj)
        return dib;
    // One space is added on each side before measuring and drawing, so "Go" is drawn as " Go ".
    const QString text = QStringLiteral(" ") + st + QStringLiteral(" ");
    // The size comes from the same measuring as DATextWidth and DATextHeight, and a size of zero
    // leaves the picture empty.
    const int32_t w = DATextWidth(obj, text);
    const int32_t h = DATextHeight(obj, text);
    if (w <= 0 || h <= 0)
        return dib;
    // A separate canvas of exactly the text's size is drawn on, so the scene canvas is left alone.
    TDibCanvas canvas(TCanvasQuality::HighQuality);
    canvas.SetScaleFactor(1);
    canvas.SetCanvasSize(w, h);
    // The canvas limits sizes; the picture keeps the text's own size.
    if (!canvas.Context() || !canvas.Bitmap())
        return dib;
    canvas.Clear();
    if (auto* dibFontObj = As<IVXDibFontKind>(obj)) {
        dibFontObj->SetActive(true);
        if (TDibFont* face = dibFontObj->KindFont().Font) {
            // The face ends up drawing in the given colour with outline and shadow off.
            face->SetFontColor(0x00FFFFFF);
            face->SetOutline(false);
            face->SetShadow(false);
            face->SetFontColor(color);
            if (canvas.BeginScene()) {
                face->WriteText(0, 0, text, canvas.Canvas());
                canvas.EndScene();
            }
        }
    } else {
        const TVXKindFont font = fontObj->KindFont();
        ApplyFont(canvas, font, As<IVXLabelKind>(obj) != nullptr);
        canvas.SetTextColor(color);
        if (canvas.BeginScene()) {
            canvas.TextOut(0, 0, text);
            canvas.EndScene();
        }
    }
    const TBitmap* bitmap = canvas.Bitmap();
    // The copy is clipped to the smaller of the measured size and the bitmap's actual size on each
    // side.
    dib->AssignBitmap(std::make_unique<TBitmap>(
        bitmap->Copy(0, 0, std::min(w, bitmap->Width()), std::min(h, bitmap->Height()))));
    return dib;
}

// ---- Scrolling ----

namespace {

// The limits of one axis: above 0 becomes 0, then below view - size becomes
// view - size (so a scene smaller than its view ends with a positive offset).
float LimitOffset(float value, int32_t view, int32_t size)
{
    // With a view of 800 and a size of 1000, 50 becomes 0 and -300 becomes -200; with a size of
    // 600, 0 becomes 200.
    if (value > 0)
        value = 0;
    const float low = float(view) - float(size);
    if (value < low)
        value = low;
    return value;
}

} // namespace

void TVXScene::ChangePosition(TPointF pt)
{
    // Objects may leave the list while they move (scripts of theirs run).
    for (size_t i = 0; i < FObjects.size(); ++i)
        FObjects[i]->ChangePosition(pt);
}

void TVXScene::Scroll(TVXObjBase* obj, float dx, float dy)
{
    if (Designing)
        return;
    // Scroll boxes scroll themselves, horizontally only and by the rounded dx; the scene's offsets
    // and macro are left untouched.
    if (auto* box = As<IVXScrollboxKind>(obj)) {
        box->Scroll(float(Round(dx)), 0);
        return;
    }
    // Scrolling by dx moves the offset by -dx within the limits. At -100 with dx 150, a view of
    // 800 and a width of 1000, the offset becomes -200 and the objects move by -100.
    const float newX = LimitOffset(PositionX - dx, FViewWidth, FWidth);
    const float newY = LimitOffset(PositionY - dy, FViewHeight, FHeight);
    const TPointF d {newX - PositionX, newY - PositionY};
    PositionX = newX;
    PositionY = newY;
    // The objects and the scroll macro get the change actually made, not the change asked for.
    ChangePosition(d);
    FEventValue1 = d.X;
    FEventValue2 = d.Y;
    RunSceneMacro(SceneMacro::OnScroll);
    ResetCursor();
    NeedDrawNow = true;
}

void TVXScene::ScrollTo(TVXObjBase* obj, float x, float y) { Scroll(obj, PositionX + x, PositionY + y); }

void TVXScene::SetPositionX(float value)
{
    // Unlike Scroll, this runs no macro and requests no redraw, though the objects still move by
    // the clamped change.
    const float newX = LimitOffset(value, FViewWidth, FWidth);
    const float d = newX - PositionX;
    PositionX = newX;
    ChangePosition({d, 0});
}

void TVXScene::SetPositionY(float value)
{
    const float newY = LimitOffset(value, FViewHeight, FHeight);
    const float d = newY - PositionY;
    PositionY = newY;
    ChangePosition({0, d});
}

// ---- Frame ranges ----

void TVXScene::PlayFrames(TVXObjBase* obj, int32_t start, int32_t stop)
{
    if (auto* sprite = As<IVXSpriteKind>(obj)) {
        // For sprites, a start of 0 or below means the current frame and a stop of 0 or below
        // means frame 1; dialogs get both values as passed.
        sprite->SetPlayFrom(start > 0 ? start : sprite->CurrentFrame());
        sprite->SetPlayTo(stop > 0 ? stop : 1);
        sprite->Reset();
    } else if (auto* spriteEx = As<IVXSpriteExKind>(obj)) {
        spriteEx->SetPlayFrom(start > 0 ? start : spriteEx->CurrentFrame());
        spriteEx->SetPlayTo(stop > 0 ? stop : 1);
        spriteEx->Restart();
    } else if (auto* dialog = As<IVXDialogKind>(obj)) {
        dialog->Play(start, stop);
    }
}

void TVXScene::PlayFramesEx(TVXObjBase* obj, int32_t start, int32_t stop)
{
    auto* sprite = As<IVXSpriteKind>(obj);
    // Objects that are not sprites, and sprites without a source frame above 0, play as in
    // PlayFrames.
    if (!sprite || sprite->SourceFrame() <= 0) {
        PlayFrames(obj, start, stop);
        return;
    }
    // Frame numbers count from the source frame: with source frame 5, start 2 and stop 3 play
    // frames 6 to 7.
    const int32_t first = sprite->SourceFrame() - 1;
    sprite->SetPlayFrom(start > 0 ? start + first : sprite->CurrentFrame());
    sprite->SetPlayTo((stop > 0 ? stop : 1) + first);
    sprite->Reset();
}

// ---- Lists and tables ----

QString TVXScene::GetItemText(TVXObjBase* obj, int32_t index) const
{
    // Dialogs are asked before string lists; an object of neither kind gives an empty text, and
    // the neighbouring getters give 0 data or icon -1.
    if (auto* dialog = As<IVXDialogKind>(obj))
        return dialog->GetItemText(index);
    if (auto* list = As<IVXStringListKind>(obj))
        return list->GetItemText(index);
    return {};
}

int32_t TVXScene::GetItemData(TVXObjBase* obj, int32_t index) const
{
    if (auto* dialog = As<IVXDialogKind>(obj))
        return dialog->GetItemData(index);
    if (auto* list = As<IVXStringListKind>(obj))
        return list->GetItemData(index);
    return 0;
}

int32_t TVXScene::GetItemIcon(TVXObjBase* obj, int32_t index) const
{
    if (auto* list = As<IVXListBoxKind>(obj))
        return list->GetItemIconIndex(index);
    return -1;
}

int32_t TVXScene::GetItemTrailIcon(TVXObjBase* obj, int32_t index) const
{
    if (auto* list = As<IVXListBoxKind>(obj))
        return list->GetItemTrailIconIndex(index);
    return -1;
}

void TVXScene::executeClear(TVXObjBase* obj)
{
    // Only the first matching kind in this order is cleared, and a sound player is closed instead
    // of cleared.
    if (auto* listBox = As<IVXListBoxKind>(obj)) {
        listBox->Clear();
        // A list box that is also an exercise updates its control after clearing.
        if (auto* exercise = As<IVXExerciseKind>(obj))
            exercise->UpdateControl();
    } else if (auto* mover = As<IVXPathMoverKind>(obj)) {
        mover->Clear();
    } else if (auto* holder = As<IVXExerHolderKind>(obj)) {
        holder->Clear();
    } else if (auto* bg = As<IVXBackgroundKind>(obj)) {
        bg->Clear();
    } else if (auto* particle = As<IVXParticleKind>(obj)) {
        particle->ClearAll();
    } else if (auto* list = As<IVXStringListKind>(obj)) {
        list->Clear();
    } else if (auto* player = As<IVXSoundPlayerKind>(obj)) {
        player->Close();
    }
}

void TVXScene::executeDeleteItem(TVXObjBase* obj, int32_t index)
{
    if (auto* list = As<IVXStringListKind>(obj))
        list->DeleteItem(index);
}

void TVXScene::executeAddItem(TVXObjBase* obj, const QString& text, int32_t data)
{
    if (auto* list = As<IVXStringListKind>(obj))
        list->AddItem(text, data);
}

namespace {

// The open table file of a table object, or none.
TODFFile* OpenTableOf(TVXObjBase* obj)
{
    auto* table = As<IVXTableKind>(obj);
    // An object that is not a table, has no table file, or has an inactive one gives null.
    TODFObj* component = table ? table->TableFile() : nullptr;
    if (!component || !component->Active())
        return nullptr;
    return component->ODF();
}

bool ReportTableWrite(bool ok, const char* what, const TVXObjBase* obj)
{
    // Failures are logged with the object's name, and ok is passed through unchanged.
    if (!ok)
        qCWarning(lcEngine).noquote() << "table write failed:" << what << "of object" << obj->FName;
    return ok;
}

} // namespace

bool TVXScene::executeAppendBlank(TVXObjBase* obj)
{
    TODFFile* file = OpenTableOf(obj);
    // The answer is false both when the object has no open table and when the write fails.
    return file && ReportTableWrite(file->AppendBlank(), "append blank record", obj);
}

bool TVXScene::executeInsertBlank(TVXObjBase* obj)
{
    TODFFile* file = OpenTableOf(obj);
    return file && ReportTableWrite(file->InsertBlank(), "insert blank record", obj);
}

bool TVXScene::executeFlush(TVXObjBase* obj)
{
    TODFFile* file = OpenTableOf(obj);
    return file && ReportTableWrite(file->Flush(), "flush", obj);
}

void TVXScene::executeSort(TVXObjBase* obj)
{
    if (auto* list = As<IVXListBoxKind>(obj))
        list->Sort();
}

void TVXScene::executeEnableItem(TVXObjBase* obj, const QString& itemName, bool enabled)
{
    if (auto* tracker = As<IVXTrackerKind>(obj))
        tracker->EnableItem(itemName, enabled);
}

uint8_t TVXScene::GetODFFieldInfo(TVXObjBase* obj, const QString& name, double& value, QString& text)
{
    // Only objects whose style is the ODF kind and that are tables are asked; all others give 0.
    if (!obj || obj->FStyle != kind::ODF)
        return 0;
    auto* table = As<IVXTableKind>(obj);
    return table ? table->GetField(name, value, text) : 0;
}

void TVXScene::SetODFFieldInfo(TVXObjBase* obj, const QString& name, int32_t value, const QString& text)
{
    if (auto* table = As<IVXTableKind>(obj))
        table->SetField(name, double(value), text);
}

// ---- Sounds ----

int32_t TVXScene::GetSoundName(const QString& name) const
{
    // The first entry whose name matches regardless of case wins, so "Click" finds an entry named
    // "click"; -1 means none matched.
    for (size_t i = 0; i < FSoundEntries.size(); ++i) {
        if (FSoundEntries[i]->SoundName.compare(name, Qt::CaseInsensitive) == 0)
            return int32_t(i);
    }
    return -1;
}

bool TVXScene::QueueSoundItem(int32_t index, TVXObjBase* owner, int32_t id)
{
    // An index without an entry gives false and plays nothing.
    if (!GetSoundEntry(index))
        return false;
    PlaySoundItem(index, owner, id);
    return true;
}

void TVXScene::PlayMSSoundItem(TVXObjBase* obj, int32_t id, int32_t index, bool loop)
{
    if (TSoundEntry* entry = GetSoundEntry(index))
        entry->Play(obj, id, loop);
}

void TVXScene::PlayMSSoundItem(TVXObjBase* obj, int32_t id, const QString& name, bool loop)
{
    // GetSoundName turns the name into an index first.
    PlayMSSoundItem(obj, id, GetSoundName(name), loop);
}

void TVXScene::PlaySoundData(const QByteArray& data, TVXObjBase* obj, int32_t id)
{
    FSoundManager->Play(data, obj, id, false);
}

void TVXScene::StopMSSound()
{
    // The manager's "without loop" stop never tells looping sounds apart:
    // every sound stops, the owned ones with a forced-stop notification.
    FSoundManager->StopAll();
}

void TVXScene::StopSoundOf(TVXObjBase* obj)
{
    // Sound players stop themselves; other objects stop through StopSound.
    if (auto* player = As<IVXSoundPlayerKind>(obj))
        player->Stop();
    else
        StopSound(obj);
}

void TVXScene::SetSoundVolume(TVXObjBase* obj, int32_t id, float volume)
{
    FSoundManager->SetVolume(obj, id, volume);
}

bool TVXScene::PlaySoundFile(const QString& file, bool loop, TVXObjBase* obj, int32_t id)
{
    // Only the file-name part counts: a script names a sound of the scene or
    // data folder, never a place of its own choosing.
    const QString name = platform::ExtractFileName(file);
    // Names that are empty or exactly "." or ".." are refused.
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    std::optional<QString> found;
    // The scene folder is searched before the data folder, empty folder paths are skipped, and the
    // first regular file found is used.
    for (const QString& folder : {ScenePath, DataPath}) {
        if (folder.isEmpty())
            continue;
        const std::optional<QString> path = platform::ResolveInFolder(name, folder);
        if (path && QFileInfo(*path).isFile()) {
            found = path;
            break;
        }
    }
    if (!found)
        return false;
    const int64_t size = QFileInfo(*found).size();
    if (size > kMaxSoundFileSize) {
        qCWarning(lcEngine).noquote() << "sound file refused: too large," << *found << "size" << size << "limit"
                                      << kMaxSoundFileSize;
        return false;
    }
    // The result is the manager's answer.
    return FSoundManager->PlayFile(*found, obj, id, loop);
}

void TVXScene::SoundEnded(TVXObjBase* obj, int32_t id)
{
    if (!obj)
        return;
    // FSounding is cleared before the object's handler runs, so the handler already sees the
    // object as not sounding.
    obj->FSounding = false;
    obj->SoundEnded(id);
}

void TVXScene::ObjPlayed(TVXObjBase* obj, int32_t id)
{
    (void)id;
    if (obj)
        obj->FSounding = true;
}

void TVXScene::ObjStop(TVXObjBase* obj, int32_t id)
{
    if (!obj)
        return;
    // A forced stop also deactivates dialog objects.
    if (obj->FStyle == kind::Dialog)
        obj->SetActive(false);
    obj->FSounding = false;
    obj->SoundEnded(id);
}

void TVXScene::BindSoundNotifications()
{
    // These callbacks hold this scene's pointer and lead the manager's stop, play and forced-stop
    // events into SoundEnded, ObjPlayed and ObjStop.
    FSoundManager->OnStopped = [this](TVXObjBase* obj, int32_t id) { SoundEnded(obj, id); };
    FSoundManager->OnPlay = [this](TVXObjBase* obj, int32_t id) { ObjPlayed(obj, id); };
    FSoundManager->OnForceStop = [this](TVXObjBase* obj, int32_t id) { ObjStop(obj, id); };
}

namespace {

std::unique_ptr<TSoundEntry> NewSoundEntry(TVXScene* scene, QByteArray bytes)
{
    auto entry = std::make_unique<TSoundEntry>();
    entry->SetParent(scene);
    entry->Position = 0;
    entry->SetBuffer(std::move(bytes));
    // The bytes exist only in memory: an entry that dropped them after playing
    // would read other bytes of the scene file back in their place.
    entry->LoadWhenUsed = false;
    return entry;
}

} // namespace

TSoundEntry* TVXScene::AddSound(QByteArray bytes)
{
    // New entries go at the end, so the returned entry has index SoundCount() - 1.
    FSoundEntries.push_back(NewSoundEntry(this, std::move(bytes)));
    return FSoundEntries.back().get();
}

TSoundEntry* TVXScene::InsertSound(QByteArray bytes, int32_t atIndex)
{
    auto entry = NewSoundEntry(this, std::move(bytes));
    TSoundEntry* result = entry.get();
    // The count is read before the new entry is added. With 3 entries, an index of 0 or 1 inserts
    // there and any other index appends.
    if (atIndex >= 0 && atIndex < SoundCount() - 1)
        FSoundEntries.insert(FSoundEntries.begin() + atIndex, std::move(entry));
    else
        FSoundEntries.push_back(std::move(entry));
    return result;
}

void TVXScene::MoveSoundItemUp(int32_t index)
{
    // Index 2 swaps with 1; index 0 cannot move up, and out-of-range indices are ignored.
    if (index >= 1 && index < SoundCount())
        std::swap(FSoundEntries[size_t(index)], FSoundEntries[size_t(index - 1)]);
}

void TVXScene::MoveSoundItemDown(int32_t index)
{
    // The last entry cannot move down.
    if (index >= 0 && index < SoundCount() - 1)
        std::swap(FSoundEntries[size_t(index)], FSoundEntries[size_t(index + 1)]);
}

void TVXScene::RemoveSound(int32_t index)
{
    if (!GetSoundEntry(index))
        return;
    TSoundEntry* doomed = FSoundEntries[size_t(index)].get();
    // Queued plays of the entry are dropped with it.
    std::vector<TSoundItem> items = FSounds->Take();
    for (auto& item : items) {
        if (item.Entry != doomed)
            FSounds->Add(std::move(item));
    }
    FSoundEntries.erase(FSoundEntries.begin() + index);
    // Groups and dialogs are told the removed index after the entry is gone; the group check comes
    // first.
    for (size_t i = 0; i < FObjects.size(); ++i) {
        TVXObjBase* obj = FObjects[i].get();
        if (auto* group = dynamic_cast<TVXObjGroup*>(obj))
            group->SoundRemoved(index);
        else if (auto* dialog = As<IVXDialogKind>(obj))
            dialog->SoundRemoved(index);
    }
}

// ---- Drawn cursor ----

void TVXScene::OnOffCursor(bool visible)
{
    if (OnCRSShow)
        ToHost([this, visible] {
            if (OnCRSShow)
                OnCRSShow(this, visible);
        }, QStringLiteral("a cursor change"));
}

bool TVXScene::CursorVisible() const
{
    // A refused or unhandled query counts as visible.
    if (const_cast<TVXScene*>(this)->RefusedInBackground("the cursor's visibility"))
        return true;
    return OnCRSVisible ? OnCRSVisible(const_cast<TVXScene*>(this)) : true;
}

int32_t TVXScene::CursorCount() const
{
    // A refused or unhandled query answers 2.
    if (const_cast<TVXScene*>(this)->RefusedInBackground("the cursor count"))
        return 2;
    return OnCRSCount ? OnCRSCount(const_cast<TVXScene*>(this)) : 2;
}

int32_t TVXScene::AddCursor(int32_t dibId, int32_t frameCount, int32_t speed, int32_t hotX, int32_t hotY)
{
    // The result is -1 when there is no handler, the call is refused, or the picture id is
    // unknown. Otherwise it is whatever id the handler sets, still -1 if the handler sets none.
    if (!OnCRSAdd || RefusedInBackground("a new cursor"))
        return -1;
    TDibObject* dib = GetDib(dibId);
    if (!dib)
        return -1;
    int32_t id = -1;
    OnCRSAdd(this, dib, frameCount, speed, hotX, hotY, id);
    return id;
}

void TVXScene::ReplaceCursor(int32_t id, int32_t dibId, int32_t frameCount, int32_t speed, int32_t hotX, int32_t hotY)
{
    if (!OnCRSReplace)
        return;
    ToHost([=, this] {
        if (!OnCRSReplace)
            return;
        // The picture is looked up only when the posted call runs, and the replacement is skipped
        // if the picture is gone by then.
        if (TDibObject* dib = GetDib(dibId))
            OnCRSReplace(this, id, dib, frameCount, speed, hotX, hotY);
    }, QStringLiteral("a cursor change"));
}

// ---- Application data and queries ----

void TVXScene::SetAppData(int32_t appId, int32_t appValue)
{
    TSceneLock lock(Monitor());
    // Nothing runs before the scene is ready or when it has no application macro.
    if (!FSceneReady || !SceneMacro(SceneMacro::OnApp))
        return;
    FEventValue1 = appId;
    FEventValue2 = appValue;
    // The string is cleared so the macro does not see a previous event's text.
    FEventString.clear();
    RunSceneMacro(SceneMacro::OnApp);
}

int32_t TVXScene::SetAppDataEx(int32_t appId, int32_t appValue)
{
    TSceneLock lock(Monitor());
    if (!FSceneReady || !SceneMacro(SceneMacro::OnApp))
        return 0;
    SetAppData(appId, appValue);
    // The answer is FEventValue2 as the macro left it, rounded, so a macro can reply by setting
    // it; 0 means the macro could not run.
    return Round(FEventValue2);
}

void TVXScene::SetAppString(int32_t appId, const QString& appStr)
{
    TSceneLock lock(Monitor());
    if (!FSceneReady || !SceneMacro(SceneMacro::OnApp))
        return;
    FEventValue1 = appId;
    FEventValue2 = 0;
    FEventString = appStr;
    RunSceneMacro(SceneMacro::OnApp);
}

double TVXScene::QueryValue(const QString& id) const
{
    double value = 0;
    // Refused or unanswered queries give 0, and QueryString likewise gives an empty string.
    if (const_cast<TVXScene*>(this)->RefusedInBackground("QueryValue"))
        return value;
    if (OnQueryValue)
        OnQueryValue(const_cast<TVXScene*>(this), id, value);
    return value;
}

QString TVXScene::QueryString(const QString& id) const
{
    QString value;
    if (const_cast<TVXScene*>(this)->RefusedInBackground("QueryString"))
        return value;
    if (OnQueryString)
        OnQueryString(const_cast<TVXScene*>(this), id, value);
    return value;
}

int32_t TVXScene::RequireBuffer(int32_t id, int32_t data)
{
    if (!OnRequireBuffer || RefusedInBackground("RequireBuffer"))
        return 0;
    QByteArray buffer = OnRequireBuffer(this, id, data);
    // An empty buffer, or a scene without a script handle table, gives 0; otherwise the result is
    // the handle from AdoptDataBuffer.
    if (buffer.isEmpty())
        return 0;
    if (!ScriptData) {
        qCWarning(lcEngine).noquote() << "host buffer dropped: the scene" << SceneFilename
                                      << "has no script handle table, buffer id" << id << "size" << buffer.size();
        return 0;
    }
    return ScriptData->AdoptDataBuffer(std::move(buffer));
}

// ---- Scene folder and procedures ----

bool TVXScene::ChangeScenePath(const QString& path)
{
    QString name = path;
    // Backslashes become slashes, so "maps\level" is read as "maps/level".
    name.replace(u'\\', u'/');
    // A path that starts with a slash, or has a colon as its second character as in "C:/x", counts
    // as absolute and is refused below.
    const bool absolute = name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':');
    QStringList roots = platform::ContentRoots();
    // When there are no content roots, the data folder serves as the only root.
    if (roots.isEmpty() && !DataPath.isEmpty())
        roots << DataPath;
    std::optional<QString> resolved;
    // Only relative, non-empty names are resolved, and only when a data folder is set.
    if (!absolute && !DataPath.isEmpty() && !name.isEmpty())
        resolved = platform::ResolveContentPath(name, DataPath, roots);
    if (!resolved) {
        qCWarning(lcEngine).noquote() << "scene folder refused:" << path << "of scene" << SceneFilename
                                      << "is not a folder name inside the content folders";
        return false;
    }
    if (!QFileInfo(*resolved).isDir()) {
        qCWarning(lcEngine).noquote() << "scene folder refused:" << *resolved << "of scene" << SceneFilename
                                      << "does not exist";
        return false;
    }
    // The folder is stored with a trailing path delimiter.
    ScenePath = platform::IncludeTrailingPathDelimiter(*resolved);
    return true;
}

TProcedureInfo* TVXScene::AddProcedure(const QString& declare)
{
    // Adding means inserting at the current end of the list.
    return InsertProcedure(declare, FProcList->Count());
}

TProcedureInfo* TVXScene::InsertProcedure(const QString& declare, int32_t atIndex)
{
    // An index outside the list appends.
    if (atIndex < 0 || atIndex > FProcList->Count())
        atIndex = FProcList->Count();
    return FProcList->InsertProcedure(declare, atIndex);
}

} // namespace mirelo
