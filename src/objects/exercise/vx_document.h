#pragma once

// TVXObjDocument (kind 46): a stored formatted document shown in a scene.
//
// While the scene plays the object keeps a hidden document viewer
// (document/doc_view.h) of its own size, lets it paint into a picture of the
// object's size whenever it asks to be repainted (its columns, its page or
// its visible bands, then its selection and highlight; the outermost ring of
// pixels stays transparent) and draws that picture turned and sheared like the
// exercise objects do. Presses, drags, the wheel and double clicks go on to
// the viewer; a swipe scrolls it frame by frame, slowing by 0.2 units a
// frame; a scroll bar object (kind 33) can be linked.
//
// The text comes from the memo field (ODFField) of record RecNo of a table
// object (kind 38) named in ODF, or from a data handle written to Data (115).
// A template (UseTemplate, TemplateFile) is looked for only inside the
// scene's folder and the data folder, by the name as given and then by its
// file-name part.
//
// View modes: 0 scrolling, 1 page by page, 2 fixed columns of ColWidth (at
// least 200) scrolled sideways; a width the viewer refuses falls back to 1 or
// 0 as the viewer's page mode says. ColSpacing is kept within 0 .. 50.
//
// Custom scripts: OnPageCountChanged (1), OnPageChanged (2), OnCreateFont
// ($Name, $Size, $Color) (3), which may change the font of every format of a
// document while it loads, and OnHyperlink ($Data, $Text) (4).
//
// Property text after the base lines: "Scrollbar:", "UseDibFont:",
// "UseTemplate:", "TemplateFile:", "ViewMode:", "ColWidth:", "ShowLines:",
// "LineColor:", "ColSpacing:", "Angle:", "Skew:", "Orient:", "SkewDis:",
// "ODF:", "ODFField:", "RecNo:", "SelColor:", "HighColor:". No bytes follow
// the base record.
//
// User-interface thread only.

#include "engine/vx_factory.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_weak.h"
#include "objects/custom_macro_slot.h"
#include "objects/exercise/turned_picture.h"
#include "objects/own_picture.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace mirelo {

class TDocumentView;
class TMacroList;
class TVXObjScrollbar;
class TVXScene;
struct TCharFormatHelper;
struct THyperTextInfo;

// A template file of that name inside the scene's folder or the data folder
// (the name as given, then its file-name part); empty when there is none.
QString FindTemplateFile(const TVXScene* scene, const QString& name);

class TVXObjDocument : public TVXObjBase {
public:
    static constexpr int32_t kMinColWidth = 200;
    static constexpr int32_t kMaxColSpacing = 50;
    // The viewer takes the object's bounds only above these sizes.
    static constexpr int32_t kMinViewWidth = 100;
    static constexpr int32_t kMinViewHeight = 50;
    static constexpr double kSwipeSlowing = 0.2;

    TVXObjDocument();
    ~TVXObjDocument() override;
    static TVXKindInfo KindInfo();

    const TVXPropertyTable& PropertyTable() const override;
    void CopyFrom(const TVXObjBase& source) override;
    void ReadFromStream(TStream& stream, uint32_t version) override;
    void SizeChanged() override;
    void UpdateLocalRect() override;
    void SetVisible(bool value) override;
    void Moved(double oldX, double oldY, double newX, double newY) override;
    void Action(TVXDibContext& context) override;
    void Draw(TVXDibContext& context) override;
    void BeforePlay() override;
    void SetNullImage() override {}
    void VScroll(int32_t dy) override;
    void HScroll(int32_t dx) override;
    bool PtInObject(float x, float y) override;
    bool IsSolidAt(float x, float y) override;
    bool MouseMove(float x, float y) override;
    bool MouseDown(float x, float y) override;
    bool MouseUp(float x, float y, TMouseGestureInfo& gesture) override;
    bool MouseWheel(int32_t delta, float x, float y) override;
    bool DoubleClick(float x, float y) override;
    void ClearMacros() override;
    uint16_t GetCustomMacroCount() const override { return FMacros.Count(); }
    TMacroList* GetCustomMacroIndex(int32_t index) const override;
    QString GetCustomMacroName(int32_t index) const override;
    QString GetCustomMacroPrototype(int32_t index) const override;
    bool SetCustomMacro(int32_t index, std::unique_ptr<TMacroList> list) override;

    // The viewer, made when the scene starts playing; none before.
    TDocumentView* View() const { return FDoc.get(); }
    // The viewer made now when it is missing and the object is in a scene.
    TDocumentView* EnsureView();
    // Loads a stored document into the viewer (made when missing); false
    // when there is none or the block is refused (the old text stays).
    bool LoadData(const QByteArray& data);
    // The template file of that name found inside the scene's folder or the
    // data folder; empty when there is none.
    QString FindTemplate(const QString& name) const;
    // Loads a template into the viewer; false when there is no viewer or no file.
    bool LoadTemplateFile(const QString& name);
    // The viewer's document height, 0 without a viewer.
    int32_t DocumentHeight() const;
    // The picture the viewer paints into (also the object's picture), or none.
    TDibObject* DocDib() const { return FDocDib.Get(); }
    TVXObjScrollbar* Scrollbar() const;
    TVXObjBase* TableObject() const { return FODF.Get(); }
    TTurnShear Turn() const { return {FAngle, FSkew, FSkewOrient, FSkewDistance}; }

    // Setters (each does nothing for the current value).
    void SetUseDibFont(bool value);
    void SetUseTemplate(bool value);
    void SetTemplateFile(const QString& value);
    void SetViewMode(int32_t value);
    void SetColWidth(int32_t value);
    void SetColSpacing(int32_t value);
    void SetShowLines(bool value);
    void SetLineColor(uint32_t value);
    void SetAngle(float value);
    void SetSkew(bool value);
    void SetSkewOrientation(int32_t value);
    void SetSkewDistance(float value);
    void SetScrollbarName(const QString& value);
    void SetDatabaseName(const QString& value);
    void SetRecNo(int32_t value);
    void SetSelectColor(uint32_t value);
    void SetHighlightColor(uint32_t value);
    void SetHighlightEnd(uint32_t value);
    void SetScalePara(float value);
    void SetPageIndex(int32_t value);

    // The viewer's events (public for the tests of the scripts they run).
    void DocRepaint();
    void CreateFont(TCharFormatHelper& format);
    void HyperLink(const THyperTextInfo& info);
    void UpdateScrollbar(int32_t max, int32_t position);

    // ---- Fields, named as the data model names them ----
    bool FUseDibFont = false;
    bool FUseTemplate = false;
    QString FTemplateFile;
    uint8_t FViewMode = 0;
    int32_t FFixColWidth = kMinColWidth;
    int32_t FColSpacing = 10;
    bool FShowLines = true;
    uint32_t FLineColor = 0;
    float FAngle = 0;
    bool FSkew = false;
    uint8_t FSkewOrient = 0;
    float FSkewDistance = 0;
    QString FDatabaseName;
    QString FFieldname;
    int32_t FRecNo = 0;
    uint32_t FSelectColor = 0x00A05000;
    uint32_t FHighlightColor = 0x000000FF;
    uint32_t FHighStart = 0;
    uint32_t FHighEnd = 0;
    float FScalePara = 1.0f;
    QString FScrollbarName;
    int32_t FMaxScroll = 0;
    double FSwipeDistance = 0;
    int32_t FSwipeDirection = 1;
    bool FSwiping = false;

private:
    void CreateView();
    void ApplySettings();
    void ApplyViewMode();
    void LinkScrollbar();
    void LinkTable();
    void LoadFromTable();
    void PlaceView();
    void PlaceScrollbar();
    void DrawDesignPlaceholder();
    void StartSwipe(const TMouseGestureInfo& gesture);

    std::unique_ptr<TDocumentView> FDoc;
    TOwnPicture FDocDib;
    TVXObjRef FODF;
    TVXObjRef FScrollbar;
    TCustomMacroSlots FMacros;
};

// The OnCreateFont script of a slot for a font the document asks for: $Name,
// $Size and $Color from the format, written back as the script leaves them.
void RunCreateFontScript(TCustomMacroSlot& slot, TVXObjBase& obj, TCharFormatHelper& format);

} // namespace mirelo
