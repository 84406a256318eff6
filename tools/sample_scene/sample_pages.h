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
// 76 to 128 and y 8 to 60 (sample_course.h): nothing a child clicks may lie
// there, and it is best left empty; objects that move start outside the
// PageCorner square.

#include <QByteArray>
#include <QString>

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

// A page's button: a filled label 44 units high with white 18-point text at
// (x, y), w wide, that runs the script when clicked (none when empty).
TVXObjLabel* AddPageButton(TVXScene& scene, const QString& name, const QString& text, float x, float y, int32_t w,
    uint32_t fillColor, const QString& script);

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
