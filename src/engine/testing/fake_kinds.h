/*
 * Each class here implements one kind interface from engine/kind_services.h on top of TTestKind,
 * through the shared TFake base. Every derived class inherits TFake's constructor, so each must be
 * given the log, which it holds by reference. Commands become one line each in that log, prefixed
 * by the kind ("bg.", "sprite.", "box.", ...), so a test can check which object got which call and
 * in what order. Queries do not log: they answer fixed values, often offset by a kind-specific
 * base (dialog 100, list 200, box 300) so a test can tell which kind answered.
 */
#pragma once

// Stand-ins for the kinds of the upper layers, for tests of the engine and the
// script language: each implements one kind interface (engine/kind_services.h)
// and writes every call it gets into a shared log ("bg.MoveTo 3 4", ...). All
// are test kinds (kind code 200) unless they say otherwise.

#include "engine/kind_services.h"
#include "engine/testing/test_kind.h"
#include "odf/odf_comps.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace mirelo::testing {

using TLog = QStringList;

// A kind that writes every call it gets into the shared log.
class TFake : public TTestKind {
public:
    // Only a reference is kept, so the log must outlive the object; several objects may share one
    // log, which keeps the order of their calls relative to each other.
    explicit TFake(TLog& log)
        : Log(log)
    {
    }
    void Note(const QString& s) { Log << s; }
    // QString::number with its defaults ('g', six significant digits): 2.5 gives "2.5", 7 gives
    // "7", true gives "1", but 1234567 gives "1.23457e+06". Ints and bools are passed through here
    // too.
    static QString Num(double v) { return QString::number(v); }
    void SoundEnded(int32_t soundId) override { Note(QStringLiteral("SoundEnded %1").arg(soundId)); }
    void SetActive(bool value) override
    {
        // The base state is changed before the note is written, so the log line follows the change
        // and does not replace it.
        TTestKind::SetActive(value);
        Note(QStringLiteral("SetActive %1").arg(value));
    }
    TLog& Log;
};

class TFakeBackground : public TFake, public IVXBackgroundKind {
public:
    using TFake::TFake;
    void SetGraphAttr(uint32_t color, int32_t width) override
    {
        Note(QStringLiteral("bg.Attr %1 %2").arg(color).arg(width));
    }
    void MoveTo(float x, float y) override { Note("bg.MoveTo " + Num(x) + " " + Num(y)); }
    void LineTo(float x, float y) override { Note("bg.LineTo " + Num(x) + " " + Num(y)); }
    void BarTo(float x, float y) override { Note("bg.BarTo " + Num(x) + " " + Num(y)); }
    // The method name is kept as the interface spells it, but the log line reads "bg.EllipseTo",
    // so tests must look for that spelling.
    void ElippseTo(float x, float y) override { Note("bg.EllipseTo " + Num(x) + " " + Num(y)); }
    void Clear() override { Note(QStringLiteral("bg.Clear")); }
    // obj is dereferenced for its name, so it must not be null; useLocal is written as 1 or 0.
    void DrawObject(TVXObjBase* obj, bool useLocal) override { Note("bg.Draw " + obj->FName + " " + Num(useLocal)); }
};

class TFakeSprite : public TFake, public IVXSpriteKind {
public:
    using TFake::TFake;
    void MoveTo(float x, float y) override { Note("sprite.MoveTo " + Num(x) + " " + Num(y)); }
    void PathTo(float x, float y) override { Note("sprite.PathTo " + Num(x) + " " + Num(y)); }
    void SetPlayFrom(int32_t v) override { Note("sprite.From " + Num(v)); }
    void SetPlayTo(int32_t v) override { Note("sprite.To " + Num(v)); }
    // Answers the public Current field (7 unless a test changes it); SourceFrame likewise answers
    // Source (0 by default).
    int32_t CurrentFrame() const override { return Current; }
    int32_t SourceFrame() const override { return Source; }
    void Reset() override { Note(QStringLiteral("sprite.Reset")); }
    int32_t Current = 7;
    int32_t Source = 0;
};

class TFakeSpriteEx : public TFake, public IVXSpriteExKind {
public:
    using TFake::TFake;
    void MoveTo(float x, float y) override { Note("spriteEx.MoveTo " + Num(x) + " " + Num(y)); }
    void PathTo(float x, float y) override { Note("spriteEx.PathTo " + Num(x) + " " + Num(y)); }
    void SetPlayFrom(int32_t v) override { Note("spriteEx.From " + Num(v)); }
    void SetPlayTo(int32_t v) override { Note("spriteEx.To " + Num(v)); }
    void Restart() override { Note(QStringLiteral("spriteEx.Restart")); }
    // A constant 4; unlike TFakeSprite there is no field a test can change.
    int32_t CurrentFrame() const override { return 4; }
};

class TFakeButton : public TFake, public IVXMovingButtonKind {
public:
    using TFake::TFake;
    void MoveTo(float x, float y) override { Note("button.MoveTo " + Num(x) + " " + Num(y)); }
    void PathTo(float x, float y) override { Note("button.PathTo " + Num(x) + " " + Num(y)); }
};

class TFakeMover : public TFake, public IVXPathMoverKind {
public:
    using TFake::TFake;
    void PathTo(float x, float y) override { Note("mover.PathTo " + Num(x) + " " + Num(y)); }
    void Clear() override { Note(QStringLiteral("mover.Clear")); }
};

class TFakeDialog : public TFake, public IVXDialogKind {
public:
    explicit TFakeDialog(TLog& log)
        : TFake(log)
    {
        // Set after TFake is built, so this object reports the dialog kind code instead of the
        // test kind code.
        FStyle = kind::Dialog;
    }
    // No range check: any index answers, e.g. index 3 gives "dialog3" and GetItemData gives 103.
    QString GetItemText(int32_t index) const override { return QStringLiteral("dialog%1").arg(index); }
    int32_t GetItemData(int32_t index) const override { return 100 + index; }
    void Play(int32_t from, int32_t to) override { Note(QStringLiteral("dialog.Play %1 %2").arg(from).arg(to)); }
    // The line starts with the object's own name (FName), not a kind prefix, e.g.
    // "Menu.SoundRemoved 2"; with no name set it starts with the dot.
    void SoundRemoved(int32_t index) override { Note(QStringLiteral("%1.SoundRemoved %2").arg(FName).arg(index)); }
};

class TFakeStringList : public TFake, public IVXStringListKind {
public:
    using TFake::TFake;
    void Clear() override { Note(QStringLiteral("list.Clear")); }
    void AddItem(const QString& text, int32_t datum) override { Note("list.Add " + text + " " + Num(datum)); }
    void DeleteItem(int32_t index) override { Note("list.Delete " + Num(index)); }
    // Index 2 gives "list2"; GetItemData gives 202.
    QString GetItemText(int32_t index) const override { return QStringLiteral("list%1").arg(index); }
    int32_t GetItemData(int32_t index) const override { return 200 + index; }
};

// Implements two interfaces at once. For index 2 it answers "box2", data 302, icon 12 and trail
// icon 22; none of these is range-checked.
class TFakeListBox : public TFake, public IVXListBoxKind, public IVXExerciseKind {
public:
    using TFake::TFake;
    void Clear() override { Note(QStringLiteral("box.Clear")); }
    void AddItem(const QString& text, int32_t datum) override { Note("box.Add " + text + " " + Num(datum)); }
    void DeleteItem(int32_t index) override { Note("box.Delete " + Num(index)); }
    QString GetItemText(int32_t index) const override { return QStringLiteral("box%1").arg(index); }
    int32_t GetItemData(int32_t index) const override { return 300 + index; }
    void Sort() override { Note(QStringLiteral("box.Sort")); }
    int32_t GetItemIconIndex(int32_t index) const override { return 10 + index; }
    int32_t GetItemTrailIconIndex(int32_t index) const override { return 20 + index; }
    void UpdateControl() override { Note(QStringLiteral("box.UpdateControl")); }
};

class TFakeHolder : public TFake, public IVXExerHolderKind {
public:
    using TFake::TFake;
    void Clear() override { Note(QStringLiteral("holder.Clear")); }
    // Answers null for every id and name and writes nothing, so a caller always sees the exercise
    // as not added.
    TVXObjBase* AddExerciseFromID(int32_t, const QString&) override { return nullptr; }
};

class TFakeParticle : public TFake, public IVXParticleKind {
public:
    using TFake::TFake;
    void ClearAll() override { Note(QStringLiteral("particle.ClearAll")); }
};

class TFakeSoundPlayer : public TFake, public IVXSoundPlayerKind {
public:
    using TFake::TFake;
    // Opening and loading always fail and are not logged; only Stop and Close leave lines.
    bool OpenFromFile(const QString&) override { return false; }
    bool LoadFromODFMemo(TODFObj*, const QString&) override { return false; }
    void Stop() override { Note(QStringLiteral("player.Stop")); }
    void Close() override { Note(QStringLiteral("player.Close")); }
};

class TFakeTracker : public TFake, public IVXTrackerKind {
public:
    using TFake::TFake;
    void EnableItem(const QString& name, bool enabled) override { Note("tracker.Enable " + name + " " + Num(enabled)); }
    // Ignored and not logged.
    void SetImage(const TDibObject*) override {}
};

class TFakeScrollbox : public TFake, public IVXScrollboxKind {
public:
    using TFake::TFake;
    void Scroll(float dx, float dy) override { Note("scrollbox.Scroll " + Num(dx) + " " + Num(dy)); }
};

class TFakeTable : public TFake, public IVXTableKind {
public:
    explicit TFakeTable(TLog& log)
        : TFake(log)
    {
        // Reports the ODF kind code instead of the test kind code.
        FStyle = kind::ODF;
    }
    // Hands out the owned TODFObj without giving up ownership; the pointer is valid as long as
    // this object lives and Table is not reset.
    TODFObj* TableFile() const override { return Table.get(); }
    // For any field name: number becomes 42, text becomes the name itself, and the answer is 2.
    // Nothing is logged; only SetField writes a line.
    uint8_t GetField(const QString& name, double& number, QString& text) override
    {
        number = 42;
        text = name;
        return 2;
    }
    void SetField(const QString& name, double number, const QString& text) override
    {
        Note("table.Set " + name + " " + Num(number) + " " + text);
    }
    bool CreateNewODF(const QString&) override { return false; }
    std::unique_ptr<TODFObj> Table = std::make_unique<TODFObj>();
};

class TFakeLabel : public TFake, public IVXLabelKind {
public:
    using TFake::TFake;
    // Returns a copy of Font, default-built unless the test sets it. WordAt always answers an
    // empty text and CanAddText always true.
    TVXKindFont KindFont() const override { return Font; }
    QString WordAt(float, float) const override { return {}; }
    bool CanAddText(const QString&) const override { return true; }
    TVXKindFont Font;
};

} // namespace mirelo::testing
