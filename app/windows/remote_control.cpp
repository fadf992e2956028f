/*
 * Connects SCPI remote control to the running windows. RemoteSetupOf turns the settings into a
 * listening setup. WindowsRemotePanel carries out each request through the windows' own handlers,
 * so every window shows the change. RemoteControl owns the panel, the status queue, the instrument
 * and the server, in that member order, because each later one is built from the earlier ones. Its
 * constructor routes queued errors to the main window and routed boxes into the error queue. Its
 * destructor removes that routing before it closes the server. Listen and Stop report their
 * outcome in the main and options windows through ShowState.
 */
#include "app/windows/remote_control.h"

#include "app/board/flash_memory.h"
#include "app/params/english_message.h"
#include "app/params/extended_parameters.h"
#include "app/params/file_settings.h"
#include "app/params/options_logic.h"
#include "app/params/saved_signals.h"
#include "app/windows/Extendedparamwindow.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/Gen.h"
#include "app/windows/Optionswindow.h"
#include "app/windows/Savewindow.h"
#include "app/windows/generation_panel.h"
#include "app/windows/program_windows.h"
#include "app/windows/sweep_burst_window.h"
#include "ui_Gen.h"

#include <QSignalBlocker>

#include <cstdio>
#include <optional>

namespace {

// The highest text number of the program's text table that a translation looks at.
constexpr int kLastTextNumber = TextTable::kMaxBlocks * TextTable::kEntriesPerBlock - 1;

// Dereferences Generation(), so the generation panel must exist; it is made only after a start-up
// that succeeded.
RemoteContext ContextOf(ProgramWindows& windows, WindowsRemotePanel& panel,
                        RoutedDialogs& dialogs) {
    board::GeneratorCore& core = windows.Main().Core();
    // A box in the operator's language, said to a client in English.
    auto english = [&core](std::string_view shown) {
        // A translator is built for each message from the core's text tables, covering text
        // numbers up to kLastTextNumber.
        const EnglishMessage translation(core.Texts(), core.EnglishTexts(), kLastTextNumber);
        return translation.Translate(shown);
    };
    return RemoteContext{*core.Model(), core.Settings(),     windows.Generation()->Generation(),
                         core.Board(),  core.EnglishTexts(), panel,
                         dialogs,       std::move(english)};
}

} // namespace

RemoteSetup RemoteSetupOf(const params::Settings& settings) {
    RemoteSetup setup;
    // With an empty allow text it listens on localhost only. Any allow text opens every address,
    // and Listen then limits the peers with the parsed allow list.
    setup.address = settings.remoteAllow.empty() ? QHostAddress(QHostAddress::LocalHost)
                                                 : QHostAddress(QHostAddress::Any);
    setup.port = settings.remotePort;
    setup.allow = QString::fromStdString(settings.remoteAllow);
    setup.files.folder = settings.remoteFolder;
    setup.limits.idle = std::chrono::seconds(settings.remoteIdleLimit);
    setup.limits.grace = std::chrono::seconds(settings.remoteIdleGrace);
    return setup;
}

// --- WindowsRemotePanel: the operator's actions on the windows ---

void WindowsRemotePanel::ChooseSignalType(int type) {
    // The blocker keeps the combo silent while it moves. SignalButtonChange is then called
    // directly, so it runs even when the index was already `type`.
    TForm1& main = windows_.Main();
    {
        const QSignalBlocker blocker(main.Form().SignalButton);
        main.Form().SignalButton->setCurrentIndex(type);
    }
    main.SignalButtonChange(type);
}

void WindowsRemotePanel::SetSinglePlay(bool on) {
    // The hand button acts as a toggle, so it is clicked only when playLoop differs from `on`;
    // repeating the command changes nothing.
    if (windows_.Main().Core().Model()->Params().playLoop != on) {
        windows_.Generation()->ButtonHandClick();
    }
}

void WindowsRemotePanel::SetPolarity(int polarity) {
    // Any value other than Positive or Negative becomes Bipolar.
    windows_.Additional()->Parameters().SetPolarity(
        polarity == polarity::Positive || polarity == polarity::Negative ? polarity
                                                                         : polarity::Bipolar);
}

void WindowsRemotePanel::SetFilter(bool on) {
    windows_.Additional()->Parameters().SetFilter(on);
}

void WindowsRemotePanel::SetOffset(double volts) {
    windows_.Main().Core().Model()->SetAdditional(kind::Offset, volts);
}

// Selects each row of GenerationFamilies whose record matches the current type's record and picks
// the mode's radio there. With no matching row the logic is left unchanged, but the window is
// still refreshed.
void WindowsRemotePanel::SetGenerationMode(int quality) {
    TForm3& options = *windows_.Options();
    OptionsLogic& logic = options.Options();
    const int type = windows_.Main().Core().Model()->Params().type;
    const auto& families = GenerationFamilies();
    for (std::size_t row = 0; row < families.size(); ++row) {
        if (families[row].record == SignalTypeOf(type).record) {
            logic.SelectFamily(static_cast<int>(row));
            logic.ChooseFamilyMode(RadioOfMode(quality));
        }
    }
    // The logic was changed directly, so the window must be told to show its state.
    options.ShowState();
}

void WindowsRemotePanel::SetLoadImpedance(double ohms) {
    TForm3& options = *windows_.Options();
    options.Options().SetLoadImpedance(ohms);
    options.ShowState();
}

void WindowsRemotePanel::SetExternalStart(bool external, bool risingEdge) {
    TForm3& options = *windows_.Options();
    OptionsLogic& logic = options.Options();
    logic.SetExternalStart(external, risingEdge ? StartEdge::Rising : StartEdge::Falling);
    options.ShowState();
}

void WindowsRemotePanel::SetFileData(std::vector<uint8_t> bytes, const FileSampleLayout& layout) {
    TForm7& fileSettings = *windows_.FileSettings();
    FileSettings& choices = fileSettings.Settings();
    // No window shows this data: a source a File / Load left there is gone.
    fileSettings.SetSource({});
    // Choice 0 is taken for 16-bit data, 1 otherwise.
    choices.SelectChoice(layout.data16 ? 0 : 1);
    choices.SetUnsigned(layout.nonSigned);
    choices.SetWithoutSyncBits(layout.nullBits);
    // The bytes must reach the main window before Accept, which completes the load with them.
    windows_.Main().TakeData(std::move(bytes));
    // As Accept completes a File / Load: the block, the preview, a start asked for.
    choices.Accept();
}

void WindowsRemotePanel::ShowEntry() {
    windows_.Main().ShowEntryLimitsAgain();
}

void WindowsRemotePanel::ShowNotice(const std::string& text) {
    windows_.Main().ShowNotice(text);
}

params::SavedSignals* WindowsRemotePanel::SavedSignals() {
    // Null when the saved-signals window was not made, so callers must check.
    return windows_.Saving() != nullptr ? &windows_.Saving()->Signals() : nullptr;
}

SweepBurstEntry* WindowsRemotePanel::SweepBurst() {
    return windows_.SweepBurst() != nullptr ? &windows_.SweepBurst()->Entry() : nullptr;
}

FlashMemory* WindowsRemotePanel::Flash() {
    return windows_.Generation() != nullptr ? &windows_.Generation()->Flash() : nullptr;
}

// --- RemoteControl ---

RemoteControl::RemoteControl(ProgramWindows& windows, RoutedDialogs& dialogs)
    : windows_(windows), dialogs_(dialogs), panel_(windows),
      instrument_(ContextOf(windows, panel_, dialogs), RemoteFileAccess{}),
      server_(instrument_, status_, dialogs,
              [&windows](const std::string& text) { windows.Main().ShowNotice(text); }) {
    // Every error of the instrument shows in the status bar as it is queued, and a
    // program without a screen writes it to standard error.
    status_.SetListener([this](const scpi::ErrorEntry& entry) {
        const std::string text = "remote: " + scpi::FormatErrorEntry(entry);
        windows_.Main().ShowNotice(text);
        if (windows_.Main().Core().Headless()) {
            std::fprintf(stderr, "generator: %s\n", text.c_str());
        }
    });
    // A box of a start that a client asked for, shown after its command: an error.
    dialogs_.SetSink([this](const RoutedDialogs::Message& message) {
        // The box's text, in the operator's language, is translated back into English and queued
        // as an Execution error for the client to read.
        board::GeneratorCore& core = windows_.Main().Core();
        const EnglishMessage translation(core.Texts(), core.EnglishTexts(), kLastTextNumber);
        status_.Push(scpi::error::Execution, translation.Translate(message.text));
    });
}

// The sink captures this object, so it is removed before the members go. Background routing is
// turned off and the server is closed while the instrument still exists.
RemoteControl::~RemoteControl() {
    dialogs_.SetSink(nullptr);
    dialogs_.SetBackgroundRouting(false);
    server_.Close();
}

QString RemoteControl::Where() const {
    if (!server_.Listening()) {
        return {};
    }
    return server_.Address().toString() + QStringLiteral(":") + QString::number(server_.Port());
}

// Empty unless the server listens beyond the loopback.
QString RemoteControl::OpenTo() const {
    return server_.BeyondLoopback() ? server_.Allowed().Text() : QString();
}

bool RemoteControl::Listen(const RemoteSetup& setup, QString& reason) {
    // Files and limits are applied before the comparison, so they take effect even when the
    // listener is kept.
    instrument_.SetFileAccess(setup.files);
    server_.SetLimits(setup.limits);
    // setup_ is updated even when nothing else changes, so the next comparison is made against the
    // newest setup.
    const bool same = server_.Listening() && setup.address == setup_.address &&
                      setup.port == setup_.port && setup.allow == setup_.allow;
    setup_ = setup;
    if (same) {
        return true; // the clients stay
    }
    // Checked before the cast to quint16, which would otherwise wrap a port, e.g. 70000 into 4464.
    // Closing the server means a refused setup never leaves the old listener running.
    if (setup.port < 0 || setup.port > 65535) {
        server_.Close();
        reason = QStringLiteral("port %1 out of range").arg(setup.port);
        ShowState(reason);
        return false;
    }
    // Parse fills `reason` when the allow text cannot be read, and the server then closes as well.
    const std::optional<PeerAllowList> allowed = PeerAllowList::Parse(setup.allow, reason);
    if (!allowed) {
        server_.Close();
        ShowState(reason);
        return false;
    }
    const bool listening =
        server_.Listen(setup.address, static_cast<quint16>(setup.port), *allowed, reason);
    // An empty failure makes ShowState show where it listens.
    ShowState(listening ? QString() : reason);
    return listening;
}

void RemoteControl::Stop() {
    server_.Close();
    ShowState(QString());
}

// The main window always gets the state. The options window gets it only if it exists, either as
// Where() or as the RemoteFailed text filled with the reason.
void RemoteControl::ShowState(const QString& failure) {
    windows_.Main().ShowRemoteState(Where(), OpenTo());
    if (TForm3* options = windows_.Options()) {
        const QString state = failure.isEmpty()
                                  ? Where()
                                  : QString::fromStdString(FillText(
                                        windows_.Main().Core().Text(options_text::RemoteFailed),
                                        {failure.toStdString()}));
        options->ShowRemote(server_.Listening(), state);
    }
}
