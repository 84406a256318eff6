#pragma once

// THostRequests: what background work of a scene asks of the host and the
// player (scene tasks, events for the host, log lines), waiting for the
// user-interface thread. Background threads post, the user-interface thread
// runs them in posting order (the player at the start of every frame). The
// queue is locked on both sides and holds at most MaxQueued requests: a request
// beyond that is dropped with a log line, the first of each overflow.

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace mirelo {

class THostRequests {
public:
    static constexpr int32_t MaxQueued = 256;

    // False (the request dropped) when the queue is full.
    bool Post(std::function<void()> request, const QString& what);
    // Runs the requests queued now, in order; those they post wait for the
    // next call. Answers how many ran.
    int32_t RunPosted();
    void Clear();
    int32_t Count() const;
    // Requests dropped since the queue was made.
    int64_t Dropped() const;

private:
    mutable std::mutex FLock;
    std::deque<std::function<void()>> FQueue;
    int64_t FDropped = 0;
    bool FOverflowing = false;
};

} // namespace mirelo
