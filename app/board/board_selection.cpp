/*
 * Keeps the board side of the options window as plain state: the ids and texts of the board list,
 * the selected entry, the information labels and a second driver object used only for probing.
 * Create and AfterDriverReload both run FillBoardSettings, which rebuilds the list from the
 * session's answered ids and reopens the chosen board through ChooseBoard, and then
 * UpdateProbeDriver, whose false result means the application was already asked to end.
 * ChooseBoard writes BaseNumber and the session's opened and found flags. ProbeBoards refills the
 * list. RefreshInformation rereads the labels from the main driver.
 */
#include "app/board/board_selection.h"

#include "app/board/component_slots.h"
#include "resources/strings/russian_words.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

namespace board {
namespace {

// Built-in words of the probe driver's failure: "Can't load a driver", "Error".
constexpr int kWordNoDriver = 50;
constexpr int kWordError = 7;

std::string Joined(const ModuleVersion& module) {
    std::string text;
    for (std::size_t i = 0; i < module.numbers.size(); ++i) {
        if (i > 0) {
            text += '.';
        }
        text += std::to_string(module.numbers[i]);
    }
    return text;
}

} // namespace

// Id 768 of an ISA board gives "0x300" and id 5 gives "0x005"; id 2 of a PCI board gives "2".
std::string BoardIdText(DeviceKind kind, int32_t id) {
    if (kind != DeviceKind::Isa) {
        return std::to_string(id);
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%03X", static_cast<uint32_t>(id));
    return buffer;
}

std::string FirmwareText(int32_t value) {
    if (value <= 0) {
        return {};
    }
    char hex[16];
    // The %02X padding makes hex[1] always a digit, so 0x5 becomes "05" and then "0.5".
    std::snprintf(hex, sizeof hex, "%02X", static_cast<uint32_t>(value));
    // Only upper-case letters occur, because %X prints upper case; 'A' maps to 10.
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    return std::to_string(digit(hex[0])) + "." + std::to_string(digit(hex[1]));
}

std::string LibraryLine(const ModuleVersion& module) {
    // An absent module reads as zeros. A present one may well end in 0 (1.0.0.0),
    // so the last number alone does not tell.
    if (std::all_of(module.numbers.begin(), module.numbers.end(),
                    [](auto number) { return number == 0; })) {
        return {};
    }
    return module.name + "(" + Joined(module) + ")";
}

// Only references are held, so every collaborator must outlive this object; with an empty texts
// every Text lookup gives an empty string.
BoardSelection::BoardSelection(params::Settings& settings, ParameterModel& model,
                               BoardSession& session, BoardSelectionHost& host,
                               params::Dialogs& dialogs, params::ErrorReport& report,
                               TextLookup texts)
    : settings_(settings), model_(model), session_(session), host_(host), dialogs_(dialogs),
      report_(report), texts_(std::move(texts)) {}

BoardSelection::~BoardSelection() {
    // The second driver object and its library are released here when the window's logic ends.
    ReleaseProbeDriver();
}

bool BoardSelection::Create(OptionsLogic& options) {
    // The labels start as "Not available"; RefreshInformation overwrites them when a main driver
    // exists.
    const std::string notAvailable = Text(options_text::NotAvailable);
    serial_ = notAvailable;
    firmware_ = notAvailable;
    driverVersion_ = notAvailable;
    options.Create(session_.Information().synthesiser);
    // The tab stays visible for a USB board, and for other kinds only while no board was found.
    informationTabVisible_ = !(session_.Kind() != DeviceKind::Usb && session_.BoardFound());
    RefreshInformation();
    FillBoardSettings(options);
    return UpdateProbeDriver();
}

void BoardSelection::FillBoardSettings(OptionsLogic& options) {
    // BaseNumber picks the selected entry; when it lies out of range, entry 0 is selected but
    // settings are untouched until ChooseBoard writes the index back.
    SetBoardList(session_.AnsweredIds(), settings_.baseNumber);
    options.PutSettings();
    if (session_.BoardFound()) {
        ChooseBoard(boardSelected_);
    }
}

bool BoardSelection::AfterDriverReload(OptionsLogic& options) {
    FillBoardSettings(options);
    return UpdateProbeDriver();
}

// With 3 ids, wanted 2 keeps 2, while wanted 3 or -1 gives 0; with no ids the selection is -1,
// which ChooseBoard ignores.
void BoardSelection::SetBoardList(const std::vector<int32_t>& ids, int wanted) {
    boardIds_ = ids;
    boardTexts_.clear();
    for (const int32_t id : ids) {
        boardTexts_.push_back(BoardIdText(session_.Kind(), id));
    }
    const int count = static_cast<int>(ids.size());
    if (count == 0) {
        boardSelected_ = -1;
    } else {
        boardSelected_ = wanted >= 0 && wanted < count ? wanted : 0;
    }
}

void BoardSelection::ShowError() {
    dialogs_.Inform(Text(options_text::Error), "", params::DialogIcon::None);
}

void BoardSelection::ChooseBoard(int index) {
    if (index < 0 || index >= static_cast<int>(boardIds_.size())) {
        return; // no entry chosen
    }
    try {
        if (host_.OutputRunning()) {
            host_.StartStop();
        }
        // The selection moves even when opening fails, so the list keeps the entry that was
        // picked.
        boardSelected_ = index;
        IADCDevice* driver = session_.Driver();
        int32_t result = 0;
        // Without a main driver the result stays 0 and the failure path runs.
        if (driver != nullptr) {
            result = driver->OpenBoard(boardIds_[static_cast<std::size_t>(index)], 0, 0, 0);
        }
        if (result == 1) {
            host_.SetupTuner(driver);
            settings_.baseNumber = index;
            session_.SetBoardOpened(true);
            session_.SetBoardFound(true);
        } else {
            ShowError();
            // On failure BaseNumber returns to 0 and the board counts as neither opened nor found.
            settings_.baseNumber = 0;
            session_.SetBoardOpened(false);
            session_.SetBoardFound(false);
        }
        // Any choice, successful or not, marks the parameters for recomputation.
        model_.Params().recomputeNeeded = true;
        RefreshInformation();
        session_.UpdateDisplay();
    } catch (const std::exception&) {
        // A throw from the host or the driver leaves the state as far as it got and only shows the
        // error.
        ShowError();
    }
}

void BoardSelection::ProbeBoards() {
    // Only a USB session with a second driver object can probe; otherwise nothing changes.
    if (!UpdateButtonEnabled()) {
        return;
    }
    // A running output is stopped the way the Start/Stop button stops it, so that
    // the main window does not go on showing a board that plays.
    if (host_.OutputRunning()) {
        host_.StartStop();
    }
    if (IADCDevice* driver = session_.Driver()) {
        driver->StopOutput();
    }
    const std::vector<int32_t> candidates = session_.Information().BoardIdList();
    std::size_t count = 0;
    for (const int32_t id : candidates) {
        // The scan stops at the first id that does not answer, so with ids {10, 11, 12} and 11
        // silent the count is 1.
        if (probe_->OpenBoard(id, 0, 0, 0) == 1) {
            ++count;
        } else if (session_.Kind() != DeviceKind::Isa) {
            break;
        }
    }
    // The first count ids are kept, and the current selection stays when it is still in range.
    // BaseNumber is not written here.
    SetBoardList(std::vector<int32_t>(candidates.begin(),
                                      candidates.begin() + static_cast<std::ptrdiff_t>(count)),
                 boardSelected_);
    RefreshInformation();
}

bool BoardSelection::UpdateButtonEnabled() const {
    return session_.Kind() == DeviceKind::Usb && probe_ != nullptr;
}

void BoardSelection::RefreshInformation() {
    IADCDevice* driver = session_.Driver();
    const std::string notAvailable = Text(options_text::NotAvailable);
    if (driver == nullptr) {
        // Without a driver (none loaded, or a reload that failed) nothing can be
        // read, and what a released driver reported is no longer true.
        serial_ = notAvailable;
        firmware_ = notAvailable;
        driverVersion_ = notAvailable;
        return;
    }

    int32_t firmware = 0;
    const bool firmwareRead = driver->Control(ctl::FirmwareVersion, &firmware) == 1;
    // Each label falls back to "Not available" when its call fails or gives 0 or less.
    firmware_ = firmwareRead && firmware > 0 ? FirmwareText(firmware) : notAvailable;

    int32_t serial = 0;
    const bool serialRead = driver->Control(ctl::SerialNumber, &serial) == 1;
    serial_ = serialRead && serial > 0 ? std::to_string(serial) : notAvailable;

    int32_t version = 0;
    const bool versionRead = driver->Control(ctl::DriverVersion, &version) == 1;
    if (versionRead && version != 0) {
        const auto bits = static_cast<uint32_t>(version);
        // The low 16 bits come before the dot and the high 16 after: 0x00020001 gives "1.2".
        driverVersion_ = std::to_string(bits & 0xFFFFu) + "." + std::to_string(bits >> 16);
    } else {
        // When the driver does not tell, the version read at driver creation is shown instead.
        driverVersion_ = Joined(session_.Information().driver);
    }
}

std::vector<std::string> BoardSelection::LibraryList() const {
    const BoardInformation& info = session_.Information();
    // An absent module gives an empty line, so each module keeps its position in the memo.
    return {Text(options_text::LoadedLibraries), LibraryLine(info.signalLibrary),
            LibraryLine(info.driver), LibraryLine(info.secondModule)};
}

bool BoardSelection::UpdateProbeDriver() {
    // Without polling or a main driver, the absence of a second driver object is not an error.
    if (!session_.Information().pollRequested || session_.Driver() == nullptr) {
        ReleaseProbeDriver();
        return true;
    }
    // An object already made for the same DeviceName is kept; a changed name replaces it.
    if (probe_ != nullptr && probeName_ == settings_.deviceName) {
        return true;
    }
    ReleaseProbeDriver();
    probeLibrary_ = quorvel::OpenComponent(quorvel::CategoryDrivers, settings_.deviceName);
    probe_ = static_cast<IADCDevice*>(probeLibrary_.Create(kDriverInterface));
    if (probe_ == nullptr) {
        // The library is unloaded before the error is reported and the application told to end.
        probeLibrary_.Unload();
        report_.SetLocation(kProbeDriverLine, kProbeDriverCode, kOptionsWindowSource);
        report_.ShowError(RussianWord(kWordNoDriver), RussianWord(kWordError));
        host_.EndApplication();
        return false;
    }
    // The name is recorded for comparison with DeviceName on the next call.
    probeName_ = settings_.deviceName;
    return true;
}

void BoardSelection::ReleaseProbeDriver() {
    // The object is released before its library is unloaded, and the name is cleared so the next
    // UpdateProbeDriver creates a new object.
    if (probe_ != nullptr) {
        probe_->Release();
        probe_ = nullptr;
    }
    probeLibrary_.Unload();
    probeName_.clear();
}

} // namespace board
