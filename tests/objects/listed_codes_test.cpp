// The property codes every registered kind offers to editors and scripts
// (GetPropsToList), checked against one table: the base object's codes first,
// then each class's own in its order, down the chain of classes a kind derives
// from. A kind whose list drifts (a code lost, moved or added) fails here by
// name.

#include "objects/object_kinds.h"

#include "base/data_string_list.h"
#include "engine/kind_codes.h"
#include "engine/property_codes.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace mirelo {
namespace {

using TCodes = std::vector<int>;

// A list built from single codes and inclusive ranges ({first, last} pairs
// are written as R(first, last)).
struct R {
    // Both bounds are inclusive: Codes emits every integer from First through Last, so R {19, 25}
    // stands for the seven codes 19 to 25, and a range whose Last is below First adds nothing.
    int First;
    int Last;
};

// The implicit constructors from int and from R let one braced list mix plain codes and ranges; a
// plain code becomes a range whose First and Last are equal.
struct TPiece {
    TPiece(int code) : First(code), Last(code) {}
    TPiece(R r) : First(r.First), Last(r.Last) {}
    int First;
    int Last;
};

// Expands the pieces in the order written and appends each code, keeping duplicates, because the
// lists are compared in order; for example Codes({5, R {1, 3}}) gives 5, 1, 2, 3.
TCodes Codes(std::initializer_list<TPiece> pieces)
{
    TCodes out;
    for (const TPiece& p : pieces) {
        for (int c = p.First; c <= p.Last; ++c)
            out.push_back(c);
    }
    return out;
}

// The head is taken by value, so the result is a fresh copy and a parent list such as exercise
// stays unchanged when several child lists extend it.
TCodes Then(TCodes head, const TCodes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The base object's codes, in order.
const TCodes& BaseCodes()
{
    // A function-local static built on the first call; ExpectedLists copies it, and the skew test
    // uses its length as the offset where a kind's own codes begin.
    static const TCodes codes = Codes({200, 121, 135, 134, 1, 2, 3, 402, 403, 4, 199, 5, 6, 119, 120, 380, 381, 7, 8,
        9, 404, 10, 11, 12, 13, 14, 15, 16, 82, 378, 438, 100, 132, 157, 158, 116, 117, 118, 177, 183, 101, 198, 203,
        210, 219, 362, 363, 349, 350, 351, 352, 426, 427, 428, 429, 430, 431});
    return codes;
}

std::map<int, TCodes> ExpectedLists()
{
    // Lists that several kinds share are built once and chained like the classes: exercise extends
    // base, worksheet and listBox extend exercise, button serves both button kinds, and distort
    // serves both distort kinds.
    const TCodes base = BaseCodes();
    const TCodes exercise = Then(base, Codes({92, 93, 94, 96, 98, 137, 257, 240, 312, 314, 317, 318}));
    const TCodes worksheet = Then(exercise, Codes({280, 281, 282, 284, 285}));
    const TCodes listBox = Then(exercise, Codes({131, 267, 165, 313, 168, 396, 397, 410, 169, 164, 258, 220,
        R {259, 265}, 331, 332, 293, 382, 383, 384, 385, 390, 142, 394, 395, 434, 435}));
    const TCodes button = Then(base, Codes({375, 63, 130, R {64, 72}, 30, 73, 101, 125, 216, 217, 365, 355, 356, 122}));
    const TCodes distort = Then(base, Codes({R {19, 25}, 32, 33, 125, 271, 272, 74}));

    // Keyed by kind code, so each kind has one entry; the first test also requires every entry
    // here to belong to a registered kind, through the final count check.
    return {
        {kind::Background, Then(base, Codes({136, 197, 141, 140, 441, 442, 443, 444, 445, 354, 216, 217, 365, 355, 356}))},
        {kind::Draw, Then(base, Codes({49, 184, 297, 213, 422, 423, 424, 425}))},
        {kind::Float, Then(base, Codes({R {19, 27}, 30, 125, 216, 217, 365, 355, 356, 414, 421, 375}))},
        {kind::DistortY, distort},
        {kind::DistortX, distort},
        {kind::Rotate, Then(base, Codes({R {19, 24}, 31, 125, 218, 214, 215, 411, 414}))},
        {kind::ScaleRotate, Then(base, Codes({125, R {34, 40}, 216, 217, 52, 19, 20, 28, 218, 214, 215, R {21, 24},
            355, 356, 411}))},
        {kind::RunHorz, Then(base, Codes({19}))},
        {kind::RunVert, Then(base, Codes({20}))},
        {kind::Sprite, Then(base, Codes({375, R {19, 28}, 30, 43, 44, 45, 48, 49, 130, 125, 216, 217, 365, 355, 356,
            357, 358, 251, 359, 193, 360, 361, 364, 411, 414, 415, 421}))},
        {kind::Scale, Then(base, Codes({50, 51, 52, 46, 28, 29, 53, R {21, 24}, 355, 356}))},
        {kind::Bright, Then(base, Codes({54, 55, 56, 46, 28}))},
        {kind::RunScale, Then(base, Codes({17, 41, 19, 18, 42, 20, 57, 58, 59, 60, 29}))},
        {kind::Merge, Then(base, Codes({61, 62, 46, 47, 29, R {17, 25}, 28}))},
        {kind::Stars, Then(base, Codes({90, 136, 213, 30, 57, 58, 347, 331, 332, 348, 193, 360, 361, 125, 368, 234,
            369, 370, 371, 372, 176}))},
        {kind::Squares, base},
        {kind::Button, button},
        {kind::SpriteEx, Then(base, Codes({43, 44, 45, 48, 49, R {19, 25}, 28, 130, 191, 125, 216, 217, 365, 355, 356,
            83, 357, 251, 193, 360, 361, 364, 411, 421}))},
        {kind::ButtonEx, Then(button, Codes({R {19, 29}, 130, 357, 358, 251, 193, 360, 361, 364}))},
        {kind::Marker, base},
        {kind::Character, Then(base, Codes({84, 86, 181, 83, 87, 88, R {104, 108}, 172, R {109, 112}, 52, 161, 190,
            208, 125, 216, 217, 355, 356, 365, 393, 422, 423, 424, 425}))},
        {kind::Label, Then(base, Codes({R {92, 99}, 137, 138, 139, 179, 418, 419, 180, 131, 142, 170, 171, 227,
            R {19, 24}, 34, 31, 355, 356, 125, 218, 214, 215, 216, 217, 365, 206, 271, 272, 376, 377, 197, 136, 141,
            140, 441, 375, 416, 436, 437}))},
        {kind::Textfield, Then(base, Codes({92, 93, 94, 96, 97, 98, 113, 114, 131, 136, 137, 138, 139, 179, 180, 140,
            141, 441, R {142, 147}, 170, 171, 173, 174, R {204, 207}, 197, 355, 356, 216, 217, 365, 377}))},
        {kind::Particle, Then(base, Codes({R {21, 24}, 90, 91, 234, 233, 408, 409}))},
        {kind::Scrollbar, Then(base, Codes({102, 103, 125, 355, 356}))},
        {kind::Tracker, Then(exercise, Codes({102, 175, 136, 115, 202, 321, 211, 266, 169}))},
        {kind::Dialog, Then(base, Codes({91, 165, 169, 131, 168, 398, 176}))},
        {kind::Group, base},
        {kind::Timer, Then(base, Codes({91, 49}))},
        {kind::ODF, Then(base, Codes({R {150, 155}, 185, 174}))},
        {kind::ListBox, listBox},
        {kind::DibFont, Then(base, Codes({181, 153, 137, 138, 139, 179, 180, 379, 92, 93, 94, 96}))},
        {kind::Skew, Then(base, Codes({R {19, 25}, 28, 32, 103, 194, 192, 193, 125}))},
        {kind::PathMover, Then(base, Codes({169, 28, 30, 165, 223, 125, 251, 193, 360, 361}))},
        {kind::DataTable, Then(base, Codes({195, 196, 115, 221, 220, 131}))},
        {kind::TrackBar, Then(base, Codes({102, 103, 224, 238, 136, 96, 140, 141, 366, 367}))},
        {kind::SoundPlayer, Then(base, Codes({102, 225, 44, 45, 373, 374, 176, 131, 439}))},
        {kind::Document, Then(base, Codes({98, 259, 268, 269, 270, 246, 263, 260, 125, 271, 272, 213, 273, 274, 150,
            131, 275, 276, 242, 277, 278, 279, 115, 391, 406}))},
        {kind::Complex, Then(worksheet, Codes({286, 242, 283, 287, 115}))},
        {kind::Filling, Then(worksheet, Codes({267, 258, 288, 289, 290, 291}))},
        {kind::Arranger, Then(listBox, Codes({287, 292}))},
        {kind::ExerQA, Then(exercise, Codes({267, 243, 293, 294, 245, 263, 292, 244}))},
        {kind::Checker, Then(exercise, Codes({267, 245, 263, 246, 242, 297, 296, 298, 164}))},
        {kind::MultiChecker, Then(exercise, Codes({267, 286, 245, 263, 246, 242, 297, 299, 300, 301, 302, 303}))},
        {kind::Connector, Then(exercise, Codes({267, 242, 263, 287, 297, 308, 309}))},
        {kind::PicMatcher, Then(worksheet, Codes({286, 202, 242, 283, 287, 305, 306, 304, 307}))},
        {kind::Questioner, Then(worksheet, Codes({286, 202, 242, 283, 287, 165, 325, 326}))},
        {kind::ExerHolder, Then(base, Codes({102, 125, 271, 213, 272, 240, 311, 310, 269, 270, 322, 323, 324, 98, 92,
            93, 94, 96, 137, 280, 281, 282, 285, 289, 290, 291, 242, 263, 287, 297, 299, 300, 301, 302, 303, 202, 169,
            312, 314, 313, 211, 315, 316, 317, 318, 319, 320, 321, 273, 274, 150, 328, 165, 326, 325, 330, 329, 405,
            406}))},
        {kind::Scrollbox, Then(base, Codes({213, 165, 257, 297, 400, 401, 434, 103, 102}))},
        {kind::Downloader, Then(base, Codes({115, 343, 344, 153, 345, 346}))},
        {kind::Animation, Then(base, Codes({239, 334, 333, 335, 336, 337, 338, 339, 340, 341, 342, 176}))},
        {kind::Zoomer, Then(base, Codes({407}))},
        {kind::KeyControl, base},
        {kind::Speech, Then(base, Codes({123, 420, 131, 374}))},
        {kind::StringList, Then(base, Codes({165, 131, 267, 433, 432, 169}))},
        {kind::External, base},
    };
}

// Keeps only each row's data value, the property code, in list order, and drops the display names.
TCodes Listed(const TVXObjBase& obj)
{
    TDataStringList list;
    obj.GetPropsToList(list);
    TCodes codes;
    for (int32_t i = 0; i < list.Count(); ++i)
        codes.push_back(int(list.GetData(i)));
    return codes;
}

// Walks every value a uint8_t kind code can take, so no registered kind can be missed.
TEST(ListedCodes, EveryRegisteredKindListsItsCodesInOrder)
{
    RegisterObjectKinds();
    const std::map<int, TCodes> expected = ExpectedLists();
    int kinds = 0;
    for (int code = 0; code < 256; ++code) {
        const TVXKindInfo* info = VXKinds::Find(uint8_t(code));
        // Codes with no kind info or no factory are skipped and not counted, so they need no entry
        // in the table.
        if (!info || !info->Make)
            continue;
        // Puts the class name into every failure message raised inside this iteration.
        SCOPED_TRACE(info->ClassName.toStdString());
        const auto it = expected.find(code);
        // ASSERT stops the whole test at the first registered kind with no entry, before Make is
        // called for it.
        ASSERT_NE(it, expected.end()) << "kind " << code << " has no expected list here";
        const std::unique_ptr<TVXObjBase> obj = info->Make();
        ASSERT_TRUE(obj);
        // A single vector comparison, so a code that is lost, added or moved all show up as a
        // mismatch.
        EXPECT_EQ(Listed(*obj), it->second) << "kind " << code;
        ++kinds;
    }
    // The registered kinds matched the table one by one above; equal counts show the table holds
    // no entry for a kind that is not registered.
    EXPECT_EQ(kinds, int(expected.size()));
}

// Codes listed with no row of their own (the skew's 25, 32 and 125) keep their
// names and their places.
TEST(ListedCodes, ACodeWithoutARowKeepsItsNameAndPlace)
{
    RegisterObjectKinds();
    const TVXKindInfo* info = VXKinds::Find(kind::Skew);
    ASSERT_TRUE(info);
    const std::unique_ptr<TVXObjBase> skew = info->Make();
    TDataStringList list;
    skew->GetPropsToList(list);
    // The skew's own codes begin at index n; its own list is 19 to 25, then 28, 32, 103, 194, 192,
    // 193 and 125, which puts 25 at n + 6, 32 at n + 8 and 125 at n + 13.
    const int32_t n = int32_t(BaseCodes().size());
    // Fourteen own rows are needed so that index n + 13 exists before GetData and GetItems read
    // it.
    ASSERT_GE(list.Count(), n + 14);
    // Each row's shown name must equal the name PropertyName gives its code and must not be empty.
    for (const int at : {6, 8, 13}) {
        const int32_t code = list.GetData(n + at);
        EXPECT_EQ(list.GetItems(n + at), PropertyName(code)) << code;
        EXPECT_FALSE(list.GetItems(n + at).isEmpty()) << code;
    }
    // The codes themselves are pinned too, so the name checks above look at the intended rows.
    EXPECT_EQ(list.GetData(n + 6), 25);
    EXPECT_EQ(list.GetData(n + 8), 32);
    EXPECT_EQ(list.GetData(n + 13), 125);
}

} // namespace
} // namespace mirelo
