// Downloading a 50 MB body from a loopback HTTP server into memory: our
// transfer (worker thread, libcurl through its multi interface, caps, posted
// progress and end) against the plain libcurl easy API written as anyone
// would. Both fetch the same bytes from the same server in the same run;
// each round's body is checked by its CRC-32, outside the timed part.

#include "bench_support.h"

#include "platform/http_transfer.h"

#include <QCoreApplication>

#include <curl/curl.h>
#include <httplib.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <thread>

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

    gBody.resize(kBodyBytes);
    uint32_t seed = 12345;
    for (char& c : gBody) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    httplib::Server server;
    server.Get("/body", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(gBody.size(), "application/octet-stream",
            [](size_t offset, size_t length, httplib::DataSink& sink) {
                return sink.write(gBody.data() + offset, std::min<size_t>(length, size_t(1) << 20));
            });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gUrl = "http://127.0.0.1:" + std::to_string(port) + "/body";

    bench::RegisterAlternating("Transfer", BM_Transfer, "Curl", BM_Curl, 7,
        [](auto* b) { b->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime(); });
    bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ok = reporter.PrintComparison("http_download",
        "download of 50 MB from a loopback server into memory vs the libcurl easy API", "Transfer", "Curl");
    benchmark::Shutdown();
    server.stop();
    listener.join();
    curl_global_cleanup();
    return ok ? 0 : 1;
}
