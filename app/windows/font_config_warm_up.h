#pragma once
// The font configuration read on a thread of its own while the application object
// is made: fontconfig parses some seventy XML files (about 3 ms) the first time a
// window lays out text, and nothing else needs the processor's second core then.
// Join before the first window: a text layout that came first would read the
// configuration a second time instead of waiting for this one.

#include <thread>

class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp(); // joins
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Waits for the thread to end (at once when it has).
    void Join();

private:
    std::thread thread_;
};
