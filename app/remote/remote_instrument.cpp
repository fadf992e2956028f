#include "app/remote/remote_instrument.h"

#include "app/board/board_selection.h"
#include "app/remote/bindings/binding.h"
#include "app/remote/scpi/errors.h"

const RemoteInstrument::BoardIdentity& RemoteInstrument::Identity() {
    const board::BoardSession& board = context_.board;
    if (identityRead_ && board.Changes() == identityChanges_) {
        return identity_;
    }
    int32_t serial = 0;
    int32_t firmware = 0;
    bool read = false;
    if (IADCDevice* driver = board.Driver()) {
        const bool serialRead = driver->Control(ctl::SerialNumber, &serial) == 1;
        const bool firmwareRead = driver->Control(ctl::FirmwareVersion, &firmware) == 1;
        read = serialRead && firmwareRead;
    }
    identity_.serial = serial > 0 ? std::to_string(serial) : std::string("0");
    const std::string version = board::FirmwareText(firmware);
    identity_.firmware = version.empty() ? std::string("0") : version;
    // Without a driver there is nothing to read until the next change.
    identityRead_ = read || board.Driver() == nullptr;
    identityChanges_ = board.Changes();
    return identity_;
}

std::size_t RemoteInstrument::MaxBlockBytes() const {
    const int32_t memory = context_.board.Information().memory;
    const std::size_t samples = memory > 0 ? static_cast<std::size_t>(memory) : kMaxUploadSamples;
    return samples * sizeof(float);
}

bool RemoteInstrument::OperationPending() const {
    const GenerationControl& generation = context_.generation;
    return generation.StartUnderWay() || generation.TransferRunning() ||
           generation.RestartPending();
}

void RemoteInstrument::PlanNow() {
    if (context_.model.Params().type != signal_type::File) {
        context_.generation.Planner().ShowPlannedValues();
    }
}

scpi::Outcome RemoteInstrument::Execute(const scpi::Command& command, scpi::Reply& reply) {
    const remote::Binding* binding = remote::FindBinding(command.id);
    if (binding == nullptr) {
        reply.Error(scpi::error::UndefinedHeader);
        return scpi::Outcome::Done;
    }
    // The boxes this command would show: its questions are answered (No, or Yes for a
    // command that is its own confirmation), its messages are its errors unless the
    // binding says they inform.
    RoutedDialogs::Scope boxes(context_.dialogs, binding->confirms ? params::DialogAnswer::Yes
                                                                   : params::DialogAnswer::No);
    boxes_ = &boxes;
    boxesInform_ = false;
    GenerationControl& generation = context_.generation;
    if (!command.query && command.id != scpi::CommandId::Trg && singlePlayForTrigger_) {
        // Single play was *TRG's for one burst, not a setting of the client's.
        singlePlayForTrigger_ = false;
        if (context_.model.Params().playLoop) {
            context_.panel.SetSinglePlay(false);
        }
    }
    const bool wasRunning = generation.Running();
    const uint64_t changes = generation.Planner().Changes();
    if (command.query) {
        if (binding->limits != nullptr && command.Has(0)) {
            // MINimum or MAXimum: the limit itself.
            const ValueRange range = binding->limits(*this);
            reply.Number(command.ChoiceAt(0) == 0 ? range.minimum : range.maximum);
        } else if (binding->query != nullptr) {
            binding->query(*this, command, reply);
        }
    } else {
        if (binding->setNumber != nullptr) {
            const double fallback = binding->byDefault != nullptr ? binding->byDefault(*this) : 0;
            if (const auto value = remote::LimitedValue(command, reply, binding->limits(*this),
                                                        fallback, binding->what)) {
                binding->setNumber(*this, *value, reply);
            }
        } else if (binding->set != nullptr) {
            binding->set(*this, command, reply);
        }
        if (binding->showsEntry) {
            context_.panel.ShowEntry();
        }
        // A client's change plays at once (the front panel's AutoStart governs the
        // front panel only); *OPC? and *WAI wait for the restart.
        if (!binding->startsOutput && wasRunning && generation.Running() &&
            generation.Planner().Changes() != changes) {
            generation.Restart();
        }
    }
    for (const RoutedDialogs::Message& message : boxes.Messages()) {
        context_.panel.ShowNotice(message.text);
        if (!boxesInform_) {
            reply.Error(scpi::error::Execution, English(message.text));
        }
    }
    boxes_ = nullptr;
    return scpi::Outcome::Done;
}
