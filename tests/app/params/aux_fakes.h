/*
 * Fakes of three host interfaces for the parameter tests. Each method either logs a call string
 * into its fake's calls vector, in call order, or stores the value it was handed in a public
 * field. Getters answer from public fields that the test sets beforehand. StartStop and
 * ShowPreview also change the state their getters report, so a sequence of calls sees its own
 * effects. Tests then read the fields and logs to check what the logic asked for and in what
 * order.
 */
#pragma once
// Fakes of the main window as the options, extended parameters and file settings
// logic see it: each records what it was asked, in order.

#include "app/params/aux_host.h"
#include "app/params/extended_parameters.h"
#include "app/params/file_settings.h"

#include <optional>
#include <string>
#include <vector>

class FakeAuxHost final : public AuxiliaryHost {
public:
    bool OutputRunning() const override { return running; }
    void ScheduleRestart() override { calls.push_back("ScheduleRestart"); }
    // Flips running, so the next OutputRunning call reports the new state, and a second StartStop
    // restores it.
    void StartStop() override {
        calls.push_back("StartStop");
        running = !running;
    }
    void SelectParameter(ParameterKind kind) override {
        calls.push_back("SelectParameter " + std::to_string(kind));
    }
    void ReselectParameter() override { calls.push_back("ReselectParameter"); }
    void ReloadDriver() override { calls.push_back("ReloadDriver"); }
    void ApplyLanguage() override { calls.push_back("ApplyLanguage"); }

    // Counts entries equal to call in full, so a logged call that carries a number must be asked
    // for with that number, as in SelectParameter 3.
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) {
            n += c == call ? 1 : 0;
        }
        return n;
    }

    bool running = false;
    std::vector<std::string> calls;
};

class FakeExtendedView final : public ExtendedParametersView {
public:
    void ShowEntered(const std::string& text) override {
        entered = text;
        ++enteredWrites;
    }
    void ShowRealised(const std::string& text) override { realised = text; }
    void ShowPolarity(int polarity) override { polarityDown = polarity; }
    void ShowFilter(bool down) override { filterDown = down; }
    void ShowPolarityControls(bool visible) override { polarityControls = visible; }

    // These starting values let a test tell a field never shown from one that was shown: <unset>,
    // -1 and empty optionals. enteredWrites counts every ShowEntered call, repeats included.
    std::string entered = "<unset>";
    int enteredWrites = 0;
    std::string realised = "<unset>";
    int polarityDown = -1;
    std::optional<bool> filterDown;
    std::optional<bool> polarityControls;
};

class FakeFileLoadHost final : public FileLoadHost {
public:
    void RestoreWindows() override { calls.push_back("RestoreWindows"); }
    void SetFlashWriteEnabled(bool enabled) override {
        calls.push_back(enabled ? "FlashWrite on" : "FlashWrite off");
    }
    bool ViewerAvailable() const override { return viewer; }
    void SetPreviewRange(const LupexViewRange& r) override {
        calls.push_back("SetPreviewRange");
        range = r;
    }
    bool PreviewVisible() const override { return previewVisible; }
    void ShowPreview() override {
        calls.push_back("ShowPreview");
        previewVisible = true;
    }
    void ContinueStartAfterLoad() override { calls.push_back("ContinueStartAfterLoad"); }
    // Logs the requested number and answers with sourceReadable, which a test clears to make the
    // source unreadable.
    bool ChooseSource(int number) override {
        calls.push_back("ChooseSource " + std::to_string(number));
        return sourceReadable;
    }

    bool sourceReadable = true;
    bool viewer = true;
    bool previewVisible = false;
    std::optional<LupexViewRange> range;
    std::vector<std::string> calls;
};
