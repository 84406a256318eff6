#pragma once

// The download benchmarks' server: a body of pseudo-random bytes (the same in
// every run) served from one path of a cpp-httplib server on the loopback
// address, in blocks of at most 1 MiB, until the object goes.

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace mirelo::bench {

// size bytes of a fixed linear congruential sequence.
inline std::string PatternBody(size_t size)
{
    std::string body(size, '\0');
    uint32_t seed = 12345;
    for (char& c : body) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return body;
}

class TLoopbackBody
{
public:
    // Serves body (kept by reference: it outlives the server) at path.
    TLoopbackBody(const std::string& body, const std::string& path)
    {
        FServer.Get(path, [&body](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(body.size(), "application/octet-stream",
                [&body](size_t offset, size_t length, httplib::DataSink& sink) {
                    return sink.write(body.data() + offset, std::min<size_t>(length, size_t(1) << 20));
                });
        });
        const int port = FServer.bind_to_any_port("127.0.0.1");
        FListener = std::thread([this] { FServer.listen_after_bind(); });
        while (!FServer.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        FUrl = "http://127.0.0.1:" + std::to_string(port) + path;
    }
    ~TLoopbackBody()
    {
        FServer.stop();
        FListener.join();
    }
    TLoopbackBody(const TLoopbackBody&) = delete;
    TLoopbackBody& operator=(const TLoopbackBody&) = delete;

    const std::string& Url() const { return FUrl; }

private:
    httplib::Server FServer;
    std::thread FListener;
    std::string FUrl;
};

} // namespace mirelo::bench
