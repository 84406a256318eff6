// The scene file: writing and reading back, the older version, damaged files,
// imports and their merge rules, saves that fail half way, and the object and
// procedure streams.

#include "engine/testing/recording_runner.h"
#include "engine/testing/recording_sound_manager.h"
#include "engine/testing/scene_fixture.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_factory.h"
#include "engine/vx_scene.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

namespace mirelo {

using testing::DescribeScene;
using testing::FillScene;
using testing::TTestKind;
namespace SF = testing::SceneFeature;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Truncates, so a short damaged copy written over a longer file leaves no old tail behind. A
// failing ASSERT here returns only from this helper, and the calling test then goes on with
// whatever was written.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A scene file built byte by byte.
class TSceneBytes {
public:
    // Signature bytes come first, padded with zero bytes up to SignatureSize, or cut to that size
    // if longer. The version follows as a U32. Tests pass an older version or an odd signature to
    // build files the loader must handle or refuse.
    explicit TSceneBytes(uint32_t version = SceneFile::Version, const char* signature = SceneFile::Signature)
    {
        QByteArray sig(signature);
        sig.resize(SceneFile::SignatureSize, '\0');
        W.Bytes(sig);
        W.U32(version);
    }
    // The info record; old files store only its first 28 bytes.
    TSceneBytes& Info(int32_t objects, int32_t macros, uint16_t notes, uint16_t import, bool old = false,
                      int32_t check = SceneFile::CheckValue, int32_t pictures = 0, int32_t sounds = 0)
    {
        // The counts come in the order objects, pictures, sounds, macros, then the check value: 5
        // × 4 = 20 bytes. The two flag bytes and three U16 fields add 8 more, giving the 28 bytes
        // an old file stores. DamagedFiles relies on this order when it patches the pictures count
        // at info + 4 and the check value at info + 16.
        W.I32(objects);
        W.I32(pictures);
        W.I32(sounds);
        W.I32(macros);
        W.I32(check);
        W.U8(1); // EnableSizeX
        // The second flag byte; OldVersionFileLoads expects it to load as EnableSizeY being false.
        W.U8(0);
        W.U16(notes);
        W.U16(import);
        W.U16(1); // DisableAutoDrawing
        if (!old)
            W.Zeros(SceneFile::InfoSize - SceneFile::OldInfoSize);
        return *this;
    }
    TSceneBytes& ImportList(const QString& text)
    {
        // The field is always ImportListSize bytes. Each UTF-16 unit is stored little-endian at 2
        // × i, and the unused tail stays zero, so "Nothing" fills the first 14 bytes.
        QByteArray field(SceneFile::ImportListSize, '\0');
        for (qsizetype i = 0; i < text.size(); ++i)
            qToLittleEndian<uint16_t>(text[i].unicode(), field.data() + 2 * i);
        W.Bytes(field);
        return *this;
    }
    TSceneBytes& Sizes(int32_t w, int32_t h, int32_t vw, int32_t vh)
    {
        // Width, height, view width, view height; OldVersionFileLoads reads back Width 640 and
        // ViewHeight 240 from this order.
        W.I32(w);
        W.I32(h);
        W.I32(vw);
        W.I32(vh);
        return *this;
    }
    TSceneBytes& Macro(uint8_t code, const QByteArray& text)
    {
        W.U8(code);
        // The length counts the terminating zero written after the text, so "first" is stored as
        // length 6 followed by 6 bytes.
        W.U16(uint16_t(text.size() + 1));
        W.Bytes(text);
        W.U8(0);
        return *this;
    }
    TSceneBytes& Raw(const QByteArray& bytes)
    {
        W.Bytes(bytes);
        return *this;
    }
    // Must be declared before W, because members are built in declaration order and W is bound to
    // Bytes when it is constructed.
    QByteArray Bytes;
    TByteWriter W {Bytes};
};

// Bytes resident in this process now.
int64_t ResidentBytes()
{
    // The second number in /proc/self/statm is the resident page count, multiplied here by the
    // page size. The function returns 0 when the file cannot be opened or both numbers cannot be
    // parsed.
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? int64_t(resident) * sysconf(_SC_PAGESIZE) : 0;
}

// Grows the file to size bytes without writing them (a sparse tail of zeros).
void Extend(const QString& path, int64_t size)
{
    // QFile::resize works by path without opening the file. The added bytes read as zeros.
    QFile file(path);
    ASSERT_TRUE(file.resize(size));
}

// The serialized record of one TTestKind. DamagedFiles overwrites its first three bytes to build a
// record of an unknown kind, and the id defaults to -1.
QByteArray ObjectRecord(const QString& name, int16_t id = -1)
{
    TTestKind obj;
    obj.FName = name;
    obj.FID = id;
    return testing::RecordOf(obj);
}

// Each test gets a fresh temporary folder, one recording runner shared by every scene it creates,
// and `scene`. `errors` collects OnError calls in order from every watched scene.
class SceneFileTest : public ::testing::Test {
protected:
    platform::TTempFolder folder;
    testing::TRecordingRunner runner;
    TVXScene scene;
    std::vector<std::pair<int32_t, QString>> errors;

    // TTestKind is registered under its code so that records of that kind can be read. TearDown
    // removes it again so the code is free for the next test.
    void SetUp() override
    {
        ASSERT_TRUE(folder.Valid());
        RegisterEngineKinds();
        VXKinds::Register(VXKinds::KindOf<TTestKind>(TTestKind::KindCode, QStringLiteral("TTestKind")));
        Watch(scene);
    }
    void TearDown() override { VXKinds::Unregister(TTestKind::KindCode); }

    // Only watched scenes feed `errors`. The lambda captures `this`, so a watched scene must not
    // outlive the fixture.
    void Watch(TVXScene& s)
    {
        s.SetScriptRunner(&runner);
        s.OnError = [this](TObject*, int32_t code, const QString& msg) { errors.emplace_back(code, msg); };
    }

    // A scene of the features saved by SaveToFile; answers the file's path.
    QString Saved(uint32_t features, const QString& name = QStringLiteral("scene.gmf"))
    {
        // Built in a separate scene so that `scene` stays empty for the test. ScenePath points at
        // the temporary folder with a trailing slash. EXPECT rather than ASSERT lets the caller go
        // on with the path even if the save failed.
        TVXScene source;
        source.SetScriptRunner(&runner);
        source.ScenePath = folder.Path() + u'/';
        FillScene<TTestKind>(source, features);
        const QString path = folder.FilePath(name);
        EXPECT_TRUE(source.SaveToFile(path));
        return path;
    }

    void ExpectFailedEmpty(TVXScene& s)
    {
        // Each check holds even when the scene had content before the failed load, as in
        // DamagedFiles, which fills the scene first.
        EXPECT_EQ(s.ObjectCount(), 0);
        EXPECT_EQ(s.DibCount(), 0);
        EXPECT_EQ(s.SoundCount(), 0);
        EXPECT_EQ(s.SceneMacroCount(), 0);
        EXPECT_EQ(s.ProcList().Count(), 0);
        EXPECT_FALSE(s.SceneReady());
    }
};

} // namespace

TEST_F(SceneFileTest, SavedSceneReloadsEqualAndSavesTheSameBytes)
{
    TVXScene source;
    source.SetScriptRunner(&runner);
    source.ScenePath = folder.Path() + u'/';
    FillScene<TTestKind>(source, SF::All);
    const QString expected = DescribeScene(source);
    const QString path = folder.FilePath(QStringLiteral("scene.gmf"));
    ASSERT_TRUE(source.SaveToFile(path));
    // These bytes are the reference every later save must reproduce exactly.
    const QByteArray first = ReadAll(path);

    ASSERT_TRUE(scene.LoadFromFile(path));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(scene.SceneReady());
    EXPECT_EQ(scene.DibEntries().size(), 3u);
    // The lazy picture is not read by loading.
    EXPECT_EQ(scene.GetDibEntry(1)->Dib(), nullptr);

    // Saved over its own file while its lazy entries were never read: nothing is lost.
    ASSERT_TRUE(scene.SaveToFile(path));
    // Identical bytes show the lazy picture was copied out of the very file being replaced.
    EXPECT_EQ(ReadAll(path), first);

    TVXScene again;
    Watch(again);
    ASSERT_TRUE(again.LoadFromFile(path));
    EXPECT_EQ(DescribeScene(again), expected);
    const QString second = folder.FilePath(QStringLiteral("second.gmf"));
    ASSERT_TRUE(again.SaveToFile(second));
    EXPECT_EQ(ReadAll(second), first);
    // Saving under a new name moves SceneFilename and ScenePath to it; ScenePath keeps its
    // trailing slash.
    EXPECT_EQ(again.SceneFilename, second);
    EXPECT_EQ(again.ScenePath, folder.Path() + u'/');
}

TEST_F(SceneFileTest, EveryFeatureAloneRoundTrips)
{
    // Feature flags are single bits, so shifting from 1 while below SF::All visits each one alone.
    // Each gets its own file name, f1, f2, f4 and so on, so no case overwrites another.
    for (uint32_t feature = 1; feature < SF::All; feature <<= 1) {
        TVXScene source;
        source.SetScriptRunner(&runner);
        source.ScenePath = folder.Path() + u'/';
        FillScene<TTestKind>(source, feature);
        const QString expected = DescribeScene(source);
        const QString path = folder.FilePath(QStringLiteral("f%1.gmf").arg(feature));
        ASSERT_TRUE(source.SaveToFile(path)) << feature;
        TVXScene back;
        Watch(back);
        ASSERT_TRUE(back.LoadFromFile(path)) << feature;
        EXPECT_EQ(DescribeScene(back), expected) << feature;
    }
    // Checked once after the loop, since every `back` scene reports into the same vector.
    EXPECT_TRUE(errors.empty());
}

TEST_F(SceneFileTest, OldVersionFileLoads)
{
    TSceneBytes b(SceneFile::OldVersion);
    // Notes is 3 and the three bytes "abc" follow the short info record directly, before the
    // import list. The macro count 0x10001 keeps 1 in its low 16 bits.
    b.Info(1, 0x10001, 3, 160, true).Raw("abc").ImportList(QStringLiteral("Nothing")).Sizes(640, 480, 320, 240);
    b.Macro(SceneMacro::OnInit, "first").Raw(ObjectRecord(QStringLiteral("Ball")));
    const QString path = folder.FilePath(QStringLiteral("old.gmf"));
    WriteAll(path, b.Bytes);

    ASSERT_TRUE(scene.LoadFromFile(path));
    EXPECT_TRUE(scene.EnableSizeX);
    EXPECT_FALSE(scene.EnableSizeY);
    EXPECT_TRUE(scene.DisableAutoDrawing);
    EXPECT_EQ(scene.Notes, QByteArray("abc"));
    EXPECT_EQ(scene.SceneToImport, QStringLiteral("Nothing"));
    EXPECT_EQ(scene.Width(), 640);
    EXPECT_EQ(scene.ViewHeight(), 240);
    // Only the low 16 bits of the macro count: one record.
    ASSERT_NE(scene.SceneMacro(SceneMacro::OnInit), nullptr);
    EXPECT_EQ(scene.SceneMacro(SceneMacro::OnInit)->Decode(), QStringLiteral("first"));
    ASSERT_EQ(scene.ObjectCount(), 1);
    EXPECT_EQ(scene.GetObject(0)->FName, QStringLiteral("Ball"));
    // Loaded objects are parented to the scene that read them.
    EXPECT_EQ(scene.GetObject(0)->Parent(), &scene);
}

TEST_F(SceneFileTest, MacroRecordsLaterReplacesAndOtherCodesHaveNoBody)
{
    TSceneBytes b;
    b.Info(0, 4, 0, 0).Sizes(1, 1, 1, 1);
    // Four records in all. OnApp "one", then a lone code byte read with no body, then OnApp "two",
    // which replaces the first.
    b.Macro(SceneMacro::OnApp, "one").Raw(QByteArray(1, char(50))).Macro(SceneMacro::OnApp, "two");
    b.Raw(QByteArray::fromHex("2a0000")); // OnScroll, N = 0: no list
    const QString path = folder.FilePath(QStringLiteral("m.gmf"));
    WriteAll(path, b.Bytes);
    ASSERT_TRUE(scene.LoadFromFile(path));
    EXPECT_EQ(scene.SceneMacro(SceneMacro::OnApp)->Decode(), QStringLiteral("two"));
    EXPECT_EQ(scene.SceneMacroCount(), 1);
}

TEST_F(SceneFileTest, DamagedFilesFailThroughOnErrorWithAnEmptyScene)
{
    const QByteArray good = ReadAll(Saved(SF::All));
    auto patched = [&](qsizetype at, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    // The info record starts right after the header. Counts sit at info + 0, + 4, + 8 and + 12,
    // and the check value at info + 16, as in TSceneBytes::Info.
    const qsizetype info = SceneFile::HeaderSize;
    // The header declares two objects; the second record gets its first three bytes replaced.
    QByteArray unknownKind = TSceneBytes().Info(2, 0, 0, 0).Sizes(1, 1, 1, 1).Bytes;
    unknownKind += ObjectRecord(QStringLiteral("A"));
    unknownKind += QByteArray::fromHex("ffff03") + ObjectRecord(QStringLiteral("B")).mid(3);

    // The second picture entry (load when used): its size field made larger
    // than the file.
    const qsizetype firstEntry = SceneFile::HeaderSize + SceneFile::InfoSize + 17 + SceneFile::ImportListSize + 16;
    // The size at + 4 counts only the bytes after a 9-byte fixed part, and byte + 8 holds the
    // flags. Adding both gives the start of the next entry.
    const qsizetype secondEntry = firstEntry + 9 + qFromLittleEndian<uint32_t>(good.constData() + firstEntry + 4);
    ASSERT_EQ(uint8_t(good[secondEntry + 8]) & 1, 1); // load when used
    QByteArray lazyTooLong = good;
    // The entry now claims as many bytes as the whole file, which cannot fit after its own offset.
    qToLittleEndian<uint32_t>(uint32_t(good.size()), lazyTooLong.data() + secondEntry + 4);

    struct TCase {
        const char* Name;
        QByteArray Bytes;
    };
    // Patched bytes are read little-endian. 00 00 0a 00 gives version 0x000A0000, d7 07 00 00
    // gives check value 2007, ff ff ff 7f gives the largest int32 as the object count, and ff ff
    // ff ff gives -1 pictures.
    const std::vector<TCase> cases = {
        {"lazy picture larger than the file", lazyTooLong},
        {"empty file", {}},
        {"signature in other letter case", patched(0, "Kadivostrela")},
        {"version 0x000A0000", patched(SceneFile::SignatureSize, QByteArray::fromHex("00000a00"))},
        {"check value 2007", patched(info + 16, QByteArray::fromHex("d7070000"))},
        {"object count larger than the file", patched(info, QByteArray::fromHex("ffffff7f"))},
        {"negative picture count", patched(info + 4, QByteArray::fromHex("ffffffff"))},
        {"unknown kind code", unknownKind},
        {"header only", good.left(SceneFile::HeaderSize)},
    };
    // Each case starts from a scene already holding objects and macros, to show that a failed load
    // leaves it empty rather than partly kept. `errors` is cleared so exactly one report per case
    // can be checked.
    for (const TCase& c : cases) {
        TVXScene s;
        Watch(s);
        errors.clear();
        FillScene<TTestKind>(s, SF::Objects | SF::Macros);
        const QString path = folder.FilePath(QStringLiteral("bad.gmf"));
        WriteAll(path, c.Bytes);
        EXPECT_FALSE(s.LoadFromFile(path)) << c.Name;
        ExpectFailedEmpty(s);
        ASSERT_EQ(errors.size(), 1u) << c.Name;
        // Code 1 here, whereas MissingFileAndSubSceneCode sees code 2 for a missing file with
        // ThisIsSubScene set.
        EXPECT_EQ(errors[0].first, 1);
        EXPECT_EQ(errors[0].second, path);
        EXPECT_EQ(s.ErrorInfo, path);
    }
}

TEST_F(SceneFileTest, MissingFileAndSubSceneCode)
{
    scene.ThisIsSubScene = true;
    const QString path = folder.FilePath(QStringLiteral("none.gmf"));
    EXPECT_FALSE(scene.LoadFromFile(path));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, 2);
    EXPECT_EQ(errors[0].second, path);
}

TEST_F(SceneFileTest, TruncatedFilesFailCleanlyEverywhere)
{
    const QByteArray good = ReadAll(Saved(SF::All));
    const QString path = folder.FilePath(QStringLiteral("cut.gmf"));
    // Every length up to the objects, then every seventh: each structure
    // boundary and the inside of every record.
    for (qsizetype n = 0; n < good.size(); n += n < 600 ? 1 : 7) {
        WriteAll(path, good.left(n));
        TVXScene s;
        Watch(s);
        errors.clear();
        EXPECT_FALSE(s.LoadFromFile(path)) << n;
        ExpectFailedEmpty(s);
        EXPECT_EQ(errors.size(), 1u) << n;
    }
}

TEST_F(SceneFileTest, ImportMergesAsDocumented)
{
    // The file to import: its own OnInit, a duplicate key macro, procedures
    // Jump (a duplicate) and Fresh, a lazy picture, objects "OBJ0" (a
    // duplicate name) and "Bat" using the picture.
    TVXScene other;
    // The file to import, built in memory and saved as Library.gmf in the same folder as the main
    // scene.
    other.SetScriptRunner(&runner);
    other.SetSceneMacro(SceneMacro::OnInit, std::make_unique<TMacroList>(QStringLiteral("A")));
    other.SetSceneMacro(3, std::make_unique<TMacroList>(QStringLiteral("theirs")));
    other.SetSceneMacro(SceneMacro::OnGoBack, std::make_unique<TMacroList>(QStringLiteral("back")));
    for (const char* name : {"Jump", "Fresh"}) {
        auto proc = std::make_unique<TProcedureInfo>();
        proc->piName = QString::fromLatin1(name);
        proc->piMacro = std::make_unique<TMacroList>(QStringLiteral("imported"));
        other.ProcList().Add(std::move(proc));
    }
    // The returned index becomes each object's FID, so the objects refer to the picture by
    // position.
    const int32_t pic = other.AddDib(testing::MakeFixtureDib(3, 3, 0xFF00FF00u), QString());
    other.GetDibEntry(pic)->LoadWhenUsed = true;
    for (const char* name : {"OBJ0", "Bat"}) {
        auto obj = std::make_unique<TTestKind>();
        obj->FName = QString::fromLatin1(name);
        obj->FID = int16_t(pic);
        other.AddObject(std::move(obj));
    }
    const QString lib = folder.FilePath(QStringLiteral("Library.gmf"));
    ASSERT_TRUE(other.SaveToFile(lib));

    // The main scene names it in its import list; loading merges it.
    const QString path = Saved(SF::Objects | SF::Macros | SF::Procedures | SF::EagerPicture | SF::ImportList);
    ASSERT_TRUE(scene.LoadFromFile(path));
    // The imported OnInit text comes first, then the main scene's own, joined by CRLF.
    EXPECT_EQ(scene.SceneMacro(SceneMacro::OnInit)->Decode(), QStringLiteral("A\r\nShow Ball\r\nHide Bat"));
    // Key macro 3 existed in both scenes: the main scene's text stays and "theirs" is dropped.
    EXPECT_EQ(scene.SceneMacro(3)->Decode(), QStringLiteral("Move Ball"));
    EXPECT_EQ(scene.SceneMacro(SceneMacro::OnGoBack)->Decode(), QStringLiteral("back"));
    ASSERT_EQ(scene.ProcList().Count(), 3);
    // Jump exists in both: the main scene's body is kept and the imported one discarded. Fresh is
    // new and is added, giving 3 procedures.
    EXPECT_EQ(scene.ProcList().GetProc(QStringLiteral("Jump"))->BodyText(), QStringLiteral("Set @Result := $h * 2"));
    EXPECT_NE(scene.ProcList().GetProc(QStringLiteral("Fresh")), nullptr);

    ASSERT_EQ(scene.DibCount(), 2);
    // The imported lazy picture was read from the imported file during the import.
    EXPECT_NE(scene.GetDibEntry(1)->Dib(), nullptr);
    // "OBJ0" matches the main scene's "Obj0" apart from letter case and is dropped. The 3 own
    // objects plus "Bat" make 4.
    ASSERT_EQ(scene.ObjectCount(), 4);
    EXPECT_EQ(scene.GetObject(0)->FName, QStringLiteral("Obj0"));
    EXPECT_EQ(scene.GetObject(3)->FName, QStringLiteral("Bat"));
    // Bat's picture index is shifted past the main scene's one picture, so it now names entry 1,
    // the imported picture.
    EXPECT_EQ(scene.GetObject(3)->FID, 1);
    // The offset is back at 0 after the import, so later object loads are not shifted.
    EXPECT_EQ(scene.FOffsetDibID, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SceneFileTest, ImportedMacrosThatDoNotCompile)
{
    TVXScene other;
    other.SetSceneMacro(SceneMacro::OnApp, std::make_unique<TMacroList>(QStringLiteral("theirs")));
    other.SetSceneMacro(SceneMacro::OnInit, std::make_unique<TMacroList>(QStringLiteral("!fail")));
    other.SetSceneMacro(SceneMacro::OnClose, std::make_unique<TMacroList>(QStringLiteral("close")));
    // Written without a runner, so the failing text is stored as it is.
    const QString lib = folder.FilePath(QStringLiteral("lib.gmf"));
    ASSERT_TRUE(other.SaveToFile(lib));

    // Ours does not compile once joined: the slot is left empty.
    scene.SetSceneMacro(SceneMacro::OnApp, std::make_unique<TMacroList>(QStringLiteral("mine !fail")));
    // Theirs does not compile: nothing to join, ours stays.
    scene.SetSceneMacro(SceneMacro::OnInit, std::make_unique<TMacroList>(QStringLiteral("init")));
    ASSERT_TRUE(scene.ImportFromFile(lib));
    // When the joined text fails to compile, the main scene's own macro is lost as well.
    EXPECT_EQ(scene.SceneMacro(SceneMacro::OnApp), nullptr);
    EXPECT_EQ(scene.SceneMacro(SceneMacro::OnInit)->Decode(), QStringLiteral("init"));
    // A macro present only in the imported file is taken as it is.
    EXPECT_EQ(scene.SceneMacro(SceneMacro::OnClose)->Decode(), QStringLiteral("close"));
    // A missing file and one too short for a header are refused with one log line each.
    for (const QString& name : {QStringLiteral("missing.gmf"), QStringLiteral("short.gmf")}) {
        // Only the short file is created; the missing one never exists.
        if (name == u"short.gmf")
            ASSERT_TRUE(platform::SaveFileAtomic(folder.FilePath(name), QByteArray("kadivo")));
        bool imported = true;
        const QStringList lines = test::LinesOf([&] { imported = scene.ImportFromFile(folder.FilePath(name)); });
        EXPECT_FALSE(imported) << name.toStdString();
        ASSERT_EQ(lines.size(), 1) << name.toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("not imported"))) << lines[0].toStdString();
    }
}

TEST_F(SceneFileTest, ImportListNamesStayInTheSceneFolder)
{
    // A name with folders keeps only its file-name part.
    Saved(SF::Objects, QStringLiteral("lib.gmf"));
    TVXScene main;
    Watch(main);
    // Entries are separated by semicolons. The folder part of the first entry is dropped, so "lib"
    // is looked up in the scene folder. The blank entry and the missing file do not make the load
    // fail.
    main.SceneToImport = QStringLiteral("../elsewhere/lib ;  ; missing");
    const QString path = folder.FilePath(QStringLiteral("main.gmf"));
    ASSERT_TRUE(main.SaveToFile(path));
    ASSERT_TRUE(scene.LoadFromFile(path));
    // All three come from lib.gmf, since `main` was saved with no objects of its own.
    EXPECT_EQ(scene.ObjectCount(), 3);
}

TEST_F(SceneFileTest, FailedSaveLeavesTheOldFileWhole)
{
    const QString path = Saved(SF::All);
    const QByteArray before = ReadAll(path);
    ASSERT_TRUE(scene.LoadFromFile(path));

    // An object whose record cannot be written fails the save half way.
    auto huge = std::make_unique<TTestKind>();
    huge->FName = QStringLiteral("Huge");
    huge->FTextID = QString(70000, QLatin1Char('x'));
    TVXObjBase* added = scene.AddObject(std::move(huge));
    EXPECT_FALSE(scene.SaveToFile(path));
    EXPECT_EQ(ReadAll(path), before);
    // One folder entry means no temporary file was left behind by the failed save.
    EXPECT_EQ(platform::ListFolder(folder.Path()).size(), 1);
    // The lazy picture is still found in the old file.
    TDibEntry* lazy = scene.GetDibEntry(1);
    // Dropping the picture and reading it again proves the old file can still be read after the
    // failed save.
    lazy->Remove();
    EXPECT_TRUE(lazy->EnsureLoaded());
    scene.DeleteThis(added);
    // The huge object is freed so that the later saves can succeed.
    scene.FreeMarkedObjects();

    // An import list longer than its field is refused before anything is written.
    scene.SceneToImport = QString(80, QLatin1Char('a'));
    EXPECT_FALSE(scene.SaveToFile(path));
    EXPECT_EQ(ReadAll(path), before);
    scene.SceneToImport = QString(79, QLatin1Char('a'));
    EXPECT_TRUE(scene.SaveToFile(path));
    // The changed import list alone makes the bytes differ.
    EXPECT_NE(ReadAll(path), before);

    // A folder where the file should go.
    const QString blocked = folder.FilePath(QStringLiteral("blocked.gmf"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    // Fails without replacing the folder.
    EXPECT_FALSE(scene.SaveToFile(blocked));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST_F(SceneFileTest, SaveRefusesWhenALazyPictureCannotBeRead)
{
    const QString path = Saved(SF::LazyPicture | SF::Objects);
    ASSERT_TRUE(scene.LoadFromFile(path));
    ASSERT_EQ(scene.GetDibEntry(0)->Dib(), nullptr);
    // The file it would be read from is gone: writing the scene without the
    // picture would lose it, so nothing is written.
    scene.CloseFileHandle();
    ASSERT_TRUE(QFile::remove(path));
    const QString other = folder.FilePath(QStringLiteral("other.gmf"));
    EXPECT_FALSE(scene.SaveToFile(other));
    EXPECT_FALSE(QFileInfo::exists(other));
    // The failed save leaves the scene's file name unchanged.
    EXPECT_EQ(scene.SceneFilename, path);
}

TEST_F(SceneFileTest, ObjectAndProcedureStreams)
{
    FillScene<TTestKind>(scene, SF::Objects | SF::Groups | SF::Procedures);
    const QString objects = DescribeScene(scene);
    TMemoryStream objStream;
    // Objects and procedures go to separate streams and are read back in the same order.
    scene.SaveObjectsTo(objStream);
    TMemoryStream procStream;
    scene.SaveProcsToStream(procStream);

    TVXScene back;
    Watch(back);
    EXPECT_TRUE(back.LoadObjectsFrom(objStream));
    back.LoadProcsFromStream(procStream);
    // The object stream holds no scene size or flags, so they are set by hand so that the
    // descriptions can match.
    back.SetDibAttr(1024, 768);
    back.SetViewTo(800, 600);
    back.EnableSizeX = true;
    back.DisableAutoDrawing = true;
    EXPECT_EQ(DescribeScene(back), objects);

    TMemoryStream none(QByteArray::fromHex("0000"));
    // A failed load also clears the objects `back` already held.
    EXPECT_FALSE(back.LoadObjectsFrom(none));
    EXPECT_EQ(back.ObjectCount(), 0);
    // The first 20 bytes of a valid stream, cut inside the data.
    TMemoryStream cut(objStream.Bytes().left(20));
    EXPECT_FALSE(back.LoadObjectsFrom(cut));

    TMemoryStream one(ObjectRecord(QStringLiteral("Single")));
    TVXObjBase* single = back.ImportObjectFromStream(&one);
    ASSERT_NE(single, nullptr);
    // An imported object is appended after the existing ones.
    EXPECT_EQ(back.GetObject(back.ObjectCount() - 1), single);
    EXPECT_EQ(back.ImportObjectFromStream(nullptr), nullptr);
}

TEST_F(SceneFileTest, ProgressAndFileHandle)
{
    const QString path = Saved(SF::EagerPicture | SF::LazyPicture | SF::Objects);
    std::vector<std::pair<int32_t, int32_t>> steps;
    scene.OnProgress = [&](TObject*, int32_t max, int32_t pos) { steps.emplace_back(max, pos); };
    ASSERT_TRUE(scene.LoadFromFile(path));
    ASSERT_FALSE(steps.empty());
    // Progress starts at 0 and ends at its maximum, with the same maximum in every step.
    EXPECT_EQ(steps.front(), std::make_pair(4, 0));
    EXPECT_EQ(steps.back(), std::make_pair(4, 4));
    EXPECT_NE(scene.FileHandle(), nullptr);
    scene.CloseFileHandle();
    // Opened again by name for a lazy read.
    EXPECT_NE(scene.FileHandle(), nullptr);
    EXPECT_TRUE(scene.CheckImageNames());
    scene.CloseScene();
    // Closing the scene drops the handle, and FileHandle does not reopen it afterwards.
    EXPECT_EQ(scene.FileHandle(), nullptr);
}

TEST_F(SceneFileTest, WhatAFileMakesTheReaderHoldDoesNotGrowWithTheFile)
{
    // A gigabyte after the object records is not read, let alone copied.
    const QString path = Saved(SF::Objects | SF::Macros | SF::Procedures);
    // The file grows to 1 GiB with zeros after the records, without writing them.
    Extend(path, int64_t(1) << 30);
    const int64_t before = ResidentBytes();
    ASSERT_TRUE(scene.LoadFromFile(path));
    EXPECT_EQ(scene.ObjectCount(), 3);
    // 64 << 20 is 64 MiB, far below the 1 GiB added to the file.
    EXPECT_LT(ResidentBytes() - before, int64_t(64) << 20);

    // Sounds stay in the file until played; one above the cap is never read.
    const int64_t huge = TSoundEntry::MaxSoundSize + 1;
    QByteArray sound;
    TByteWriter w(sound);
    w.U16(5);
    w.Bytes(QByteArray("\x01" "Huge", 5));
    w.U8(0);
    w.U32(0);
    // The declared size of the sound data.
    w.U32(uint32_t(huge));
    w.U8(0); // read at once, as the file asks
    const QString big = folder.FilePath(QStringLiteral("big.gmf"));
    // One sound and no objects, pictures or macros.
    WriteAll(big, TSceneBytes().Info(0, 0, 0, 0, false, SceneFile::CheckValue, 0, 1).Sizes(8, 8, 8, 8).Raw(sound).Bytes);
    // The file really holds that many bytes after the record, so the entry does not point past the
    // end of the file.
    Extend(big, QFileInfo(big).size() + huge);
    auto recording = std::make_unique<testing::TRecordingSoundManager>();
    testing::TRecordingSoundManager* manager = recording.get();
    scene.SetSoundManager(std::move(recording));
    ASSERT_TRUE(scene.LoadFromFile(big));
    ASSERT_EQ(scene.SoundCount(), 1);
    EXPECT_FALSE(scene.GetSoundEntry(0)->IsLoaded());
    const QStringList lines = test::LinesOf([&] {
        scene.GetSoundEntry(0)->Play(nullptr, 1, false);
        scene.GetSoundEntry(0)->Play(nullptr, 1, false);
    });
    // Two plays give one log line, and the sound manager never receives a Play.
    EXPECT_EQ(lines.size(), 1);
    EXPECT_TRUE(manager->CallsOf(testing::TRecordingSoundManager::TCallKind::Play).empty());
    EXPECT_LT(ResidentBytes() - before, int64_t(64) << 20);

    // An ordinary sound plays from the file and stays once read.
    const QString small = Saved(SF::Sounds, QStringLiteral("sounds.gmf"));
    ASSERT_TRUE(scene.LoadFromFile(small));
    TSoundEntry* kept = scene.GetSoundEntry(0);
    ASSERT_FALSE(kept->LoadWhenUsed);
    EXPECT_FALSE(kept->IsLoaded());
    kept->Play(nullptr, 1, false);
    EXPECT_TRUE(kept->IsLoaded());
    // The first recorded Play comes from this sound, which confirms the capped sound never reached
    // the manager.
    EXPECT_EQ(manager->CallsOf(testing::TRecordingSoundManager::TCallKind::Play).at(0).Bytes,
              QByteArray("RIFF-sound-bytes-0"));
}

TEST_F(SceneFileTest, MoreObjectsThanASceneHoldsAreRefused)
{
    const int32_t count = SceneFile::MaxObjects + 1;
    const QString path = folder.FilePath(QStringLiteral("crowd.gmf"));
    // Three zero bytes per declared object follow the header.
    WriteAll(path, TSceneBytes().Info(count, 0, 0, 0).Sizes(8, 8, 8, 8).Raw(QByteArray(count * 3, '\0')).Bytes);
    QStringList lines = test::LinesOf([&] { EXPECT_FALSE(scene.LoadFromFile(path)); });
    // The refusal is logged once, whatever else is logged.
    EXPECT_EQ(lines.filter(QStringLiteral("more objects than a scene may hold")).size(), 1);
    ExpectFailedEmpty(scene);
}

TEST_F(SceneFileTest, ImportsMergeThroughRelativeAbsoluteAndLinkedPaths)
{
    // "main" imports "lib" from its own folder, whichever way it is named.
    const QString sub = folder.FilePath(QStringLiteral("volume"));
    ASSERT_TRUE(QDir().mkpath(sub));
    TVXScene lib;
    lib.SetScriptRunner(&runner);
    auto extra = std::make_unique<TTestKind>();
    extra->FName = QStringLiteral("FromLib");
    lib.AddObject(std::move(extra));
    ASSERT_TRUE(lib.SaveToFile(sub + QStringLiteral("/lib.gmf")));
    TVXScene main;
    main.SetScriptRunner(&runner);
    auto own = std::make_unique<TTestKind>();
    own->FName = QStringLiteral("Own");
    main.AddObject(std::move(own));
    main.SceneToImport = QStringLiteral("lib");
    ASSERT_TRUE(main.SaveToFile(sub + QStringLiteral("/main.gmf")));
    ASSERT_TRUE(QFile::link(sub, folder.FilePath(QStringLiteral("linked"))));

    const QString previous = QDir::currentPath();
    // Relative names in the loop resolve against the temporary folder; the previous directory is
    // restored after the loop.
    ASSERT_TRUE(QDir::setCurrent(folder.Path()));
    // An absolute path, a relative one, one with `.` and `..`, and two through the link, one
    // relative and one absolute.
    for (const QString& name : {sub + QStringLiteral("/main.gmf"), QStringLiteral("volume/main.gmf"),
                                QStringLiteral("./volume/../volume/main.gmf"), QStringLiteral("linked/main.gmf"),
                                folder.FilePath(QStringLiteral("linked/main.gmf"))}) {
        SCOPED_TRACE(name.toStdString());
        TVXScene s;
        Watch(s);
        ASSERT_TRUE(s.LoadFromFile(name));
        // Whatever the form of the name, ScenePath comes out absolute with a trailing slash, so
        // the import list is resolved in the scene's folder.
        EXPECT_TRUE(QDir::isAbsolutePath(s.ScenePath));
        EXPECT_TRUE(s.ScenePath.endsWith(u'/'));
        ASSERT_EQ(s.ObjectCount(), 2);
        // The imported object follows the scene's own.
        EXPECT_EQ(s.GetObject(1)->FName, QStringLiteral("FromLib"));
    }
    QDir::setCurrent(previous);
    EXPECT_TRUE(errors.empty());
}

} // namespace mirelo
