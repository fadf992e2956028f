/*
 * Holds the loaded driver, the information read from it, the ids that answered and the opened and
 * found flags, and drives the state display and the poll timer. The order of use is LoadDriver,
 * then ReadInformation, which reads versions, tables and the board list and then runs Discover;
 * ReleaseDriver undoes this. UpdateDisplay hands the flags to BoardDisplay and takes back the
 * found flag it returns, and PollTick repeats that on each timer tick. LoadDriver, ReleaseDriver,
 * ReadInformation and Discover each increment changes_, and UpdateDisplay does so when the found
 * flag changes.
 */
#include "app/board/board_session.h"

#include "app/board/report_message.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace board {

BoardSession::BoardSession(params::ErrorReport& report, TextLookup texts,
                           BoardIndicators& indicators, PollTimer& poll)
    : report_(report), texts_(std::move(texts)), indicators_(indicators), poll_(poll) {}

void BoardSession::Report(int line, int code, int messageId) {
    ReportError(report_, texts_, line, code, messageId);
}

bool BoardSession::LoadDriver(const std::string& deviceName) {
    // The change is counted before the attempt, so a failed load counts too.
    ++changes_;
    if (driver_.Load(deviceName)) {
        return true;
    }
    // Why, as the loader knows it: in the box and on standard error.
    std::fprintf(stderr, "generator: driver %s not loaded: %s\n", deviceName.c_str(),
                 driver_.Reason().c_str());
    // The loader's reason goes into the report's detail before the message is shown.
    report_.SetDetail(driver_.Reason());
    Report(__LINE__, error_code::Driver, message::NoDriver);
    return false;
}

void BoardSession::ReleaseDriver() {
    ++changes_;
    // The poll timer is stopped first so that no tick runs UpdateDisplay during the unload.
    poll_.StopPoll();
    driver_.Unload();
    // The signal library version does not depend on the driver, so it survives the reset.
    const ModuleVersion signal = info_.signalLibrary;
    info_ = BoardInformation{};
    info_.signalLibrary = signal;
    opened_ = false;
    found_ = false;
    answered_.clear();
    selectedId_ = 0;
}

// The result is Fatal only for a missing clock or attenuator table. A board list that is not valid
// is reported, but Discover still runs and finds nothing.
BoardSession::ReadResult BoardSession::ReadInformation(IUndula* signal, int& baseNumber) {
    ++changes_;
    opened_ = false;
    try {
        info_ = BoardInformation{};
        info_.signalLibrary = ReadSignalLibraryVersion(signal);
        IADCDevice* driver = driver_.Object();
        if (driver == nullptr) {
            // Without a driver, only the display is updated, with the board not opened.
            UpdateDisplay();
            return ReadResult::Done;
        }
        ReadDriverInformation(driver, info_);
        if (hooks.synthesiserKnown) {
            // The hook learns of the synthesiser before the tables are checked.
            hooks.synthesiserKnown(info_.synthesiser);
        }
        if (info_.problem == BoardDataProblem::NoClockTable) {
            Report(__LINE__, error_code::ClockTable, message::NoClockTable);
            return ReadResult::Fatal;
        }
        if (info_.problem == BoardDataProblem::NoAttenuatorTable) {
            Report(__LINE__, error_code::AttenuatorTable, message::NoAttenuatorTable);
            return ReadResult::Fatal;
        }
        ReadBoardList(driver, info_);
        if (!info_.BoardListValid()) {
            Report(__LINE__, error_code::BoardList, message::NoBoardList);
        }
    } catch (const std::exception&) {
        // A failure while keeping what was read leaves the values read so far.
        return ReadResult::Done;
    }
    // Discovery runs only when reading ended without a throw.
    Discover(baseNumber);
    return ReadResult::Done;
}

// Returns 1 when a board was found or discovery threw, and 0 otherwise; DiscoverBoards may reset
// baseNumber to 0.
int BoardSession::Discover(int& baseNumber) {
    ++changes_;
    found_ = false;
    answered_.clear();
    IADCDevice* driver = driver_.Object();
    if (driver == nullptr || !info_.BoardListValid()) {
        return 0;
    }
    Discovery discovery;
    try {
        discovery = DiscoverBoards(driver, kind_, info_.BoardIdList(), baseNumber);
    } catch (const std::exception&) {
        return 1;
    }
    answered_ = discovery.answered;
    if (!discovery.BoardFound()) {
        // One display update as if a board were open: a USB board shows whether it
        // is connected even though none answered.
        opened_ = true;
        UpdateDisplay();
        opened_ = false;
        if (info_.pollRequested) {
            poll_.StartPoll();
        }
        return 0;
    }
    found_ = true;
    selectedId_ = discovery.selectedId;
    opened_ = true;
    // A forced redraw shows the glyph and the power picture of the found board even when they did
    // not change.
    UpdateDisplay(true);
    if (info_.pollRequested) {
        poll_.StartPoll();
    }
    return 1;
}

void BoardSession::UpdateDisplay(bool forceRedraw) {
    try {
        DisplayInput input;
        input.kind = kind_;
        input.boardOpened = opened_;
        input.boardFound = found_;
        // Start's state is read before the decision, which may change it.
        input.startEnabled = indicators_.StartEnabled();
        input.fileLoaded = Ask(hooks.fileLoaded);
        input.driver = driver_.Object();
        const DisplayOutcome outcome = display_.Update(input, forceRedraw);
        indicators_.ApplyDisplay(outcome.decision);
        if (found_ != outcome.boardFound) {
            ++changes_; // a USB board connected or gone
        }
        found_ = outcome.boardFound;
        if (outcome.recomputeNeeded && hooks.markRecomputeNeeded) {
            hooks.markRecomputeNeeded();
        }
        // Start is read again after the decision is applied. If the board is open, Start was just
        // disabled and output runs, the output is stopped.
        if (opened_ && !indicators_.StartEnabled() && Ask(hooks.running) && hooks.startStop) {
            hooks.startStop();
        }
    } catch (const std::exception&) {
        // The display is refreshed again on the next poll.
    }
}

void BoardSession::PollTick() {
    // While a transfer runs, the tick is skipped and the timer keeps running.
    if (Ask(hooks.transferRunning)) {
        return;
    }
    if (!info_.pollRequested) {
        // The timer stops itself once polling is no longer requested, yet this tick still updates
        // the display.
        poll_.StopPoll();
    }
    UpdateDisplay();
}

} // namespace board
