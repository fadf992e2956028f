#pragma once
// What an engineer reads off a scope view of the signal, computed from the output
// codes that play (the preview's buffer, or a data file's block as the board gets
// it): the high and low level, peak-to-peak, mean and RMS in volts at the load,
// and the frequency and period of the repeating shape.
//
// Frequency: the rising crossings of the middle level (halfway between the lowest
// and highest code) with a hysteresis of a tenth of the swing, each placed between
// its two samples by linear interpolation. Two or more crossings: frequency = the
// crossings' count less one over the time from the first to the last. One crossing:
// the buffer holds one period of what repeats, so frequency = clock / codes. None
// (a constant level, a swing of less than 4 codes): no frequency.
//
// The frequency law (for a sweep): the frequency between each two successive
// crossings within the buffer, at the middle of the two, averaged into at most
// `points` equal spans of time.
//
// Pure functions; any thread. A cancel flag, when given and set meanwhile, stops
// the work (the result is then not valid).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct SignalMeasurements {
    bool valid = false;    // at least one code was measured
    double high = 0;       // V
    double low = 0;        // V
    double peakToPeak = 0; // V
    double mean = 0;       // V
    double rms = 0;        // V, with the mean
    double frequency = 0;  // Hz; 0: no period found
    double period = 0;     // s; 0 with it
};

struct FrequencyPoint {
    double time;      // s from the first code
    double frequency; // Hz
};

// `codes` at `clock` samples a second, `voltsPerCode` volts at the load per code.
SignalMeasurements MeasureCodes(std::span<const int16_t> codes, double clock, double voltsPerCode,
                                const std::atomic<uint8_t>* cancel = nullptr);

// The frequency law of `codes` (empty without two crossings).
std::vector<FrequencyPoint> FrequencyLaw(std::span<const int16_t> codes, double clock,
                                         std::size_t points,
                                         const std::atomic<uint8_t>* cancel = nullptr);
