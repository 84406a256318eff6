/*
 * FillScene writes a fixed set of objects, pictures, sounds, macros and procedures into an empty
 * scene, chosen by SceneFeature bits. DescribeScene turns every stored part of a scene into one
 * text line each, so two scenes compare as plain strings. DescribeScene loads every picture held
 * in the scene file and every sound before reading it, so calling it changes which entries are in
 * memory. The scene and object kinds used must already be registered.
 */
#pragma once

// Scenes for tests, fuzz seeds and benchmarks of the scene file: a scene filled
// with chosen features (made in memory, then written by the scene's own
// SaveToFile), and a text that describes everything a scene file stores, so
// that two scenes can be compared.

#include "engine/script_runner.h"
#include "engine/vx_dib_entry.h"
#include "engine/vx_group.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_procedures.h"
#include "engine/vx_scene.h"
#include "engine/vx_sound_entry.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/stream.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace mirelo::testing {

namespace SceneFeature {
// Bit flags combined with |, e.g. Objects | Macros = 5; All = 1023 is the sum of all ten.
inline constexpr uint32_t Objects = 1;
inline constexpr uint32_t Groups = 2;
inline constexpr uint32_t Macros = 4;
inline constexpr uint32_t Procedures = 8;
inline constexpr uint32_t EagerPicture = 16;
inline constexpr uint32_t LazyPicture = 32;
inline constexpr uint32_t ExternalPicture = 64;
inline constexpr uint32_t Sounds = 128;
inline constexpr uint32_t Notes = 256;
inline constexpr uint32_t ImportList = 512;
inline constexpr uint32_t All = 1023;
} // namespace SceneFeature

// The whole image is filled with one colour, which DescribeScene later shows through pixel (0, 0).
inline std::unique_ptr<TDibObject> MakeFixtureDib(int32_t w, int32_t h, TAlphaColor color)
{
    auto dib = std::make_unique<TDibObject>();
    dib->SetSize(w, h);
    dib->Image()->Clear(color);
    return dib;
}

// Fills an empty scene with the features asked for. Objects are of TKind,
// which must be registered in the kind table, as must the group (kind 36).
template<typename TKind>
void FillScene(TVXScene& scene, uint32_t features)
{
    // Scene size and view size differ, so a file that swaps or drops one of them shows up in the
    // description.
    scene.SetDibAttr(1024, 768);
    scene.SetViewTo(800, 600);
    scene.EnableSizeX = true;
    scene.DisableAutoDrawing = true;
    // Objects keep -1 in FID unless a picture feature is set; with both Eager and Lazy, the lazy
    // picture's index wins, since it is assigned last.
    int16_t picture = -1;
    if (features & SceneFeature::EagerPicture)
        picture = int16_t(scene.AddDib(MakeFixtureDib(6, 4, 0xFF336699u), QString()));
    if (features & SceneFeature::LazyPicture) {
        const int32_t id = scene.AddDib(MakeFixtureDib(5, 7, 0x80FF0000u), QString());
        // Marked only after AddDib, on the entry the returned index names.
        scene.GetDibEntry(id)->LoadWhenUsed = true;
        picture = int16_t(id);
    }
    // This entry has no image, only a file name, and is held in the file; DescribeScene does not
    // load it.
    if (features & SceneFeature::ExternalPicture) {
        auto entry = std::make_unique<TDibEntry>();
        entry->StoredInFile = true;
        entry->LoadWhenUsed = true;
        entry->Filename = QStringLiteral("outside");
        scene.AppendDibEntry(std::move(entry));
    }
    if (features & SceneFeature::Sounds) {
        // Two entries with styles 1 and 2 and bytes that differ in their last digit; only the
        // second is read when used.
        for (int i = 0; i < 2; ++i) {
            auto entry = std::make_unique<TSoundEntry>();
            entry->SoundStyle = uint8_t(1 + i);
            entry->SoundName = QStringLiteral("Sound_%1").arg(i);
            entry->LoadWhenUsed = i == 1;
            entry->SetBuffer(QByteArray("RIFF-sound-bytes-") + QByteArray::number(i));
            scene.AppendSoundEntry(std::move(entry));
        }
    }
    // The length 17 is given so the zero byte and the two bytes after it are kept (14 letters plus
    // three bytes); a plain C string would end at the zero.
    if (features & SceneFeature::Notes)
        scene.Notes = QByteArray("designer notes\0\x01\x02", 17);
    if (features & SceneFeature::ImportList)
        scene.SceneToImport = QStringLiteral("Library; Extra");
    if (features & SceneFeature::Macros) {
        scene.SetSceneMacro(SceneMacro::OnInit, std::make_unique<TMacroList>(QStringLiteral("Show Ball\r\nHide Bat")));
        // Raw codes 3 and 14 sit beside named ones; the OnApp text carries non-ASCII letters.
        scene.SetSceneMacro(3, std::make_unique<TMacroList>(QStringLiteral("Move Ball")));
        scene.SetSceneMacro(14, std::make_unique<TMacroList>(QStringLiteral("Stop Ball")));
        scene.SetSceneMacro(SceneMacro::OnApp, std::make_unique<TMacroList>(QString::fromUtf8("Say \"Xin chào\"")));
        scene.SetSceneMacro(SceneMacro::OnKeyboardHidden, std::make_unique<TMacroList>(QStringLiteral("x")));
    }
    if (features & SceneFeature::Procedures) {
        auto proc = std::make_unique<TProcedureInfo>();
        proc->piName = QStringLiteral("Jump");
        // Jump has two parameters (type codes 2 and 3) and return type 2; Reset has no parameters
        // and no macro.
        proc->piParams = {{QStringLiteral("$h"), 2}, {QStringLiteral("$who"), 3}};
        proc->piReturnType = 2;
        proc->piMacro = std::make_unique<TMacroList>(QStringLiteral("Set @Result := $h * 2"));
        scene.ProcList().Add(std::move(proc));
        auto sub = std::make_unique<TProcedureInfo>();
        sub->piName = QStringLiteral("Reset");
        scene.ProcList().Add(std::move(sub));
    }
    if (features & SceneFeature::Objects) {
        for (int i = 0; i < 3; ++i) {
            auto obj = std::make_unique<TKind>();
            obj->SetObjName(QStringLiteral("Obj%1").arg(i));
            obj->FTextID = QString::fromUtf8("Thông tin %1").arg(i);
            // Positions come out as x 0.5, 10.5, 20.5 and y 0, 20, 40, widths 30 to 32; each Click
            // macro is "Play(0)", "Play(1)" or "Play(2)".
            obj->Fx = float(10 * i) + 0.5f;
            obj->Fy = float(20 * i);
            obj->FWidth = 30 + i;
            obj->FHeight = 40;
            obj->FID = picture;
            obj->SetEventMacro(int32_t(TVXEventSlot::Click), std::make_unique<TMacroList>(QStringLiteral("Play(%1)").arg(i)));
            scene.AddObject(std::move(obj));
        }
    }
    if (features & SceneFeature::Groups) {
        auto group = std::make_unique<TVXObjGroup>();
        group->SetObjName(QStringLiteral("Group"));
        group->FStyle = kind::Group;
        for (int i = 0; i < 2; ++i) {
            auto member = std::make_unique<TKind>();
            member->SetObjName(QStringLiteral("Member%1").arg(i));
            member->FWidth = 5;
            member->FHeight = 5;
            // Members are added to the group, not to the scene.
            group->AddObject(std::move(member));
        }
        scene.AddObject(std::move(group));
    }
}

// Everything a scene file stores, as text; pictures and sounds read when
// used are read for it.
inline QString DescribeScene(TVXScene& scene)
{
    QStringList lines;
    lines << QStringLiteral("size %1 %2 view %3 %4 x%5 y%6 auto%7")
                 .arg(scene.Width())
                 .arg(scene.Height())
                 .arg(scene.ViewWidth())
                 .arg(scene.ViewHeight())
                 .arg(scene.EnableSizeX)
                 .arg(scene.EnableSizeY)
                 .arg(scene.DisableAutoDrawing);
    // Hex keeps the zero byte visible: the notes above end in "000102".
    lines << QStringLiteral("notes ") + QString::fromLatin1(scene.Notes.toHex());
    lines << QStringLiteral("import ") + scene.SceneToImport;
    for (int32_t i = 0; i < scene.DibCount(); ++i) {
        TDibEntry* entry = scene.GetDibEntry(i);
        // Image size and pixel are added only for pictures not held in the file, after
        // EnsureLoaded; a pixel such as 0xFF336699 is written as "ff336699", padded with spaces to
        // eight characters.
        QString line = QStringLiteral("dib %1 lazy%2 stored%3 %4").arg(i).arg(entry->LoadWhenUsed).arg(entry->StoredInFile).arg(entry->Filename);
        if (!entry->StoredInFile) {
            entry->EnsureLoaded();
            if (TDibObject* dib = entry->Dib())
                line += QStringLiteral(" %1x%2 %3").arg(dib->Image()->Width()).arg(dib->Image()->Height()).arg(dib->Image()->Pixel(0, 0), 8, 16);
            else
                line += QStringLiteral(" none");
        }
        lines << line;
    }
    for (int32_t i = 0; i < scene.SoundCount(); ++i) {
        TSoundEntry* entry = scene.GetSoundEntry(i);
        entry->EnsureLoaded();
        lines << QStringLiteral("sound %1 %2 %3 lazy%4 %5")
                     .arg(i)
                     .arg(entry->SoundStyle)
                     .arg(entry->SoundName)
                     .arg(entry->LoadWhenUsed)
                     .arg(QString::fromLatin1(entry->Buffer().toHex()));
    }
    // Codes 1 to 255 are asked one by one; code 0 is never listed.
    for (int code = 1; code < 256; ++code) {
        if (TMacroList* list = scene.SceneMacro(uint8_t(code)))
            lines << QStringLiteral("macro %1 ").arg(code) + list->Decode();
    }
    for (int32_t i = 0; i < scene.ProcList().Count(); ++i)
        lines << QStringLiteral("proc ") + scene.ProcList().GetItem(i)->Decode();
    for (const auto& obj : scene.Objects()) {
        // Each object is described by its own Write output, so the comparison covers whatever that
        // record holds.
        TMemoryStream record;
        obj->Write(record);
        lines << QStringLiteral("object ") + QString::fromLatin1(record.Bytes().toHex());
    }
    // Joined with LF, with none after the last line.
    return lines.join(QLatin1Char('\n'));
}

} // namespace mirelo::testing
