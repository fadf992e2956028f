#include "signal/undula.h"

#include "signal/module_info.h"
#include "signal/stream_copy.h"
#include "signal/waveforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Copies `count` computed codes into the client's buffer, a piece of a computation
// of `total` points: a board memory of them goes around the caches (the client
// reads it back from memory in any case), a short one stays in them.
void CopyOut(const int16_t* from, int16_t* to, int64_t count, int64_t total) {
    if (static_cast<uint64_t>(total) >= samplecopy::kAroundCachesFrom)
        samplecopy::CopyAroundCaches(to, from, static_cast<std::size_t>(count));
    else
        std::copy(from, from + count, to);
}

} // namespace

Undula::Undula() {
    for (const WaveformKindInfo& info : WaveformKinds())
        waves_[info.kind] = info.make();
}

Undula::~Undula() {
    Forget();
    JoinAll();
}

int32_t Undula::Prepare(UndulaRequest* request, float minClock, float maxClock,
                        const double* clocks, int32_t clockCount, int32_t capacity,
                        uint8_t evenFlag, int32_t* pointCount, uint8_t singlePlay) {
    UndulaExtension extension{};
    UndulaShape shape{};
    UndulaModulation modulation{};
    {
        std::lock_guard lock(lock_);
        request_ = request;
        extension = extension_;
        shape = shape_;
        modulation = modulationRecord_;
    }
    const bool modulated = modulation.mode != ModulationOff;
    if (modulated)
        extension.mode = ExtensionOff;
    const bool extended = extension.mode != ExtensionOff || modulated;
    std::lock_guard waveLock(waveLock_);
    report_ = UndulaExtensionResult{};
    report_.size = static_cast<int32_t>(sizeof(UndulaExtensionResult));
    report_.mode = extension.mode;
    report_.result = -1;
    modulationReport_ = UndulaModulationResult{};
    modulationReport_.size = static_cast<int32_t>(sizeof(UndulaModulationResult));
    modulationReport_.mode = modulation.mode;
    modulationReport_.result = -1;
    shapeReport_ = UndulaShapeResult{};
    shapeReport_.size = static_cast<int32_t>(sizeof(UndulaShapeResult));
    if (request == nullptr || request->kind < 0 || request->kind >= WaveformKindCount)
        return -1;
    __MSignal* wave = WaveFor(request->kind, extension.mode, modulation.mode, shape);
    if (wave == nullptr)
        return -1;
    const bool shaped = wave == &shaped_ || wave == &prbs_;
    if (extended || shaped) {
        // The sweep, the burst, the modulation and the shapes plan with the mode and
        // pulse option of the request's kind.
        const __MSignal& kindWave = *waves_[request->kind];
        wave->SetMode(kindWave.Mode());
        wave->SetPulseOption(kindWave.PulseOption());
        if (modulated)
            modulation_.SetModulation(modulation);
        else if (extension.mode == ExtensionSweep)
            sweep_.SetExtension(extension);
        else if (extension.mode == ExtensionBurst)
            burst_.SetExtension(extension, shape);
        else if (wave == &shaped_)
            shaped_.SetShape(shape, request->kind);
        else
            prbs_.SetShape(shape);
    }

    int32_t local = 0;
    int32_t* count = pointCount != nullptr ? pointCount : &local;
    const int32_t result = wave->Prepare(request, minClock, maxClock, clocks, clockCount, capacity,
                                         evenFlag, count, singlePlay);
    report_.result = result;
    if (extension.mode == ExtensionSweep)
        sweep_.Report(report_);
    else if (extension.mode == ExtensionBurst)
        burst_.Report(report_);
    modulationReport_.result = result;
    if (modulated)
        modulation_.Report(modulationReport_);
    if (shaped) {
        shapeReport_.mode = shape.mode;
        shapeReport_.result = result;
        if (wave == &shaped_)
            shaped_.Report(shapeReport_);
        else
            prbs_.Report(shapeReport_);
    }
    // The specified kinds fail with -1 whatever the reason; a sweep, burst,
    // modulation or PRBS says why (0 no request, -1 invalid, -2 nothing fits).
    if (result < 1)
        return extended || wave == &prbs_ ? result : -1;
    // Room for the plan and for the two lead points of a single play.
    const size_t needed = static_cast<size_t>(std::max(capacity, *count)) + 2;
    if (workSize_ < needed) {
        work_.reset();
        workSize_ = 0;
        // Not value-initialised: nothing reads a code before the generation wrote it.
        work_.reset(new (std::nothrow) int16_t[needed]);
        if (!work_) {
            points_ = 0;
            return -1;
        }
        workSize_ = needed;
    }
    points_ = *count;
    report_.points = points_;
    if (modulated)
        modulationReport_.points = points_;
    return result;
}

int32_t Undula::Start(UndulaRequest* request, int32_t base, int32_t bits, double phase,
                      UndulaCompletion completion, void* context, int32_t /*reserved*/) {
    done_.Reset();
    if (request == nullptr || request->samples == nullptr)
        return -1;
    if (request->sampleCount > points_)
        return -2;
    if (request->sampleCount < 0 || bits < 1 || bits > 16 || request->kind < 0 ||
        request->kind >= WaveformKindCount || waves_[request->kind] == nullptr)
        return -1;
    int32_t mode = ExtensionOff;
    int32_t modulation = ModulationOff;
    UndulaShape shape{};
    {
        std::lock_guard lock(lock_);
        mode = extension_.mode;
        modulation = modulationRecord_.mode;
        shape = shape_;
    }

    // No two computations ever share the work buffer: stop and join every earlier
    // one, cancelled ones included, before this one begins.
    Forget();
    JoinAll();
    // An earlier computation may have set the event between the reset above and
    // its cancellation.
    done_.Reset();

    {
        std::lock_guard lock(lock_);
        request_ = request;
        base_ = base;
        bits_ = bits;
        phase_ = phase;
        completion_ = completion;
        context_ = context;
    }
    auto job = std::make_unique<Computation>();
    job->wave = WaveFor(request->kind, mode, modulation, shape);
    job->destination = request->samples;
    job->count = request->sampleCount;
    job->base = base;
    job->bits = bits;
    job->phase = phase;
    job->completion = completion;
    job->context = context;
    // These kinds write exactly the planned points, the lead points included.
    const bool fillKind = job->wave == waves_[request->kind].get() &&
                          (request->kind == KindMeander || request->kind == KindPulse ||
                           request->kind == KindConstant);
    job->direct = fillKind && request->sampleCount == job->wave->Points();
    job->wave->ClearStop();
    Computation& running = *job;
    current_ = std::move(job);
    running.thread = std::thread([this, &running] { Run(running); });
    return 1;
}

void Undula::Run(Computation& job) {
    int32_t result = 0;
    // The copy and the completion run under `lock_`: once Cancel (which takes it)
    // returns, neither touches the client's buffer or context any more.
    const auto complete = [&job] {
        if (job.completion != nullptr)
            job.completion(job.context, job.destination, job.count, &job.cancel);
    };
    if (job.direct) {
        std::lock_guard waveLock(waveLock_);
        std::lock_guard lock(lock_);
        if (job.cancel.load() == 0) {
            result = job.wave->Generate(job.destination, job.base, job.bits, job.phase);
            result_ = result;
            if (result == 1)
                complete();
        }
    } else {
        std::lock_guard waveLock(waveLock_);
        int16_t* const work = work_.get();
        // A kind that tells of the stretches it has written (the long sine) has them
        // copied at once, while they are still in the cache, each under a shared hold
        // of `copyLock_` (the other thread's stretches are copied at the same time).
        // `copied` counts the client's codes copied so.
        std::atomic<int64_t> copied{0};
        job.wave->SetWrittenHook([this, &job, work, &copied](int64_t from, int64_t count) {
            const int64_t end = std::min<int64_t>(from + count, job.count);
            if (from >= end)
                return;
            std::shared_lock copying(copyLock_);
            if (job.cancel.load() != 0)
                return;
            CopyOut(work + from, job.destination + from, end - from, job.count);
            copied += end - from;
        });
        result = job.wave->Generate(work, job.base, job.bits, job.phase);
        job.wave->SetWrittenHook({});
        std::lock_guard lock(lock_);
        if (job.cancel.load() == 0) {
            result_ = result;
            if (result == 1) {
                if (copied.load() != job.count)
                    CopyOut(work, job.destination, job.count, job.count);
                complete();
            }
        }
    }
    if (job.cancel.load() == 0)
        done_.Set();
    job.finished = true;
}

int32_t Undula::Cancel() {
    Forget();
    done_.Set();
    return 1;
}

void Undula::Forget() {
    // Finished threads end at once; joining them here keeps the list short.
    std::erase_if(forgotten_, [](std::unique_ptr<Computation>& job) {
        if (!job->finished.load())
            return false;
        job->thread.join();
        return true;
    });
    if (!current_)
        return;
    // The flag first, seen at once by a generation or a completion that watches it;
    // then the locks, the block copies' and the whole copy's: a copy or completion
    // under way has ended when they are taken, and none begins after them (the
    // worker tests the flag under each).
    current_->cancel = 1;
    current_->wave->RequestStop();
    { std::unique_lock copies(copyLock_); }
    { std::lock_guard lock(lock_); }
    forgotten_.push_back(std::move(current_));
}

void Undula::JoinAll() {
    for (auto& job : forgotten_)
        job->thread.join();
    forgotten_.clear();
}

__MSignal* Undula::CurrentWave() {
    std::lock_guard lock(lock_);
    if (request_ == nullptr || request_->kind < 0 || request_->kind >= WaveformKindCount)
        return nullptr;
    return WaveFor(request_->kind, extension_.mode, modulationRecord_.mode, shape_);
}

__MSignal* Undula::KindWave() {
    std::lock_guard lock(lock_);
    if (request_ == nullptr || request_->kind < 0 || request_->kind >= WaveformKindCount)
        return nullptr;
    return waves_[request_->kind].get();
}

__MSignal* Undula::WaveFor(int32_t kind, int32_t mode, int32_t modulation,
                           const UndulaShape& shape) {
    if (modulation != ModulationOff)
        return &modulation_;
    if (mode == ExtensionSweep)
        return &sweep_;
    if (mode == ExtensionBurst)
        return &burst_;
    if (ShapedPeriodic::AppliesTo(shape, kind))
        return &shaped_;
    if (shape.mode == ShapePrbs && kind == KindNoise)
        return &prbs_;
    return waves_[kind].get();
}

int32_t Undula::SetExtension(const UndulaExtension* extension) {
    UndulaExtension copy{};
    if (extension != nullptr) {
        copy = *extension;
        if (copy.size != static_cast<int32_t>(sizeof(UndulaExtension)) ||
            (copy.mode != ExtensionOff && copy.mode != ExtensionSweep &&
             copy.mode != ExtensionBurst))
            return -1;
    }
    std::lock_guard lock(lock_);
    extension_ = copy;
    return 1;
}

int32_t Undula::ExtensionResult(UndulaExtensionResult* result) {
    if (result == nullptr || result->size != static_cast<int32_t>(sizeof(UndulaExtensionResult)))
        return -1;
    std::lock_guard waveLock(waveLock_);
    *result = report_;
    result->size = static_cast<int32_t>(sizeof(UndulaExtensionResult));
    return 1;
}

int32_t Undula::SetModulation(const UndulaModulation* modulation) {
    UndulaModulation copy{};
    if (modulation != nullptr) {
        copy = *modulation;
        if (copy.size != static_cast<int32_t>(sizeof(UndulaModulation)) ||
            copy.mode < ModulationOff || copy.mode > ModulationPwm)
            return -1;
    }
    std::lock_guard lock(lock_);
    modulationRecord_ = copy;
    return 1;
}

int32_t Undula::ModulationResult(UndulaModulationResult* result) {
    if (result == nullptr || result->size != static_cast<int32_t>(sizeof(UndulaModulationResult)))
        return -1;
    std::lock_guard waveLock(waveLock_);
    *result = modulationReport_;
    result->size = static_cast<int32_t>(sizeof(UndulaModulationResult));
    return 1;
}

int32_t Undula::SetShape(const UndulaShape* shape) {
    UndulaShape copy{};
    if (shape != nullptr) {
        copy = *shape;
        const auto edge = [](double seconds) { return seconds >= 0 && std::isfinite(seconds); };
        bool valid = copy.size == static_cast<int32_t>(sizeof(UndulaShape));
        switch (copy.mode) {
        case ShapeOff:
            break;
        case ShapeRamp:
            valid = valid && copy.symmetry >= 0 && copy.symmetry <= 100;
            break;
        case ShapeSquareDuty:
            valid = valid && copy.dutyCycle > 0 && copy.dutyCycle < 100;
            break;
        case ShapePulseEdges:
            valid = valid && edge(copy.leadingEdge) && edge(copy.trailingEdge);
            break;
        case ShapePrbs:
            valid =
                valid && copy.prbsOrder >= ShapeLowestOrder && copy.prbsOrder <= ShapeHighestOrder;
            break;
        default:
            valid = false;
            break;
        }
        if (!valid)
            return -1;
    }
    std::lock_guard lock(lock_);
    shape_ = copy;
    return 1;
}

int32_t Undula::ShapeResult(UndulaShapeResult* result) {
    if (result == nullptr || result->size != static_cast<int32_t>(sizeof(UndulaShapeResult)))
        return -1;
    std::lock_guard waveLock(waveLock_);
    *result = shapeReport_;
    result->size = static_cast<int32_t>(sizeof(UndulaShapeResult));
    return 1;
}

int32_t Undula::Query(int32_t code, void* data) {
    const undulan::ModuleInfo& module = undulan::Module();
    switch (code) {
    case QueryMajor:
    case QueryMinor:
    case QueryBuild:
    case QueryRevision: {
        if (data == nullptr)
            return -1;
        const uint16_t values[] = {module.major, module.minor, module.build, module.revision};
        *static_cast<int32_t*>(data) = values[code - QueryMajor];
        return 1;
    }
    case QueryPath:
    case QueryFileName:
        if (data == nullptr)
            return -1;
        *static_cast<const char**>(data) = code == QueryPath ? module.path : module.fileName;
        return 1;
    case QuerySetRequest: {
        if (data == nullptr)
            return -1;
        std::lock_guard lock(lock_);
        request_ = static_cast<UndulaRequest*>(data);
        return 1;
    }
    case QuerySetExtension:
        return SetExtension(static_cast<const UndulaExtension*>(data));
    case QueryExtensionResult:
        return ExtensionResult(static_cast<UndulaExtensionResult*>(data));
    case QuerySetShape:
        return SetShape(static_cast<const UndulaShape*>(data));
    case QueryShapeResult:
        return ShapeResult(static_cast<UndulaShapeResult*>(data));
    case QuerySetModulation:
        return SetModulation(static_cast<const UndulaModulation*>(data));
    case QueryModulationResult:
        return ModulationResult(static_cast<UndulaModulationResult*>(data));
    default:
        break;
    }

    {
        std::lock_guard lock(lock_);
        if (request_ == nullptr)
            return -1;
    }
    switch (code) {
    case QueryWait:
        done_.Wait();
        return 1;
    case QueryAccepted:
        return 1;
    case QueryResult:
        if (data == nullptr)
            return -1;
        *static_cast<int32_t*>(data) = result_.load();
        return 1;
    default:
        break;
    }

    // The mode and the pulse option belong to the request's kind, also while a
    // sweep or burst plans with them.
    __MSignal* wave =
        code == QuerySetMode || code == QuerySetPulseOption ? KindWave() : CurrentWave();
    if (wave == nullptr || data == nullptr)
        return -1;
    std::lock_guard waveLock(waveLock_);
    switch (code) {
    case QueryPrepared:
        *static_cast<int32_t*>(data) = wave->IsPrepared() ? 1 : 0;
        return 1;
    case QuerySampleClock:
        *static_cast<double*>(data) = wave->SampleClock();
        return 1;
    case QueryLowestAllowed:
        *static_cast<int32_t*>(data) = wave->LowestAllowed();
        return 1;
    case QueryHighestAllowed:
        *static_cast<int32_t*>(data) = wave->HighestAllowed();
        return 1;
    case QueryLowestWritten:
        *static_cast<int32_t*>(data) = wave->LowestWritten();
        return 1;
    case QueryHighestWritten:
        *static_cast<int32_t*>(data) = wave->HighestWritten();
        return 1;
    case QueryPeriods:
        *static_cast<int32_t*>(data) = wave->Periods();
        return 1;
    case QueryPointsPerPeriod:
        *static_cast<double*>(data) = wave->PointsPerPeriod();
        return 1;
    case QuerySetMode:
        wave->SetMode(*static_cast<const int32_t*>(data));
        return 1;
    case QuerySetPulseOption:
        wave->SetPulseOption(*static_cast<const int32_t*>(data));
        return 1;
    default:
        return -1;
    }
}
