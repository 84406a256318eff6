// Scene files: LoadFromFile over any bytes (header, info record, notes,
// import list, picture and sound entries, scene macros, procedures, object
// records with groups, the object kinds of the object layer), then every lazy
// picture and sound read and every object drawn once into a small surface.
// The scene then plays two frames with the real script runner (start-up
// scripts, background runs, the action and draw passes), on small budgets of
// lines and time; the scene's folder holds the files the sample's pages read
// (the character file the seeds' characters name, the table their table
// objects open). A scene that loads is saved again; what we save must load
// back.

#include "fuzz_support.h"

#include "engine/testing/background_scenes.h"
#include "engine/testing/scene_fixture.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "exercise/exer_arranger.h"
#include "exercise/tracker.h"
#include "graphics/vx_dib_obj.h"
#include "objects/exercise/vx_arranger.h"
#include "objects/exercise/vx_checker.h"
#include "objects/exercise/vx_connector.h"
#include "objects/exercise/vx_exer_qa.h"
#include "objects/exercise/vx_listbox.h"
#include "objects/exercise/vx_multi_checker.h"
#include "objects/exercise/vx_tracker.h"
#include "objects/object_kinds.h"
#include "objects/vx_background.h"
#include "objects/vx_button.h"
#include "objects/vx_character.h"
#include "objects/vx_data_table.h"
#include "objects/vx_dialog.h"
#include "objects/vx_downloader.h"
#include "objects/vx_draw.h"
#include "objects/vx_dib_font.h"
#include "objects/vx_distort.h"
#include "objects/vx_draw.h"
#include "objects/vx_external.h"
#include "objects/exercise/vx_document.h"
#include "objects/exercise/vx_exer_holder.h"
#include "objects/exercise/vx_textfield.h"
#include "objects/vx_key_control.h"
#include "objects/vx_label.h"
#include "objects/vx_marker.h"
#include "objects/vx_odf.h"
#include "objects/vx_path_mover.h"
#include "objects/vx_run.h"
#include "objects/vx_scrollbar.h"
#include "objects/vx_sound_player.h"
#include "objects/vx_sprite.h"
#include "objects/vx_squares.h"
#include "objects/vx_stars.h"
#include "objects/vx_string_list.h"
#include "objects/vx_timer.h"
#include "objects/vx_track_bar.h"
#include "objects/vx_zoomer.h"
#include "platform/bitmap.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_sound_entry.h"
#include "sample_scene/character_page.h"
#include "sample_scene/effects_page.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/rich_page.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/motion_page.h"
#include "sample_scene/sample_scene.h"
#include "sample_scene/sound_data_page.h"
#include "sample_scene/speech_page.h"
#include "sample_scene/holder_page.h"
#include "sample_scene/worksheet_page.h"
#include "objects/exercise/vx_exer_complex.h"
#include "objects/exercise/vx_exer_filling.h"
#include "objects/exercise/vx_pic_matcher.h"
#include "objects/exercise/vx_questioner.h"
#include "objects/vx_animation.h"
#include "objects/vx_particle.h"
#include "objects/vx_scrollbox.h"
#include "objects/vx_skew.h"
#include "objects/vx_speech.h"
#include "objects/vx_sprite_ex.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/speech.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/scene_threads.h"

#include <QFile>
#include <QtEndian>

#include <cstdlib>
#include <memory>

namespace {

class TFuzzKind : public mirelo::TVXObjBase {
public:
    static constexpr uint8_t KindCode = 200;
    TFuzzKind() { FStyle = KindCode; }
};

void RegisterKinds()
{
    static const bool done = [] {
        // Downloads reach no network and speech stays silent: a scene's
        // downloader ends at once without success, its speech object at once.
        mirelo::platform::SetHttpTransportMakerForTesting(
            [](const mirelo::platform::THttpSettings&) { return std::make_unique<mirelo::platform::TNullHttpTransport>(); });
        mirelo::platform::SetSpeechEngineForTesting(std::make_shared<mirelo::platform::TNullSpeechEngine>());
        mirelo::RegisterObjectKinds();
        mirelo::VXKinds::Register(mirelo::VXKinds::KindOf<TFuzzKind>(TFuzzKind::KindCode, QStringLiteral("TFuzzKind")));
        return true;
    }();
    (void)done;
}

mirelo::platform::TTempFolder& Folder()
{
    static mirelo::platform::TTempFolder folder(QStringLiteral("mirelo-fuzz-scene"));
    return folder;
}

// One object of each sound and data kind, with settings of their own and
// scripts that drive them.
void FillDataKinds(mirelo::TVXScene& scene)
{
    using namespace mirelo;
    scene.SetDibAttr(320, 240);
    scene.SetViewTo(320, 240);
    scene.AddSound(sample::ToneWav(100, 440))->SoundName = QStringLiteral("tone");
    scene.AddSound(QByteArray("not a sound"))->SoundName = QStringLiteral("bad");
    auto player = std::make_unique<TVXObjSoundPlayer>();
    player->FName = QStringLiteral("Player");
    player->FSoundName = QStringLiteral("tone");
    player->AddCue(QStringLiteral("-5\tPlayer.Text := \"a:0-50\""));
    player->AddCue(QStringLiteral("20\tPlayer.Position := 90\x1bTalk.Active := 1"));
    scene.AddObject(std::move(player));
    auto talk = std::make_unique<TVXObjDialog>();
    talk->FName = QStringLiteral("Talk");
    talk->FInterval = 0;
    talk->AddItem(QStringLiteral("0\tList.Expression := \"2x+3/4=y\"\tTimer.Active := 1"));
    talk->AddItem(QStringLiteral("1\t\tPlayFrames Talk 0, 1"));
    talk->AddItem(QStringLiteral("-1\tTab.Row := 1"));
    scene.AddObject(std::move(talk));
    auto timer = std::make_unique<TVXObjTimer>();
    timer->FName = QStringLiteral("Timer");
    timer->FInterval = 1;
    timer->FAutoDie = false;
    scene.AddObject(std::move(timer));
    auto marker = std::make_unique<TVXObjMarker>();
    marker->FName = QStringLiteral("Mark");
    marker->FNameID = 3;
    marker->SetCollideObjName(QStringLiteral("Pad"));
    marker->FCollide = true;
    scene.AddObject(std::move(marker));
    auto table = std::make_unique<TVXObjODF>();
    table->FName = QStringLiteral("Scores");
    table->FFileName = sample::ScoresTable;
    scene.AddObject(std::move(table));
    auto data = std::make_unique<TVXObjDataTable>();
    data->FName = QStringLiteral("Tab");
    data->SetTable(QStringLiteral("\\1=0:Score\\2=1:Word\n\\1=2.5\\2=apple"));
    scene.AddObject(std::move(data));
    auto pad = std::make_unique<TVXObjKeyControl>();
    pad->FName = QStringLiteral("Pad");
    pad->SetSize(40, 20);
    pad->AddRegion(QStringLiteral("0,0,20,20\t1"));
    pad->AddRegion(QStringLiteral("20,0,40,20\t5"));
    scene.AddObject(std::move(pad));
    auto zoom = std::make_unique<TVXObjZoomer>();
    zoom->FName = QStringLiteral("Zoom");
    zoom->FZoom = 2;
    scene.AddObject(std::move(zoom));
    auto list = std::make_unique<TVXStringList>();
    list->FName = QStringLiteral("List");
    list->FSepChar = QStringLiteral("|");
    scene.AddObject(std::move(list));
    scene.SetSceneMacro(SceneMacro::OnInit,
                        std::make_unique<TMacroList>(QStringLiteral(
                            "Player.Active := 1\nScores.Active := 1\nTab.Data := Scores.$SCORE\n"
                            "Zoom.Active := 1\nList.DataText := \"a|b\"\nTalk.Active := 1")));
}

// The files the sample's pages read (the character file the seeds'
// characters name, the scores table), in the scene's folder.
void WritePageFiles(const QString& folder)
{
    for (const mirelo::sample::TSamplePage& page : mirelo::sample::SamplePages()) {
        if (!page.Files)
            continue;
        for (const auto& [name, bytes] : page.Files())
            mirelo::platform::SaveFileAtomic(folder + u'/' + name, bytes);
    }
}

// Characters at play: one falling onto a picture and walking into a wall,
// one walking into the first, one whose file is missing, with guide sounds,
// idle gestures, hot regions and scripts that load another file or end it.
void FillCharacters(mirelo::TVXScene& scene)
{
    using namespace mirelo;
    scene.SetDibAttr(320, 240);
    scene.SetViewTo(320, 240);
    for (int i = 0; i < 2; ++i) {
        auto entry = std::make_unique<TSoundEntry>();
        entry->SetBuffer(mirelo::sample::ToneWav(20, 440 + 100 * i));
        entry->LoadWhenUsed = i == 1;
        scene.AppendSoundEntry(std::move(entry));
    }
    sample::AddPictureObject(scene, QStringLiteral("Floor"), sample::GrassPicture(), QStringLiteral("floor"), 0, 60)
        ->FCollide = true;
    const auto add = [&](const QString& name, const QString& path, float x, float y) {
        auto c = std::make_unique<TVXObjCharacter>();
        c->FName = name;
        c->Fx = x;
        c->Fy = y;
        c->FCollide = true;
        auto* added = static_cast<TVXObjCharacter*>(scene.AddObject(std::move(c)));
        added->SetPath(path);
        return added;
    };
    TVXObjCharacter* a = add(QStringLiteral("A"), mirelo::sample::GuideFile, 10, 0);
    a->SetGravity(30);
    a->SetPropertyFromText(QStringLiteral("Pose"), QStringLiteral("GoRight"));
    a->SetBoundary(60);
    a->FEnableGuide = true;
    a->SetGuideInterval(1);
    a->FGuides = QStringLiteral("0,1,7");
    a->FEnableIdle = true;
    a->FEnableGoing = true;
    a->SetIdleInterval(1);
    a->FIdleList = {QStringLiteral("Nod"), QStringLiteral("Wave")};
    a->AddHotRegion({0, 0, 20, 30}, QStringLiteral("A.Path := \"missing.chr\""));
    a->FEnableHotRegions = true;
    a->SetPermanentGestures(QStringLiteral("Wave"));
    a->SetEventMacro(EventSlotOfCode(ecUser), a->CompileMacroText(QStringLiteral("A.Path := \"guide.chr\"")));
    a->SetEventMacro(EventSlotOfCode(ecEnd), a->CompileMacroText(QStringLiteral("B.Pose := \"Wave\"")));
    TVXObjCharacter* b = add(QStringLiteral("B"), QStringLiteral("Guide.CHR"), 40, 28);
    b->SetPropertyFromText(QStringLiteral("Pose"), QStringLiteral("GoLeft"));
    b->SetBoundary(-100);
    b->SetScaleX(1.5f);
    b->SetAngle(20);
    b->SetEventMacro(EventSlotOfCode(ecCollide), b->CompileMacroText(QStringLiteral("B.Visible := 0")));
    add(QStringLiteral("C"), QStringLiteral("missing.chr"), 5, 5)->FEnableGuide = true;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A version 0x00080000 file made by hand: 28-byte info record, notes, an
// import list, one scene macro and one object record.
QByteArray OldVersionFile()
{
    QByteArray bytes;
    mirelo::TByteWriter w(bytes);
    QByteArray sig(mirelo::SceneFile::Signature);
    sig.resize(mirelo::SceneFile::SignatureSize, '\0');
    w.Bytes(sig);
    w.U32(mirelo::SceneFile::OldVersion);
    w.I32(1);
    w.I32(0);
    w.I32(0);
    w.I32(1);
    w.I32(mirelo::SceneFile::CheckValue);
    w.U8(1);
    w.U8(1);
    w.U16(2);
    w.U16(mirelo::SceneFile::ImportListSize);
    w.U16(0);
    w.Bytes(QByteArray("nb"));
    QByteArray field(mirelo::SceneFile::ImportListSize, '\0');
    const QString import = QStringLiteral("scene");
    for (qsizetype i = 0; i < import.size(); ++i)
        qToLittleEndian<uint16_t>(import[i].unicode(), field.data() + 2 * i);
    w.Bytes(field);
    w.I32(320);
    w.I32(200);
    w.I32(320);
    w.I32(200);
    w.U8(mirelo::SceneMacro::OnInit);
    w.U16(5);
    w.Bytes(QByteArray("init", 5));
    TFuzzKind obj;
    obj.FName = QStringLiteral("Old");
    mirelo::TMemoryStream record;
    obj.Write(record);
    w.Bytes(record.Bytes());
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mirelo::fuzz::EnsureApplication();
    RegisterKinds();
    if (!Folder().Valid())
        return 0;
    static const bool characters = (WritePageFiles(Folder().Path()), true);
    (void)characters;
    const QString path = Folder().FilePath(QStringLiteral("scene.gmf"));
    if (!WriteFile(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;

    mirelo::TVXScene scene;
    scene.SetScriptRunner(&mirelo::DefaultMacroRunner());
    scene.ScenePath = Folder().Path() + u'/';
    // Scripts run as in the program, held to small budgets.
    mirelo::TSceneScriptState& scripts = mirelo::TSceneScriptState::Of(scene);
    scripts.StepBudget = 20'000;
    scripts.TimeBudget = 300;
    scripts.BackgroundStepBudget = 5'000;
    scripts.BackgroundTimeBudget = 300;
    scripts.NewFrame();
    if (!scene.LoadFromFile(path))
        return 0;
    mirelo::testing::DescribeScene(scene);
    {
        mirelo::TVXDibContext context(64, 48);
        if (context.BeginScene()) {
            for (const auto& obj : scene.Objects())
                obj->Draw(context);
            context.EndScene();
        }
        scene.SetPlaying(true);
        scene.BeforePlay();
        for (int frame = 0; frame < 2; ++frame) {
            scripts.NewFrame();
            scene.RunHostRequests();
            scene.DoAction(&context);
            if (context.BeginScene()) {
                scene.DoDraw(&context);
                context.EndScene();
            }
        }
        scene.EndPlay();
        scene.SetPlaying(false);
        scripts.Threads().StopAll();
    }

    const QString again = Folder().FilePath(QStringLiteral("again.gmf"));
    if (!scene.SaveToFile(again))
        return 0; // a picture or sound that cannot be read is not saved
    mirelo::TVXScene back;
    back.ScenePath = Folder().Path() + u'/';
    if (!back.LoadFromFile(again))
        std::abort();
    if (back.ObjectCount() != scene.ObjectCount() || back.DibCount() != scene.DibCount()
        || back.SoundCount() != scene.SoundCount())
        std::abort();
    return 0;
}

// One object of each self-contained exercise kind, with its text (and the
// tracker with a picture, regions and sentence timings in its record).
void FillExerciseKinds(mirelo::TVXScene& s)
{
    using namespace mirelo;
    const auto place = [&s](std::unique_ptr<TVXObjBase> obj, float x, float y) {
        obj->FName = QStringLiteral("Ex%1").arg(s.ObjectCount());
        obj->Fx = x;
        obj->Fy = y;
        obj->SetSize(240, 160);
        s.AddObject(std::move(obj));
    };
    auto list = std::make_unique<TVXObjListBox>();
    list->SetText(QStringLiteral("one\r\ntwo\r\nthree"));
    list->SetIconID(0);
    place(std::move(list), 0, 0);
    auto arranger = std::make_unique<TVXObjArranger>();
    arranger->Arranger().SetAutoShuffle(false);
    arranger->SetDataText(QStringLiteral("c\r\na\r\nb\\\r\n3,1,2"));
    place(std::move(arranger), 250, 0);
    auto qa = std::make_unique<TVXObjExerQA>();
    qa->SetDataText(QStringLiteral("Where do fish live?\\2\\in trees\r\nin water\\Q2\\1\\yes\r\nno\\"));
    place(std::move(qa), 500, 0);
    auto checker = std::make_unique<TVXObjChecker>();
    checker->SetDataText(QStringLiteral("1\\Fish swim.\r\n2\\Stones fly."));
    checker->SetThreeStates(true);
    place(std::move(checker), 0, 170);
    auto grid = std::make_unique<TVXObjMultiChecker>();
    grid->SetDataText(QStringLiteral("Sentence\tTrue\tFalse\r\n10\\The sun is hot.\r\n01\\Fish fly."));
    place(std::move(grid), 250, 170);
    auto connector = std::make_unique<TVXObjConnector>();
    connector->SetDataText(QStringLiteral("cat\r\ndog\\\r\n2,1\r\ncon chó\r\ncon mèo"));
    place(std::move(connector), 500, 170);
    TTrackerModel model({0, 0, 240, 160});
    auto bitmap = std::make_unique<TBitmap>(120, 80);
    bitmap->Clear(0xFF336699u);
    TDibObject picture;
    picture.AssignBitmap(std::move(bitmap));
    model.SetImage(&picture);
    model.AddItem({0, 0, 40, 20}, QStringLiteral("1:0-1000"));
    model.AddItem({50, 30, 90, 60}, QStringLiteral("door"));
    auto tracker = std::make_unique<TVXObjTracker>();
    tracker->SetDataBuffer(model.GetDataBuffer(100));
    place(std::move(tracker), 0, 340);
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    mirelo::fuzz::EnsureApplication();
    RegisterKinds();
    std::vector<QByteArray> seeds;
    mirelo::platform::TTempFolder folder(QStringLiteral("mirelo-fuzz-seeds"));
    if (!folder.Valid())
        return seeds;
    namespace SF = mirelo::testing::SceneFeature;
    for (uint32_t feature : {SF::Objects, SF::Groups, SF::Macros, SF::Procedures, SF::EagerPicture, SF::LazyPicture,
                             SF::ExternalPicture, SF::Sounds, SF::Notes, SF::ImportList, SF::All}) {
        mirelo::TVXScene scene;
        scene.ScenePath = folder.Path() + u'/';
        mirelo::testing::FillScene<TFuzzKind>(scene, feature);
        const QString path = folder.FilePath(QStringLiteral("seed.gmf"));
        if (scene.SaveToFile(path))
            seeds.push_back(ReadFile(path));
    }
    seeds.push_back(OldVersionFile());
    // The object layer's kinds: the sample scene (background, plain, cut-out and
    // tiled pictures, a host area), once with pictures read when used, and
    // scenes of each kind with every feature.
    for (bool lazy : {false, true}) {
        mirelo::TVXScene scene;
        scene.ScenePath = folder.Path() + u'/';
        mirelo::BuildSampleScene(scene);
        for (int32_t i = 0; lazy && i < scene.DibCount(); ++i)
            scene.GetDibEntry(i)->LoadWhenUsed = true;
        const QString path = folder.FilePath(QStringLiteral("sample.gmf"));
        if (scene.SaveToFile(path))
            seeds.push_back(ReadFile(path));
    }
    const auto addFilled = [&](auto fill) {
        mirelo::TVXScene scene;
        scene.ScenePath = folder.Path() + u'/';
        fill(scene);
        const QString path = folder.FilePath(QStringLiteral("kind.gmf"));
        if (scene.SaveToFile(path))
            seeds.push_back(ReadFile(path));
    };
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjDraw>(s, SF::All); });
    // Scenes whose background work runs beside the frames.
    for (auto which : {mirelo::testing::TBackgroundScene::SubSceneSwap, mirelo::testing::TBackgroundScene::UserFunction,
                       mirelo::testing::TBackgroundScene::TaskFlood}) {
        const QString path = mirelo::testing::WriteBackgroundScene<mirelo::TVXObjBackground>(
            which, folder.Path(), mirelo::DefaultMacroRunner());
        if (!path.isEmpty())
            seeds.push_back(ReadFile(path));
    }
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjExternal>(s, SF::Objects | SF::Groups); });
    // Downloaders and speech objects: filled scenes, the speech page, and a
    // scene whose start script sets a download (into memory and into a file,
    // with a progress script) and a speech object going.
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjDownloader>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjSpeech>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) {
        s.SetScriptRunner(&mirelo::DefaultMacroRunner());
        mirelo::sample::BuildSpeechPage(s);
    });
    addFilled([](mirelo::TVXScene& s) {
        s.SetScriptRunner(&mirelo::DefaultMacroRunner());
        for (bool toFile : {false, true}) {
            auto d = std::make_unique<mirelo::TVXObjDownloader>();
            d->FName = toFile ? QStringLiteral("F") : QStringLiteral("M");
            d->FURL = QStringLiteral("http://127.0.0.1:9/lesson.bin");
            d->FToFile = toFile;
            d->FFilename = QStringLiteral(".\\lesson.bin");
            d->SetCustomMacro(mirelo::TVXObjDownloader::OnProgressIndex,
                              d->CompileMacroText(QStringLiteral("If $Pos > 10\n$Cancel := 1\nEndIf")));
            d->SetEventMacro(mirelo::EventSlotOfCode(mirelo::ecEnd), d->CompileMacroText(QStringLiteral("Say.Active := 1")));
            s.AddObject(std::move(d));
        }
        auto say = std::make_unique<mirelo::TVXObjSpeech>();
        say->FName = QStringLiteral("Say");
        say->FLanguage = QStringLiteral("vi-VN");
        say->SetInfo(QStringLiteral("Xin chào"));
        s.AddObject(std::move(say));
        s.SetSceneMacro(mirelo::SceneMacro::OnInit,
                        s.ScriptRunner()->ParseMacroText(QStringLiteral("M.Active := 1\nF.Active := 1\nSay.Active := 1\n$on := M.CheckOnline"), false));
    });
    // Characters: the sample's character page and characters of every setting.
    WritePageFiles(folder.Path());
    addFilled([](mirelo::TVXScene& s) {
        s.SetScriptRunner(&mirelo::DefaultMacroRunner());
        mirelo::sample::BuildCharacterPage(s);
    });
    addFilled([](mirelo::TVXScene& s) {
        s.SetScriptRunner(&mirelo::DefaultMacroRunner());
        FillCharacters(s);
    });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjCharacter>(s, SF::All); });
    // The kinds that move and animate: the sample's page of them (every kind,
    // with click scripts, strips, a path and the brightness record), once
    // with pictures read when used; sprites, buttons in groups and path
    // movers with every feature.
    for (bool lazy : {false, true}) {
        addFilled([lazy](mirelo::TVXScene& s) {
            s.SetScriptRunner(&mirelo::DefaultMacroRunner());
            mirelo::sample::BuildMotionPage(s);
            for (int32_t i = 0; lazy && i < s.DibCount(); ++i)
                s.GetDibEntry(i)->LoadWhenUsed = true;
        });
    }
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjSprite>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjButton>(s, SF::Objects | SF::Groups | SF::EagerPicture); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjPathMover>(s, SF::Objects | SF::Groups); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjScrollbar>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjTrackBar>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjLabel>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjDibFont>(s, SF::Objects); });
    // The effect kinds: the effects page (distortions with their wave tables,
    // runs, a star field, squares), and scenes of each kind with every feature.
    addFilled([](mirelo::TVXScene& s) { mirelo::sample::BuildEffectsPage(s); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjDistortX>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjDistortY>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjRunHorz>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjRunVert>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjStars>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjSquares>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjSpriteEx>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjSkew>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjParticle>(s, SF::Objects | SF::Groups); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjAnimation>(s, SF::Objects | SF::Groups); });
    // The page of the richer kinds: a walking sprite, a scroll box with its
    // member records and its bar, particles, a skew and an animation.
    addFilled([](mirelo::TVXScene& s) {
        s.SetScriptRunner(&mirelo::DefaultMacroRunner());
        mirelo::sample::BuildRichPage(s);
    });
    // The sound and data kinds: the sample's page and a scene of every kind.
    addFilled([](mirelo::TVXScene& s) { mirelo::sample::BuildSoundDataPage(s); });
    addFilled([](mirelo::TVXScene& s) { FillDataKinds(s); });
    // The exercise kinds, each with its text or data.
    addFilled([](mirelo::TVXScene& s) {
        s.SetScriptRunner(&mirelo::DefaultMacroRunner());
        FillExerciseKinds(s);
    });
    // Exercises: the exercise page (a text field checked by a button's
    // script), and text fields with every feature.
    addFilled([](mirelo::TVXScene& s) {
        s.SetScriptRunner(&mirelo::DefaultMacroRunner());
        mirelo::sample::BuildExercisesPage(s);
    });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjTextfield>(s, SF::All); });
    // The worksheet kinds: the worksheet page (a gap-filling text, a picture
    // matcher, buttons that check them), each kind with every feature, and
    // kinds with their custom scripts, turned and sheared.
    addFilled([](mirelo::TVXScene& s) {
        s.SetScriptRunner(&mirelo::DefaultMacroRunner());
        mirelo::sample::BuildWorksheetPage(s);
    });
    // The document object and the exercise holder: the holder page (a story
    // document and a holder over a table), and each kind with every feature.
    addFilled([](mirelo::TVXScene& s) {
        s.SetScriptRunner(&mirelo::DefaultMacroRunner());
        mirelo::sample::BuildHolderPage(s);
    });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjDocument>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjExerHolder>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjComplex>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjFilling>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjPicMatcher>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) { mirelo::testing::FillScene<mirelo::TVXObjQuestioner>(s, SF::All); });
    addFilled([](mirelo::TVXScene& s) {
        s.SetScriptRunner(&mirelo::DefaultMacroRunner());
        auto ask = std::make_unique<mirelo::TVXObjQuestioner>();
        ask->FName = QStringLiteral("Ask");
        ask->SetCheckMode(1);
        ask->SetAngle(15);
        ask->SetCustomMacro(2, ask->CompileMacroText(QStringLiteral("Ask.Answer := $Question")));
        s.AddObject(std::move(ask))->SetSize(200, 120);
        auto match = std::make_unique<mirelo::TVXObjPicMatcher>();
        match->FName = QStringLiteral("Match");
        match->SetSkew(true);
        match->SetSkewDistance(30);
        match->SetCustomMacro(2, match->CompileMacroText(QStringLiteral("Match.Info := $Text")));
        match->SetCustomMacro(3, match->CompileMacroText(QStringLiteral("Ask.ItemIndex := 2")));
        s.AddObject(std::move(match))->SetSize(180, 90);
        auto fill = std::make_unique<mirelo::TVXObjFilling>();
        fill->FName = QStringLiteral("Fill");
        fill->SetExerciseStyle(4);
        fill->SetDataText(QStringLiteral("`Title`\r\n~1.~ #1# yes #0# no\r\n[bold] (x) {u} _i_ |bar #a\\b#"));
        s.AddObject(std::move(fill))->SetSize(300, 200);
    });
    // The sound and data kinds: the sample's page and a scene of every kind.
    addFilled([](mirelo::TVXScene& s) { mirelo::sample::BuildSoundDataPage(s); });
    addFilled([](mirelo::TVXScene& s) { FillDataKinds(s); });
    return seeds;
}
