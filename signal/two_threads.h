#pragma once
// Work split between the calling thread and a second one.

#include <thread>

namespace generation {

// Runs `there` on a second thread while `here` runs on this one, and returns once
// both have ended (also when `here` throws). Where no second thread can start, the
// system refusing one, `there` runs here after `here`: the split may cost time,
// never a result. `there` must not throw: an exception leaving the second thread
// ends the program (every caller's work is arithmetic on memory it already has).
template <class Here, class There> void OnTwoThreads(Here&& here, There&& there) {
    std::jthread second;
    try {
        second = std::jthread([&there] { there(); });
    } catch (...) {
        here();
        there();
        return;
    }
    here();
}

} // namespace generation
