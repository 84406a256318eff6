#pragma once

// The object factory's kind table: one entry per kind code, each with the
// constructor that reads the kind's object record and the one that clones an
// object of the kind.
//
// Kinds register from their own layer at start-up (RegisterEngineKinds for the
// engine's own kinds; the object, document and exercise layers have theirs);
// the program calls every layer's registration once before it loads a scene.
// A record whose kind code has no entry gives no object.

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

struct TVXKindInfo {
    uint8_t Code = 0;
    QString ClassName;
    TVXKindReader Read;
    TVXKindCloner Copy;
};

namespace VXKinds {

// Registers (or replaces) the entry of a kind code.
void Register(TVXKindInfo info);
// Takes a kind out of the table again (tests).
void Unregister(uint8_t code);
// The entry of a code, or none.
const TVXKindInfo* Find(uint8_t code);

// The codes of the kind table: 0-2, 6-13, 19-22, 24-63 and 255.
bool IsTableKind(uint8_t code);
// Kinds that receive the picture of their record's picture entry when read:
// 1, 2, 6-13, 19, 20, 21, 25, 26, 27, 33, 41, 44, 61.
bool IsPictureKind(uint8_t code);

// The entry for a kind class T with a default constructor: reading makes a T
// and lets it read its record (TVXObjBase::Read); cloning makes a T and copies
// the source into it (CopyFrom).
template<typename T>
TVXKindInfo KindOf(uint8_t code, QString className)
{
    TVXKindInfo info;
    info.Code = code;
    info.ClassName = std::move(className);
    info.Read = [](TVXScene* scene, TDibObject* picture, TStream& stream, uint32_t version) {
        auto obj = std::make_unique<T>();
        obj->Read(scene, picture, stream, version);
        return std::unique_ptr<TVXObjBase>(std::move(obj));
    };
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
