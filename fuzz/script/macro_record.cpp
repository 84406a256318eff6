// Stored script records: read (the length and text after the event code),
// written and read back. A record refused on reading or writing raises its
// stream error and nothing else; a kept text without escapes reads back
// unchanged.

#include "fuzz_support.h"

#include "platform/exceptions.h"
#include "platform/stream.h"
#include "script/macro_list.h"

#include <cstdlib>
#include <memory>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream in(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    std::unique_ptr<TMacroList> list;
    try {
        list = ReadMacroRecord(in);
    } catch (const EReadError&) {
        return 0;
    }
    if (!list)
        return 0;
    const QString first = list->Decode();
    TMemoryStream out;
    try {
        WriteMacroRecord(out, *list, 5);
    } catch (const EWriteError&) {
        if (out.Size() != 0) // refused before any byte
            std::abort();
        return 0;
    }
    if (out.Size() < 3 || out.Size() > 3 + 65535)
        std::abort();
    out.Seek(1, TSeekOrigin::Beginning);
    std::unique_ptr<TMacroList> back = ReadMacroRecord(out);
    if (!back && !first.trimmed().isEmpty())
        std::abort();
    const bool kept = dynamic_cast<TMacroItemList*>(list.get()) == nullptr;
    if (back && kept && !first.contains(QLatin1String("&#")) && back->Decode() != first)
        std::abort();
    return 0;
}

namespace {

QByteArray Record(const QByteArray& text)
{
    QByteArray r;
    const int n = int(text.size()) + 1;
    r.append(char(n & 0xFF));
    r.append(char(n >> 8));
    r.append(text);
    r.append('\0');
    return r;
}

} // namespace

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    seeds.push_back(QByteArray("\0\0", 2));
    seeds.push_back(QByteArray("\x10\0abc", 5));
    seeds.push_back(Record("Show Ball\r\nIf $a > 1\r\n  $x := \"Xin ch&#224;o\"\r\nEndIf"));
    seeds.push_back(Record("Show Ball\r\n  Frobnicate   it"));
    seeds.push_back(Record("For $i = 1 to 3\r\nLog \"\xe0\xff\"\r\nEndFor"));
    QByteArray longText;
    while (longText.size() < 60000)
        longText += "SetXPos Ball 1+2*3-4\r\n";
    seeds.push_back(Record(longText));
    return seeds;
}
