#pragma once

// A ready scene in a folder of its own for the character object's tests, with
// character files made by our writer (every frame an 8 x 8 picture of its own
// colour, the top-left pixel transparent), a recording script runner and
// sound manager, and frames stepped by hand.

#include "../graphics/dib_char_builders.h"
#include "engine/testing/recording_runner.h"
#include "engine/testing/recording_sound_manager.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "objects/vx_character.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>

#include <deque>
#include <memory>
#include <vector>

namespace mirelo::testing {

using test::TCharGestureLine;

// The guide's gestures: a rest pose, walks of 5 pixels a frame each way, a
// wave, a nod and a speaking loop.
inline std::vector<TCharGestureLine> GuideGestures()
{
    return {
        {.Name = QStringLiteral("RestPose"), .Style = 2, .Durations = {1, 1}},
        {.Name = QStringLiteral("GoRight"), .Style = 2, .Durations = {1, 1}, .Dx = 5},
        {.Name = QStringLiteral("GoLeft"), .Style = 2, .Durations = {1, 1}, .Dx = -5},
        {.Name = QStringLiteral("Wave"), .Durations = {1, 1, 1}},
        {.Name = QStringLiteral("Nod"), .Style = 2, .Durations = {1, 1}},
        {.Name = QStringLiteral("Speaking"), .Style = 2, .Durations = {1, 1}},
    };
}

// Index of a gesture in GuideGestures (its colour in the pictures).
inline int32_t GuideGestureIndex(const QString& name)
{
    const auto gestures = GuideGestures();
    for (size_t i = 0; i < gestures.size(); ++i)
        if (gestures[i].Name == name)
            return int32_t(i);
    return -1;
}

// Random numbers from a list, then 1 (never a chance that comes up on 0).
class TScriptedRandom {
public:
    std::deque<int32_t> Values;
    std::vector<int32_t> Ranges;
    int32_t operator()(int32_t range)
    {
        Ranges.push_back(range);
        if (Values.empty())
            return 1;
        const int32_t v = Values.front();
        Values.pop_front();
        return v;
    }
};

class TCharacterStage {
public:
    TCharacterStage()
    {
        RegisterObjectKinds();
        scene.SetDibAttr(320, 240);
        scene.SetViewTo(320, 240);
        const QString file = folder.FilePath(QStringLiteral("stage.gmf"));
        Loaded = scene.SaveToFile(file) && scene.LoadFromFile(file);
        scene.SetScriptRunner(&runner);
        auto manager = std::make_unique<TRecordingSoundManager>();
        sounds = manager.get();
        scene.SetSoundManager(std::move(manager));
    }

    // A character file of the gestures in the folder (a sub-folder when given);
    // its full path.
    QString WriteCharacter(const QString& name, const std::vector<TCharGestureLine>& gestures = GuideGestures(),
        uint32_t version = TDibCharacter::kVersion3, const QString& subFolder = QString())
    {
        QString dir = folder.Path();
        if (!subFolder.isEmpty()) {
            QDir(dir).mkpath(subFolder);
            dir += u'/' + subFolder;
        }
        const QString path = dir + u'/' + name;
        QFile f(path);
        const QByteArray bytes = test::TCharFileBuilder().Build(version, gestures);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // A character object in the scene showing the file at path.
    TVXObjCharacter* Add(const QString& name, const QString& path, float x = 0, float y = 0)
    {
        auto obj = std::make_unique<TVXObjCharacter>();
        obj->FName = name;
        obj->Fx = x;
        obj->Fy = y;
        auto* c = static_cast<TVXObjCharacter*>(scene.AddObject(std::move(obj)));
        c->SetPath(path);
        return c;
    }

    static void SetEvent(TVXObjBase* obj, TVXEventSlot slot, const QString& text)
    {
        obj->SetEventMacro(int32_t(slot), std::make_unique<TMacroList>(text));
    }

    // Starts playing: every object's BeforePlay.
    void Play()
    {
        scene.SetPlaying(true);
        scene.BeforePlay();
    }
    void Frames(int32_t n = 1)
    {
        for (int32_t i = 0; i < n; ++i)
            scene.DoAction(&context);
    }

    // What the character shows now: "<gesture>:<frame>", or "-".
    static QString Shown(const TVXObjCharacter& c)
    {
        return c.DibChar() ? test::DrawnFrame(*c.DibChar()) : QStringLiteral("-");
    }

    platform::TTempFolder folder;
    TVXScene scene;
    TRecordingRunner runner;
    TRecordingSoundManager* sounds = nullptr;
    TVXDibContext context {320, 240};
    bool Loaded = false;
};

} // namespace mirelo::testing
