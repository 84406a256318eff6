/*
 * Tests for the manager of packaged bitmap fonts. It scans a folder for package files and
 * registers them in file-name order, then lists their families and sizes. It picks a font for a
 * family, size and style request, falling back where no exact match exists. Loaded fonts are
 * shared and use-counted until the last release, and unreadable entries give no font. It also
 * builds and reads container files and loads a font straight from a package by a style spec. Each
 * test writes packages into a temporary folder, and every font's cell height equals its point
 * size, so a loaded font shows which entry was picked.
 */
#include "dib_font_builders.h"

#include "graphics/dib_font.h"
#include "graphics/dib_font_manager.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

namespace mirelo {

namespace {

using test::TPackageFont;

// Each font's cell height is its point size, so a loaded font tells which
// entry it came from.
TPackageFont Sized(uint16_t size, bool bold = false, bool italic = false)
{
    // The entry carries size and style twice: once as the registry's lookup key and once inside
    // the font bytes, whose header name and height the tests read back.
    return { size, bold, italic, test::SizedFontBytes(size, bold, italic) };
}

// "Serif" with 10, 12 (regular, bold) and 16; "Arial" with 9 and 14.
void WriteStandardPackages(const test::TempFolder& dir)
{
    // The entries are given out of size order, and the name list has padding spaces, so the test
    // can see that registration sorts the items and trims each listed name.
    dir.Write(QStringLiteral("b-serif.dfp"),
        test::PackageBytes(QStringLiteral(" Serif;Book Serif "), { Sized(16), Sized(12, true), Sized(10), Sized(12) }));
    // The upper-case extension still counts as a package; the first test expects this file to be
    // registered.
    dir.Write(QStringLiteral("a-arial.DFP"), test::PackageBytes(QStringLiteral("Arial"), { Sized(14), Sized(9) }));
}

// A missing font gives -1, which no real cell height equals, so a null result fails a height check
// instead of crashing the test.
int HeightOf(const TDibFont* font) { return font ? font->Header().dfHeight : -1; }

} // namespace

TEST(DibFontManager, RegistersPackagesInNameOrderAndListsThem)
{
    test::TempFolder dir;
    WriteStandardPackages(dir);
    // A file with the package extension but bad content is skipped, so the package count stays at
    // two.
    dir.Write(QStringLiteral("c-broken.dfp"), QByteArray("not a package"));
    // A valid package under another extension is never read, so "Ignored" must not show up among
    // the families.
    dir.Write(QStringLiteral("notes.txt"), test::PackageBytes(QStringLiteral("Ignored"), { Sized(8) }));
    TDibFontManager manager;
    QString windowsPath = dir.Path();
    windowsPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
    windowsPath.chop(1);
    manager.AutoRegisterPackages(windowsPath);
    EXPECT_EQ(manager.FontPath, dir.Path());
    ASSERT_EQ(manager.PackageList().size(), 2u);
    EXPECT_EQ(manager.PackageList()[0]->Fontnames, QStringLiteral("Arial;")) << "a-arial before b-serif";
    EXPECT_EQ(manager.PackageList()[1]->Fontnames, QStringLiteral("Serif;Book Serif;"));
    // Sizes lists each distinct size once as four zero-padded digits plus a comma. Regular and
    // bold 12 give a single "0012".
    EXPECT_EQ(manager.PackageList()[1]->Sizes, QStringLiteral("0010,0012,0016,"));
    // Two Arial fonts plus four Serif fonts make six entries in the flat list that spans all
    // packages.
    EXPECT_EQ(manager.FontList().size(), 6u);

    // Sorted: by size, regular before bold.
    const auto& items = manager.PackageList()[1]->Items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1]->FontSize, 12);
    EXPECT_FALSE(items[1]->FontBold);
    EXPECT_TRUE(items[2]->FontBold);
    EXPECT_EQ(items[0]->FontFile, QStringLiteral("b-serif.dfp"));
    // The first font's bytes must lie past the 266-byte package head and its four 16-byte entries.
    EXPECT_GE(items[0]->FilePosition, 266u + 4 * 16);

    QStringList names, sizes;
    manager.GetFontList(names);
    // Families come in package order, then in the order listed inside each package.
    EXPECT_EQ(names, (QStringList { QStringLiteral("Arial"), QStringLiteral("Serif"), QStringLiteral("Book Serif") }));
    // Lookup ignores case: "book serif" finds the second listed name of the Serif package.
    manager.GetSizeListOfFont(QStringLiteral("book serif"), sizes);
    EXPECT_EQ(sizes, (QStringList { QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("16") }));

    // An empty path changes nothing.
    manager.AutoRegisterPackages(QString());
    EXPECT_EQ(manager.PackageList().size(), 2u);
}

TEST(DibFontManager, SizeTableAndFallbacks)
{
    test::TempFolder dir;
    WriteStandardPackages(dir);
    TDibFontManager manager;
    manager.AutoRegisterPackages(dir.Path());
    struct TCase {
        const char* Family;
        int32_t Size;
        bool Bold;
        int Height;
        bool BoldFont;
        const char* What;
    };
    // The chosen size is the largest available size not above the request, or the smallest size
    // when the request is below all of them. For example, Serif has 10, 12 and 16, so 14 gives 12,
    // while 8 and -5 give 10. A missing bold falls back to regular. An unknown family takes the
    // Arial package, where 13 gives 9 because Arial has only 9 and 14.
    const TCase cases[] = {
        { "Serif", 14, false, 12, false, "14 gives the next smaller size" },
        { "Serif", 20, false, 16, false, "above the largest" },
        { "Serif", 8, false, 10, false, "below the smallest" },
        { "Serif", -5, false, 10, false, "a negative size" },
        { "Serif", 2000000000, false, 16, false, "a huge size" },
        { "Serif", 12, true, 12, true, "12 bold exists" },
        { "SERIF", 16, true, 16, false, "16 bold falls back to 16 regular; names ignore case" },
        { "Book Serif", 10, false, 10, false, "any listed name" },
        { "Monospace", 13, false, 9, false, "an unknown family takes the Arial package" },
        { "rif", 13, false, 12, false, "the tail of a listed name matches" },
        { "Seri", 13, false, 9, false, "the head of a name is no match" },
        { "Arial", 100, false, 14, false, "Arial itself" },
    };
    for (const TCase& c : cases) {
        TDibFont* font = manager.CreateFont(QString::fromLatin1(c.Family), c.Size, c.Bold, false);
        ASSERT_TRUE(font) << c.What;
        EXPECT_EQ(HeightOf(font), c.Height) << c.What;
        // Bold is read from the loaded font's header name, which ends in 'B' for bold entries (as
        // in "Sized12B" below).
        EXPECT_EQ(font->Header().Name().endsWith(QLatin1Char('B')), c.BoldFont) << c.What;
        // FontInfo keeps the name and size that were asked for, not those of the entry that was
        // chosen.
        EXPECT_EQ(font->FontInfo.dfiName, QString::fromLatin1(c.Family)) << c.What;
        EXPECT_EQ(font->FontInfo.dfiSize, c.Size);
        EXPECT_TRUE(font->FontInfo.dfiInfoIsValid);
        manager.DeleteFont(font);
    }
    // Each loaded font sits in ObjList until its last release, so deleting each one right after
    // its use must leave the list empty.
    EXPECT_TRUE(manager.ObjList().empty()) << "every font was released";

    // Without an Arial package an unknown family gives nothing.
    TDibFontManager serifOnly;
    // FontPath is set before RegisterFontPackage because the package is named only by its file
    // name, which is taken relative to that folder.
    serifOnly.FontPath = dir.Path();
    serifOnly.RegisterFontPackage(QStringLiteral("b-serif.dfp"));
    // Without an Arial package there is no fallback, so an unknown family gives null instead of
    // some other font.
    EXPECT_FALSE(serifOnly.CreateFont(QStringLiteral("Monospace"), 12, false, false));
    EXPECT_TRUE(serifOnly.CreateFont(QStringLiteral("Serif"), 12, false, false));
}

TEST(DibFontManager, NamesMatchTheTailOfAListedName)
{
    test::TempFolder dir;
    dir.Write(QStringLiteral("a-arial.dfp"), test::PackageBytes(QStringLiteral("Arial"), { Sized(9) }));
    dir.Write(QStringLiteral("b-peer.dfp"), test::PackageBytes(QStringLiteral("Peer Sans;Peer"), { Sized(14) }));
    TDibFontManager manager;
    manager.AutoRegisterPackages(dir.Path());
    const struct {
        const char* Name;
        int Height;
    } cases[] = {
        { "Sans", 14 }, // the tail of "Peer Sans", not the Arial fallback
        { "sans", 14 },
        { "Peer", 14 },
        { " Sans", 14 },
        { "Pee", 9 },
        { "Sans;Peer", 14 },
        { "Sans Serif", 9 },
    };
    for (const auto& c : cases) {
        TDibFont* font = manager.CreateFont(QString::fromLatin1(c.Name), 12, false, false);
        ASSERT_TRUE(font) << c.Name;
        EXPECT_EQ(HeightOf(font), c.Height) << c.Name;
        manager.DeleteFont(font);
    }
}

TEST(DibFontManager, SharedFontsAreCountedCleanedAndFreedAtTheLastRelease)
{
    test::TGpuCanvasScope gpu(false);
    test::TempFolder dir;
    WriteStandardPackages(dir);
    TDibFontManager manager;
    manager.AutoRegisterPackages(dir.Path());
    // Serif 12 and Book Serif 13 both resolve to the same 12-point regular entry, so the second
    // request reuses the loaded object and raises its count.
    TDibFont* first = manager.CreateFont(QStringLiteral("Serif"), 12, false, false);
    TDibFont* second = manager.CreateFont(QStringLiteral("Book Serif"), 13, false, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second) << "one font for both requests";
    ASSERT_EQ(manager.ObjList().size(), 1u);
    EXPECT_EQ(manager.ObjList()[0]->UsedCount, 2);
    EXPECT_EQ(first->FontInfo.dfiName, QStringLiteral("Book Serif")) << "the last request is recorded";

    // Each distinct colour adds one colour item to the shared font.
    first->SetFontColor(0x0000FF);
    first->SetFontColor(0x00FF00);
    EXPECT_EQ(first->ColorItems().size(), 2u);
    // Releasing one of the two uses trims the colour items down to one, while the font stays
    // loaded for the other holder.
    manager.DeleteFont(second);
    EXPECT_EQ(manager.ObjList()[0]->UsedCount, 1);
    EXPECT_EQ(first->ColorItems().size(), 1u) << "a release trims the colour items";
    // Neither null nor a font this manager never handed out may change any use count.
    manager.DeleteFont(nullptr);
    TDibFont stranger;
    manager.DeleteFont(&stranger);
    EXPECT_EQ(manager.ObjList()[0]->UsedCount, 1) << "fonts it did not hand out change nothing";
    // The last release frees the font and clears FontObj in every attribute entry, so no entry
    // keeps a pointer to the freed object.
    manager.DeleteFont(first);
    EXPECT_TRUE(manager.ObjList().empty());
    for (const auto& attrs : manager.FontList())
        EXPECT_FALSE(attrs->FontObj);

    // A request after the font was freed loads it again from its package.
    TDibFont* again = manager.CreateFont(QStringLiteral("Serif"), 12, false, false);
    ASSERT_TRUE(again);
    EXPECT_EQ(manager.ObjList().size(), 1u) << "loaded again";
    manager.DeleteFont(again);
}

TEST(DibFontManager, FontsInUseOutliveTheRegistry)
{
    test::TempFolder dir;
    WriteStandardPackages(dir);
    TDibFontManager manager;
    manager.AutoRegisterPackages(dir.Path());
    TDibFont* held = manager.CreateFont(QStringLiteral("Serif"), 12, false, false);
    ASSERT_TRUE(held);
    // Registering the same folder again rebuilds the registry while the font is still held.
    manager.AutoRegisterPackages(dir.Path());
    ASSERT_EQ(manager.ObjList().size(), 1u) << "a rebuilt registry keeps held fonts";
    // "A" measures 6.0 in this font; the holder can still measure text with it after the rebuild.
    EXPECT_EQ(held->TextWidth(QStringLiteral("A")), 6.0f) << "and the holder can still use it";
    TDibFont* same = manager.CreateFont(QStringLiteral("Serif"), 12, false, false);
    // The rebuilt registry finds the font that is already loaded instead of loading it a second
    // time, so the use count becomes 2.
    EXPECT_EQ(same, held) << "the new registry finds the loaded font";
    EXPECT_EQ(manager.ObjList()[0]->UsedCount, 2);
    manager.DeleteFont(same);
    manager.DeleteFont(held);
    EXPECT_TRUE(manager.ObjList().empty());

    // Replacing the process-wide manager hands held fonts to the new one.
    ResetDibFontManager();
    DibFontManager()->AutoRegisterPackages(dir.Path());
    TDibFont* global = DibFontManager()->CreateFont(QStringLiteral("Arial"), 9, false, false);
    ASSERT_TRUE(global);
    ResetDibFontManager();
    EXPECT_TRUE(DibFontManager()->PackageList().empty());
    ASSERT_EQ(DibFontManager()->ObjList().size(), 1u);
    EXPECT_EQ(HeightOf(global), 9);
    // The held font has to be released through the new manager, which frees it and empties that
    // manager's list.
    DibFontManager()->DeleteFont(global);
    EXPECT_TRUE(DibFontManager()->ObjList().empty());
}

TEST(DibFontManager, UnreadableFontsGiveNothing)
{
    test::TempFolder dir;
    // A version-1 font, an entry beyond the end, and a package that goes away.
    TPackageFont old { 10, false, false, test::OldFontBytes(1, {}) };
    QByteArray pastEnd = test::PackageBytes(QStringLiteral("Past"), { Sized(10) });
    const uint32_t far = 1u << 30;
    // Writes a far-off value into the first entry's position field, 8 bytes into the entry table
    // that begins at byte 266, so the entry points past the end of the file.
    std::memcpy(pastEnd.data() + 266 + 8, &far, 4);
    dir.Write(QStringLiteral("old.dfp"), test::PackageBytes(QStringLiteral("Old"), { old }));
    dir.Write(QStringLiteral("past.dfp"), pastEnd);
    dir.Write(QStringLiteral("gone.dfp"), test::PackageBytes(QStringLiteral("Gone"), { Sized(10) }));
    TDibFontManager manager;
    manager.AutoRegisterPackages(dir.Path());
    // All three packages register, because these faults show up only when a font is loaded.
    ASSERT_EQ(manager.PackageList().size(), 3u);
    EXPECT_FALSE(manager.CreateFont(QStringLiteral("Old"), 10, false, false)) << "a refused version is contained";
    EXPECT_FALSE(manager.CreateFont(QStringLiteral("Past"), 10, false, false));
    // The file is removed after registration, so the registry still lists it but loading fails.
    ASSERT_TRUE(QFile::remove(dir.File(QStringLiteral("gone.dfp"))));
    EXPECT_FALSE(manager.CreateFont(QStringLiteral("Gone"), 10, false, false));
    // None of the failed loads may leave an object behind in ObjList.
    EXPECT_TRUE(manager.ObjList().empty());
}

TEST(DibFontManager, ContainersHoldPackagesWithPositionsFromTheirStart)
{
    test::TempFolder dir;
    WriteStandardPackages(dir);
    dir.Write(QStringLiteral("c-sans.dfp"), test::PackageBytes(QStringLiteral("Sans"), { Sized(11, false, true) }));
    const QString container = dir.File(QStringLiteral("fonts.cpf"));
    ASSERT_TRUE(TDibFontManager::CreateContainerFromPath(dir.Path(), container));
    // An empty source folder makes no container and returns false.
    EXPECT_FALSE(TDibFontManager::CreateContainerFromPath(QString(), container));

    // Tag, count, then 12-byte entries; the first package right after them.
    const QByteArray bytes = dir.Read(QStringLiteral("fonts.cpf"));
    TByteReader r(bytes);
    char tag[4];
    r.Read(tag, 4);
    EXPECT_EQ(QByteArray(tag, 4), QByteArray("CPFD"));
    ASSERT_EQ(r.U16(), 3);
    // Packages are stored in file-name order, the same order as registration; each entry holds a
    // 64-bit position and a 32-bit size. The first package starts right after the 6-byte tag and
    // count plus three 12-byte entries, at byte 42.
    const QByteArray packages[] = { dir.Read(QStringLiteral("a-arial.DFP")), dir.Read(QStringLiteral("b-serif.dfp")),
        dir.Read(QStringLiteral("c-sans.dfp")) };
    int64_t position = 6 + 3 * 12;
    for (const QByteArray& p : packages) {
        EXPECT_EQ(r.I64(), position);
        EXPECT_EQ(r.U32(), uint32_t(p.size()));
        EXPECT_EQ(bytes.mid(position, p.size()), p);
        position += p.size();
    }
    // The last package ends the file; nothing follows it.
    EXPECT_EQ(bytes.size(), position);

    TDibFontManager manager;
    manager.RegisterFromContainer(container);
    ASSERT_EQ(manager.PackageList().size(), 3u);
    QStringList names;
    manager.GetFontList(names);
    EXPECT_EQ(names, (QStringList { QStringLiteral("Arial"), QStringLiteral("Serif"), QStringLiteral("Book Serif"),
                         QStringLiteral("Sans") }));
    // Every font is read from the container file itself, so its position counts from the container
    // start and lies past the container head and the package head.
    for (const auto& attrs : manager.FontList()) {
        EXPECT_EQ(attrs->FontFile, container);
        EXPECT_GT(attrs->FilePosition, uint32_t(6 + 3 * 12 + 266));
    }
    // Sans has only an 11-point regular italic entry, so the request asks for italic.
    TDibFont* sans = manager.CreateFont(QStringLiteral("Sans"), 11, false, true);
    EXPECT_EQ(HeightOf(sans), 11) << "font positions count from the container start";
    manager.DeleteFont(sans);
    TDibFont* serif = manager.CreateFont(QStringLiteral("Serif"), 12, true, false);
    EXPECT_EQ(HeightOf(serif), 12);
    manager.DeleteFont(serif);

    // Registrations add up; a listed file that cannot be read makes no container.
    manager.RegisterFromContainer(container);
    EXPECT_EQ(manager.PackageList().size(), 6u);
    EXPECT_FALSE(TDibFontManager::CreateContainer(dir.File(QStringLiteral("bad.cpf")),
        { dir.File(QStringLiteral("a-arial.DFP")), dir.File(QStringLiteral("missing.dfp")) }));
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("bad.cpf"))));
    // A container that does not exist adds nothing.
    manager.RegisterFromContainer(dir.File(QStringLiteral("missing.cpf")));
    EXPECT_EQ(manager.PackageList().size(), 6u);
}

TEST(DibFontManager, LoadFromPackageBySpec)
{
    test::TempFolder dir;
    dir.Write(QStringLiteral("p.dfp"),
        test::PackageBytes(QStringLiteral("P"),
            { Sized(10, true, true), Sized(12), Sized(12, true), Sized(14, true), Sized(12, true) }));
    const QString file = dir.File(QStringLiteral("p.dfp"));
    struct TCase {
        const char* StyleText;
        int Height;
        const char* Name;
    };
    // Digits in the spec form the size, even when split by letters ("1b4" gives 14). 'b' and 'i'
    // set bold and italic in either case, and spaces are ignored. Without a size, the first entry
    // with exactly that style is taken: "" gives the regular 12 and "b" the bold 12. An absent
    // size or style gives null ("16", "i"), and so does an oversized number.
    const TCase cases[] = {
        { "12 B", 12, "Sized12B" },
        { " 12 ", 12, "Sized12" },
        { "bi", 10, "Sized10BI" },
        { "b", 12, "Sized12B" },
        { "1b4", 14, "Sized14B" },
        { "", 12, "Sized12" },
        { "16", -1, nullptr },
        { "i", -1, nullptr },
        { "99999999999", -1, nullptr },
    };
    for (const TCase& c : cases) {
        auto font = LoadDibFontFromPackage(file, QString::fromLatin1(c.StyleText));
        EXPECT_EQ(HeightOf(font.get()), c.Height) << c.StyleText;
        if (font) {
            EXPECT_EQ(font->Header().Name(), QString::fromLatin1(c.Name)) << c.StyleText;
        }
    }
    // A negative size finds no entry.
    EXPECT_FALSE(LoadDibFontFromPackage(file, -1, false, false));
    EXPECT_FALSE(LoadDibFontFromPackage(dir.File(QStringLiteral("missing.dfp")), QStringLiteral("12")));
    // The package is cut to 265 bytes, one short of the 266-byte head, so nothing loads.
    dir.Write(QStringLiteral("short.dfp"), test::PackageBytes(QStringLiteral("P"), {}).left(265));
    EXPECT_FALSE(LoadDibFontFromPackage(dir.File(QStringLiteral("short.dfp")), 0, false, false));
    QByteArray wrongTag = test::PackageBytes(QStringLiteral("P"), { Sized(12) });
    // One byte of the package's tag is changed, so the file is refused.
    wrongTag[2] = 'X';
    dir.Write(QStringLiteral("tag.dfp"), wrongTag);
    EXPECT_FALSE(LoadDibFontFromPackage(dir.File(QStringLiteral("tag.dfp")), 0, false, false));
}

} // namespace mirelo
