#pragma once
// Fakes shared by the parameter model and numeric entry tests: the English texts,
// the main window's labels and entry controls, the extended parameters window and a
// board driver that answers the sample-clock codes.

#include "app/device/iadc_device.h"
#include "app/params/entry_view.h"
#include "app/params/format_value.h"
#include "app/params/parameter_view.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

inline std::string EnglishText(int id) {
    // The map is built once, on the first call, and is shared by all later calls.
    static const std::map<int, std::string> texts = {
        {161, "n"},
        {162, "µ"},
        {163, "m"},
        {164, "k"},
        {165, "M"},
        {166, "G"},
        {168, "V"},
        {169, "s"},
        {170, "Hz"},
        {245, "The board plays %1: %2 % from the entered value"},
        {312, "The board plays %1: %2 ppm from the entered value"},
        {313, "not playable"},
        {314, "The board cannot play these parameters"},
    };
    const auto it = texts.find(id);
    // An id that is not listed gives an empty text. This is why the dialogs in OptionsTest show an
    // empty caption after the "|".
    return it == texts.end() ? std::string() : it->second;
}

class FakeParameterView final : public ParameterView {
public:
    // Only the latest text of each label is kept, but every write is counted. A test can therefore
    // tell a repeated write of the same text from no write at all.
    void SetLabel(ParameterLabel label, const std::string& text) override {
        labels[label] = text;
        ++writes;
    }
    void MarkDeviation(ParameterLabel label, const std::string& hint) override {
        deviations[label] = hint;
    }
    std::string Label(ParameterLabel label) const {
        const auto it = labels.find(label);
        // A label that was never written reads "<unset>", so it cannot be mistaken for a label set
        // to an empty text.
        return it == labels.end() ? std::string("<unset>") : it->second;
    }
    std::string Deviation(ParameterLabel label) const {
        const auto it = deviations.find(label);
        return it == deviations.end() ? std::string() : it->second;
    }
    std::map<ParameterLabel, std::string> labels;
    std::map<ParameterLabel, std::string> deviations;
    int writes = 0;
};

// The extended parameters window with its one parameter, the offset (index 6).
class FakeAdditional final : public AdditionalParameters {
public:
    explicit FakeAdditional(double fullScale) : fullScale_(fullScale) {}

    // Only the offset (index 6) has limits, whatever the first argument is. The maximum is twice
    // the full scale and the minimum is its negative: with a full scale of 6 V the offset runs
    // from -12 V to 12 V.
    bool GetLimits(int, int index, AdditionalLimits& limits) override {
        if (index != 6) {
            return false;
        }
        limits = {true, 2 * fullScale_, -2 * fullScale_, 18};
        return true;
    }
    bool GetPrefixExponents(int index, std::array<int8_t, 3>& exponents) override {
        if (index != 6) {
            return false;
        }
        // These exponents pair position by position with the unit names below: V is 10^0, mV is
        // 10^-3 and µV is 10^-6.
        exponents = {0, -3, -6};
        return true;
    }
    bool GetUnitNames(int index, std::array<std::string, 3>& names) override {
        if (index != 6) {
            return false;
        }
        names = {"V", "mV", "µV"};
        return true;
    }
    // Any index other than the offset reads as 0.
    double GetEntered(int index) override { return index == 6 ? entered : 0; }
    bool SetEntered(int index, double value) override {
        // Every call is counted, including refused ones. The call returns true only when the
        // offset really changes, so writing the same value twice reports false the second time.
        ++setCalls;
        if (index != 6 || value == entered) {
            return false;
        }
        entered = value;
        return true;
    }
    // Only the offset's realised value is kept; values for other indices are dropped.
    void SetReal(int index, double value) override {
        if (index == 6) {
            real = value;
        }
    }
    // Every request is recorded in order, so repeats can be seen.
    void ShowReal(int index) override { shownReal.push_back(index); }

    double entered = 0;
    double real = 0;
    int setCalls = 0;
    std::vector<int> shownReal;

private:
    // The full scale is fixed at construction, so the limits do not follow later changes of the
    // load or the board.
    double fullScale_;
};

// A driver that answers the nearest-clock codes with set values and records every
// control call. A code without an answer fails.
class FakeClockDevice final : public IADCDevice {
public:
    // Every entry point except Control succeeds or returns 0 at once and keeps no state.
    int32_t Reserved0() override { return 0; }
    int32_t Release() override { return 0; }
    int32_t OpenBoard(int32_t, int32_t, int32_t, int32_t) override { return 1; }
    int32_t Reserved3() override { return 0; }
    int32_t ApplySettings(int32_t, BoardSettings*, float*) override { return 1; }
    int32_t StartOutput() override { return 1; }
    int32_t StopOutput() override { return 1; }
    int32_t LoadSamples(int32_t, const int16_t*, int32_t, int32_t) override { return 1; }
    int32_t Reserved8() override { return 0; }
    int32_t Control(int32_t code, void* data) override {
        // The code is logged before the lookup, so codes without an answer also appear in calls.
        calls.push_back(code);
        const auto it = answers.find(code);
        if (it == answers.end()) {
            return 0;
        }
        *static_cast<double*>(data) = it->second;
        return 1;
    }

    std::map<int32_t, double> answers;
    std::vector<int32_t> calls;
};

// The main window's entry controls as the entry controller leaves them.
class FakeEntryView final : public EntryView {
public:
    void ShowBox(int position, const std::string& text) override {
        // The position is used directly as an index, so only positions 0 to 6 fit the seven boxes.
        boxes[static_cast<std::size_t>(position)] = text;
    }
    void ShowSign(bool negative) override { minus = negative; }
    void ShowPoint(int r) override { point = r; }
    void SetFocus(int position) override { focus = position; }
    void FocusBar() override { barFocused = true; }
    void SetBarRange(int lowest, int highest) override {
        barLowest = lowest;
        barHighest = highest;
    }
    void SetBarPosition(int position) override { barPosition = position; }
    void SetBarVisible(bool visible) override { barVisible = visible; }
    void ShowLimits(const std::string& minimum, const std::string& maximum) override {
        minBar = minimum;
        maxBar = maximum;
    }
    void ShowUnit(const std::string& text) override { unit = text; }
    void ShowUnitKeys(const std::array<std::string, 3>& captions) override { unitKeys = captions; }

    // "123.45" style text of the five digit boxes with the point where it is shown.
    std::string Digits() const {
        std::string text;
        for (int i = 1; i <= 5; ++i) {
            // The point goes before box 6 - point. With point 2 and boxes 1 to 5 holding "1" to
            // "5", the point lands before box 4, giving "123.45". A point of 0 or less adds no
            // point. Box 0 and the exponent box 6 are left out of the text.
            if (point > 0 && i == 6 - point) {
                text += '.';
            }
            text += boxes[static_cast<std::size_t>(i)];
        }
        return text;
    }
    const std::string& Exponent() const { return boxes[6]; }

    std::array<std::string, 7> boxes{};
    bool minus = false;
    // The point starts at 2, so Digits already shows one before any ShowPoint call.
    int point = 2;
    int focus = 0;
    bool barFocused = false;
    int barLowest = 0;
    int barHighest = 0;
    // The position starts at -1, which lets a test see that no position was set, as long as the
    // code never sets -1 itself.
    int barPosition = -1;
    // The bar starts visible, so only a call that hides it changes this field.
    bool barVisible = true;
    std::string minBar;
    std::string maxBar;
    std::string unit;
    std::array<std::string, 3> unitKeys{};
};
