#pragma once

// The object factory's kind table: one descriptor per kind code, registered
// from the kind's own file, with the constructor that reads the kind's object
// record, the one that clones an object of the kind, and the facts the engine
// asks of a kind without knowing its class.
//
// Kinds register at start-up (RegisterEngineKinds for the engine's own kinds;
// the object, document and exercise layers have theirs, one line per kind);
// the program calls every layer's registration once before it loads a scene.
// A record whose kind code has no entry gives no object, and a code without
// an entry has none of the facts.
//
// Adding a kind: its class (its own header and source, with its property
// table, engine/vx_properties.h) gives a descriptor,
//     TVXKindInfo TVXObjStars::KindInfo()
//     {
//         return VXKinds::KindOf<TVXObjStars>(kind::Stars, QStringLiteral("TVXObjStars"),
//                                             {.DrawingObject = true, .NoScenePicture = true});
//     }
// and its layer's registration gets the line VXKinds::Register(TVXObjStars::KindInfo()).

#include "engine/kind_codes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

class TDibObject;
class TStream;
class TVXObjBase;
class TVXScene;

// Reads the object record that follows the kind byte. Raises EReadError (or
// another Exception) when the record is cut short or damaged.
using TVXKindReader = std::function<std::unique_ptr<TVXObjBase>(TVXScene* scene, TDibObject* picture,
                                                                TStream& stream, uint32_t version)>;
// A new object of the kind made as a clone of the source (same class).
using TVXKindCloner = std::function<std::unique_ptr<TVXObjBase>(const TVXObjBase& source)>;

// A new object of the kind as its constructor makes it (for code that builds
// objects at run time, such as the exercise holder).
using TVXKindMaker = std::function<std::unique_ptr<TVXObjBase>()>;

// What the engine asks of a kind; every fact is false for a code without a kind.
struct TVXKindFacts {
    // Receives the picture of its record's picture entry when read (kinds 1,
    // 2, 6-13, 19, 20, 21, 25, 26, 27, 33, 41, 44, 61).
    bool PictureKind = false;
    // Shows one scene picture: counts for a group's rectangle and follows
    // picture entries that are replaced (kinds 1, 2, 6-13, 20, 21, 22, 25, 26,
    // 27, 33, 41, 44, 61).
    bool DrawingObject = false;
    // Holds no scene picture: a group passes no picture renumbering on to it
    // (kinds 0, 22, 24, 28-32, 34, 35, 37-40, 42-60, 62, 255).
    bool NoScenePicture = false;
    // Owns member objects (groups 36, scroll boxes 57): drawn whatever its
    // rectangle, never itself the hot object, passes picture updates on.
    bool GroupLike = false;
};

struct TVXKindInfo {
    uint8_t Code = 0;
    QString ClassName;
    TVXKindReader Read;
    TVXKindCloner Copy;
    TVXKindFacts Facts;
    TVXKindMaker Make;
};

namespace VXKinds {

// Registers (or replaces) the entry of a kind code. Entries are kept for the
// life of the program, so lookups need no lock.
void Register(TVXKindInfo info);
// Takes a kind out of the table again (tests).
void Unregister(uint8_t code);
// The entry of a code, or none.
const TVXKindInfo* Find(uint8_t code);
// The facts of a code (all false without an entry).
const TVXKindFacts& FactsOf(uint8_t code);

// The entry for a kind class T with a default constructor: reading makes a T
// and lets it read its record (TVXObjBase::Read); cloning makes a T and copies
// the source into it (CopyFrom).
template<typename T>
TVXKindInfo KindOf(uint8_t code, QString className, TVXKindFacts facts = {})
{
    TVXKindInfo info;
    info.Code = code;
    info.ClassName = std::move(className);
    info.Facts = facts;
    info.Read = [](TVXScene* scene, TDibObject* picture, TStream& stream, uint32_t version) {
        auto obj = std::make_unique<T>();
        obj->Read(scene, picture, stream, version);
        return std::unique_ptr<TVXObjBase>(std::move(obj));
    };
    info.Make = [] { return std::unique_ptr<TVXObjBase>(std::make_unique<T>()); };
    info.Copy = [](const TVXObjBase& source) {
        auto obj = std::make_unique<T>();
        obj->CopyFrom(source);
        return std::unique_ptr<TVXObjBase>(std::move(obj));
    };
    return info;
}

} // namespace VXKinds

// The engine's own kinds (the group, 36). Safe to call more than once.
void RegisterEngineKinds();

} // namespace mirelo
