/*
 * Holds the options dialog's state and applies its choices to the settings, the parameter model
 * and the host. Create fills the edits and rows from the settings and calls SelectFamily, which
 * sets the radio from the model's record. On Enter, each number edit checks its text through
 * ConfirmedNumber before anything is stored. Changes that alter what plays mark the parameters for
 * recomputing and go through RestartIfRunning.
 */
#include "app/params/options_logic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Device row 0 stands for the first name and row 1 for the second; any other stored name leaves no
// row chosen (-1).
constexpr std::string_view kPciDriver = "KORD77PCI";
constexpr std::string_view kUsbDriver = "KORD77USB";

template <class T> std::string PlainDecimalOf(T value) {
    // Zero and values that are not finite give "0", as does a failing to_chars; the decimal point
    // becomes a comma, which CheckNumberText reads back as a point.
    if (value == 0 || !std::isfinite(value)) {
        return "0";
    }
    // Shortest fixed notation that reads back to the same value; no exponent, which
    // the edits would not accept.
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        return "0";
    }
    std::string text(buffer, result.ptr);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

} // namespace

// The index of `mode` in kGenerationModes is its radio button; a mode not listed falls to button
// 3.
int RadioOfMode(int mode) {
    for (std::size_t i = 0; i < kGenerationModes.size(); ++i) {
        if (kGenerationModes[i] == mode) {
            return static_cast<int>(i);
        }
    }
    return 3;
}

const std::array<GenerationFamily, 5>& GenerationFamilies() {
    // One row per family in list order, each naming its waveform record, its signal type and the
    // Settings member that holds its quality.
    static const std::array<GenerationFamily, 5> families{{
        {WaveformRecord::Sine, signal_type::Sine, &params::Settings::sinQuality},
        {WaveformRecord::Pulse, signal_type::Pulse, &params::Settings::impulseQuality},
        {WaveformRecord::Meander, signal_type::Meander, &params::Settings::meandrQuality},
        {WaveformRecord::Triangle, signal_type::Triangle, &params::Settings::triangleQuality},
        {WaveformRecord::Saw, signal_type::RisingSaw, &params::Settings::sawQuality},
    }};
    return families;
}

NumberText CheckNumberText(std::string_view text, bool allowMinus) {
    NumberText result;
    // An empty text returns the default-built result unchanged.
    if (text.empty()) {
        return result;
    }
    std::string converted;
    converted.reserve(text.size());
    // Only digits, commas (turned into points) and, when allowed, minus signs pass, so "1,5" reads
    // as 1.5 while "1.5" stops as RejectedCharacter.
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            converted += c;
        } else if (c == ',') {
            converted += '.';
        } else if (c == '-' && allowMinus) {
            converted += c;
        } else {
            result.check = NumberCheck::RejectedCharacter;
            return result;
        }
    }
    double value = 0;
    const char* end = converted.data() + converted.size();
    // from_chars must use the whole text: "1,2,3" becomes "1.2.3", which stops after "1.2", and
    // "5-3" stops after "5"; both return the default result.
    const auto parsed = std::from_chars(converted.data(), end, value, std::chars_format::fixed);
    if (parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(value)) {
        return result;
    }
    result.check = NumberCheck::Accepted;
    result.value = value;
    return result;
}

std::string PlainDecimal(double value) {
    return PlainDecimalOf(value);
}

std::string PlainDecimal(float value) {
    return PlainDecimalOf(value);
}

OptionsLogic::OptionsLogic(params::Settings& settings, ParameterModel& model, AuxiliaryHost& host,
                           params::Dialogs& dialogs, TextLookup texts)
    : settings_(settings), model_(model), host_(host), dialogs_(dialogs), texts_(std::move(texts)) {
}

std::vector<std::string> OptionsLogic::Texts(const int* ids, std::size_t count) const {
    std::vector<std::string> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        rows.push_back(Text(ids[i]));
    }
    return rows;
}

void OptionsLogic::Create(bool synthesiser) {
    edit1Text_ = PlainDecimal(settings_.minVolts);
    edit2Text_ = PlainDecimal(settings_.maxVolts);
    startTypeRow_ = 0;
    synthesiserEnabled_ = synthesiser;
    if (settings_.deviceName == kPciDriver) {
        deviceRow_ = 0;
    } else if (settings_.deviceName == kUsbDriver) {
        deviceRow_ = 1;
    } else {
        deviceRow_ = -1;
    }
    SelectFamily(0);
    RefillImpedanceList();
    edit3Text_ = PlainDecimal(settings_.rLoad);
}

void OptionsLogic::PutSettings() {
    edit3Text_ = PlainDecimal(settings_.rLoad);
    edit1Text_ = PlainDecimal(settings_.minVolts);
    edit2Text_ = PlainDecimal(settings_.maxVolts);
    // Start mode 4 shows the rising-edge row (1), as SetStartEdge stores it; every other mode
    // shows row 0.
    startTypeRow_ = settings_.dacStartMode == 4 ? 1 : 0;
}

void OptionsLogic::SetSynthesiser(bool present) {
    synthesiserEnabled_ = present;
    SelectFamily(familyRow_);
}

void OptionsLogic::SelectFamily(int row) {
    const int count = static_cast<int>(GenerationFamilies().size());
    // An out-of-range row falls back to family 0.
    familyRow_ = row >= 0 && row < count ? row : 0;
    const GenerationFamily& family = GenerationFamilies()[static_cast<std::size_t>(familyRow_)];
    checkedRadio_ = RadioOfMode(model_.Record(family.record).quality);
}

void OptionsLogic::ChooseFamilyMode(int button) {
    if (button < 0 || button >= static_cast<int>(kGenerationModes.size())) {
        return;
    }
    // The synthesiser's button is refused while the board has none, leaving the radio, the
    // settings and the model unchanged.
    if (button == RadioOfMode(QualitySynthesiser) && !synthesiserEnabled_) {
        return; // disabled: the board has no synthesiser
    }
    const int mode = kGenerationModes[static_cast<std::size_t>(button)];
    checkedRadio_ = button;
    const GenerationFamily& family = GenerationFamilies()[static_cast<std::size_t>(familyRow_)];
    // The mode goes both into the family's Settings member and into the model's record; the
    // current parameters follow only when their type uses this record and the mode differs, and
    // only then are a recompute and a restart asked for.
    settings_.*family.quality = mode;
    model_.Record(family.record).quality = mode;

    // Both saws share one record, so the saw row governs the falling saw as well.
    SignalParameters& p = model_.Params();
    if (SignalTypeOf(p.type).record == family.record && p.quality != mode) {
        p.quality = mode;
        p.recomputeNeeded = true;
        RestartIfRunning();
    }
}

void OptionsLogic::ChooseLanguage(int row) {
    if (row != 0 && row != 1) {
        return;
    }
    settings_.english = row == 1;
    host_.ApplyLanguage();
}

std::optional<double> OptionsLogic::ConfirmedNumber(std::string_view text, bool allowMinus) {
    const NumberText number = CheckNumberText(text, allowMinus);
    // Only a rejected character informs the operator; a text that is not a number gives nothing,
    // silently, so the setting keeps its old value.
    switch (number.check) {
    case NumberCheck::Accepted:
        return number.value;
    case NumberCheck::RejectedCharacter:
        dialogs_.Inform(Text(options_text::InvalidNumber), "", params::DialogIcon::None);
        return std::nullopt;
    case NumberCheck::NotANumber:
        break;
    }
    return std::nullopt;
}

bool OptionsLogic::MinimumVoltsKey(int key, std::string_view text) {
    // True means the Enter was taken, whether or not the number was accepted; the edit's text is
    // stored only together with an accepted value.
    if (key != kEnterKey || text.empty()) {
        return false;
    }
    if (const auto value = ConfirmedNumber(text, true)) {
        settings_.minVolts = *value;
        edit1Text_ = std::string(text);
        ApplyVoltageLimits();
    }
    return true;
}

bool OptionsLogic::MaximumVoltsKey(int key, std::string_view text) {
    if (key != kEnterKey || text.empty()) {
        return false;
    }
    if (const auto value = ConfirmedNumber(text, true)) {
        settings_.maxVolts = *value;
        edit2Text_ = std::string(text);
        ApplyVoltageLimits();
    }
    return true;
}

void OptionsLogic::ApplyVoltageLimits() {
    ModelSettings limits = model_.Settings();
    limits.minVolts = settings_.minVolts;
    limits.maxVolts = settings_.maxVolts;
    model_.SetSettings(limits);
    // The realised range against the new limits. The data file realises its entered
    // amplitude (no code is computed for it), so that is the value its range needs.
    const SignalParameters& p = model_.Params();
    model_.ShowOutputRange(p.type == signal_type::File ? p.amplitude : p.realisedAmplitude);
}

bool OptionsLogic::LoadImpedanceKey(int key, std::string_view text) {
    // Unlike the volt edits, an empty text is not refused here; it goes on to ConfirmedNumber.
    if (key != kEnterKey) {
        return false;
    }
    if (const auto value = ConfirmedNumber(text, false)) {
        edit3Text_ = std::string(text);
        ApplyLoadImpedance(*value);
    }
    return true;
}

void OptionsLogic::ChooseListedImpedance(int index) {
    if (index < 0 || index >= static_cast<int>(impedanceList_.size())) {
        return;
    }
    impedanceSelected_ = index;
    edit3Text_ = impedanceList_[static_cast<std::size_t>(index)];
    // Choosing a listed row goes through the same Enter path, so the listed text is checked again
    // before the load changes.
    LoadImpedanceKey(kEnterKey, edit3Text_);
}

void OptionsLogic::ApplyLoadImpedance(double rLoad) {
    settings_.rLoad = rLoad;
    // fullScale = V0 x R / (R + 50), +-fullScale the voltage limits; amplitude and
    // offset brought within them.
    model_.ChangeLoadImpedance(rLoad);
    // The host reselects only after the model has taken the new load.
    host_.ReselectParameter();
    // The levels at the new load are what would play: planned again, and played
    // again as any change is.
    model_.Params().recomputeNeeded = true;
    RestartIfRunning();
}

void OptionsLogic::AddImpedance(std::string_view text) {
    if (text.empty()) {
        return;
    }
    // A negative impedance could never be chosen from the list (Edit3 refuses the
    // minus sign), so it is refused here as well.
    if (const auto value = ConfirmedNumber(text, false)) {
        // The value is pushed to the front of the stored list, then the rows are rebuilt and the
        // first row selected and put into the edit.
        settings_.rezistList.ListPushFront(static_cast<float>(*value));
        RefillImpedanceList();
        SelectFirstImpedance();
    }
}

void OptionsLogic::RemoveSelectedImpedance() {
    if (impedanceSelected_ < 0) {
        return;
    }
    // The entry removed is the selected row plus one in the list's own numbering.
    settings_.rezistList.ListRemoveAt(impedanceSelected_ + 1);
    RefillImpedanceList();
    SelectFirstImpedance();
}

void OptionsLogic::RefillImpedanceList() {
    impedanceList_.clear();
    float value = 0;
    // ListFirst and ListNext answer 0 while they deliver a value; the first other answer ends the
    // loop. Every refill clears the selection.
    for (int result = settings_.rezistList.ListFirst(value); result == 0;
         result = settings_.rezistList.ListNext(value)) {
        impedanceList_.push_back(PlainDecimal(value));
    }
    impedanceSelected_ = -1;
}

void OptionsLogic::SelectFirstImpedance() {
    // Selecting entry 0 of the drop-down list also puts it into the edit.
    if (!impedanceList_.empty()) {
        impedanceSelected_ = 0;
        edit3Text_ = impedanceList_.front();
    }
}

void OptionsLogic::SetExternalStart(bool external) {
    // External start is stored as 2 and internal start as 0.
    settings_.dacUseExt = external ? 2 : 0;
    StartChanged();
}

void OptionsLogic::SetStartEdge(StartEdge edge) {
    const bool rising = edge == StartEdge::Rising;
    startTypeRow_ = rising ? 1 : 0;
    settings_.dacStartMode = rising ? 4 : 0;
    StartChanged();
}

void OptionsLogic::ChooseDevice(int row) {
    if (row != 0 && row != 1) {
        return;
    }
    deviceRow_ = row;
    settings_.deviceName = std::string(row == 0 ? kPciDriver : kUsbDriver);
    // Running output is stopped before the driver is reloaded.
    if (host_.OutputRunning()) {
        host_.StartStop();
    }
    host_.ReloadDriver();
}

void OptionsLogic::StartChanged() {
    model_.Params().recomputeNeeded = true;
    RestartIfRunning();
}

void OptionsLogic::RestartIfRunning() {
    host_.ParametersChanged();
    // The host always hears of the change; a restart is scheduled only while output runs and auto
    // start is on.
    if (host_.OutputRunning() && settings_.autoStart) {
        host_.ScheduleRestart();
    }
}
