/*
 * Builds the playground page and the bitmap font it reads. ChalkFontBytes measures the printable
 * ASCII letters of DejaVu Sans Bold, packs them into an atlas, draws them and writes the whole as
 * a font file, which ToysPageFiles puts beside the page. BuildToysPage adds the objects in turn
 * and ties them together only through their names in scripts. The arrow keys' scene scripts move
 * Ball and set the Goal marker again, and the marker's collide script writes into the note label.
 * The start script fills the word and colour labels from Words and Colours and starts the Blink
 * timer.
 */
#include "sample_scene/toys_page.h"

#include "base/general_types.h"
#include "engine/vx_group.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "engine/vx_sound_entry.h"
#include "graphics/dib_font.h"
#include "graphics/vx_dib_obj.h"
#include "objects/vx_data_table.h"
#include "objects/vx_dib_font.h"
#include "objects/vx_downloader.h"
#include "objects/vx_draw.h"
#include "objects/vx_key_control.h"
#include "objects/vx_label.h"
#include "objects/vx_marker.h"
#include "objects/vx_sound_player.h"
#include "objects/vx_string_list.h"
#include "objects/vx_timer.h"
#include "objects/vx_zoomer.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/font.h"
#include "platform/stream.h"
#include "sample_scene/exercises_page.h"
#include "sample_scene/sample_scene.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace mirelo::sample {

namespace {

// kInk is the same $00BBGGRR ink as ToysHintColor; the pictures below take $AARRGGBB instead.
constexpr uint32_t kInk = 0x00403020;
constexpr uint32_t kButtonColor = 0x002070C0;
const QString kFontName = QStringLiteral("Chalk");

// A disc of the colour on transparency.
std::unique_ptr<TDibObject> DiscPicture(int32_t size, uint32_t colour)
{
    return PaintPicture(size, size, [size, colour](int32_t x, int32_t y) -> uint32_t {
        // Doubled coordinates of each pixel's centre against the disc's centre keep the sums
        // whole: for size 40, pixel 0 gives dx = -39 and pixel 39 gives 39, so the corner (0, 0)
        // has 39² + 39² = 3042 > 1600 and stays transparent (0).
        const int32_t dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
        return dx * dx + dy * dy <= size * size ? colour : 0u;
    });
}

// The key pad: four arrows around a round middle on a dark square.
std::unique_ptr<TDibObject> PadPicture()
{
    // For the pad of 180, third is 60: the pad is a 3 x 3 grid of such cells, read by cx and cy.
    constexpr int32_t s = ToysPadSize, third = s / 3;
    return PaintPicture(s, s, [](int32_t x, int32_t y) -> uint32_t {
        const int32_t cx = x / third, cy = y / third;
        // An arrow cell has exactly one of cx and cy equal to 1, which gives the four cells beside
        // the middle; the middle cell is lighter and the four corners are dark.
        const bool arrow = (cx == 1) != (cy == 1);
        if (!arrow)
            return cx == 1 && cy == 1 ? 0xFF505868u : 0xFF303848u;
        // a triangle pointing away from the middle: its tip by the pad's
        // edge, its base by the middle, a margin around it
        const int32_t u = x % third, v = y % third, margin = third / 6;
        // along counts from the pad's outer edge towards the middle, less the margin of 10: u
        // itself in the left cell, 59 - u in the right one, and v or 59 - v in the top and bottom
        // cells.
        const int32_t along = (cx == 0 ? u : cx == 2 ? third - 1 - u : cy == 0 ? v : third - 1 - v) - margin;
        const int32_t across = cx == 1 ? std::abs(u - third / 2) : std::abs(v - third / 2);
        // A pixel is white when along lies in 0..39 and its distance from the cell's centre line
        // is at most half of along, so the triangle is 1 pixel wide at its outer tip and 39 across
        // at its base; e.g. in the left cell u = 30, v = 40 gives along 20, across 10, just on its
        // edge.
        return along >= 0 && along < third - 2 * margin && across * 2 <= along ? 0xFFF0F0F0u : 0xFF303848u;
    });
}

TVXObjLabel* AddButton(TVXScene& scene, const QString& name, const QString& text, float x, float y,
    const QString& script)
{
    // Every button on this page is 150 wide and in kButtonColor.
    return AddPageButton(scene, name, text, x, y, 150, kButtonColor, script);
}

} // namespace

QString ToysRollHint() { return QString::fromUtf8("Lăn bóng tới lá cờ."); }
QString ToysWellDone() { return QString::fromUtf8("Giỏi lắm!"); }
QString ToysZoomInCaption() { return QString::fromUtf8("Phóng to"); }
QString ToysZoomOutCaption() { return QString::fromUtf8("Thu nhỏ"); }

// %1 is the button's own name and %2, %3 the two captions: a press while the lens is on turns it
// off and shows the zoom-in caption, and the other way round.
QString ToysZoomScript()
{
    // The caption says what the next press does.
    return QStringLiteral("If Lens.Active = 1\nLens.Active := 0\n%1.Info := \"%2\"\n"
                          "Else\nLens.Active := 1\n%1.Info := \"%3\"\nEndIf")
        .arg(ToysZoomName, ToysZoomInCaption(), ToysZoomOutCaption());
}

// Two passes over the 95 letters from the space (32) to '~' (126): the first measures each one and
// packs it into rows of the 512-wide atlas, the second draws them all in opaque black on the
// transparent atlas. A failure of the canvas or of the font writer gives an empty result.
QByteArray ChalkFontBytes()
{
    const QString family = QStringLiteral("DejaVu Sans");
    constexpr float pixelSize = 30;
    constexpr int32_t atlasWidth = 512;
    const float ascent = TTextLayout::Baseline(family, pixelSize, fsBold);
    // A row is the ascent times 1.3, rounded up, which leaves room below the baseline.
    const int32_t height = int32_t(std::ceil(ascent * 1.3f));
    // Slots 0 (the space) to 94 are filled; the rest of the table stays zero.
    std::array<TDibFontGlyph, 256> glyphs {};
    std::vector<std::pair<QString, TPointF>> placed;
    int32_t x = 0, y = 0;
    for (int32_t slot = 0; slot <= 126 - 32; ++slot) {
        const QString letter(QChar(32 + slot));
        TTextLayout layout;
        layout.BeginUpdate();
        layout.SetFont(family, pixelSize, fsBold);
        layout.SetText(letter);
        layout.EndUpdate();
        // The space gets a fixed width of 10 (30 / 3); every other letter gets its measured width,
        // rounded up.
        const int32_t width = slot == 0 ? int32_t(pixelSize / 3) : int32_t(std::ceil(layout.TextWidth()));
        // A letter that would cross the right edge starts a new row one pixel below the last;
        // letters in a row also keep a gap of one pixel.
        if (x + width > atlasWidth) {
            x = 0;
            y += height + 1;
        }
        // Entry slot, that is the letter's code less 32, holds its place and width in the atlas.
        glyphs[size_t(slot)] = {uint16_t(x), uint16_t(y), uint16_t(width), 0, 0};
        placed.emplace_back(letter, TPointF {float(x), float(y)});
        x += width + 1;
    }
    // y is the top of the last row, so the atlas is exactly as tall as the rows it uses.
    auto atlas = std::make_unique<TBitmap>(atlasWidth, y + height);
    atlas->Clear(0);
    {
        TBitmapCanvas canvas(*atlas, TCanvasQuality::HighQuality);
        if (!canvas.BeginScene())
            return {};
        for (const auto& [letter, at] : placed) {
            TTextLayout layout;
            layout.BeginUpdate();
            layout.SetFont(family, pixelSize, fsBold);
            layout.SetText(letter);
            layout.SetColor(0xFF000000u);
            layout.SetTopLeft(at);
            layout.EndUpdate();
            layout.RenderLayout(canvas);
        }
        canvas.EndScene();
    }
    TDibFont font;
    TDibFontFileHeader& h = font.Header();
    h.SetName(kFontName);
    h.dfSize = 22;
    h.dfHeight = int16_t(height);
    // The baseline is the ascent rounded to whole pixels; dfMaxWidth is given the atlas width.
    h.dfBaseline = int16_t(std::lround(ascent));
    h.dfMaxWidth = uint32_t(atlasWidth);
    h.dfTable = glyphs;
    font.SetFontImage(std::move(atlas));
    TMemoryStream stream;
    if (!font.SaveToStream(stream))
        return {};
    return stream.Bytes();
}

std::vector<TSampleFile> ToysPageFiles()
{
    // The page's one extra file, the font, under the name the font object loads; a failed build
    // gives it empty bytes.
    return {{ToysFontFile, ChalkFontBytes()}};
}

void BuildToysPage(TVXScene& scene)
{
    // The background is the same colour as the text page's (FF F4 DC).
    SetUpPage(scene, QStringLiteral("Playground"), RGBToColor(0xFF, 0xF4, 0xDC));

    // The greeting in the bitmap font.
    auto font = std::make_unique<TVXObjDibFont>();
    // The font object carries the name kFontName, which the greeting also asks for below, and
    // loads ToysFontFile, the file that ToysPageFiles writes.
    font->FName = kFontName;
    font->SetFontFilename(ToysFontFile);
    scene.AddObject(std::move(font));
    TVXObjLabel* greeting = AddLabel(scene, QStringLiteral("Greeting"), ToysGreeting, ToysGreetingX, ToysGreetingY, 700,
        60, 22, ToysGreetingColor);
    greeting->FUseDibFont = true;
    greeting->FFontName = kFontName;

    // The word of the day and the colours.
    auto words = std::make_unique<TVXObjDataTable>();
    words->FName = QStringLiteral("Words");
    // Each row ends in \r\n, and each cell starts with a backslash, its column number and =; the
    // start script reads row 1, columns 1 and 2.
    words->SetTable(QString::fromUtf8("\\1=1:English\\2=1:Vietnamese\r\n\\1=apple\\2=quả táo\r\n\\1=book\\2=quyển sách\r\n"));
    scene.AddObject(std::move(words));
    auto colours = std::make_unique<TVXStringList>();
    colours->FName = QStringLiteral("Colours");
    // The list starts empty; the comma separator splits the start script's "red,green,blue" into
    // the three items that ColourWords reads.
    colours->FSepChar = QStringLiteral(",");
    scene.AddObject(std::move(colours));
    // Both labels start blank, and the start script writes them.
    AddLabel(scene, QStringLiteral("WordOfDay"), QString(), ToysGreetingX, 80, 600, 40, 18, kInk);
    AddLabel(scene, QStringLiteral("ColourWords"), QString(), ToysGreetingX, 124, 600, 40, 18, kInk);

    // The ball, the flag with its marker, the key pad and the arrow keys' scripts.
    AddPictureObject(scene, QStringLiteral("Flag"), DiscPicture(ToysFlagSize, 0xFF30A050u), QStringLiteral("flag"),
        ToysFlagX, ToysFlagY);
    AddPictureObject(scene, QStringLiteral("Ball"), DiscPicture(ToysBallSize, ToysBallColor), QStringLiteral("ball"),
        ToysBallX, ToysBallY);
    auto marker = std::make_unique<TVXObjMarker>();
    marker->FName = QStringLiteral("Goal");
    marker->Fx = ToysFlagX;
    marker->Fy = ToysFlagY;
    // The marker covers the flag, at the same place and, below, the same size, and it reacts only
    // to Ball; its collide script writes the well-done text into the note in NoteRightColor.
    marker->FCollide = true;
    marker->FWillCollideObjName = QStringLiteral("Ball");
    auto* goal = scene.AddObject(std::move(marker));
    goal->SetSize(ToysFlagSize, ToysFlagSize);
    goal->SetEventMacro(EventSlotOfCode(ecCollide),
        goal->CompileMacroText(QStringLiteral("%1.FontColor := %2\n%1.Info := \"%3\"")
                                   .arg(ToysGoalNoteName)
                                   .arg(NoteRightColor)
                                   .arg(ToysWellDone())));
    AddLabel(scene, ToysGoalNoteName, ToysRollHint(), 400, 420, 400, 40, 18, ToysHintColor);
    // The pad's picture is registered with the scene first, so the key control can hold both its
    // id and the picture the scene keeps.
    const int32_t id = scene.AddDib(PadPicture(), QStringLiteral("pad"));
    auto pad = std::make_unique<TVXObjKeyControl>();
    pad->FName = QStringLiteral("Pad");
    pad->FID = int16_t(id);
    pad->SetDibObject(scene.GetDib(id));
    pad->Fx = ToysPadX;
    pad->Fy = ToysPadY;
    // Each region reads "left,top,right,bottom", a tab and its code, over cells of t = 60: Left
    // 0,60,60,120, Right 120,60,180,120, Up 60,0,120,60 and Down 60,120,120,180, which are the
    // arrow cells of PadPicture.
    constexpr int32_t t = ToysPadSize / 3;
    // Left 1, Right 2, Up 3, Down 4.
    const QString regions[] = {QStringLiteral("0,%1,%1,%2\t1").arg(t).arg(2 * t),
        QStringLiteral("%2,%1,%3,%2\t2").arg(t).arg(2 * t).arg(3 * t), QStringLiteral("%1,0,%2,%1\t3").arg(t).arg(2 * t),
        QStringLiteral("%1,%2,%2,%3\t4").arg(t).arg(2 * t).arg(3 * t)};
    for (const QString& r : regions)
        pad->AddRegion(r);
    scene.AddObject(std::move(pad))->UpdateLocalRect();
    // Each press of an arrow (its key let go, scene scripts 11 to 14) rolls
    // the ball a step, within the playground right of the pad. A roll puts
    // the hint back and sets the marker again: it says well done once more
    // while the ball lies on the flag, and the hint stays once the ball has
    // rolled past.
    const QString rolled = QStringLiteral("%1.FontColor := %2\n%1.Info := \"%3\"\nGoal.Collision := 1")
                               .arg(ToysGoalNoteName)
                               .arg(ToysHintColor)
                               .arg(ToysRollHint());
    // One row for each arrow, in the order of the pad's codes 1 to 4: the scene script's code, the
    // coordinate it moves, the direction, and the furthest the ball's corner may go.
    const struct {
        uint8_t Code;
        const char* Coordinate;
        char Sign;
        float Bound;
    } rolls[] = {{11, "XPos", '-', ToysBallLeft}, {12, "XPos", '+', ToysBallRight}, {13, "YPos", '-', ToysBallTop},
        {14, "YPos", '+', ToysBallBottom}};
    for (const auto& r : rolls) {
        const QString at = QStringLiteral("Ball.") + QLatin1String(r.Coordinate);
        // Each .arg after the first fills the lowest placeholder still left, so the calls must go
        // in the order %3 to %6. For the right arrow the script reads If Ball.XPos <= 1100 then
        // Ball.XPos := Ball.XPos + 60, so the ball moves only while a whole step stays within the
        // bound: from 400, five presses reach 700, the flag, and it stops at 1120. The left arrow
        // moves it once, to 340.
        SetPageScript(scene, r.Code,
            QStringLiteral("If %1 %2 %3\n%1 := %1 %4 %5\n%6\nEndIf")
                .arg(at, r.Sign == '-' ? QStringLiteral(">=") : QStringLiteral("<="))
                .arg(r.Sign == '-' ? r.Bound + ToysBallStep : r.Bound - ToysBallStep)
                .arg(QChar::fromLatin1(r.Sign))
                .arg(ToysBallStep)
                .arg(rolled));
    }

    // The signpost: a pole and a board as one group.
    TVXObjDraw* pole = AddPictureObject(scene, QStringLiteral("Pole"),
        PaintPicture(12, 110, [](int32_t, int32_t) { return 0xFF7A4A20u; }), QStringLiteral("pole"), ToysBoardX + 64,
        ToysBoardY + 20);
    // The pole above is 12 wide and stands at the board's x + 64, centred under the 140-wide board
    // (70 - 6), and 20 below the board's top.
    TVXObjDraw* board = AddPictureObject(scene, QStringLiteral("Board"),
        PaintPicture(ToysBoardWidth, ToysBoardHeight,
            [](int32_t x, int32_t y) {
                // A frame 4 pixels wide, in the pole's brown, around the board's face.
                return x < 4 || y < 4 || x >= ToysBoardWidth - 4 || y >= ToysBoardHeight - 4 ? 0xFF7A4A20u
                                                                                                : ToysBoardColor;
            }),
        QStringLiteral("board"), ToysBoardX, ToysBoardY);
    auto signpost = std::make_unique<TVXObjGroup>();
    signpost->FName = QStringLiteral("Signpost");
    // AddObject returns the base pointer to the group just made, hence the cast; the pole and the
    // board join the group once all three are in the scene.
    auto* group = static_cast<TVXObjGroup*>(scene.AddObject(std::move(signpost)));
    group->AddToGroup(pole);
    group->AddToGroup(board);
    // The word in the middle of the board.
    TVXObjLabel* sign = AddLabel(scene, QStringLiteral("SignText"), QStringLiteral("SCHOOL"), ToysBoardX, ToysBoardY,
        ToysBoardWidth, ToysBoardHeight, 16, kInk);
    sign->FAlign = 1;
    sign->FVAlign = 1;

    // The blinking lamp.
    AddPictureObject(scene, QStringLiteral("Lamp"), DiscPicture(ToysLampSize, ToysLampColor), QStringLiteral("lamp"),
        ToysLampX, ToysLampY);
    auto timer = std::make_unique<TVXObjTimer>();
    timer->FName = QStringLiteral("Blink");
    // The timer does nothing until the start script sets Blink.Active; after that each of its user
    // events flips Lamp.Visible.
    timer->FInterval = 15;
    timer->FAutoDie = false;
    auto* blink = scene.AddObject(std::move(timer));
    blink->SetEventMacro(EventSlotOfCode(ecUser),
        blink->CompileMacroText(QStringLiteral("If Lamp.Visible = 1\nLamp.Visible := 0\nElse\nLamp.Visible := 1\nEndIf")));

    // Music, the zoom and the download.
    auto tune = std::make_unique<TSoundEntry>();
    // The player below finds the sound by this name, tune.
    tune->SoundName = QStringLiteral("tune");
    tune->SetBuffer(ToneWav(800, 523));
    tune->LoadWhenUsed = false;
    scene.AppendSoundEntry(std::move(tune));
    auto player = std::make_unique<TVXObjSoundPlayer>();
    player->FName = QStringLiteral("Music");
    player->FSoundName = QStringLiteral("tune");
    scene.AddObject(std::move(player));
    AddButton(scene, QStringLiteral("PlayMusic"), QString::fromUtf8("Nghe nhạc"), 880, 320, QStringLiteral("Music.Active := 1"));

    auto zoom = std::make_unique<TVXObjZoomer>();
    zoom->FName = QStringLiteral("Lens");
    // The scene grows about its top-left corner: the signpost, this button
    // and the button back (in the corner) stay in view, in every window.
    zoom->Fx = 0;
    zoom->Fy = 0;
    zoom->FZoom = ToysZoom;
    scene.AddObject(std::move(zoom));
    AddButton(scene, ToysZoomName, ToysZoomInCaption(), ToysZoomX, ToysZoomY,
        ToysZoomScript());

    // A downloader for a word list, which no button switches on: the course
    // is played without a server to fetch it from, and a button that could
    // only ever say the list did not come would be a check that never
    // answers right.
    auto fetch = std::make_unique<TVXObjDownloader>();
    fetch->FName = QStringLiteral("Fetch");
    fetch->FURL = QStringLiteral("http://127.0.0.1:8765/words.txt");
    scene.AddObject(std::move(fetch));

    // Words.Data reads the cell at the current Row and Column, so the first word is kept in $en
    // before Column moves to 2. The script fills Colours before ITEMS reads it, and only then
    // starts Blink.
    SetPageScript(scene, SceneMacro::OnInit,
        QString::fromUtf8("Words.Row := 1\nWords.Column := 1\n$en := Words.Data\nWords.Column := 2\n"
                          "WordOfDay.Info := \"Từ hôm nay: \" + $en + \" - \" + Words.Data\n"
                          "Colours.DataText := \"red,green,blue\"\n"
                          "ColourWords.Info := \"Màu: \" + ITEMS(Colours, 0) + \", \" + ITEMS(Colours, 1) + \", \" + ITEMS(Colours, 2)\n"
                          "Blink.Active := 1"));
}

} // namespace mirelo::sample
