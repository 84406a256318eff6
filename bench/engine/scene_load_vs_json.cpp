// Loading a scene file against loading the same content as a JSON document, in
// the same run.
//
// The scene: 2,000 objects (name, info text, position, size, picture index, a
// click script and the property text every object carries), 200 picture
// entries (16 x 16 pictures stored in the file, read at load) and 50 sound
// entries of 4 KiB, written by SaveToFile and read by LoadFromFile (objects
// made and their properties applied, pictures decoded, sounds read).
//
// The JSON side holds the same content: every object's property lines and
// scripts as JSON strings, every picture as a base64 string of the same DEX
// bytes (decoded into a picture, as the scene does), every sound as base64. A
// round reads the file, parses it with QJsonDocument and walks every object's
// properties, every picture and every sound. Both sides fold everything they
// read (every property and script of every object, every picture's pixels,
// every sound's bytes) into a checksum, outside the timing, compared at the
// end.

#include "bench_support.h"

#include "engine/vx_dib_entry.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "engine/vx_sound_entry.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/stream.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace mirelo;

constexpr int kObjects = 2000;
constexpr int kPictures = 200;
constexpr int kSounds = 50;
constexpr int kSoundBytes = 4096;

class TBenchKind : public TVXObjBase {
public:
    static constexpr uint8_t KindCode = 200;
    TBenchKind() { FStyle = KindCode; }
};

struct TFiles {
    platform::TTempFolder Folder {QStringLiteral("mirelo-bench-scene")};
    QString Scene;
    QString Json;
};

TFiles& Files()
{
    static TFiles files;
    return files;
}

// What a side loaded, folded the same way on both: per object its kind, its
// picture, every property (sorted by name) and every script (by slot); per
// picture its pixels; per sound its bytes.
class TLoaded {
public:
    void Object(int kind, int picture, const std::map<QString, QString>& properties,
        const std::map<int32_t, QString>& scripts)
    {
        FSum.AddValue(kind);
        FSum.AddValue(picture);
        for (const auto& [name, value] : properties) {
            AddText(name);
            AddText(value);
        }
        for (const auto& [slot, text] : scripts) {
            FSum.AddValue(slot);
            AddText(text);
        }
        ++FObjects;
    }
    void Picture(const TBitmap& image)
    {
        FSum.AddValue(image.Width());
        FSum.AddValue(image.Height());
        for (int y = 0; y < image.Height(); ++y)
            FSum.Add(image.ScanLine(y), size_t(image.Width()) * 4);
    }
    void Sound(const QByteArray& bytes) { FSum.Add(bytes.constData(), size_t(bytes.size())); }
    uint64_t Value() const
    {
        bench::TChecksum sum = FSum;
        sum.AddValue(FObjects);
        return sum.Value;
    }

private:
    void AddText(const QString& text) { FSum.Add(text.constData(), size_t(text.size()) * sizeof(QChar)); }
    bench::TChecksum FSum;
    int64_t FObjects = 0;
};

// Writes the scene file and the JSON document of the same content.
bool Prepare()
{
    TFiles& files = Files();
    if (!files.Folder.Valid())
        return false;
    files.Scene = files.Folder.FilePath(QStringLiteral("bench.gmf"));
    files.Json = files.Folder.FilePath(QStringLiteral("bench.json"));

    TVXScene scene;
    scene.SetDibAttr(1024, 768);
    scene.SetViewTo(1024, 768);
    QJsonArray pictures;
    for (int i = 0; i < kPictures; ++i) {
        auto dib = std::make_unique<TDibObject>();
        dib->SetSize(16, 16);
        dib->Image()->Clear(0xFF000000u | uint32_t(i * 7919));
        TMemoryStream dex;
        dib->SaveDibExToStream(dex, 100);
        pictures.append(QString::fromLatin1(dex.Bytes().toBase64()));
        scene.AddDib(std::move(dib), QString());
        scene.GetDibEntry(i)->LoadWhenUsed = false;
    }
    QJsonArray sounds;
    for (int i = 0; i < kSounds; ++i) {
        QByteArray bytes(kSoundBytes, char(i));
        auto entry = std::make_unique<TSoundEntry>();
        entry->SoundName = QStringLiteral("Sound_%1").arg(i);
        entry->LoadWhenUsed = false;
        entry->SetBuffer(bytes);
        scene.AppendSoundEntry(std::move(entry));
        QJsonObject sound;
        sound.insert(QStringLiteral("name"), QStringLiteral("Sound_%1").arg(i));
        sound.insert(QStringLiteral("style"), 1);
        sound.insert(QStringLiteral("data"), QString::fromLatin1(bytes.toBase64()));
        sounds.append(sound);
    }
    QJsonArray objects;
    for (int i = 0; i < kObjects; ++i) {
        auto obj = std::make_unique<TBenchKind>();
        obj->FName = QStringLiteral("Object_%1").arg(i);
        obj->FTextID = QStringLiteral("Information text of object %1").arg(i);
        obj->Fx = float(i % 100) * 10.5f;
        obj->Fy = float(i / 100) * 12.25f;
        obj->FWidth = 40 + i % 7;
        obj->FHeight = 30 + i % 5;
        obj->FID = int16_t(i % kPictures);
        obj->SetEventMacro(int32_t(TVXEventSlot::Click),
            std::make_unique<TMacroList>(QStringLiteral("Play Sound_%1\r\nSet $score := $score + 1").arg(i % kSounds)));
        QJsonObject json;
        json.insert(QStringLiteral("kind"), int(TBenchKind::KindCode));
        json.insert(QStringLiteral("picture"), int(obj->FID));
        QJsonObject props;
        for (const QString& line : obj->PropertiesToText().split(QLatin1Char('\r'), Qt::SkipEmptyParts)) {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon > 0)
                props.insert(line.left(colon), line.mid(colon + 1));
        }
        json.insert(QStringLiteral("properties"), props);
        QJsonObject scripts;
        for (int32_t slot = 0; slot < EventSlotCount; ++slot) {
            if (const TMacroList* list = obj->EventMacro(slot))
                scripts.insert(QString::number(slot), list->Decode());
        }
        json.insert(QStringLiteral("scripts"), scripts);
        objects.append(json);
        scene.AddObject(std::move(obj));
    }
    if (!scene.SaveToFile(files.Scene))
        return false;

    QJsonObject root;
    root.insert(QStringLiteral("width"), 1024);
    root.insert(QStringLiteral("height"), 768);
    root.insert(QStringLiteral("pictures"), pictures);
    root.insert(QStringLiteral("sounds"), sounds);
    root.insert(QStringLiteral("objects"), objects);
    QFile json(files.Json);
    if (!json.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Compact);
    return json.write(text) == text.size();
}

// The loaded scene's content (outside the timing).
uint64_t SceneContent(const TVXScene& scene)
{
    TLoaded loaded;
    for (const auto& obj : scene.Objects()) {
        std::map<QString, QString> properties;
        for (const QString& line : obj->PropertiesToText().split(QLatin1Char('\r'), Qt::SkipEmptyParts)) {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon > 0)
                properties[line.left(colon)] = line.mid(colon + 1);
        }
        std::map<int32_t, QString> scripts;
        for (int32_t slot = 0; slot < EventSlotCount; ++slot) {
            if (const TMacroList* list = obj->EventMacro(slot))
                scripts[slot] = list->Decode();
        }
        loaded.Object(obj->Style(), obj->ID(), properties, scripts);
    }
    for (int32_t i = 0; i < scene.DibCount(); ++i) {
        if (TDibObject* dib = scene.GetDibEntry(i)->Dib())
            loaded.Picture(*dib->Image());
    }
    for (int32_t i = 0; i < scene.SoundCount(); ++i)
        loaded.Sound(scene.GetSoundEntry(i)->Buffer());
    return loaded.Value();
}

void BM_SceneFile(benchmark::State& state)
{
    for (auto _ : state) {
        auto scene = std::make_unique<TVXScene>();
        if (!scene->LoadFromFile(Files().Scene)) {
            state.SkipWithError("the scene does not load");
            return;
        }
        // Sounds are read from the scene file when first played: read them
        // all here, as the other side decodes them all.
        for (int32_t i = 0; i < scene->SoundCount(); ++i)
            scene->GetSoundEntry(i)->EnsureLoaded();
        state.PauseTiming();
        bench::RecordResult("SceneFile", SceneContent(*scene));
        scene.reset();
        state.ResumeTiming();
    }
}

// Reads the JSON document and walks everything in it, as a loader would;
// the content is folded into the checksum outside the timing.
void BM_Json(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(Files().Json);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the JSON file does not open");
            return;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        const QJsonObject root = doc.object();
        TLoaded loaded;
        std::vector<std::unique_ptr<TDibObject>> pictures;
        std::vector<QByteArray> sounds;
        const QJsonArray objects = root.value(QLatin1String("objects")).toArray();
        struct TObject {
            int Kind, Picture;
            std::map<QString, QString> Properties;
            std::map<int32_t, QString> Scripts;
        };
        std::vector<TObject> read;
        read.reserve(size_t(objects.size()));
        for (const QJsonValue& value : objects) {
            const QJsonObject obj = value.toObject();
            TObject o { obj.value(QLatin1String("kind")).toInt(), obj.value(QLatin1String("picture")).toInt(), {}, {} };
            const QJsonObject props = obj.value(QLatin1String("properties")).toObject();
            for (auto it = props.begin(); it != props.end(); ++it)
                o.Properties.emplace(it.key(), it.value().toString());
            const QJsonObject scripts = obj.value(QLatin1String("scripts")).toObject();
            for (auto it = scripts.begin(); it != scripts.end(); ++it)
                o.Scripts.emplace(it.key().toInt(), it.value().toString());
            read.push_back(std::move(o));
        }
        for (const QJsonValue& value : root.value(QLatin1String("pictures")).toArray()) {
            TMemoryStream dex(QByteArray::fromBase64(value.toString().toLatin1()));
            auto dib = std::make_unique<TDibObject>(true);
            if (dib->LoadFromStream(dex))
                pictures.push_back(std::move(dib));
        }
        for (const QJsonValue& value : root.value(QLatin1String("sounds")).toArray())
            sounds.push_back(QByteArray::fromBase64(value.toObject().value(QLatin1String("data")).toString().toLatin1()));
        state.PauseTiming();
        for (const TObject& o : read)
            loaded.Object(o.Kind, o.Picture, o.Properties, o.Scripts);
        for (const auto& dib : pictures)
            loaded.Picture(*dib->Image());
        for (const QByteArray& sound : sounds)
            loaded.Sound(sound);
        bench::RecordResult("QJsonDocument", loaded.Value());
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RegisterEngineKinds();
    VXKinds::Register(VXKinds::KindOf<TBenchKind>(TBenchKind::KindCode, QStringLiteral("TBenchKind")));
    if (!Prepare()) {
        std::printf("scene load: the files could not be written\n");
        return 1;
    }
    bench::RegisterAlternating("SceneFile", BM_SceneFile, "QJsonDocument", BM_Json, 7,
        [](auto* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.2); });
    bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ok = reporter.PrintComparison("scene_load",
        "scene load (2,000 objects, 200 pictures, 50 sounds) vs the same content as JSON", "SceneFile", "QJsonDocument");
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
