#include "app/params/sweep_burst_text.h"

namespace {

std::string Value(double value, int unitId, const TextLookup& texts) {
    return FormatValue(value, texts(unitId), texts);
}

} // namespace

std::string SweepBurstPlayedText(const SweepBurstPlan& plan, const TextLookup& texts) {
    if (!plan.planned) {
        return {};
    }
    if (plan.mode == sweep_mode::Sweep) {
        return FillText(texts(sweep_text::SweepPlayed),
                        {Value(plan.startFrequency, text_id::Hertz, texts),
                         Value(plan.stopFrequency, text_id::Hertz, texts),
                         Value(plan.sweepTime, text_id::Second, texts)});
    }
    if (plan.mode == sweep_mode::Burst) {
        return FillText(texts(sweep_text::BurstPlayed),
                        {std::to_string(plan.cycles),
                         Value(plan.burstFrequency, text_id::Hertz, texts),
                         Value(plan.burstPeriod, text_id::Second, texts)});
    }
    return {};
}

std::string SweepBurstFitText(const SweepBurstPlan& plan, const TextLookup& texts) {
    if (plan.mode == sweep_mode::Off || plan.planned) {
        return {};
    }
    return FillText(texts(sweep_text::NothingFits),
                    {Value(plan.longestTime, text_id::Second, texts),
                     Value(plan.highestFrequency, text_id::Hertz, texts),
                     std::to_string(plan.largestCycles)});
}
