/*
 * Copies the saved settings record into the parameter model and back again. A table pairs each
 * waveform record with the settings field that holds its quality, so that both directions move the
 * five qualities in one loop over pointers to members. Loading also derives the period from the
 * frequency, replaces an unknown signal type by the constant level, and marks the signal for
 * recomputation. Saving takes the offset from the model's Offset rather than from the parameters.
 */
#include "app/board/settings_transfer.h"

namespace board {
namespace {

struct QualityKey {
    WaveformRecord record;
    int params::Settings::*field;
};

// Each entry names a settings field by pointer to member, which is read or written as
// settings.*field; a further waveform quality takes one more entry here and nothing else.
constexpr QualityKey kQualityKeys[] = {
    {WaveformRecord::Sine, &params::Settings::sinQuality},
    {WaveformRecord::Pulse, &params::Settings::impulseQuality},
    {WaveformRecord::Meander, &params::Settings::meandrQuality},
    {WaveformRecord::Triangle, &params::Settings::triangleQuality},
    {WaveformRecord::Saw, &params::Settings::sawQuality},
};

} // namespace

void CopySettingsToModel(const params::Settings& settings, ParameterModel& model) {
    model.SetSettings(ModelSettings{settings.minVolts, settings.maxVolts, settings.rLoad});
    for (const QualityKey& key : kQualityKeys) {
        model.Record(key.record).quality = settings.*key.field;
    }
    SignalParameters& p = model.Params();
    // An unknown stored type becomes the constant level, so that the SignalTypeOf lookup below
    // always gets a known type.
    p.type = IsSignalType(settings.signalType) ? settings.signalType : signal_type::Constant;
    p.amplitude = settings.amplitude;
    p.frequency = settings.frequency;
    // A zero frequency leaves the period as it was, rather than dividing by zero; 1000 Hz, for
    // example, gives a period of 0.001.
    if (settings.frequency != 0) {
        p.period = 1 / settings.frequency;
    }
    p.sampleClock = settings.frequencyD;
    p.duration = settings.duration;
    p.offset = settings.offset;
    p.blockStart = settings.blockStart;
    p.blockSize = settings.blockSize;
    p.polarity = settings.polarity;
    p.filter = settings.filterActive;
    p.playLoop = settings.playLoop;
    p.impulseOptimize = settings.impulseOptimize;
    p.sweepBurst = settings.sweepBurst;
    p.shape = settings.shape;
    p.modulation = settings.modulation;
    // The quality is the one just copied into the record of the type chosen above, so it follows
    // that type and not a stored value.
    p.quality = model.Record(SignalTypeOf(p.type).record).quality;
    p.recomputeNeeded = true;
}

void CopyModelToSettings(const ParameterModel& model, params::Settings& settings) {
    for (const QualityKey& key : kQualityKeys) {
        settings.*key.field = model.Record(key.record).quality;
    }
    const SignalParameters& p = model.Params();
    settings.signalType = p.type;
    settings.amplitude = p.amplitude;
    settings.frequency = p.frequency;
    settings.frequencyD = p.sampleClock;
    settings.duration = p.duration;
    // The offset comes from model.Offset(), not from p.offset, which CopySettingsToModel filled.
    settings.offset = model.Offset();
    settings.blockStart = p.blockStart;
    settings.blockSize = p.blockSize;
    settings.polarity = p.polarity;
    settings.filterActive = p.filter;
    settings.playLoop = p.playLoop;
    settings.impulseOptimize = p.impulseOptimize;
    settings.sweepBurst = p.sweepBurst;
    settings.shape = p.shape;
    settings.modulation = p.modulation;
}

} // namespace board
