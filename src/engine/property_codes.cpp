/*
 * Maps property names to integer codes and back, where a name's code is its position in the name
 * table plus one and 0 means unknown. Name lookup ignores ASCII case: a compile-time index sorted
 * under folded comparison is binary-searched, with ties resolved toward the lower code. Names that
 * begin with '@' count as system properties. A float formatter is also provided that puts a chosen
 * separator where the number text has its decimal mark.
 */
#include "engine/property_codes.h"

#include "base/data_string_list.h"
#include "odf/odf_procs.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace mirelo {

namespace {

// Every property name in code order: entry i has code i + 1.
constexpr std::array<std::u16string_view, PropertyNameCount> kPropertyNames = {
    u"Info", u"Level", u"Collision", u"Active", u"XPos", u"YPos", u"Width", u"Height", u"Visible",
    u"OriginX", u"OriginY", u"FlipX", u"FlipY", u"Opacity", u"CanFloat", u"Sensitive", u"FromX",
    u"FromY", u"DX", u"DY", u"RegionLeft", u"RegionTop", u"RegionRight", u"RegionBottom", u"Flip",
    u"EnableFlipX", u"EnableFlipY", u"Return", u"Random", u"Speed", u"AngleIncrease",
    u"LineIncreasement", u"MaxPoint", u"DAngle", u"OriginScaleX", u"OriginScaleY", u"MaxScaleX",
    u"MaxScaleY", u"DScaleX", u"DScaleY", u"ToX", u"ToY", u"MaxFrames", u"PlayFrom", u"PlayTo",
    u"Increasement", u"MoveReturn", u"LoopCount", u"AutoDie", u"ScaleFrom", u"ScaleTo", u"Scale",
    u"Rebirth", u"MinIndex", u"MaxIndex", u"CurrentIndex", u"MinScale", u"MaxScale",
    u"CurrentScale", u"Reverse", u"MinMerge", u"MaxMerge", u"Frames", u"UpDownStyle", u"Downed",
    u"GroupID", u"NormalStart", u"NormalEnd", u"HotStart", u"HotEnd", u"PressedStart",
    u"PressedEnd", u"Recycled", u"LinkWith", u"SyncNormal", u"SyncHot", u"SyncPressed", u"@Value1",
    u"@Value2", u"@Value3", u"@EventValue1", u"Tag", u"Pose", u"Boundary", u"@Object", u"ForcePlay",
    u"PoseIndex", u"Fast", u"@EventValue2", u"Maximum", u"Interval", u"FontName", u"Bold",
    u"Italic", u"Underline", u"Size", u"Value", u"UseDibFont", u"UseValue", u"MousePressed",
    u"MouseIn", u"Position", u"Max", u"EnableIdle", u"EnableGoing", u"EnableGuide", u"IdleInterval",
    u"GuideInterval", u"LeftBound", u"RightBound", u"RepeatTime", u"Speaking", u"Equal", u"Char",
    u"Data", u"EnableClickEvent", u"EnableCollideEvent", u"EnableEndEvent", u"FX", u"FY", u"DibID",
    u"Clickable", u"Identifier", u"Event", u"Angle", u"@Hour", u"@Minute", u"@Second",
    u"@Milisecond", u"Frame", u"Text", u"Container", u"HotData", u"Parent", u"Name", u"Color",
    u"FontColor", u"OutlineColor", u"ShadowColor", u"BorderColor", u"BorderSize", u"Alignment",
    u"OneChar", u"UpperCase", u"CaseSensitive", u"IgnoreSigns", u"English", u"@EventString",
    u"@ODFField", u"Recno", u"Reccount", u"ODFPath", u"Filename", u"IndexPath", u"IndexFilename",
    u"@DataPath", u"Store1", u"Store2", u"@PositionX", u"@PositionY", u"OnGround", u"@CharPath",
    u"@ScenePath", u"NewItem", u"ItemIndex", u"@CurrentX", u"@CurrentY", u"ItemData", u"Count",
    u"TextWidth", u"TextHeight", u"EnableRegion", u"EnableEnterKey", u"ReadOnly", u"ShowHighlight",
    u"Pausing", u"Sounding", u"@Result", u"Shadow", u"Outline", u"Path", u"@ThisIsSubScene",
    u"IsInView", u"Repeat", u"Deleted", u"@ViewWidth", u"@ViewHeight", u"@EnableSizeX",
    u"@EnableSizeY", u"AddPose", u"RelativePos", u"CenterPos", u"Turbulence", u"Min", u"Row",
    u"Column", u"Fill", u"ShowHottrack", u"HotCursor", u"Style", u"ShowCurrent", u"SelData",
    u"HottrackColor", u"ValidChars", u"NumberInput", u"DecimalSepChar", u"BlinkColor", u"Gravity",
    u"TopIndex", u"IgnoreClick", u"EnableTracking", u"Locked", u"Orientation", u"MinAngle",
    u"MaxAngle", u"ScaleX", u"ScaleY", u"Rocking", u"PathMoving", u"ColCount", u"RowCount",
    u"@DecimalChar", u"EnableRotate", u"Tracking", u"Length", u"HorizonAlign", u"VerticalAlign",
    u"Thickness", u"HasShading", u"Located", u"NotReturn", u"Guides", u"LifeTime", u"Faded",
    u"LineBlink", u"UpButtonID", u"DownButtonID", u"BoxButtonID", u"AffectObject", u"Scrollbar",
    u"SelFontColor", u"HighlightColor", u"Indent", u"ShowNumber", u"NumberColor", u"ShowLines",
    u"Special", u"AutoHeight", u"ItemHeight", u"Kerning", u"Step", u"GoLeftPose", u"GoRightPose",
    u"SpeakingPose", u"BoxColor", u"SmallStyle", u"EnableUpdate", u"MinimumHeight", u"ColWidth",
    u"ColSpacing", u"ColLines", u"HighNumColor", u"LineColor", u"AutoNumber", u"HideScrollbar",
    u"FrameRegion", u"DataText", u"ViewMode", u"UseTemplate", u"TemplateFile", u"Skew",
    u"SkewDistance", u"ODF", u"Fieldname", u"PageCount", u"PageIndex", u"SelectionColor",
    u"HighlightStart", u"HighlightEnd", u"NormalColor", u"AnswerColor", u"WrongColor",
    u"ConnectColor", u"DrawDots", u"DotColor", u"CheckMode", u"AutoShuffle", u"ExerciseStyle",
    u"LabelColor", u"TitleColor", u"ExplainColor", u"StartNumber", u"UseFormatText", u"NumberWidth",
    u"Choosen", u"BoxSize", u"Spacing", u"ThreeStates", u"HeaderFontname", u"HeaderFontSize",
    u"HeaderFontBold", u"HeaderColor", u"HeaderTextColor", u"ShowText", u"ButtonColor",
    u"ButtonOutline", u"ClickedText", u"FixLeft", u"FixRight", u"Document", u"Multiple", u"Status",
    u"Index", u"ResultMark", u"ButtonsNeeded", u"CanAnswer", u"CanHint", u"CanDone", u"Doing",
    u"HelpText", u"SoundPos", u"AutoArrange", u"MinDocHeight", u"MaxDocHeight", u"Answer",
    u"Question", u"Picture", u"HelpTextField", u"AddExercises", u"IsEmpty", u"UseImages",
    u"ImageList", u"Duration", u"Property", u"AutoReverse", u"Inverse", u"Loop", u"StartValue",
    u"StopValue", u"StartFromCurrent", u"AnimationType", u"Interpolation", u"URL", u"Success",
    u"SaveToFile", u"CheckOnline", u"Sparkle", u"FrameDelay", u"DragLeft", u"DragTop", u"DragRight",
    u"DragBottom", u"AutoMoveFront", u"UseAsBitmap", u"CenterX", u"CenterY", u"AutoMove",
    u"AutoRotate", u"StandFrames", u"Frequency", u"Amplify", u"PathPointCount", u"PathIndex",
    u"Moving", u"Proportional", u"FillPassed", u"PassedColor", u"VariousOpacity", u"VariousSpeed",
    u"Perspective", u"NearEnd", u"StartEmpty", u"Playing", u"Ready", u"AlphaSensitive", u"AutoSize",
    u"WrapText", u"TagFloat", u"UseSystem", u"AbsX", u"AbsY", u"MColor", u"NColor", u"MSelColor",
    u"NSelColor", u"@BoundLeft", u"@BoundTop", u"@BoundRight", u"@BoundBottom", u"ItemIndent",
    u"DocumentHeight", u"@IsPhone", u"PreloadGestures", u"IconID", u"TrailIconID", u"ItemIcon",
    u"ItemTrailIcon", u"ItemTag", u"@Testing", u"AutoCenter", u"Leading", u"NegCollide",
    u"CollidedObj", u"AbsVisible", u"MergeRequest", u"ScaleParagraph", u"Zoom", u"GetObjX",
    u"GetObjY", u"ItemEnable", u"TransChilds", u"@SceneWidth", u"@SceneHeight", u"Bouncing",
    u"MoveByFrame", u"AutoScale", u"OwnTransform", u"ShadowOffset", u"ShadowOpacity", u"Language",
    u"SourceFrame", u"MarginLeft", u"MarginTop", u"MarginRight", u"MarginBottom", u"AutoDragDrop",
    u"FloatID", u"DragOrgX", u"DragOrgY", u"ContainerName", u"DropName", u"SepChar", u"Expression",
    u"BottomSpace", u"TopSpace", u"UseFraction", u"LineWidth", u"TagString", u"SoundName",
    u"@Designing", u"RoundSize", u"LeftTop", u"RightTop", u"LeftBottom", u"RightBottom",
};

// ASCII capitals compare as their lower case letters; every other code unit
// as it is.
constexpr char16_t FoldUnit(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

// Folded code units are compared one by one, and a name that is a prefix of the other sorts first.
// "Max" against "MaxFrames" gives -1, and "xpos" against "XPos" gives 0.
constexpr int CompareFolded(std::u16string_view a, std::u16string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = FoldUnit(a[i]);
        const char16_t y = FoldUnit(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Pairs a name with the code it has in kPropertyNames.
struct TNameCode {
    std::u16string_view Name;
    int32_t Code = 0;
};

// The names sorted for a binary search, made by the compiler: nothing is
// built when the program starts. Among names that differ only in case the
// first in table order comes first, so that it wins, as a scan in table
// order would find it.
template<size_t N>
constexpr std::array<TNameCode, N> SortedIndex(const std::array<std::u16string_view, N>& names)
{
    // Entry i gets code i + 1 before sorting, so each code survives the reordering.
    std::array<TNameCode, N> index {};
    for (size_t i = 0; i < N; ++i)
        index[i] = { names[i], int32_t(i + 1) };
    // std::sort is constexpr from C++20, which lets the whole index be a compile-time constant.
    // Equal folded names are ordered by code, so the lowest code comes first.
    std::sort(index.begin(), index.end(), [](const TNameCode& a, const TNameCode& b) {
        const int order = CompareFolded(a.Name, b.Name);
        return order != 0 ? order < 0 : a.Code < b.Code;
    });
    return index;
}

constexpr std::array<TNameCode, PropertyNameCount> kPropertyIndex = SortedIndex(kPropertyNames);

template<size_t N>
QString NameOf(const std::array<std::u16string_view, N>& names, int32_t code)
{
    // Codes outside 1..N, including GetPropertyCode's 0 for unknown, give an empty string.
    if (code < 1 || code > int32_t(N))
        return {};
    const std::u16string_view name = names[size_t(code - 1)];
    // char16_t and QChar are both 16-bit units, so the view's data can be read as QChar while the
    // QString is built from it.
    return QString(reinterpret_cast<const QChar*>(name.data()), qsizetype(name.size()));
}

} // namespace

// Only A–Z are lowered, exactly as FoldUnit does, so a folded key orders and matches the same way
// as in the index. Non-ASCII letters are left unchanged.
QString FoldAsciiCase(QStringView name)
{
    QString folded = name.toString();
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

int32_t GetPropertyCode(const QString& name)
{
    // A view over the string's own UTF-16 buffer, so nothing is copied; it is used only while name
    // is alive.
    const std::u16string_view key(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
    // lower_bound finds the first entry not below the key in folded order, which is the lowest
    // code among case variants. For example, "width" lands on "Width", code 7.
    const auto found = std::lower_bound(kPropertyIndex.begin(), kPropertyIndex.end(), key,
        [](const TNameCode& entry, std::u16string_view k) { return CompareFolded(entry.Name, k) < 0; });
    // The equality test is needed because lower_bound returns an insertion point for absent names.
    // An unknown or empty name therefore gives 0.
    return found != kPropertyIndex.end() && CompareFolded(found->Name, key) == 0 ? found->Code : 0;
}

QString PropertyName(int32_t code) { return NameOf(kPropertyNames, code); }

bool IsSystemProperty(int32_t code)
{
    // The range is checked before indexing, and every table entry is non-empty, so front() always
    // has a unit to read. Code 78, "@Value1", is a system property; code 7, "Width", is not.
    return code >= 1 && code <= PropertyNameCount && kPropertyNames[size_t(code - 1)].front() == u'@';
}

void AddPropertyName(TDataStringList& list, int32_t code)
{
    // Out-of-range codes add nothing to the list.
    if (code < 1 || code > PropertyNameCount)
        return;
    list.AddData(PropertyName(code), code);
}

QString FloatToStrSep(double value, const QString& separator)
{
    // An empty separator falls back to a comma.
    const QString sep = separator.isEmpty() ? QStringLiteral(",") : separator;
    // The number is formatted with '.' and then every '.' or ',' in the text is replaced by the
    // whole separator. With the default separator, a text of "2.25" comes out as "2,25".
    const QString text = ODFFloatToStr(value, u'.');
    QString result;
    // The reservation allows for one replacement by a separator of any length.
    result.reserve(text.size() + sep.size());
    for (QChar c : text) {
        if (c == u'.' || c == u',')
            result += sep;
        else
            result += c;
    }
    return result;
}

} // namespace mirelo
