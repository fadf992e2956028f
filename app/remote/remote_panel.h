#pragma once
// What remote control asks of the program's windows: the operator's own actions,
// carried out so that every window shows them at once (the signal list, the single
// play button, the extended parameters and options windows, the entry, the saved
// signals window), and the objects behind the menus. The window layer implements
// it over the running program; remote_instrument.h uses it. Main thread only.

#include "app/params/convert_samples.h"

#include <cstdint>
#include <string>
#include <vector>

class FlashMemory;
class SweepBurstEntry;
namespace params {
class SavedSignals;
}

class RemotePanel {
public:
    // The signal list: type 0-7 chosen, with its layout.
    virtual void ChooseSignalType(int type) = 0;
    // The single-play button.
    virtual void SetSinglePlay(bool on) = 0;
    // The extended parameters window: polarity (0 positive, 1 negative, 2 bipolar),
    // the filter, the offset (volts, already within its limits).
    virtual void SetPolarity(int polarity) = 0;
    virtual void SetFilter(bool on) = 0;
    virtual void SetOffset(double volts) = 0;
    // The options window: the generation mode of the current type's family; the load
    // impedance (ohms, infinity for an open output); the external start and its edge.
    virtual void SetGenerationMode(int quality) = 0;
    virtual void SetLoadImpedance(double ohms) = 0;
    virtual void SetExternalStart(bool external, bool risingEdge) = 0;
    // Data as File / Load reads them (the file's bytes, read in `layout`), accepted
    // without the file settings window: the file type chosen, the whole data the
    // block.
    virtual void SetFileData(std::vector<uint8_t> bytes, const FileSampleLayout& layout) = 0;
    // The entry shows the current parameter's value and limits again.
    virtual void ShowEntry() = 0;
    // A note in the main window's status bar.
    virtual void ShowNotice(const std::string& text) = 0;
    // The saved signals window's store and handlers; the flash menu (null without).
    virtual params::SavedSignals* SavedSignals() = 0;
    virtual FlashMemory* Flash() = 0;
    // The sweep-and-burst window's entry (null without).
    virtual SweepBurstEntry* SweepBurst() = 0;

protected:
    RemotePanel() = default;
    RemotePanel(const RemotePanel&) = default;
    RemotePanel& operator=(const RemotePanel&) = default;
    ~RemotePanel() = default;
};
