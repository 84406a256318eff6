/*
 * Builds the sound-and-data page and the score table it reads. BuildSoundDataPage adds a sky, two
 * tones with a lamp and a hidden glow each, a dialogue whose items show and hide the glows, a play
 * button whose click replays the dialogue, a table object over the scores file and a row of stars.
 * The start script activates the table before reading its SCORE field into the stars' Repeat, then
 * starts the dialogue. SoundDataFiles writes the table with WriteScoresTable in a temporary folder
 * and answers its bytes, to be written beside the page.
 */
#include "sample_scene/sound_data_page.h"

#include "engine/script_runner.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "engine/vx_sound_entry.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_background.h"
#include "objects/vx_dialog.h"
#include "objects/vx_draw.h"
#include "objects/vx_odf.h"
#include "odf/odf_field.h"
#include "odf/odf_file.h"
#include "odf/odf_format.h"
#include "sample_scene/sample_scene.h"

#include "platform/files.h"

#include <QFile>

#include <cstdlib>

namespace mirelo::sample {

namespace {

// A size x size disc on transparency, for the lamps and glows.
std::unique_ptr<TDibObject> DiscPicture(int32_t size, uint32_t color)
{
    return PaintPicture(size, size, [size, color](int32_t x, int32_t y) {
        // Coordinates are doubled so the centre test stays in integers: for size 120, pixel 0
        // gives dx = -119, and the bound (size-2)^2 makes the radius 59 pixels, one inside the
        // edge.
        const int32_t dx = 2 * x + 1 - size;
        const int32_t dy = 2 * y + 1 - size;
        return dx * dx + dy * dy <= (size - 2) * (size - 2) ? color : 0u;
    });
}

// A four-pointed star.
std::unique_ptr<TDibObject> StarPicture()
{
    return PaintPicture(ScoreStarSize, ScoreStarSize, [](int32_t x, int32_t y) {
        // In doubled units the product bound is 48*48/8 = 288, so on the diagonal dx = dy reaches
        // only 16 while along an axis dx reaches 47: four thin arms.
        const int32_t dx = std::abs(2 * x + 1 - ScoreStarSize);
        const int32_t dy = std::abs(2 * y + 1 - ScoreStarSize);
        return dx * dy <= ScoreStarSize * ScoreStarSize / 8 && dx + dy <= 2 * ScoreStarSize - 4 ? StarColor : 0u;
    });
}

// A triangle pointing right: the play button.
std::unique_ptr<TDibObject> PlayPicture()
{
    return PaintPicture(PlaySize, PlaySize, [](int32_t x, int32_t y) {
        // With PlaySize 96, x runs from 16 to the tip at 80; at x = 16 the bound is 2dy <= 192, so
        // the whole height is filled.
        const int32_t dy = std::abs(2 * y + 1 - PlaySize);
        // Full height at a sixth of the width, the tip at five sixths.
        return x >= PlaySize / 6 && 2 * dy <= 3 * (PlaySize * 5 / 6 - x) ? PlayColor : 0u;
    });
}

// A scene macro from its text (compiled when the scene has a script runner).
void SetSceneScript(TVXScene& scene, uint8_t code, const QString& text)
{
    TScriptRunner* runner = scene.ScriptRunner();
    // Without a script runner the text is kept uncompiled in a macro list.
    scene.SetSceneMacro(code, runner ? runner->ParseMacroText(text, false) : std::make_unique<TMacroList>(text));
}

} // namespace

bool WriteScoresTable(const QString& path)
{
    auto fields = std::make_unique<TODFStructure>();
    fields->Add(odfString, QStringLiteral("NAME"), 20, 0);
    fields->Add(odfByte, QStringLiteral("SCORE"), 0, 0);
    fields->UpdatePosition();
    std::unique_ptr<TODFFile> table = TODFFile::CreateNew(path, std::move(fields));
    // One blank record is appended and then filled; a failed create or append answers false before
    // any field is set.
    if (table->State() != 0 || !table->AppendBlank())
        return false;
    table->GetStructOfName(u"NAME")->SetDataString(ScoreName);
    table->GetStructOfName(u"SCORE")->Setfb(uint8_t(ScoreValue));
    return table->Flush();
}

std::vector<TSampleFile> SoundDataFiles()
{
    platform::TTempFolder folder(QStringLiteral("mirelo-scores"));
    const QString path = folder.FilePath(ScoresTable);
    QFile file(path);
    // On any failure the list still names the table, with empty bytes.
    if (!folder.Valid() || !WriteScoresTable(path) || !file.open(QIODevice::ReadOnly))
        return {{ScoresTable, QByteArray()}};
    return {{ScoresTable, file.readAll()}};
}

void BuildSoundDataPage(TVXScene& scene)
{
    scene.SetDibAttr(PageWidth, PageHeight);
    scene.SetViewTo(PageWidth, PageHeight);

    auto sky = std::make_unique<TVXObjBackground>();
    sky->FName = QStringLiteral("PageSky");
    sky->SetSize(PageWidth, PageHeight);
    sky->SetColor(PageSky);
    scene.AddObject(std::move(sky));

    // The two tones, and a lamp for each with a glow that its item's scripts
    // show while the tone sounds.
    scene.AddSound(ToneWav(500, 330))->SoundName = QStringLiteral("low");
    scene.AddSound(ToneWav(500, 660))->SoundName = QStringLiteral("high");
    AddPictureObject(scene, LowLampName, DiscPicture(LampSize, LowColor), QStringLiteral("low lamp"), LowLampX, LampY);
    AddPictureObject(scene, HighLampName, DiscPicture(LampSize, HighColor), QStringLiteral("high lamp"), HighLampX,
                     LampY);
    // Each glow is half a lamp, a quarter in: for the low lamp at x 300, a 60-wide glow at 330,
    // centred on it.
    for (const auto& [name, x] : {std::pair {LowGlowName, LowLampX}, std::pair {HighGlowName, HighLampX}}) {
        TVXObjDraw* glow = AddPictureObject(scene, name, DiscPicture(LampSize / 2, GlowColor), name.toLower(),
                                            x + LampSize / 4, LampY + LampSize / 4);
        // Starts off, so only the dialogue's item scripts turn it on.
        glow->FEnabled = false;
    }

    // The dialogue: sound 0 then sound 1, half a second apart.
    auto talk = std::make_unique<TVXObjDialog>();
    talk->FName = DialogueName;
    talk->FInterval = 15;
    // An item is tab-separated: the sound number, then the script that shows the glow and the one
    // that hides it.
    talk->AddItem(QStringLiteral("0\t%1.Visible := 1\t%1.Visible := 0").arg(LowGlowName));
    talk->AddItem(QStringLiteral("1\t%1.Visible := 1\t%1.Visible := 0").arg(HighGlowName));
    scene.AddObject(std::move(talk));

    TVXObjDraw* play = AddPictureObject(scene, PlayName, PlayPicture(), QStringLiteral("play"), PlayX, PlayY);
    play->SetIgnoreClick(false);
    play->SetEventMacro(EventSlotOfCode(ecClick), play->CompileMacroText(QStringLiteral("PlayFrames %1 0, 1").arg(DialogueName)));

    // The score: a table object over the table beside the page, shown as stars.
    auto scores = std::make_unique<TVXObjODF>();
    scores->FName = ScoresName;
    scores->FFileName = ScoresTable;
    scene.AddObject(std::move(scores));
    TVXObjDraw* stars = AddPictureObject(scene, StarsName, StarPicture(), QStringLiteral("star"), ScoreStarsX, ScoreStarsY);
    // Gap between the repeated stars.
    stars->SetSpacing(ScoreStarGap);

    // The order matters: the table must be active before $SCORE is read (4 stars here), and the
    // dialogue starts last.
    SetSceneScript(scene, SceneMacro::OnInit,
                   QStringLiteral("%1.Active := 1\n%2.Repeat := %1.$SCORE\n%3.Active := 1")
                       .arg(ScoresName, StarsName, DialogueName));
}

} // namespace mirelo::sample
