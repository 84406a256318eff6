// Downloading a 50 MB body from a loopback HTTP server into memory: our
// transfer (worker thread, libcurl through its multi interface, caps, posted
// progress and end) against the plain libcurl easy API written as anyone
// would. Both fetch the same bytes from the same server in the same run;
// each round's body is checked by its CRC-32, outside the timed part.

#include "bench_support.h"
#include "loopback_body.h"

#include "platform/http_transfer.h"

#include <QCoreApplication>

#include <curl/curl.h>
#include <zlib.h>

#include <cstdio>
#include <string>

namespace mirelo {
namespace {

constexpr size_t kBodyBytes = size_t(50) << 20;

std::string gBody;
std::string gUrl;

uint64_t Crc(const char* data, size_t size)
{
    return (uint64_t(size) << 32) | crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data), uInt(size));
}

void BM_Transfer(benchmark::State& state)
{
    platform::THttpTransfer transfer;
    for (auto _ : state) {
        bool done = false;
        transfer.OnDone = [&] { done = true; };
        if (!transfer.GetToMemory(QString::fromStdString(gUrl))) {
            state.SkipWithError("did not start");
            return;
        }
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const QByteArray body = transfer.TakeBody();
        state.PauseTiming();
        bench::RecordResult("Transfer", transfer.Result().Ok() ? Crc(body.constData(), size_t(body.size())) : 0);
        state.ResumeTiming();
    }
}

size_t Append(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BM_Curl(benchmark::State& state)
{
    for (auto _ : state) {
        std::string body;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, gUrl.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        const CURLcode code = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        state.PauseTiming();
        bench::RecordResult("Curl", code == CURLE_OK ? Crc(body.data(), body.size()) : 0);
        state.ResumeTiming();
    }
}

} // namespace
} // namespace mirelo

int main(int argc, char** argv)
{
    using namespace mirelo;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    gBody = bench::PatternBody(kBodyBytes);
    bench::TLoopbackBody server(gBody, "/body");
    gUrl = server.Url();

    bench::RegisterAlternating("Transfer", BM_Transfer, "Curl", BM_Curl, 7,
        [](auto* b) { b->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime(); });
    bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ok = reporter.PrintComparison("http_download",
        "download of 50 MB from a loopback server into memory vs the libcurl easy API", "Transfer", "Curl");
    benchmark::Shutdown();
    curl_global_cleanup();
    return ok ? 0 : 1;
}
