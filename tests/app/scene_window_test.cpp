// The window that plays one scene file (mirelo --scene): the sound files its
// scripts name are found beside the scene, and its buffer requests reach the
// host through the viewer.

#include "app/app_window.h"
#include "engine/vx_player.h"
#include "engine/vx_scene.h"
#include "engine/vx_viewer.h"
#include "objects/object_kinds.h"
#include "platform/audio_decoder.h"
#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "platform/files.h"
#include "script/macro_runner.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirelo {
namespace {

// Sound output over the (dummy) device with its callback held, and a folder
// for the scene.
class SceneWindowTest : public ::testing::Test {
protected:
    // Object kinds are registered before any scene is built or loaded, and the mixer and output
    // are started so scripts have somewhere to play; stopping the shared device then holds its
    // callback for the test.
    void SetUp() override
    {
        RegisterObjectKinds();
        ASSERT_TRUE(Folder.Valid());
        ASSERT_EQ(platform::InitAudio(), 0);
        ASSERT_TRUE(platform::StartAudioOutput());
        platform::SharedAudioDevice()->SetRunning(false);
    }
    // Runs after every test, including one that ended on a failed assertion, and pairs with the
    // start-up in SetUp.
    void TearDown() override { platform::ShutdownAudio(); }

    // A 160 x 120 scene with the given start-up and OnApp scripts.
    QString WriteScene(const QString& name, const QString& onInit, const QString& onApp)
    {
        TVXScene scene;
        scene.SetScriptRunner(&DefaultMacroRunner());
        scene.SetDibAttr(160, 120);
        scene.SetViewTo(160, 120);
        // An empty script text leaves that scene macro unset; both texts are parsed by the default
        // runner, which is also the scene's script runner.
        if (!onInit.isEmpty())
            scene.SetSceneMacro(SceneMacro::OnInit, DefaultMacroRunner().ParseMacroText(onInit, false));
        if (!onApp.isEmpty())
            scene.SetSceneMacro(SceneMacro::OnApp, DefaultMacroRunner().ParseMacroText(onApp, false));
        const QString file = Folder.FilePath(name);
        // An empty string marks a failed save, which every caller asserts against.
        return scene.SaveToFile(file) ? file : QString();
    }

    platform::TTempFolder Folder;
};

TEST_F(SceneWindowTest, SoundFilesTheScriptsNameAreFoundBesideTheScene)
{
    {
        // The inner block closes the file before the scene plays, so the sound is complete on disk
        // in the folder the scene is saved to.
        QFile wav(Folder.FilePath(QStringLiteral("tone.wav")));
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
        wav.write(platform::EncodeSound(std::vector<int16_t>(8000, 300), 2, 44100, platform::TSoundFileKind::Wav));
    }
    // The script names the sound by a bare file name, so it only plays if it is looked up in the
    // scene's own folder.
    const QString scene =
        WriteScene(QStringLiteral("bell.gmf"), QString(), QStringLiteral("PlayFileLoop NULL \"tone.wav\", 4"));
    ASSERT_FALSE(scene.isEmpty());
    platform::TAudioMixer& mixer = *platform::SharedAudio();
    {
        TAppWindow window(320, 240);
        ASSERT_TRUE(window.Play(scene));
        // Loading starts no sound; OnApp runs when the viewer passes the application data on, and
        // that gives the first stream.
        EXPECT_EQ(mixer.StreamCount(), 0);
        window.Viewer().SetAppData(1, 0);
        EXPECT_EQ(mixer.StreamCount(), 1) << "the sound beside the scene plays";
        // The sub scene's scripts find theirs there too.
        window.Player().DoSceneTask(&window.Player().MainScene(), SceneTask::LoadSubScene, 0, 0,
                                    QStringLiteral("bell"));
        // The sub scene bell comes from the same folder; it is checked ready after a frame has
        // run, and its own OnApp then starts a second stream.
        window.Player().DoFrame();
        ASSERT_TRUE(window.Player().SubScene().SceneReady());
        window.Viewer().SetSubAppData(1, 0);
        EXPECT_EQ(mixer.StreamCount(), 2);
    }
    EXPECT_EQ(mixer.StreamCount(), 0) << "the window's sounds end with it";
}

TEST_F(SceneWindowTest, BufferRequestsOfTheScriptsReachTheHost)
{
    // Each RaiseEvent hands the host's answer to REQUIREBUFFER(id, size) back as the event value,
    // in script order.
    const QString scene = WriteScene(QStringLiteral("buffer.gmf"),
                                     QStringLiteral("RaiseEvent NULL 1, REQUIREBUFFER(5, 3)\n"
                                                    "RaiseEvent NULL 2, REQUIREBUFFER(0, 3)"),
                                     QString());
    ASSERT_FALSE(scene.isEmpty());
    TAppWindow window(320, 240);
    std::vector<std::string> asked;
    std::vector<int32_t> answers;
    // Records each request as id,size; id 0 gets an empty answer and any other id that many 'b'
    // bytes, so 5,3 is answered with three bytes.
    window.Viewer().OnRequireBuffer = [&](TObject*, int32_t id, int32_t data) {
        asked.push_back(std::to_string(id) + "," + std::to_string(data));
        return id == 0 ? QByteArray() : QByteArray(data, 'b');
    };
    window.Viewer().OnUserEvent = [&](TObject*, TVXObjBase*, int32_t, int32_t value) { answers.push_back(value); };
    // Both handlers are set before Play because the start-up script runs during it.
    ASSERT_TRUE(window.Play(scene));
    EXPECT_EQ(asked, (std::vector<std::string> { "5,3", "0,3" }));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_GT(answers[0], 0) << "a handle of the scene's handle table";
    EXPECT_EQ(answers[1], 0) << "the host gave nothing";
}

} // namespace
} // namespace mirelo
