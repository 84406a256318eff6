/*
 * Turns an equation given in its text form, or a "~" markup text, into a PNG picture on a white
 * background, sized to the measured box plus a margin. RunEqRender reads the arguments into
 * TEqRenderOptions, settles on exactly one input and an output path, then hands the input to
 * RenderEquationText or RenderMarkupText and the resulting bitmap to SavePng. Both renderers share
 * the same steps: CheckOptions, SetUp on a fresh TDibCanvas, a measuring pass, PictureSize to turn
 * canvas units into capped whole pixels, then a second pass that draws between BeginScene and
 * EndScene. The symbol source installed by --symbols is process-wide state that the equation
 * drawing then uses.
 */
#include "eq_render/eq_render.h"

#include "equation/eq_format_hook.h"
#include "equation/equation.h"
#include "equation/symbol_object.h"
#include "graphics/dib_canvas.h"
#include "platform/canvas.h"
#include "platform/files.h"

#include <QFileInfo>

#include <cmath>
#include <exception>
#include <optional>

namespace mirelo::tools {

namespace {

// The background every picture is cleared to before anything is drawn on it.
constexpr TAlphaColor kWhite = 0xFFFFFFFFu;

// Checks the ranges in a fixed order and reports only the first one that is broken; error is left
// untouched when all pass. RunEqRender calls it before rendering so that a bad range gives a usage
// error, and each renderer calls it again for callers that come in directly.
bool CheckOptions(const TEqRenderOptions& o, QString& error)
{
    // The bounds are inclusive, so a scale of exactly 0.25 or a margin of 0 is accepted; NaN and
    // infinities always fail.
    auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    if (!within(o.FontSize, 1, TEqRenderOptions::kMaxFontSize))
        error = QStringLiteral("font size %1 is outside 1..%2").arg(o.FontSize).arg(TEqRenderOptions::kMaxFontSize);
    else if (!within(o.Scale, TEqRenderOptions::kMinScale, TEqRenderOptions::kMaxScale))
        error = QStringLiteral("scale %1 is outside %2..%3")
                    .arg(o.Scale)
                    .arg(TEqRenderOptions::kMinScale)
                    .arg(TEqRenderOptions::kMaxScale);
    else if (!within(o.Margin, 0, 1000))
        error = QStringLiteral("margin %1 is outside 0..1000").arg(o.Margin);
    else if (!within(o.MarkupWidth, 1, TEqRenderOptions::kMaxMarkupWidth))
        error = QStringLiteral("markup width %1 is outside 1..%2").arg(o.MarkupWidth).arg(TEqRenderOptions::kMaxMarkupWidth);
    else
        return true;
    return false;
}

// Font, size, style, colour and scale as the options give them (markup leaves
// its formatting in the canvas, so every pass starts from here).
void SetUp(TDibCanvas& c, const TEqRenderOptions& o)
{
    // Every property is set outright rather than left at its default, because the markup pass can
    // leave the canvas changed and SetUp must bring it back to the options.
    c.SetScaleFactor(o.Scale);
    c.SetScriptMode(0);
    c.Font().SetFamily(o.FontFamily);
    c.Font().SetStyle(0);
    c.Font().SetSize(o.FontSize);
    c.SetTextColor(o.Color);
}

// The calling protocol of every equation user.
void Layout(TEquation& e, TDibCanvas& c, float fontSize)
{
    // The canvas font size and the equation's size must agree before spacing is taken from the
    // canvas's space width; Invalidate then has the equation recompute itself against this canvas.
    c.Font().SetSize(fontSize);
    e.ApplyFontSize(fontSize);
    e.UpdateSpacing(c.SpaceWidth());
    e.Invalidate(&c);
}

// The picture size for a box of w x h canvas units: whole pixels rounded up,
// leaving out a thousandth of a pixel of float noise.
bool PictureSize(float w, float h, float scale, int32_t& pw, int32_t& ph, QString& error)
{
    // Scaling and rounding are done in double. For example, w = 100.0004 at scale 2 gives 200.0008
    // - 0.001, which rounds up to 200, while w = 100.3 gives 200.599, which rounds up to 201.
    const double dw = std::ceil(double(w) * scale - 1e-3);
    const double dh = std::ceil(double(h) * scale - 1e-3);
    // An empty or degenerate box rounds to less than one pixel and is refused, and so is a NaN or
    // infinite size.
    if (!std::isfinite(dw) || !std::isfinite(dh) || dw < 1 || dh < 1) {
        error = QStringLiteral("the measured box has no usable size");
        return false;
    }
    // The cap is checked while the size is still a double, so an oversized box never reaches the
    // int32_t conversion below.
    if (dw > kEqRenderMaxSide || dh > kEqRenderMaxSide) {
        error = QStringLiteral("the picture would be %1 x %2 pixels, more than %3 a side")
                    .arg(dw, 0, 'f', 0)
                    .arg(dh, 0, 'f', 0)
                    .arg(kEqRenderMaxSide);
        return false;
    }
    pw = int32_t(dw);
    ph = int32_t(dh);
    return true;
}

// A region is usable only if all four edges are finite.
bool IsFinite(const TRectF& r)
{
    return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom);
}

} // namespace

bool RenderEquationText(const QString& textForm, const TEqRenderOptions& options, TBitmap& out, QString& error)
{
    if (!CheckOptions(options, error))
        return false;
    TEquation e;
    int32_t index = 0;
    // ImportFrom moves index forward as it reads, so index tells how far the reading got, both for
    // this message and for the two length checks that follow.
    if (!e.ImportFrom(textForm, index)) {
        error = QStringLiteral("the equation text is damaged (read up to character %1 of %2)")
                    .arg(index)
                    .arg(textForm.size());
        return false;
    }
    // The reader counts a field that runs past the end of the text in full, so
    // the index then lies beyond it: the text was cut inside its last field.
    if (index > textForm.size()) {
        // For example, with a 40-character text and index 43, the message says 3 characters are
        // missing.
        error = QStringLiteral("the equation text ends inside a field (%1 characters missing)").arg(index - textForm.size());
        return false;
    }
    if (index < textForm.size()) {
        error = QStringLiteral("%1 characters follow the equation text").arg(textForm.size() - index);
        return false;
    }
    // Both the line colour and the text colour come from the options, so the whole equation is
    // drawn in the --color colour, as the help text says.
    e.SetColor(options.Color);
    e.SetTextColor(options.Color);

    TDibCanvas c;
    SetUp(c, options);
    // measure at (0, 0), then lay out again with the box's top left on the margin
    e.SetBasePoint({ 0, 0 });
    Layout(e, c, options.FontSize);
    const TRectF r = e.Region();
    int32_t pw = 0, ph = 0;
    if (!IsFinite(r)) {
        error = QStringLiteral("the equation has no finite size");
        return false;
    }
    if (!PictureSize(r.Width() + 2 * options.Margin, r.Height() + 2 * options.Margin, options.Scale, pw, ph, error))
        return false;
    // This moves the box's top left onto the margin. For example, r.Left = 0, r.Top = -18 and a
    // margin of 4 give a base point of (4, 22). The layout is then run again so that it follows
    // the new base point.
    e.SetBasePoint({ options.Margin - r.Left, options.Margin - r.Top });
    Layout(e, c, options.FontSize);

    c.SetCanvasSize(pw, ph);
    // Drawing can still be refused for a size PictureSize accepted; nothing is drawn in that case
    // and out is left untouched.
    if (!c.BeginScene()) {
        error = QStringLiteral("cannot draw on a %1 x %2 picture").arg(pw).arg(ph);
        return false;
    }
    c.Canvas()->Clear(kWhite);
    e.Draw(&c);
    c.EndScene();
    // out receives the canvas's bitmap only after EndScene, once the drawing is complete.
    out = *c.Bitmap();
    return true;
}

bool RenderMarkupText(const QString& text, const TEqRenderOptions& options, TBitmap& out, QString& error)
{
    if (!CheckOptions(options, error))
        return false;
    TDibCanvas c;
    // Measuring and drawing differ only in dtoCalculate, so both passes wrap the lines the same
    // way.
    const TDibFontDrawTextOptions measure = dtoLeft | dtoWordBreak | dtoCalculate;
    const TDibFontDrawTextOptions draw = dtoLeft | dtoWordBreak;
    try {
        SetUp(c, options);
        // The very tall rectangle lets the measuring pass wrap the text without running out of
        // height.
        TRectF rect { 0, 0, options.MarkupWidth, 100000 };
        // Equations embedded in the text are drawn by the equation layer.
        InstallEquationFormatHook();
        // The measuring call answers the height and may narrow rect; the width used is read back
        // from rect just below.
        const float height = c.DrawFormatText(rect, text, measure);
        float width = rect.Right - rect.Left;
        // A measured width that is unusable or wider than the wrapping width falls back to the
        // full wrapping width.
        if (!std::isfinite(width) || width <= 0 || width > options.MarkupWidth)
            width = options.MarkupWidth;
        const float m = options.Margin;
        int32_t pw = 0, ph = 0;
        // std::max gives an empty text a height of at least one unit, so it still yields a picture
        // of the margins.
        if (!std::isfinite(height)
            || !PictureSize(width + 2 * m, std::max(height, 1.0f) + 2 * m, options.Scale, pw, ph, error)) {
            // PictureSize writes its own message; this message covers only the case of a
            // non-finite height, which never reaches PictureSize.
            if (error.isEmpty())
                error = QStringLiteral("the markup text has no finite height");
            return false;
        }
        c.SetCanvasSize(pw, ph);
        if (!c.BeginScene()) {
            error = QStringLiteral("cannot draw on a %1 x %2 picture").arg(pw).arg(ph);
            return false;
        }
        c.Canvas()->Clear(kWhite);
        // The measuring pass leaves its markup formatting in the canvas, so the font, size, style
        // and colour are reset before drawing.
        SetUp(c, options);
        // the full wrapping width, so the lines break where they were measured
        TRectF at { m, m, m + options.MarkupWidth, m + height };
        c.DrawFormatText(at, text, draw);
        c.EndScene();
    } catch (const std::exception& ex) {
        error = QStringLiteral("markup drawing failed: %1").arg(QString::fromUtf8(ex.what()));
        return false;
    }
    out = *c.Bitmap();
    return true;
}

bool SavePng(const TBitmap& image, const QString& path, QString& error)
{
    // The picture is encoded in memory first, so a failed encoding leaves the file on disk
    // untouched.
    QByteArray png;
    if (!image.Encode(png, "PNG")) {
        error = QStringLiteral("cannot encode the picture as PNG");
        return false;
    }
    if (!platform::SaveFileAtomic(path, png)) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

bool ParseRgbColor(const QString& text, TColor& color)
{
    // A leading '#' is optional, but after it exactly six characters must remain.
    QString hex = text.startsWith(u'#') ? text.mid(1) : text;
    if (hex.size() != 6)
        return false;
    bool ok = false;
    const uint32_t rgb = hex.toUInt(&ok, 16);
    if (!ok)
        return false;
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // The components are stored in $00BBGGRR order. For example, "#FF8000" gives r = 0xFF, g =
    // 0x80 and b = 0, stored as 0x0080FF.
    color = TColor(r | (g << 8) | (b << 16));
    return true;
}

QString EqRenderHelp()
{
    // %1 to %3 are filled with the example constants from the header, so the help text and those
    // constants cannot drift apart.
    return QStringLiteral(
        "usage: eq_render [options] INPUT out.png\n"
        "Draws an equation, or a \"~\" markup text, into a PNG file on white.\n"
        "INPUT is one of:\n"
        "  --equation TEXTFORM   an equation in its text form (below)\n"
        "  --equation-file FILE  the same read from a file (one line break at its end is left out)\n"
        "  --markup TEXT         a markup text (~B bold, ~I italic, ~E...~e an equation, ...)\n"
        "  --markup-file FILE    the same read from a file\n"
        "options:\n"
        "  --size POINTS    font size, 1..200 (24)\n"
        "  --scale FACTOR   pixels per canvas unit, 0.25..8 (2)\n"
        "  --color RRGGBB   text and line colour (000000)\n"
        "  --width UNITS    markup: wrapping width in canvas units (400)\n"
        "  --font FAMILY    font family (DejaVu Sans)\n"
        "  --symbols FILE   symbol table for the outlines (default: Symbols.oda beside eq_render)\n"
        "  --help           this text\n"
        "\n"
        "The equation text form is one string of fields, without blanks between them:\n"
        "  number  three digits giving how many characters the number has, then the\n"
        "          number: 7 is 0017, 229 is 003229, -1 is 002-1\n"
        "  text    three digits giving its length, then the text: \"a+b\" is 003a+b\n"
        "          (a character above 255 is written &#CODE#, as &#8594# for an arrow)\n"
        "  row     a number: how many elements, then each element\n"
        "  element a number: its kind; two numbers: the colour of its lines and of its\n"
        "          text (blue x 65536 + green x 256 + red: 0 black, 255 red); for a kind\n"
        "          with rows a number (how many) and the rows; then the kind's own fields\n"
        "          (eq_render draws everything in the --color colour)\n"
        "Kinds: 1 text: one text field. 2 fraction: rows numerator, denominator.\n"
        "  3 square root: rows radicand, index; style (0 plain, 1 showing the index).\n"
        "  8 superscript, 9 subscript: one row, after the element it belongs to.\n"
        "  18 big operator: rows operand, upper limit, lower limit; the sign (229 sum,\n"
        "     213 product, 242 integral, 200 union, 199 intersection); upper limit\n"
        "     shown (0 or 1); lower limit shown.\n"
        "  11 fence: rows body, upper script, lower script; style (1 ( ), 2 [ ], 3 { },\n"
        "     4 [ ), 5 ( ], other angle brackets); upper script shown; lower shown.\n"
        "Examples (the same with blanks between the parts, then as given):\n"
        "  1/2         0011 0012 0010 0010 0012 [0011 0011 0010 0010 0011] [0011 0011 0010 0010 0012]\n"
        "              %1\n"
        "  square root of x\n"
        "              0011 0013 0010 0010 0012 [0011 0011 0010 0010 001x] [0010] 0010\n"
        "              %2\n"
        "  sum of i for i=1 to n\n"
        "              0011 00218 0010 0010 0013 [0011 0011 0010 0010 001i] [0011 0011 0010 0010 001n]\n"
        "              [0011 0011 0010 0010 003i=1] 003229 0011 0011\n"
        "              %3\n"
        "A row in brackets above is one row: its element count, then its elements.\n")
        .arg(QLatin1String(kEqExampleFraction), QLatin1String(kEqExampleSquareRoot), QLatin1String(kEqExampleSum));
}

// Any argument that does not start with "--" is the output path, and every option except --help
// takes the following argument as its value.
int RunEqRender(const QStringList& args, QString& out, QString& err)
{
    const QString usage = QStringLiteral("eq_render --help tells more.\n");
    TEqRenderOptions options;
    QString input, output;
    enum class TInput { None, Equation, Markup } kind = TInput::None;
    // This remembers that a second input was given at any point, so it can be refused once the
    // loop ends instead of the last input silently winning.
    bool twoInputs = false;
    auto fail = [&](const QString& message) {
        err = message + u'\n' + usage;
        return 2;
    };
    // A text form or markup text from a file: 8-bit characters, at most 1 MiB.
    auto readInput = [&](const QString& path, bool latin1) -> std::optional<QString> {
        const std::optional<QByteArray> bytes = platform::ReadFileBounded(path, 1 << 20);
        if (!bytes)
            return std::nullopt;
        QByteArray b = *bytes;
        if (b.endsWith("\r\n"))
            b.chop(2);
        else if (b.endsWith('\n'))
            b.chop(1);
        return latin1 ? QString::fromLatin1(b) : QString::fromUtf8(b);
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // --help answers as soon as it is reached; any argument before it has already been read
        // and can still fail first.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out = EqRenderHelp();
            return 0;
        }
        if (!a.startsWith(QLatin1String("--"))) {
            if (!output.isEmpty())
                return fail(QStringLiteral("more than one output file"));
            output = a;
            continue;
        }
        // An option given as the very last argument has no value and is a usage error.
        if (i + 1 >= args.size())
            return fail(QStringLiteral("%1 needs a value").arg(a));
        const QString v = args[++i];
        // On a parse failure the target is left as it was and the caller reports the usage error.
        auto number = [&](float& to) {
            bool ok = false;
            const float f = v.toFloat(&ok);
            if (ok)
                to = f;
            return ok;
        };
        auto take = [&](TInput k, const QString& text) {
            twoInputs = twoInputs || kind != TInput::None;
            kind = k;
            input = text;
        };
        if (a == QLatin1String("--equation")) {
            take(TInput::Equation, v);
        } else if (a == QLatin1String("--markup")) {
            take(TInput::Markup, v);
        } else if (a == QLatin1String("--equation-file") || a == QLatin1String("--markup-file")) {
            // the text form holds 8-bit characters; a markup text is UTF-8
            const bool equation = a == QLatin1String("--equation-file");
            const std::optional<QString> text = readInput(v, equation);
            if (!text) {
                // An unreadable or oversized file exits with 1, not 2, because the arguments
                // themselves were well formed.
                err = QStringLiteral("eq_render: cannot read %1 (or it is larger than 1 MiB)").arg(v);
                return 1;
            }
            take(equation ? TInput::Equation : TInput::Markup, *text);
        } else if (a == QLatin1String("--size")) {
            if (!number(options.FontSize))
                return fail(QStringLiteral("--size: not a number: %1").arg(v));
        } else if (a == QLatin1String("--scale")) {
            if (!number(options.Scale))
                return fail(QStringLiteral("--scale: not a number: %1").arg(v));
        } else if (a == QLatin1String("--width")) {
            if (!number(options.MarkupWidth))
                return fail(QStringLiteral("--width: not a number: %1").arg(v));
        } else if (a == QLatin1String("--color") || a == QLatin1String("--colour")) {
            if (!ParseRgbColor(v, options.Color))
                return fail(QStringLiteral("--color: not RRGGBB: %1").arg(v));
        } else if (a == QLatin1String("--font")) {
            options.FontFamily = v;
        } else if (a == QLatin1String("--symbols")) {
            // The path is checked before the table source is installed for the whole process; if
            // --symbols is repeated, the last one wins.
            if (!QFileInfo(v).isFile())
                return fail(QStringLiteral("--symbols: no such file: %1").arg(v));
            SetSymbolSource(std::make_unique<TTableSymbolSource>(v));
        } else {
            return fail(QStringLiteral("unknown option %1").arg(a));
        }
    }
    if (kind == TInput::None || twoInputs)
        return fail(QStringLiteral("give exactly one input: --equation, --equation-file, --markup or --markup-file"));
    if (output.isEmpty())
        return fail(QStringLiteral("no output file"));
    // This is run after parsing, so an out-of-range value is reported with the usage hint and exit
    // code 2.
    if (!CheckOptions(options, err))
        return fail(err);

    TBitmap image;
    QString error;
    const bool done = kind == TInput::Equation ? RenderEquationText(input, options, image, error)
                                               : RenderMarkupText(input, options, image, error);
    // The picture is saved only after a successful render; error carries the message from
    // whichever step failed, and both failures exit with 1.
    if (!done || !SavePng(image, output, error)) {
        err = QStringLiteral("eq_render: %1").arg(error);
        return 1;
    }
    return 0;
}

} // namespace mirelo::tools
