#pragma once

// The pages of the sample: the sample scene first, then one scene per group
// of object kinds, each built by a function in a file of its own. The sample
// course shows every page as a lesson of volume 1: the volume's entry scene
// has a button per page, and each page gets a button back (course/
// sample_course.cpp adds both, so the builders here know nothing of the
// course).
//
// To add a page: write its builder (void BuildXxxPage(TVXScene&)) in a file
// of its own in this folder, add the file to CMakeLists.txt, and add one line
// to the list in sample_pages.cpp (with a function giving the files its
// objects read, when they read any). A new page is best made at the course's
// scene size, PageWidth x PageHeight (the stage's 1300 : 640), so it is shown
// without stretching. The course's button back takes the top-left corner, x
// 84 to 128 and y 8 to 52 (sample_course.h): nothing may lie there (a title
// under it loses its first letters), and objects that move start outside the
// PageCorner square. A window narrower than the stage shows it from x 75 to
// 1225 only (sample_course.h).
//
// A check answers: each button that checks an exercise shows the child the
// result in a note beside it (CheckScript), and a button to try again clears
// it (AgainScript).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace mirelo {

class TVXObjLabel;
class TVXScene;

namespace sample {

inline constexpr int32_t PageWidth = 1300;
inline constexpr int32_t PageHeight = 640;
inline constexpr int32_t PageCorner = 100;

// A file a page needs beside its scene in the volume: name and bytes.
using TSampleFile = std::pair<QString, QByteArray>;

struct TSamplePage
{
    QString FileName;           // the scene's file name in the volume, e.g. "motion.gmf"
    QString Title;              // what its button in the course says, short, in Vietnamese
    void (*Build)(TVXScene&);   // fills an empty scene (with its script runner set)
    uint32_t Color;             // the colour of its button in the course ($AARRGGBB, opaque)
    // Files the page's objects read, written beside it (a character file); none
    // when null.
    std::vector<TSampleFile> (*Files)() = nullptr;
};

// A page's button: a filled label h units high with white 18-point text in
// its middle at (x, y), w wide, that runs the script when clicked (none when
// empty).
TVXObjLabel* AddPageButton(TVXScene& scene, const QString& name, const QString& text, float x, float y, int32_t w,
    uint32_t fillColor, const QString& script, int32_t h = 44);

// The note a check writes ($00BBGGRR): every part right, or not.
inline constexpr uint32_t NoteRightColor = 0x00207A20;
inline constexpr uint32_t NoteWrongColor = 0x002020C8;
// What a note says: every part right, or how many of parts are.
QString NoteAllRight();
QString NoteSomeRight(int32_t right, int32_t parts);
// An empty note, w x 30 at (x, y), its words at its right end.
TVXObjLabel* AddCheckNote(TVXScene& scene, const QString& name, float x, float y, int32_t w);
// The lines of a script that checks the exercise of that name, which has
// parts parts, and writes the result into the note: NoteAllRight in
// NoteRightColor when every part is right, else how many are in
// NoteWrongColor.
QString CheckScript(const QString& exercise, const QString& note, int32_t parts);
// The lines of a script that starts the exercise over and empties its note.
QString AgainScript(const QString& exercise, const QString& note);
// The lines of a script that gives the arranger of that name its lines
// afresh in the order given, unshuffled, with their targets (a comma list,
// as the arranging text has them): a page starts with them, and Làm lại
// brings them back in the same order.
QString ArrangeScript(const QString& arranger, const QStringList& lines, const QString& targets);
// How a child moves a line of an arranging exercise, for its title: two taps
// on a line, apart (a quick second tap is a double click, which only keeps
// the line chosen), lift it, and a tap on another line puts it there.
QString ArrangeHint();

// Makes an empty scene a page: PageWidth x PageHeight with a background of
// that colour ($00BBGGRR).
void SetUpPage(TVXScene& scene, const QString& backgroundName, uint32_t color);
// Sets the scene script of that code (SceneMacro) from its text.
void SetPageScript(TVXScene& scene, uint8_t code, const QString& text);

// The files a writer puts into an empty folder (a table with its memo file),
// read back by name; an empty list when the writer fails.
std::vector<TSampleFile> WrittenFiles(bool (*write)(const QString& folder));

// The pages in the order the course numbers them, the sample scene made at
// the page size ("outdoors.gmf", outdoors_page.h) first.
const std::vector<TSamplePage>& SamplePages();

} // namespace sample
} // namespace mirelo
