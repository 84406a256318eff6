/*
 * Runs an object's event scripts and reads, writes, copies and renames them. Each DoOn handler
 * checks that its slot holds a list and that the object has a scene. It then stores the event's
 * data in the scene's shared fields (FEventValue1 to 3, FEventString, EventObject) and calls
 * RunEvent, which does nothing while the scene is designing or has no script runner. Every change
 * to a fixed slot goes through ReplaceMacro, which keeps a replaced list alive while this object
 * runs a script and rebuilds the FEventSlots mask. A stored script section is a 16-bit count, then
 * records of a code byte, a 16-bit length that counts a trailing zero, and the text.
 */
#include "engine/vx_obj_events.h"

#include "base/general_types.h"
#include "base/viet_codes.h"
#include "engine/engine_log.h"
#include "engine/script_runner.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "platform/exceptions.h"
#include "platform/locale_services.h"
#include "platform/stream.h"

namespace mirelo {

// A linear search of EventSlotCodes. For example, code 11 (ecProc) gives slot 0, and code 15 gives
// -1 because no slot holds it.
int32_t EventSlotOfCode(int32_t code)
{
    for (int32_t slot = 0; slot < EventSlotCount; ++slot) {
        if (EventSlotCodes[size_t(slot)] == code)
            return slot;
    }
    return -1;
}

// The weights are added, so left plus bottom gives 1 + 8 = 9.
int32_t CollideEdgeNumber(TCollideEdges edges)
{
    int32_t n = 0;
    if (edges & ceLeft)
        n += 1;
    if (edges & ceRight)
        n += 2;
    if (edges & ceTop)
        n += 4;
    if (edges & ceBottom)
        n += 8;
    return n;
}

namespace {

constexpr int32_t slotOf(TVXEventSlot slot)
{
    return int32_t(slot);
}

// The number of bytes after the current position. Every read check compares against it before
// reading.
int64_t Remaining(TStream& stream)
{
    return stream.Size() - stream.Position();
}

} // namespace

// ---- Running ----

void TVXObjBase::RunEvent(int32_t slot, int32_t style)
{
    TMacroList* list = EventMacro(slot);
    TVXScene* scene = FParent;
    if (!list || !scene || scene->Designing)
        return;
    TScriptRunner* runner = scene->ScriptRunner();
    if (!runner)
        return;
    // Objects a script removes are freed only after the outermost run, and a
    // list the script replaces lives until then.
    scene->EnterRun();
    // Runs nest: a script that fires another event of this object raises the count again. Retired
    // lists are dropped only when the outermost run returns, when no runner still walks them.
    ++FRunningScripts;
    runner->Execute(*list, this, style);
    if (--FRunningScripts == 0)
        FRetiredMacros.clear();
    scene->LeaveRun();
}

// The old list is kept only while a run is in progress; otherwise the assignment destroys it. The
// mask is then rebuilt from every fixed slot, with bit i set when slot i holds a list. For
// example, lists in Proc and Click alone give 0b11 = 3.
void TVXObjBase::ReplaceMacro(std::unique_ptr<TMacroList>& slot, std::unique_ptr<TMacroList> list)
{
    if (FRunningScripts > 0 && slot)
        FRetiredMacros.push_back(std::move(slot));
    slot = std::move(list);
    static_assert(EventSlotCount <= 32, "one bit per event slot");
    FEventSlots = 0;
    for (size_t i = 0; i < FMacros.size(); ++i)
        FEventSlots |= FMacros[i] ? 1u << i : 0u;
}

void TVXObjBase::DoOnClick()
{
    // Click can be switched off by EnableClickEvent, and both event values are zeroed before the
    // run.
    if (!EnableClickEvent || !EventMacro(slotOf(TVXEventSlot::Click)) || !FParent)
        return;
    FParent->FEventValue1 = 0;
    FParent->FEventValue2 = 0;
    RunEvent(slotOf(TVXEventSlot::Click), ecClick);
}

void TVXObjBase::DoOnMove(double dx, double dy, bool pathEnded)
{
    if (!EventMacro(slotOf(TVXEventSlot::Move)))
        return;
    // The scene is checked only for storing the values, since RunEvent returns anyway without one.
    // EventValue3 is 1 once the path has ended.
    if (FParent) {
        FParent->FEventValue1 = dx;
        FParent->FEventValue2 = dy;
        FParent->FEventValue3 = pathEnded ? 1 : 0;
    }
    RunEvent(slotOf(TVXEventSlot::Move), ecMove);
}

void TVXObjBase::DoOnEnd()
{
    if (!EnableEndEvent || !EventMacro(slotOf(TVXEventSlot::End)) || !FParent)
        return;
    FParent->FEventValue1 = 0;
    FParent->FEventValue2 = 0;
    RunEvent(slotOf(TVXEventSlot::End), ecEnd);
}

void TVXObjBase::DoOnMouseDown(float x, float y)
{
    // Runs only while FLeftDown is set.
    if (!FLeftDown || !EventMacro(slotOf(TVXEventSlot::MouseDown)) || !FParent)
        return;
    FParent->FEventValue1 = x;
    FParent->FEventValue2 = y;
    RunEvent(slotOf(TVXEventSlot::MouseDown), ecMouseDown);
}

void TVXObjBase::DoOnMouseUp(float x, float y)
{
    if (!EventMacro(slotOf(TVXEventSlot::MouseUp)) || !FParent)
        return;
    FParent->FEventValue1 = x;
    FParent->FEventValue2 = y;
    RunEvent(slotOf(TVXEventSlot::MouseUp), ecMouseUp);
}

void TVXObjBase::DoOnCollide(TVXObjBase* other, TCollideEdges edges)
{
    if (!EnableCollideEvent || !EventMacro(slotOf(TVXEventSlot::Collide)) || !FParent)
        return;
    // EventObject is the object hit and EventValue2 the edge number. EventValue1 is left as the
    // last event set it.
    FParent->EventObject = other;
    FParent->FEventValue2 = CollideEdgeNumber(edges);
    RunEvent(slotOf(TVXEventSlot::Collide), ecCollide);
}

void TVXObjBase::DoOnDrop(TVXObjBase* target)
{
    if (!EventMacro(slotOf(TVXEventSlot::Drop)) || !FParent)
        return;
    FParent->EventObject = target;
    FParent->FEventValue2 = 0;
    RunEvent(slotOf(TVXEventSlot::Drop), ecDrop);
}

void TVXObjBase::SoundEnded(int32_t soundId)
{
    if (!EventMacro(slotOf(TVXEventSlot::SoundEnd)) || !FParent)
        return;
    // Only EventValue1 is set, to the sound's id.
    FParent->FEventValue1 = soundId;
    RunEvent(slotOf(TVXEventSlot::SoundEnd), ecSoundEnd);
}

void TVXObjBase::DoOnShow()
{
    if (!EventMacro(slotOf(TVXEventSlot::Show)) || !FParent)
        return;
    FParent->FEventValue1 = 0;
    FParent->FEventValue2 = 0;
    RunEvent(slotOf(TVXEventSlot::Show), ecShow);
}

void TVXObjBase::DoOnHide()
{
    if (!EventMacro(slotOf(TVXEventSlot::Hide)) || !FParent)
        return;
    FParent->FEventValue1 = 0;
    FParent->FEventValue2 = 0;
    RunEvent(slotOf(TVXEventSlot::Hide), ecHide);
}

void TVXObjBase::DoOnMouseOver()
{
    // This handler, like MouseLeave, Draw, BeforeDraw, User and Proc, sets no event values. Their
    // scripts see whatever the previous event left, and RunEvent's own checks are the only guard.
    RunEvent(slotOf(TVXEventSlot::MouseOver), ecMouseOver);
}

void TVXObjBase::DoOnMouseLeave()
{
    RunEvent(slotOf(TVXEventSlot::MouseLeave), ecMouseLeave);
}

void TVXObjBase::DoOnMouseWheel(float x, float y, int32_t delta)
{
    if (!EventMacro(slotOf(TVXEventSlot::MouseWheel)) || !FParent)
        return;
    FParent->FEventValue1 = x;
    FParent->FEventValue2 = y;
    // The wheel delta reaches the script as a decimal string, so -120 becomes "-120".
    FParent->FEventString = QString::number(delta);
    RunEvent(slotOf(TVXEventSlot::MouseWheel), ecMouseWheel);
}

void TVXObjBase::DoOnDblClk(float x, float y)
{
    if (!EventMacro(slotOf(TVXEventSlot::DblClk)) || !FParent)
        return;
    FParent->FEventValue1 = x;
    FParent->FEventValue2 = y;
    FParent->FEventString.clear();
    RunEvent(slotOf(TVXEventSlot::DblClk), ecDblClk);
}

void TVXObjBase::DoOnSwipe(float x, float y, TMouseGestureInfo& gesture)
{
    TVXScene* scene = FParent;
    // Checks RunEvent's conditions up front, so the EventValue1 test below only follows a run that
    // took place; otherwise x itself would be read as the answer.
    if (!EventMacro(slotOf(TVXEventSlot::Swipe)) || !scene || scene->Designing || !scene->ScriptRunner())
        return;
    scene->FEventValue1 = x;
    scene->FEventValue2 = y;
    RunEvent(slotOf(TVXEventSlot::Swipe), ecSwipe);
    // The run leaves "$Handled" in EventValue1.
    if (scene->FEventValue1 != 0) {
        // Any nonzero answer stops swiping on both axes of the gesture.
        gesture.SwipingX = false;
        gesture.SwipingY = false;
    }
}

void TVXObjBase::DoOnTransform()
{
    if (!EventMacro(slotOf(TVXEventSlot::Transform)) || !FParent)
        return;
    FParent->FEventValue1 = 0;
    FParent->FEventValue2 = 0;
    RunEvent(slotOf(TVXEventSlot::Transform), ecTransform);
}

void TVXObjBase::DoOnAction()
{
    if (!EventMacro(slotOf(TVXEventSlot::Action)) || !FParent)
        return;
    FParent->FEventValue1 = 0;
    FParent->FEventValue2 = 0;
    RunEvent(slotOf(TVXEventSlot::Action), ecAction);
}

void TVXObjBase::DoOnDraw()
{
    RunEvent(slotOf(TVXEventSlot::Draw), ecDraw);
}

void TVXObjBase::DoOnBeforeDraw()
{
    RunEvent(slotOf(TVXEventSlot::BeforeDraw), ecBeforeDraw);
}

void TVXObjBase::DoOnUser(int32_t style)
{
    // The style is passed through unchanged, so a kind can give its User script one of its own run
    // styles.
    RunEvent(slotOf(TVXEventSlot::User), style);
}

void TVXObjBase::DoOnProc()
{
    RunEvent(slotOf(TVXEventSlot::Proc), ecProc);
}

void TVXObjBase::AnimationFinished(const QString& animationName)
{
    if (!EventMacro(slotOf(TVXEventSlot::AnimationEnd)) || !FParent)
        return;
    FParent->FEventValue1 = 0;
    FParent->FEventValue2 = 0;
    // The animation's name reaches the script in EventString.
    FParent->FEventString = animationName;
    RunEvent(slotOf(TVXEventSlot::AnimationEnd), ecAnimationEnd);
}

// ---- The lists ----

void TVXObjBase::SetEventMacro(int32_t slot, std::unique_ptr<TMacroList> list)
{
    // A slot out of range is ignored, and the list passed in is destroyed.
    if (slot >= 0 && slot < EventSlotCount)
        ReplaceMacro(FMacros[size_t(slot)], std::move(list));
}

void TVXObjBase::ClearMacros()
{
    for (auto& list : FMacros)
        ReplaceMacro(list, nullptr);
}

uint16_t TVXObjBase::GetMacroListCount() const
{
    // Counts the filled fixed slots plus the filled custom scripts 1 to 155. WriteMacros stores
    // this number as the section's count, so it has to match the records it writes.
    int32_t count = 0;
    for (const auto& list : FMacros) {
        if (list)
            ++count;
    }
    const int32_t custom = std::min<int32_t>(GetCustomMacroCount(), MaxCustomMacroCount);
    for (int32_t i = 1; i <= custom; ++i) {
        if (GetCustomMacroIndex(i))
            ++count;
    }
    return uint16_t(count);
}

std::unique_ptr<TMacroList> TVXObjBase::CompileMacroText(const QString& text) const
{
    // With a runner, the text is parsed. Without one, blank text gives no list and any other text
    // is kept as an unparsed list.
    if (FParent && FParent->ScriptRunner())
        return FParent->ScriptRunner()->ParseMacroText(text, false);
    if (text.trimmed().isEmpty())
        return nullptr;
    return std::make_unique<TMacroList>(text);
}

std::unique_ptr<TMacroList> TVXObjBase::ReadMacroList(TStream& stream)
{
    const int64_t at = stream.Position();
    // A list is a 16-bit length followed by that many bytes. A length of 0 marks an empty slot;
    // the writer always counts the trailing zero.
    if (Remaining(stream) < 2) {
        LogEngineRefusal(QStringLiteral("object record: script list length cut short"), QString(), at);
        throw EReadError(QStringLiteral("object record: script list cut short"));
    }
    const uint16_t length = stream.ReadU16();
    if (length == 0)
        return nullptr;
    if (Remaining(stream) < length) {
        LogEngineRefusal(QStringLiteral("object record: script text runs past the end"), QString(), at, length);
        throw EReadError(QStringLiteral("object record: script text cut short"));
    }
    const QByteArray bytes = stream.ReadBytes(length);
    const QString text = UnescapeUnicodeChars(AnsiPCharToStr(bytes.constData(), size_t(bytes.size())));
    return CompileMacroText(text);
}

void TVXObjBase::WriteMacroList(TStream& stream, const TMacroList& list, uint8_t code)
{
    const QString text = EscapeUnicodeChars(list.Decode());
    // The limit leaves room for the trailing zero in the 16-bit length: 65534 characters give a
    // stored length of 65535.
    if (text.size() > 65534)
        throw EWriteError(QStringLiteral("object record: script text of %1 characters is longer than a record holds")
                              .arg(text.size()));
    stream.WriteU8(code);
    stream.WriteU16(uint16_t(text.size() + 1));
    QByteArray bytes = StrToAnsiLowBytes(text);
    bytes.append('\0');
    stream.WriteBytes(bytes);
}

void TVXObjBase::ReadMacros(TStream& stream)
{
    const int64_t at = stream.Position();
    if (Remaining(stream) < 2) {
        LogEngineRefusal(QStringLiteral("object record: script count cut short"), QString(), at);
        throw EReadError(QStringLiteral("object record: script section cut short"));
    }
    const uint16_t count = stream.ReadU16();
    // Every list takes at least three bytes.
    if (int64_t(count) * 3 > Remaining(stream)) {
        LogEngineRefusal(QStringLiteral("object record: more scripts than bytes"), QString(), at, count);
        throw EReadError(QStringLiteral("object record: script section cut short"));
    }
    for (uint16_t i = 0; i < count; ++i) {
        if (Remaining(stream) < 1)
            throw EReadError(QStringLiteral("object record: script section cut short"));
        // A code that belongs to a fixed slot replaces that slot's list; any other code is handed
        // to the custom scripts.
        const uint8_t code = stream.ReadU8();
        const int32_t slot = EventSlotOfCode(code);
        if (slot >= 0)
            ReplaceMacro(FMacros[size_t(slot)], ReadMacroList(stream));
        else
            ReadCustomMacros(stream, code);
    }
}

void TVXObjBase::ReadCustomMacros(TStream& stream, uint8_t code)
{
    std::unique_ptr<TMacroList> list = ReadMacroList(stream);
    // The custom number is the code minus 100, so code 103 fills custom script 3. Empty lists are
    // not stored.
    if (list)
        SetCustomMacro(int32_t(code) - CustomMacroCodeBase, std::move(list));
}

void TVXObjBase::WriteMacros(TStream& stream) const
{
    // Fixed slots are written in slot order, then custom scripts in number order. Custom script i
    // goes under code 100 + i, which fits the byte because i stops at 155.
    stream.WriteU16(GetMacroListCount());
    for (int32_t slot = 0; slot < EventSlotCount; ++slot) {
        if (const TMacroList* list = FMacros[size_t(slot)].get())
            WriteMacroList(stream, *list, EventSlotCodes[size_t(slot)]);
    }
    const int32_t custom = std::min<int32_t>(GetCustomMacroCount(), MaxCustomMacroCount);
    for (int32_t i = 1; i <= custom; ++i) {
        if (const TMacroList* list = GetCustomMacroIndex(i))
            WriteMacroList(stream, *list, uint8_t(CustomMacroCodeBase + i));
    }
}

void TVXObjBase::AnalyzeMacros()
{
    // Every list gets the scene; the runner's analysis is added only when there is one. Unlike the
    // writer, this custom loop has no 155 cap.
    TScriptRunner* runner = FParent ? FParent->ScriptRunner() : nullptr;
    auto analyze = [&](TMacroList* list) {
        if (!list)
            return;
        list->SetScene(FParent);
        if (runner)
            runner->AnalyzeMacroList(FParent, this, *list);
    };
    for (auto& list : FMacros)
        analyze(list.get());
    const int32_t custom = GetCustomMacroCount();
    for (int32_t i = 1; i <= custom; ++i)
        analyze(GetCustomMacroIndex(i));
}

std::unique_ptr<TMacroList> TVXObjBase::CopyAMacro(const TMacroList* source) const
{
    // The source lists are cloned, never shared.
    return source ? source->Clone() : nullptr;
}

void TVXObjBase::CopyMacrosFrom(const TVXObjBase& source)
{
    // Every fixed slot is replaced, and a slot the source leaves empty is emptied here too. Custom
    // scripts are only added where the source has one, up to this object's own custom count. The
    // final analysis ties the copies to this object's scene.
    for (int32_t slot = 0; slot < EventSlotCount; ++slot)
        ReplaceMacro(FMacros[size_t(slot)], CopyAMacro(source.FMacros[size_t(slot)].get()));
    const int32_t custom = GetCustomMacroCount();
    for (int32_t i = 1; i <= custom; ++i) {
        if (const TMacroList* list = source.GetCustomMacroIndex(i))
            SetCustomMacro(i, list->Clone());
    }
    AnalyzeMacros();
}

void TVXObjBase::RenameMacro(std::unique_ptr<TMacroList>& list, const QString& oldName, const QString& newName)
{
    // The replacement is case-insensitive and replaces every match. If the first match begins with
    // a capital, the new name's first letter is capitalised: renaming "ball" to "disc" turns
    // "Ball.X" into "Disc.X". The changed text is then compiled again and stored through
    // ReplaceMacro.
    if (!list || oldName.isEmpty())
        return;
    QString text = list->Decode();
    const QString lowered = platform::LocaleLower(text);
    qsizetype first = lowered.indexOf(platform::LocaleLower(oldName));
    if (first < 0)
        return;
    // Lower-casing can change the length of a text; find the place in the source then.
    if (lowered.size() != text.size())
        first = text.indexOf(oldName, 0, Qt::CaseInsensitive);
    QString replacement = newName;
    if (first >= 0 && first < text.size() && text[first].isUpper() && !replacement.isEmpty())
        replacement[0] = replacement[0].toUpper();
    text.replace(oldName, replacement, Qt::CaseInsensitive);
    ReplaceMacro(list, CompileMacroText(text));
}

void TVXObjBase::RenameMacros(const QString& oldName, const QString& newName)
{
    // The loop starts at Click, so the Proc slot (slot 0) and the custom scripts are not renamed.
    for (int32_t slot = slotOf(TVXEventSlot::Click); slot < EventSlotCount; ++slot)
        RenameMacro(FMacros[size_t(slot)], oldName, newName);
}

} // namespace mirelo
