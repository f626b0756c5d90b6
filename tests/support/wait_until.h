// Bounded waiting for tests that watch another thread or process: polls a condition every 5 ms until
// it holds or the time is up, so a fault shows as a failed assertion instead of a hung test run.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// True once done() holds; false when seconds passed first.
inline bool WaitUntil(double seconds, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
