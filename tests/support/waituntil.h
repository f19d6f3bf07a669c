#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Polls done() until it holds or timeout passes; whether it held. For tests without an event
// loop; window tests use runUntil(), which also lets Qt deliver events.
inline bool waitUntil(const std::function<bool()> &done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
