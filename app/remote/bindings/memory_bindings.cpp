// Saved signal sets (*SAV, *RCL, MEMory:STATe:...) through the saved-signals
// window's handlers, and the flash memory menu (MEMory:FLASh:...).

#include "app/board/flash_memory.h"
#include "app/params/cslparams.h"
#include "app/params/saved_signals.h"
#include "app/remote/bindings/binding.h"
#include "app/remote/remote_instrument.h"
#include "app/remote/scpi/errors.h"
#include "app/remote/scpi/number_format.h"

#include <optional>
#include <string>

namespace remote {

namespace {

namespace error = scpi::error;
using scpi::CommandId;

void SavedSignalsCommand(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    params::SavedSignals* saved = r.Panel().SavedSignals();
    if (saved == nullptr) {
        reply.Error(error::HardwareMissing, "no saved signals window");
        return;
    }
    const auto& records = saved->Store().Records();
    const auto count = static_cast<int>(records.size());
    // The position of the set named by the command's first parameter; -1, said, when
    // there is none.
    const auto named = [&]() {
        const std::string& name = command.TextAt(0);
        for (int i = 0; i < count; ++i) {
            if (params::RecordName(records[static_cast<std::size_t>(i)]) == name) {
                return i;
            }
        }
        reply.Error(error::IllegalParameterValue, "no saved signal set named " + name);
        return -1;
    };
    const auto position = [&](std::size_t index, bool beyondAllowed) -> std::optional<int> {
        const double value = command.NumberAt(index).value;
        if (!(value >= 1) || (!beyondAllowed && value > count)) {
            reply.Error(error::DataOutOfRange, "no saved signal set at position " +
                                                   scpi::FormatNr1(static_cast<int64_t>(value)));
            return std::nullopt;
        }
        return static_cast<int>(value) - 1;
    };
    const auto nameFits = [&](const std::string& name) {
        switch (params::CheckRecordName(name)) {
        case params::NameFit::Fits:
            return !name.empty();
        case params::NameFit::TooLong:
            reply.Error(error::IllegalParameterValue, "a name has at most 29 characters");
            return false;
        case params::NameFit::Unrepresentable:
            reply.Error(error::IllegalParameterValue,
                        "a name holds Latin and Cyrillic letters, digits and common signs");
            return false;
        }
        return false;
    };
    const bool savable = SavableType(r.Model().Params().type);
    constexpr const char* kNotSaved =
        "the saved signal sets hold the classic types: a data, noise or PRBS signal is not saved";
    switch (command.id) {
    case CommandId::Sav:
        if (const auto at = position(0, true)) {
            if (!savable) {
                reply.Error(error::SettingsConflict, kNotSaved);
                return;
            }
            // IEEE 488.2: stored in location n (the set there is replaced; beyond the
            // last one it goes after all others).
            saved->SaveAt(*at);
        }
        break;
    case CommandId::Rcl:
        if (const auto at = position(0, false)) {
            saved->ShowRecord(*at);
            saved->ApplySelected();
        }
        break;
    case CommandId::StateName:
        if (const auto at = position(0, false)) {
            if (command.query) {
                reply.String(params::RecordName(records[static_cast<std::size_t>(*at)]));
            } else if (nameFits(command.TextAt(1))) {
                saved->Rename(*at, command.TextAt(1));
            }
        }
        break;
    case CommandId::StateSave: {
        const std::string& name = command.TextAt(0);
        if (name.empty()) {
            reply.Error(error::IllegalParameterValue, "a saved signal set needs a name");
            return;
        }
        if (!nameFits(name)) {
            return;
        }
        if (!savable) {
            reply.Error(error::SettingsConflict, kNotSaved);
            return;
        }
        // One write: a refused one (told through the routed boxes) leaves nothing
        // for a later step to apply to a list read again meanwhile.
        saved->SaveNamed(name);
        break;
    }
    case CommandId::StateRecall: {
        const int at = named();
        if (at < 0) {
            return;
        }
        saved->ShowRecord(at);
        saved->ApplySelected();
        break;
    }
    case CommandId::StateCatalog:
        for (const params::SignalRecord& record : records) {
            reply.String(params::RecordName(record));
        }
        if (records.empty()) {
            reply.String("");
        }
        break;
    case CommandId::StateDelete: {
        const int at = named();
        if (at < 0) {
            return;
        }
        saved->Delete(at);
        break;
    }
    default:
        break;
    }
}

// Write or Erase of the flash menu; whether the board did it.
bool FlashCommand(RemoteInstrument& r, bool write, scpi::Reply& reply) {
    FlashMemory* flash = r.Panel().Flash();
    if (flash == nullptr || r.Context().board.Driver() == nullptr) {
        reply.Error(error::HardwareMissing, "no flash memory");
        return false;
    }
    if (write) {
        flash->Write();
    } else {
        flash->Erase();
    }
    return flash->LastResult() > 0;
}

// The command is its own confirmation; the boxes of a write or erase that worked say
// so and are no errors, those of one that did not say why.
void Flash(RemoteInstrument& r, const scpi::Command& command, scpi::Reply& reply) {
    if (FlashCommand(r, command.id == CommandId::FlashWrite, reply)) {
        r.BoxesInform();
    } else if (!r.BoxesShown()) {
        reply.Error(error::Execution, "the board refused");
    }
}

// clang-format off
constexpr Binding kRows[] = {
    {.id = CommandId::Sav, .set = SavedSignalsCommand},
    {.id = CommandId::Rcl, .set = SavedSignalsCommand},
    {.id = CommandId::StateName, .set = SavedSignalsCommand, .query = SavedSignalsCommand},
    {.id = CommandId::StateSave, .set = SavedSignalsCommand},
    {.id = CommandId::StateRecall, .set = SavedSignalsCommand},
    {.id = CommandId::StateCatalog, .query = SavedSignalsCommand},
    {.id = CommandId::StateDelete, .set = SavedSignalsCommand},
    {.id = CommandId::FlashWrite, .set = Flash, .confirms = true},
    {.id = CommandId::FlashErase, .set = Flash, .confirms = true},
};
// clang-format on

} // namespace

std::span<const Binding> MemoryBindings() {
    return kRows;
}

} // namespace remote
