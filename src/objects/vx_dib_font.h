#pragma once

// TVXObjDibFont (kind 40): a scene object that draws nothing and holds one
// bitmap font for the text objects of its scene. A label (or another text
// object) names it by its Name, makes it active and borrows its font.
//
// The font comes from a font file (".dfu"), from a font package (".dfp", the
// entry chosen by the object's Text: a size and the letters B and I, e.g.
// "12 B I"), or, with UseSystem on, it is a font the font manager shares out
// by FontName, Size, Bold and Italic. Files are looked for as the file-name
// part of Filename in the scene's folder, then in the data folder, then as
// Filename itself taken against the scene's folder; every name stays inside
// the content folders.
//
// The colour, outline and shadow settings are kept, saved, cloned and read by
// scripts but never applied here: the borrowers colour the font themselves.
//
// Borrowers keep no pointer that could outlive the font: every load and
// release of the font counts up FontGeneration(), and a borrower drops its
// reference when the number it took with the font is no longer current.
//
// The kind adds nothing to the object record: its settings travel in the
// property text ("Filename:", "FontColor:", "Outline:", "OColor:", "Shadow:",
// "SColor:", "Kerning:", "UseSystem:", "FontName:", "Size:", "Bold:",
// "Italic:" after the base lines).

#include "engine/kind_services.h"
#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "objects/own_picture.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace mirelo {

class TDibFont;

class TVXObjDibFont : public TVXObjBase, public IVXDibFontKind {
public:
    TVXObjDibFont();
    ~TVXObjDibFont() override;
    // The descriptor of kind 40 for the kind table.
    static TVXKindInfo KindInfo();

    // ---- Overridden operations ----
    const TVXPropertyTable& PropertyTable() const override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void CopyFrom(const TVXObjBase& source) override;
    // A change of activity loads or releases the font.
    void SetActive(bool value) override;
    // A different text (the size and style of the package entry, "12 B I") reloads.
    void SetInfo(const QString& value) override;
    void Update() override;
    void BeforePlay() override;
    void Draw(TVXDibContext& context) override { (void)context; }
    void DibFontChanged() override {}

    // ---- IVXDibFontKind ----
    TVXKindFont KindFont() const override;

    // ---- The font ----
    // The loaded font, or none; it belongs to this object (or to the font
    // manager) and lives until the next reload, deactivation or destruction.
    TDibFont* Font() const { return FFont; }
    // Counts up with every load and release of the font.
    uint32_t FontGeneration() const { return FGeneration; }
    bool FontIsShared() const { return FFont && !FFromFile; }
    // Releases the font and, while active, loads it again.
    void ReloadFont();
    void ReleaseFont();

    // ---- Setters with their side effects ----
    // Another name (letter case aside) reloads, and every text object of the
    // scene takes the font again.
    void SetFontFilename(const QString& name);
    // Stored with a trailing '/' when not empty; reloads and tells the scene.
    void SetFontPath(const QString& path);
    // Stored and copied into the loaded font at once.
    void SetKerning(int32_t value);
    void SetUseSystem(bool value);
    void SetFontname(const QString& value);
    void SetFontSize(int32_t value);
    void SetFontBold(bool value);
    void SetFontItalic(bool value);

    // ---- Fields ----
    bool FFromFile = true;
    QString FPath;
    QString FFileName;
    uint32_t FFontColor = 0;
    bool FOutline = false;
    uint32_t FOutColor = 0xFFFFFF;
    bool FShadow = false;
    uint32_t FShadColor = 0;
    int16_t FKerning = 0;
    bool FUseSystem = false;
    QString FFontname = QStringLiteral("Arial");
    int32_t FFontSize = 12;
    bool FFontBold = false;
    bool FFontItalic = false;

private:
    void LoadFontFile();
    // The font file to read, or empty when none of the places holds it.
    QString FindFontFile() const;
    void TellScene();

    TDibFont* FFont = nullptr;
    std::unique_ptr<TDibFont> FOwnFont;
    uint32_t FGeneration = 0;
    // What the own font's atlases take of the scene's total.
    TObjectPictureShare FShare;
};

} // namespace mirelo
