#pragma once

// A playing scene for the kinds' behaviour tests: saved and loaded again from
// a temporary folder (so the passes run), with the real script runner, a
// recording sound manager and the scene log collected. Objects are added with
// Add (prepared for play as the scene's BeforePlay would), frames run with
// Frame, and scripts log with the Log command ("Log \"text\"").

#include "engine/testing/recording_sound_manager.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "platform/files.h"
#include "script/macro_runner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace mirelo::testing {

// A property read by code: its number, and its text when asked for.
inline double GetProp(TVXObjBase* obj, uint16_t code, QString* text = nullptr)
{
    double number = 0;
    QString t;
    TVXObjBase* object = nullptr;
    obj->GetValue(code, number, t, object);
    if (text)
        *text = t;
    return number;
}

// A property set by code, as a script line sets it.
inline void SetProp(TVXObjBase* obj, uint16_t code, double number, const QString& text = {})
{
    obj->SetValue(code, number, text, nullptr);
}

class TObjectScene {
public:
    // build may add sound and picture entries before the scene is saved.
    explicit TObjectScene(const std::function<void(TVXScene&)>& build = {}, int32_t w = 320, int32_t h = 240)
    {
        RegisterObjectKinds();
        scene.SetDibAttr(w, h);
        scene.SetViewTo(w, h);
        if (build)
            build(scene);
        const QString file = folder.FilePath(QStringLiteral("objects.gmf"));
        Loaded = scene.SaveToFile(file) && scene.LoadFromFile(file);
        scene.SetScriptRunner(&DefaultMacroRunner());
        scene.EnableExecuteCode = true;
        // Log commands are kept only when the scene is debugged.
        scene.Debugging = true;
        auto manager = std::make_unique<TRecordingSoundManager>();
        sounds = manager.get();
        scene.SetSoundManager(std::move(manager));
        scene.BindSoundNotifications();
        scene.OnLog = [this](TObject*, const QString& message) { log << message; };
    }

    // Adds the object (before the scene plays), binds its scripts and
    // prepares it for play.
    template<typename T>
    T* Add(std::unique_ptr<T> obj, const QString& name)
    {
        obj->SetObjName(name);
        T* raw = obj.get();
        scene.AddObject(std::move(obj));
        raw->AnalyzeMacros();
        raw->BeforePlay();
        return raw;
    }

    // An event script of an object, compiled for it.
    static void SetEvent(TVXObjBase* obj, TVXEventSlot slot, const QString& text)
    {
        obj->SetEventMacro(int32_t(slot), obj->CompileMacroText(text));
        obj->AnalyzeMacros();
    }

    void Frame(int32_t count = 1)
    {
        for (int32_t i = 0; i < count; ++i)
            scene.DoAction(&context);
    }

    // The log lines written by Log "..." commands, as their texts.
    QStringList Said() const
    {
        QStringList out;
        for (const QString& line : log) {
            const qsizetype quote = line.indexOf(u'"');
            if (quote >= 0 && line.endsWith(u'"'))
                out << line.mid(quote + 1, line.size() - quote - 2);
        }
        return out;
    }
    QStringList TakeSaid()
    {
        const QStringList said = Said();
        log.clear();
        return said;
    }

    platform::TTempFolder folder;
    TVXScene scene;
    TRecordingSoundManager* sounds = nullptr;
    TVXDibContext context {64, 64};
    QStringList log;
    bool Loaded = false;
};

} // namespace mirelo::testing
