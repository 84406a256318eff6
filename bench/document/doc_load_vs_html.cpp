// Loading and saving a stored formatted document against QTextDocument loading
// and writing the same content as HTML, in the same run.
//
// The document: 1,000 paragraphs in two character formats (a bold Arial label
// and Times New Roman text, Vietnamese and English) with 100 pictures of 64 x 64
// pixels, each different. A round of ours loads the stored block into a new
// document (formats built, text parsed, every picture decoded from its DEX
// data) and writes the block again. The reference round gives the same
// content as HTML to a new QTextDocument (the same text in the same fonts, each
// picture as a PNG data address that the document decodes when asked for it),
// asks it for every picture, and writes the HTML again. Both sides fold what
// they read (characters, paragraphs, pictures, pixels) into a checksum,
// compared at the end.

#include "bench_support.h"

#include "../../tests/document/doc_builders.h"

#include <QGuiApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace mirelo;

constexpr int kParagraphs = 1000;
constexpr int kPictures = 100;
constexpr int kPictureSide = 64;

// A text document that decodes pictures given as "data:image/png;base64,"
// addresses (what a program would add to show pictures kept in the HTML).
class TDataDocument : public QTextDocument {
protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String("data")) {
            const QString text = name.toString();
            const qsizetype comma = text.indexOf(u',');
            QImage image;
            image.loadFromData(QByteArray::fromBase64(text.mid(comma + 1).toLatin1()), "PNG");
            return image;
        }
        return QTextDocument::loadResource(type, name);
    }
};

struct TContent {
    QByteArray Block;
    QString Html;
};

TContent& Content()
{
    static TContent content;
    return content;
}

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

bool Prepare()
{
    TEditorInfo doc;
    test::BuildLongDocument(doc, kParagraphs, kPictures, kPictureSide);
    Content().Block = doc.eiBuffers->GetData();

    // The same paragraphs as HTML: the label and the text in their fonts, the
    // pictures where the document has them.
    QString html = QStringLiteral("<html><body>");
    const char16_t* text = doc.TextBuffer();
    int picture = 0;
    int32_t i = 0;
    while (true) {
        html += QStringLiteral("<p style=\"white-space:pre-wrap\">");
        QString run;
        int font = -1;
        auto flush = [&] {
            if (run.isEmpty())
                return;
            html += font == 1 ? QStringLiteral("<span style=\"font-family:Arial; font-size:12pt; font-weight:bold\">")
                              : QStringLiteral("<span style=\"font-family:'Times New Roman'; font-size:14pt\">");
            html += Escaped(run) + QStringLiteral("</span>");
            run.clear();
        };
        for (; text[i] != 0 && text[i] != 13; ++i) {
            if (text[i] == 1) {
                flush();
                QByteArray png;
                test::PatternPicture(kPictureSide, kPictureSide, uint32_t(++picture)).Encode(png, "PNG");
                html += QStringLiteral("<img src=\"data:image/png;base64,%1\"/>").arg(QString::fromLatin1(png.toBase64()));
                continue;
            }
            const int f = doc.FormatBuffer()[i] & 0x7F;
            if (f != font) {
                flush();
                font = f;
            }
            run += QChar(text[i]);
        }
        flush();
        html += QStringLiteral("</p>");
        if (text[i] == 0)
            break;
        i += 2; // CR LF
    }
    html += QStringLiteral("</body></html>");
    Content().Html = html;
    return picture == kPictures;
}

void AddFacts(bench::TChecksum& sum, int64_t characters, int64_t paragraphs, int64_t pictures, int64_t pixels)
{
    sum.AddValue(characters);
    sum.AddValue(paragraphs);
    sum.AddValue(pictures);
    sum.AddValue(pixels);
}

uint64_t LoadAndSaveDocument()
{
    TEditorInfo doc;
    if (!doc.eiBuffers->LoadData(Content().Block))
        std::abort();
    int64_t characters = 0;
    int64_t paragraphs = 1;
    for (int32_t i = 0; i < doc.TextLength(); ++i) {
        const char16_t c = doc.TextBuffer()[i];
        if (c == 13)
            ++paragraphs;
        else if (c != 10 && c != 1)
            ++characters;
    }
    int64_t pixels = 0;
    for (int32_t i = 0; i < doc.eiObjects->Count(); ++i)
        if (const auto* image = dynamic_cast<const TImageObj*>(doc.eiObjects->GetObject(i)))
            pixels += int64_t(image->Image().Width()) * image->Image().Height();
    const QByteArray saved = doc.eiBuffers->GetData();
    benchmark::DoNotOptimize(saved.size());
    bench::TChecksum sum;
    AddFacts(sum, characters, paragraphs, doc.eiObjects->Count(), pixels);
    return sum.Value;
}

uint64_t LoadAndSaveHtml()
{
    TDataDocument doc;
    doc.setHtml(Content().Html);
    int64_t characters = 0;
    int64_t pictures = 0;
    int64_t pixels = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                const QImage image
                    = doc.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name())).value<QImage>();
                ++pictures;
                pixels += int64_t(image.width()) * image.height();
                continue;
            }
            characters += fragment.length();
        }
    }
    const QString saved = doc.toHtml();
    benchmark::DoNotOptimize(saved.size());
    bench::TChecksum sum;
    AddFacts(sum, characters, doc.blockCount(), pictures, pixels);
    return sum.Value;
}

void BM_Document(benchmark::State& state)
{
    for (auto _ : state)
        bench::RecordResult("StoredDocument", LoadAndSaveDocument());
}

void BM_Html(benchmark::State& state)
{
    for (auto _ : state)
        bench::RecordResult("QTextDocument", LoadAndSaveHtml());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!Prepare()) {
        std::printf("document load: the content could not be made\n");
        return 1;
    }
    bench::RegisterAlternating("StoredDocument", BM_Document, "QTextDocument", BM_Html, 7,
        [](auto* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.2); });
    bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ok = reporter.PrintComparison("document_load",
        "document load and save (1,000 paragraphs, 100 pictures) vs the same content as HTML in QTextDocument",
        "StoredDocument", "QTextDocument");
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
