/*
 * Simulates a board behind a driver's calls: opening a board, applying settings, loading sample
 * chunks, starting and stopping output, answering control queries, and writing or erasing flash,
 * all under one mutex. Each call builds a journal line from its arguments, and every call ends in
 * Finish, which appends that line and the result to the journal in the output folder. Every call
 * except Reserved and Release first passes through Begin, which re-reads the external state and
 * may end the call with a failure or a forced result. LoadSamples gathers chunks into the block
 * until a later call ends loading, and StartOutput then needs an opened, powered board with
 * applied settings and an unbroken block, and writes a play record. Flash writes and erases are
 * recorded in the output folder, which the constructor reads back to learn whether the flash holds
 * an image.
 */
#include "plugins/board-sim/simulated_board.h"

#include "plugins/board-sim/clock_rules.h"
#include "plugins/board-sim/key_value.h"
#include "plugins/board-sim/output_record.h"
#include "plugins/board-sim/record_format.h"
#include "plugins/board-sim/sample_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace boardsim {
namespace {

// Copies the bytes of value into the caller's buffer with memcpy, so the buffer need not be
// aligned for T; it must have room for sizeof value bytes.
template <class T> void Put(void* data, const T& value) {
    std::memcpy(data, &value, sizeof value);
}

// Reads a T from memory that may be unaligned; the value is zero-initialised first, and all of its
// bytes are then overwritten by the copy.
template <class T> T Get(const void* data) {
    T value{};
    std::memcpy(&value, data, sizeof value);
    return value;
}

// Journal lines show only whether an address is null, never the address itself, so journals of
// different runs can be compared.
std::string Pointer(const void* address) {
    return address == nullptr ? "null" : "set";
}

// Gives only the journal label for a control code; AnswerControl alone decides the answer, and
// codes not listed here are labelled "Unknown".
const char* ControlName(int32_t code) {
    switch (code) {
    case ctl::Capabilities:
        return "Capabilities";
    case ctl::BoardIds:
        return "BoardIds";
    case ctl::ListCheckA:
        return "ListCheckA";
    case ctl::ListUnused1:
        return "ListUnused1";
    case ctl::ListUnused2:
        return "ListUnused2";
    case ctl::MinClock:
        return "MinClock";
    case ctl::MaxClock:
        return "MaxClock";
    case ctl::VoltageUnused:
        return "VoltageUnused";
    case ctl::MaxVoltage:
        return "MaxVoltage";
    case ctl::Resolution:
        return "Resolution";
    case ctl::BoardIdCount:
        return "BoardIdCount";
    case ctl::ListCheckB:
        return "ListCheckB";
    case ctl::Memory:
        return "Memory";
    case ctl::NearestClock:
        return "NearestClock";
    case ctl::NearestClockAlt:
        return "NearestClockAlt";
    case ctl::NearestSynthClock:
        return "NearestSynthClock";
    case ctl::DriverVersion:
        return "DriverVersion";
    case ctl::VersionMajor:
        return "VersionMajor";
    case ctl::VersionMinor:
        return "VersionMinor";
    case ctl::VersionBuild:
        return "VersionBuild";
    case ctl::VersionRevision:
        return "VersionRevision";
    case ctl::SecondMajor:
        return "SecondMajor";
    case ctl::SecondMinor:
        return "SecondMinor";
    case ctl::SecondBuild:
        return "SecondBuild";
    case ctl::SecondRevision:
        return "SecondRevision";
    case ctl::SecondName:
        return "SecondName";
    case ctl::Name:
        return "Name";
    case ctl::AttenuatorTable:
        return "AttenuatorTable";
    case ctl::AttenuatorCount:
        return "AttenuatorCount";
    case ctl::ClockTable:
        return "ClockTable";
    case ctl::ClockCount:
        return "ClockCount";
    case ctl::Playing:
        return "Playing";
    case ctl::UseSynthesiser:
        return "UseSynthesiser";
    case ctl::PollState:
        return "PollState";
    case ctl::Connected:
        return "Connected";
    case ctl::FirmwareVersion:
        return "FirmwareVersion";
    case ctl::PowerNormal:
        return "PowerNormal";
    case ctl::FlashWrite:
        return "FlashWrite";
    case ctl::FlashErasable:
        return "FlashErasable";
    case ctl::SerialNumber:
        return "SerialNumber";
    case ctl::LoadImpedance:
        return "LoadImpedance";
    default:
        return "Unknown";
    }
}

// Journal text of every settings field; the clock goes through FormatNumber like other numbers in
// the journal.
std::string SettingsText(const BoardSettings& settings) {
    return "type=" + std::to_string(settings.type) + " size=" + std::to_string(settings.size) +
           " mode=" + std::to_string(settings.mode) + " clock=" + FormatNumber(settings.clock) +
           " attenuator=" + std::to_string(settings.attenuator) +
           " filter=" + std::to_string(settings.filter);
}

// Copies a table and, when extra is set, repeats its last entry; for example {1, 2, 3} becomes {1,
// 2, 3, 3}. An empty table stays empty because it has no last entry to repeat.
template <class T> std::vector<T> WithExtraEntry(const std::vector<T>& real, bool extra) {
    std::vector<T> table = real;
    if (extra && !table.empty())
        table.push_back(table.back());
    return table;
}

} // namespace

// Loads the configuration before the board exists, so its messages are printed directly with the
// kind's driver name; Report cannot be used yet because it reads config_.
SimulatedBoard::SimulatedBoard(BoardKind kind)
    : SimulatedBoard(kind, [&] {
          std::vector<std::string> messages;
          BoardConfig config = LoadConfig(kind, messages);
          for (const auto& message : messages)
              std::fprintf(stderr, "%s simulator: %s\n", DriverName(kind), message.c_str());
          return config;
      }()) {}

// clockTable_ and gainTable_ are built from config_ after it has been moved in, so config_ must be
// declared before them in the class. These tables are what the driver sees, while clock lookups
// use config_.clocks unchanged.
SimulatedBoard::SimulatedBoard(BoardKind kind, BoardConfig config)
    : kind_(kind), config_(std::move(config)),
      clockTable_(WithExtraEntry(config_.clocks, config_.extraEntry)),
      gainTable_(WithExtraEntry(config_.gains, config_.extraEntry)), stateReader_(config_.driver) {
    // The flash keeps its content between driver objects: the output folder stands
    // for the board's non-volatile memory.
    if (config_.flashCapacity > 0 && !OutputFolder().empty()) {
        // A missing or unreadable sidecar leaves flashWritten_ as it was initialised.
        if (const auto text = ReadTextFile(OutputFolder() / record::FlashSidecar, nullptr)) {
            const KeyValueText flash = ParseKeyValueText(*text);
            const auto value = [&](const char* key) {
                const auto found = flash.values.find(key);
                return found == flash.values.end() ? std::string() : found->second;
            };
            // Only a sidecar saying "written" for this same driver counts. A missing key gives an
            // empty string, which matches neither test, and another driver's sidecar in the same
            // folder does not mark this board's flash.
            flashWritten_ =
                value(record::State) == "written" && value(record::Driver) == config_.driver;
        }
    }
}

void SimulatedBoard::Report(const std::string& message) {
    std::fprintf(stderr, "%s simulator: %s\n", config_.driver.c_str(), message.c_str());
}

// Clears the list after printing, so the caller can reuse it and no message is printed twice.
void SimulatedBoard::ReportAll(std::vector<std::string>& messages) {
    for (const auto& message : messages)
        Report(message);
    messages.clear();
}

// Appends "driver call -> result" to the journal. When there is no output folder, nothing is
// written; a failed append is only reported, and the result is returned unchanged either way.
int32_t SimulatedBoard::Finish(const std::string& call, int32_t result) {
    const auto folder = OutputFolder();
    if (!folder.empty() &&
        !AppendJournal(folder, config_.driver + " " + call + " -> " + std::to_string(result)))
        Report("cannot append to the journal in " + folder.string());
    return result;
}

// A one-shot play ends once the clock passes playEnd_; continuous output plays until stopped.
// Unplugging clears the block and loading, while a power fault only stops the output and keeps the
// block.
void SimulatedBoard::UpdatePlaying() {
    if (playing_ && !continuous_ && Clock::now() >= playEnd_)
        playing_ = false;
    if (!state_.connected) {
        // Unplugged: the board loses power, its output and its memory.
        playing_ = false;
        block_ = Block{};
        loading_ = false;
    } else if (!state_.powerNormal) {
        playing_ = false;
    }
}

// The state is read on every call, so external changes take effect at the next call. A board that
// does not answer fails before the call is counted. A forced result is chosen from the operation,
// the control code and the call number; nullopt lets the call go on.
std::optional<int32_t> SimulatedBoard::Begin(Operation operation, int32_t code, std::string& note) {
    std::vector<std::string> messages;
    state_ = stateReader_.Read(messages);
    ReportAll(messages);
    UpdatePlaying();
    if (state_.noAnswer) {
        note += " no_answer";
        return ResultFailed;
    }
    // The call is counted before Forced is asked, so a forced rule sees the number that includes
    // this call.
    const int64_t call = stateReader_.CountCall(operation);
    if (const auto forced = state_.Forced(operation, code, call)) {
        note += " forced";
        return forced;
    }
    return std::nullopt;
}

// An answering list in the external state overrides the configured one, so boards can be made to
// appear or disappear between calls.
bool SimulatedBoard::Answers(int32_t id) const {
    const std::vector<int32_t>& answering =
        state_.answering ? *state_.answering : config_.answering;
    return std::find(answering.begin(), answering.end(), id) != answering.end();
}

std::optional<double> SimulatedBoard::Realise(double wanted, bool synthesiser) const {
    if (synthesiser)
        return NearestSynthesiserClock(config_.synth, wanted);
    return NearestTableClock(config_.clocks, wanted);
}

// Accepts only the expected type and size, mode bits 0..2 (values 0 to 7), a finite positive
// clock, an attenuator index within gainTable_ (extra entry included) and a filter of 0 or 1.
// Returns 1 or ResultInvalid.
int32_t SimulatedBoard::ValidateSettings(const BoardSettings& settings) const {
    const bool valid = settings.type == BoardSettingsType &&
                       settings.size == static_cast<int32_t>(sizeof(BoardSettings)) &&
                       (settings.mode & ~7) == 0 && std::isfinite(settings.clock) &&
                       settings.clock > 0.0 && settings.attenuator >= 0 &&
                       settings.attenuator < static_cast<int32_t>(gainTable_.size()) &&
                       (settings.filter == 0 || settings.filter == 1);
    return valid ? 1 : ResultInvalid;
}

// Only journals the call, without reading the state or calling Begin.
int32_t SimulatedBoard::Reserved(int32_t slot) {
    std::lock_guard lock(mutex_);
    return Finish("Reserved" + std::to_string(slot), 0);
}

int32_t SimulatedBoard::Release() {
    std::lock_guard lock(mutex_);
    return Finish("Release", 0);
}

int32_t SimulatedBoard::OpenBoard(int32_t id, int32_t a, int32_t b, int32_t c) {
    std::lock_guard lock(mutex_);
    std::string call = "OpenBoard id=" + std::to_string(id) + " a=" + std::to_string(a) +
                       " b=" + std::to_string(b) + " c=" + std::to_string(c);
    if (const auto early = Begin(Operation::OpenBoard, 0, call))
        return Finish(call, *early);
    // A board that does not answer leaves the selection as it was.
    if (!state_.connected || !Answers(id))
        return Finish(call, ResultFailed);
    // Reopening the same id keeps its settings, its block and its output.
    if (openedId_ != id) {
        // Another board: it starts idle, with nothing loaded and no settings.
        openedId_ = id;
        playing_ = false;
        applied_.reset();
        block_ = Block{};
    }
    // Any successful open ends a chunk sequence, so the next LoadSamples starts a fresh block.
    EndLoading();
    return Finish(call, 1);
}

int32_t SimulatedBoard::ApplySettings(int32_t what, BoardSettings* settings, float* realisedClock) {
    std::lock_guard lock(mutex_);
    std::string call = "ApplySettings what=" + std::to_string(what) + " " +
                       (settings == nullptr ? "settings=null" : SettingsText(*settings)) +
                       " realised_address=" + Pointer(realisedClock);
    if (const auto early = Begin(Operation::ApplySettings, 0, call))
        return Finish(call, *early);
    // Bad arguments are checked before the board's state, so they give ResultInvalid even when no
    // board is open.
    if (what != 1 || settings == nullptr || realisedClock == nullptr ||
        ValidateSettings(*settings) != 1)
        return Finish(call, ResultInvalid);
    if (!openedId_ || !state_.connected)
        return Finish(call, ResultFailed);
    // The clock is realised with the synthesiser choice current now; a later UseSynthesiser does
    // not change the settings already applied.
    const auto clock = Realise(settings->clock, useSynthesiser_);
    if (!clock)
        return Finish(call, ResultFailed);
    applied_ = Applied{*settings, *clock, useSynthesiser_};
    *realisedClock = static_cast<float>(*clock);
    EndLoading();
    call += " realised=" + FormatNumber(*clock) + " synthesiser=" + (useSynthesiser_ ? "1" : "0");
    return Finish(call, 1);
}

int32_t SimulatedBoard::StartOutput() {
    std::lock_guard lock(mutex_);
    std::string call = "StartOutput";
    if (const auto early = Begin(Operation::StartOutput, 0, call))
        return Finish(call, *early);
    EndLoading();
    // The order of checks decides the code returned when several fail; for example, an unopened
    // and unplugged board gives StartNotOpened.
    if (!openedId_)
        return Finish(call, StartNotOpened);
    if (!state_.connected)
        return Finish(call, StartDisconnected);
    if (!state_.powerNormal)
        return Finish(call, StartPowerFault);
    if (!applied_)
        return Finish(call, StartNoSettings);
    if (block_.codes.empty() || block_.broken)
        return Finish(call, StartNoBlock);

    // Play length in seconds is the codes divided by the clock; for example, 1000 codes at a clock
    // of 1000000 give 0.001.
    const double seconds = static_cast<double>(block_.codes.size()) / applied_->clock;
    playing_ = true;
    // Continuous output ignores playEnd_ in UpdatePlaying.
    continuous_ = (applied_->settings.mode & ModeContinuous) != 0;
    // An external start is taken to arrive at once.
    playEnd_ = Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));

    // A record is written on every start. A number of 0 means it could not be written, which is
    // reported, but the output still starts.
    const auto folder = OutputFolder();
    if (!folder.empty()) {
        RecordContent content;
        content.driver = config_.driver;
        content.boardId = *openedId_;
        content.clock = applied_->clock;
        content.synthesiser = applied_->synthesiser;
        content.attenuator = applied_->settings.attenuator;
        // The index is in range because ApplySettings stored these settings only after
        // ValidateSettings accepted them.
        content.gain = gainTable_[static_cast<size_t>(applied_->settings.attenuator)];
        content.filter = applied_->settings.filter;
        content.mode = applied_->settings.mode;
        content.dataFormat = block_.format;
        content.mixedFormats = block_.mixed;
        content.clipped = block_.clipped;
        content.bits = config_.bits;
        content.voltsWithoutLoad = config_.volts;
        content.load = load_;
        content.outputImpedance = config_.outputImpedance;
        content.codes = block_.codes;
        content.words = block_.Words();
        std::string error;
        const int64_t number = WritePlayRecord(folder, content, config_.keepRecords, error);
        if (number == 0)
            Report("no output record: " + error);
        call += " record=" + std::to_string(number);
    }
    call += " samples=" + std::to_string(block_.codes.size()) +
            " clock=" + FormatNumber(applied_->clock) + " continuous=" + (continuous_ ? "1" : "0");
    return Finish(call, 1);
}

int32_t SimulatedBoard::StopOutput() {
    std::lock_guard lock(mutex_);
    std::string call = "StopOutput";
    if (const auto early = Begin(Operation::StopOutput, 0, call))
        return Finish(call, *early);
    EndLoading();
    StopPlaying();
    return Finish(call, 1);
}

int32_t SimulatedBoard::LoadSamples(int32_t format, const int16_t* samples, int32_t count,
                                    int32_t reserved) {
    std::lock_guard lock(mutex_);
    std::string call = "LoadSamples format=" + std::to_string(format) +
                       " samples=" + Pointer(samples) + " count=" + std::to_string(count) +
                       " reserved=" + std::to_string(reserved);
    // Begin's result is held until the block is set up, so even a forced or failed first chunk
    // starts a fresh block and marks it broken.
    const auto early = Begin(Operation::LoadSamples, 0, call);
    if (!loading_) {
        block_.Reset();
        loading_ = true;
    }
    // The offset is the number of codes already in the block before this chunk.
    call += " offset=" + std::to_string(block_.codes.size());
    // A refused chunk, forced or not, leaves a block that cannot be played.
    const auto refuse = [&](int32_t result) {
        if (result < 1)
            block_.broken = true;
        return Finish(call, result);
    };
    if (early)
        return refuse(*early);
    if (!IsSampleFormat(format) || samples == nullptr || count < 1)
        return refuse(ResultInvalid);
    if (!openedId_ || !state_.connected)
        return refuse(ResultFailed);
    // Room is counted in codes and in 64 bits. For example, memory 1000 with 900 codes loaded
    // gives room 100, so 60 words of format 8 (120 codes) give ResultNoRoom.
    const int64_t room =
        static_cast<int64_t>(config_.memory) - static_cast<int64_t>(block_.codes.size());
    if (SamplesPerWords(format, count) > room)
        return refuse(ResultNoRoom);
    // The board stops to take new samples into its memory.
    StopPlaying();
    block_.Append(format, samples, count, config_.bits);
    return Finish(call, 1);
}

// The block's format is set by its first chunk, and a later chunk of another format sets mixed.
// While every chunk is format 2 and unclipped, the words equal the codes, so words stays empty and
// wordsAreCodes stays set; the first other or clipped chunk copies the codes so far into words,
// which from then on are kept as received.
void SimulatedBoard::Block::Append(int32_t chunkFormat, const int16_t* samples, int32_t count,
                                   int32_t bits) {
    if (codes.empty())
        format = chunkFormat;
    else if (chunkFormat != format)
        mixed = true;
    const size_t codesBefore = codes.size();
    // Grows by this chunk's codes, not its words; for example, 10 words of format 8 add 20 codes.
    codes.resize(codesBefore + static_cast<size_t>(SamplesPerWords(chunkFormat, count)));
    int16_t* const to = codes.data() + codesBefore;
    // Fast path: only the codes are decoded. If nothing was clipped, the words still equal the
    // codes and nothing more is needed.
    if (wordsAreCodes && chunkFormat == 2) {
        // One pass: the codes alone. Unclipped format 2 words are their codes.
        const int64_t clippedBefore = clipped;
        DecodeSamplesInto(chunkFormat, samples, count, bits, to, clipped);
        if (clipped == clippedBefore)
            return;
    }
    if (wordsAreCodes) {
        // From here on the words differ from the codes: the words before this
        // chunk were their codes (format 2, unclipped), this chunk's as sent.
        wordsAreCodes = false;
        // The earlier words are the earlier codes, which holds only because every earlier chunk
        // took the format 2 path unclipped.
        words.assign(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(codesBefore));
        // This chunk's codes and clip count are already in place, so only its words are appended;
        // decoding again would count its clipped words twice.
        if (chunkFormat == 2) { // decoded above, a word clipped
            words.insert(words.end(), samples, samples + count);
            return;
        }
    }
    // The words kept as received and their codes, in one pass over the chunk.
    const size_t wordsBefore = words.size();
    // Words grow by the word count, which for format 8 is half the number of codes added above.
    words.resize(wordsBefore + static_cast<size_t>(count));
    DecodeSamplesInto(chunkFormat, samples, count, bits, to, clipped, words.data() + wordsBefore);
}

int32_t SimulatedBoard::Control(int32_t code, void* data) {
    std::lock_guard lock(mutex_);
    std::string call = "Control code=" + FormatHex32(static_cast<uint32_t>(code)) +
                       " name=" + ControlName(code) + " data=" + Pointer(data);
    if (const auto early = Begin(Operation::Control, code, call))
        return Finish(call, *early);
    std::string detail;
    const int32_t result = AnswerControl(code, data, detail);
    return Finish(call + detail, result);
}

// FlashWrite is handled before the null check because null data means an erase. Every other
// control needs data, which it reads from, writes to or both.
int32_t SimulatedBoard::AnswerControl(int32_t code, void* data, std::string& detail) {
    if (code == ctl::FlashWrite)
        return data == nullptr ? EraseFlash(detail)
                               : WriteFlash(static_cast<const FlashImage*>(data), detail);
    if (data == nullptr)
        return ResultInvalid;

    const auto putInt = [&](int32_t value) {
        Put(data, value);
        detail = " value=" + std::to_string(value);
        return 1;
    };
    const auto putFloat = [&](float value) {
        Put(data, value);
        detail = " value=" + FormatNumber(value);
        return 1;
    };
    const auto putText = [&](const std::string& text) {
        // Writes the address of the text, not its characters; the address stays valid while
        // config_ keeps the string unchanged.
        Put(data, text.c_str());
        detail = " text_length=" + std::to_string(text.size());
        return 1;
    };
    // An empty table is answered with a null pointer rather than the data address of an empty
    // vector.
    const auto putTable = [&](const void* table, size_t entries) {
        Put(data, entries == 0 ? nullptr : table);
        detail = " entries=" + std::to_string(entries);
        return 1;
    };
    // Reads the wanted clock from data and writes the realised clock back in the same place. An
    // invalid request gives ResultInvalid before any lookup, and no table clock gives
    // ResultFailed. The lookup uses config_.clocks, so the repeated extra entry is never realised.
    const auto realisable = [&](std::optional<double> (*rule)(const std::vector<double>&, double)) {
        const double wanted = Get<double>(data);
        detail = " wanted=" + FormatNumber(wanted);
        if (!std::isfinite(wanted) || wanted <= 0.0)
            return ResultInvalid;
        const auto clock = rule(config_.clocks, wanted);
        if (!clock)
            return ResultFailed;
        Put(data, *clock);
        detail += " realised=" + FormatNumber(*clock);
        return 1;
    };
    // Version fields of the second module fail when the board has no second module.
    const auto second = [&](int32_t value) {
        return config_.secondModule ? putInt(value) : ResultFailed;
    };

    switch (code) {
    // The answer is a bit set: the synthesiser and even-length flags are each set only when the
    // configuration has them.
    case ctl::Capabilities: {
        uint32_t capabilities = 0;
        if (config_.synthesiser)
            capabilities |= CapSynthesiser;
        if (config_.evenLength)
            capabilities |= CapEvenLength;
        Put(data, capabilities);
        detail = " value=" + FormatHex32(capabilities);
        return 1;
    }
    case ctl::BoardIds:
        return putTable(config_.boardIds.data(), config_.boardIds.size());
    case ctl::BoardIdCount:
        return putInt(static_cast<int32_t>(config_.boardIds.size()));
    case ctl::ListCheckA:
        return putInt(config_.listCheckA);
    case ctl::ListCheckB:
        return putInt(config_.listCheckB);
    case ctl::ListUnused1:
        return putInt(config_.listUnused1);
    case ctl::ListUnused2:
        return putInt(config_.listUnused2);
    case ctl::MinClock:
        return putFloat(config_.minClock);
    case ctl::MaxClock:
        return putFloat(config_.maxClock);
    case ctl::VoltageUnused:
        return putFloat(config_.voltsUnused);
    case ctl::MaxVoltage:
        return putFloat(config_.volts);
    case ctl::Resolution:
        return putInt(config_.bits);
    case ctl::Memory:
        return putInt(config_.memory);
    case ctl::NearestClock:
        return realisable(NearestTableClock);
    case ctl::NearestClockAlt:
        return realisable(TableClockAtOrBelow);
    // Unlike the table rules, the wanted value is not screened here. No synthesiser gives
    // ResultFailed, and no realisable clock gives ResultInvalid, the reverse of the table case.
    case ctl::NearestSynthClock: {
        const double wanted = Get<double>(data);
        detail = " wanted=" + FormatNumber(wanted);
        if (!config_.synthesiser)
            return ResultFailed;
        const auto clock = NearestSynthesiserClock(config_.synth, wanted);
        if (!clock)
            return ResultInvalid;
        Put(data, *clock);
        detail += " realised=" + FormatNumber(*clock);
        return 1;
    }
    case ctl::DriverVersion:
        return putInt(config_.driverVersion);
    case ctl::VersionMajor:
        return putInt(config_.version[0]);
    case ctl::VersionMinor:
        return putInt(config_.version[1]);
    case ctl::VersionBuild:
        return putInt(config_.version[2]);
    case ctl::VersionRevision:
        return putInt(config_.version[3]);
    case ctl::Name:
        return putText(config_.name);
    case ctl::SecondMajor:
        return second(config_.secondVersion[0]);
    case ctl::SecondMinor:
        return second(config_.secondVersion[1]);
    case ctl::SecondBuild:
        return second(config_.secondVersion[2]);
    case ctl::SecondRevision:
        return second(config_.secondVersion[3]);
    case ctl::SecondName:
        return config_.secondModule ? putText(config_.secondName) : ResultFailed;
    case ctl::AttenuatorTable:
        return putTable(gainTable_.data(), gainTable_.size());
    case ctl::AttenuatorCount:
        return putInt(static_cast<int32_t>(gainTable_.size()));
    case ctl::ClockTable:
        return putTable(clockTable_.data(), clockTable_.size());
    case ctl::ClockCount:
        return putInt(static_cast<int32_t>(clockTable_.size()));
    case ctl::Playing:
        return putInt(playing_ ? 1 : 0);
    // Only 0 or 1 are accepted, and 1 only on a board with a synthesiser; the choice affects later
    // ApplySettings calls only.
    case ctl::UseSynthesiser: {
        const auto wanted = Get<int32_t>(data);
        detail = " value=" + std::to_string(wanted);
        if (wanted != 0 && wanted != 1)
            return ResultInvalid;
        if (wanted == 1 && !config_.synthesiser)
            return ResultFailed;
        useSynthesiser_ = wanted == 1;
        return 1;
    }
    // Infinity is accepted and shown as an open load in the journal; NaN, zero and negative values
    // are refused.
    case ctl::LoadImpedance: {
        const auto ohms = Get<double>(data);
        detail =
            " value=" + (std::isinf(ohms) ? std::string(record::OpenLoad) : FormatNumber(ohms));
        if (std::isnan(ohms) || ohms <= 0.0)
            return ResultInvalid;
        load_ = ohms;
        return 1;
    }
    case ctl::PollState:
        return putInt(config_.poll ? 1 : 0);
    case ctl::Connected:
        return putInt(state_.connected ? 1 : 0);
    case ctl::PowerNormal:
        return putInt(state_.powerNormal ? 1 : 0);
    case ctl::FirmwareVersion:
        return putInt(config_.firmwareVersion);
    case ctl::SerialNumber:
        return putInt(config_.serialNumber);
    // Boards without flash fail; otherwise the answer is 1 once an image has been written and not
    // erased.
    case ctl::FlashErasable:
        if (config_.flashCapacity == 0)
            return ResultFailed;
        return putInt(flashWritten_ ? 1 : 0);
    default:
        return ResultFailed;
    }
}

// image is not null here because null data goes to EraseFlash. An unflashable, unopened or
// unplugged board fails before the image is read, and the journal detail is built even when the
// image is invalid, so the refused fields are recorded.
int32_t SimulatedBoard::WriteFlash(const FlashImage* image, std::string& detail) {
    if (config_.flashCapacity == 0 || !openedId_ || !state_.connected)
        return ResultFailed;
    const bool valid = image->type == FlashImageType &&
                       image->size == static_cast<int32_t>(sizeof(FlashImage)) &&
                       ValidateSettings(image->settings) == 1 &&
                       (image->synthesiser == 0 || image->synthesiser == 1) && image->count >= 1 &&
                       image->samples != nullptr;
    detail = " image_type=" + std::to_string(image->type) +
             " image_size=" + std::to_string(image->size) + " " + SettingsText(image->settings) +
             " synthesiser=" + std::to_string(image->synthesiser) +
             " count=" + std::to_string(image->count) + " samples=" + Pointer(image->samples);
    if (!valid)
        return ResultInvalid;
    // Asking for the synthesiser on a board without one gives ResultInvalid here, whereas
    // UseSynthesiser gives ResultFailed.
    if (image->synthesiser == 1 && !config_.synthesiser)
        return ResultInvalid;
    // The capacity is compared with the image's word count.
    if (image->count > config_.flashCapacity)
        return ResultNoRoom;
    // The clock is realised with the image's own synthesiser flag, not the current
    // useSynthesiser_.
    const auto clock = Realise(image->settings.clock, image->synthesiser == 1);
    if (!clock)
        return ResultFailed;
    EndLoading();
    // The flash counts as written even when its record cannot be saved; that failure is only
    // reported.
    flashWritten_ = true;
    const auto folder = OutputFolder();
    if (!folder.empty()) {
        // The words are decoded as format 1, whose low bits are synchronisation bits; the clip
        // count is dropped because the flash record does not carry it.
        const std::vector<int16_t> words(image->samples, image->samples + image->count);
        std::vector<int16_t> codes;
        DecodeFlashSamples(words.data(), image->count, config_.bits, codes);
        RecordContent content;
        content.driver = config_.driver;
        content.boardId = *openedId_;
        content.clock = *clock;
        content.synthesiser = image->synthesiser == 1;
        content.attenuator = image->settings.attenuator;
        content.gain = gainTable_[static_cast<size_t>(image->settings.attenuator)];
        content.filter = image->settings.filter;
        content.mode = image->settings.mode;
        content.dataFormat = 1;
        content.bits = config_.bits;
        content.voltsWithoutLoad = config_.volts;
        content.load = load_;
        content.outputImpedance = config_.outputImpedance;
        content.codes = codes;
        content.words = words;
        std::string error;
        if (!WriteFlashRecord(folder, content, error))
            Report("no flash record: " + error);
    }
    detail += " realised=" + FormatNumber(*clock);
    return 1;
}

// The erase is journalled even when it fails. A successful erase clears flashWritten_, and a
// sidecar that cannot be written is only reported.
int32_t SimulatedBoard::EraseFlash(std::string& detail) {
    detail = " erase";
    if (config_.flashCapacity == 0 || !openedId_ || !state_.connected)
        return ResultFailed;
    EndLoading();
    flashWritten_ = false;
    const auto folder = OutputFolder();
    std::string error;
    if (!folder.empty() && !WriteFlashErased(folder, config_.driver, error))
        Report("no flash record: " + error);
    return 1;
}

} // namespace boardsim
