/*
 * Turns a sweep or burst plan into the lines the operator reads. The played text fills the sweep
 * or burst template with realised values, and the fit text lists the limits that exist when
 * nothing could be planned. The summary puts the mode's name before either the played text or the
 * nothing-plays text. The entered text builds a plan from the entered values, marks it planned,
 * and passes it to the summary so it reads in the same words.
 */
#include "app/params/sweep_burst_text.h"

namespace {

// A realised value (rounded to the digits shown); `unbroken` joins number and unit
// with a no-break space.
std::string Value(double value, int unitId, const TextLookup& texts, bool unbroken = false) {
    // The unit text is looked up by id, and FormatRealised rounds the value to the digits shown.
    const std::string text = FormatRealised(value, texts(unitId), texts);
    return unbroken ? WithNoBreakSpaces(text) : text;
}

} // namespace

std::string SweepBurstPlayedText(const SweepBurstPlan& plan, const TextLookup& texts,
                                 bool unbroken) {
    // A sweep or burst that could not be planned yields nothing here; SweepBurstFitText and the
    // summary cover that case.
    if (!plan.planned) {
        return {};
    }
    if (plan.mode == sweep_mode::Sweep) {
        return FillText(texts(sweep_text::SweepPlayed),
                        {Value(plan.startFrequency, text_id::Hertz, texts, unbroken),
                         Value(plan.stopFrequency, text_id::Hertz, texts, unbroken),
                         Value(plan.sweepTime, text_id::Second, texts, unbroken)});
    }
    if (plan.mode == sweep_mode::Burst) {
        return FillText(texts(sweep_text::BurstPlayed),
                        {std::to_string(plan.cycles),
                         Value(plan.burstFrequency, text_id::Hertz, texts, unbroken),
                         Value(plan.burstPeriod, text_id::Second, texts, unbroken)});
    }
    // Any other mode, Off included, plays nothing.
    return {};
}

std::string SweepBurstFitText(const SweepBurstPlan& plan, const TextLookup& texts) {
    // Only an unplanned sweep or burst gets text; Off, or anything planned, is empty.
    if (plan.mode == sweep_mode::Off || plan.planned) {
        return {};
    }
    // What would fit, in the words of the mode; a limit that does not exist (0) is
    // not mentioned.
    const bool sweep = plan.mode == sweep_mode::Sweep;
    std::string text = texts(sweep ? sweep_text::SweepDoesNotFit : sweep_text::BurstDoesNotFit);
    const auto add = [&](int id, const std::string& value) {
        text += ' ';
        text += FillText(texts(id), {value});
    };
    // Each limit is added only when positive: with longestTime 0.5 and highestFrequency 0, the
    // text is the does-not-fit line, a space and the filled time line.
    if (plan.longestTime > 0) {
        add(sweep ? sweep_text::FitsSweepTime : sweep_text::FitsBurstPeriod,
            Value(plan.longestTime, text_id::Second, texts));
    }
    if (plan.highestFrequency > 0) {
        add(sweep_text::FitsFrequency, Value(plan.highestFrequency, text_id::Hertz, texts));
    }
    // The cycles limit is told only for a burst.
    if (!sweep && plan.largestCycles > 0) {
        add(sweep_text::FitsCycles, std::to_string(plan.largestCycles));
    }
    return text;
}

std::string SweepBurstSummary(const SweepBurstPlan& plan, const TextLookup& texts, bool unbroken) {
    if (plan.mode == sweep_mode::Off) {
        return {};
    }
    const std::string name =
        texts(plan.mode == sweep_mode::Sweep ? sweep_text::ModeSweep : sweep_text::ModeBurst);
    const std::string what = plan.planned ? SweepBurstPlayedText(plan, texts, unbroken)
                                          : texts(sweep_text::NothingPlays);
    return FillText(texts(sweep_text::Summary), {name, what});
}

std::string SweepBurstEnteredText(const SweepBurst& entered, double frequency,
                                  const TextLookup& texts) {
    SweepBurstPlan shown;
    shown.mode = entered.mode;
    // Marked planned so the summary shows these values instead of the nothing-plays text; the
    // entered frequency serves as both the sweep's start and the burst's frequency.
    shown.planned = true;
    shown.startFrequency = frequency;
    shown.stopFrequency = entered.stopFrequency;
    shown.sweepTime = entered.sweepTime;
    shown.burstFrequency = frequency;
    shown.burstPeriod = entered.burstPeriod;
    shown.cycles = entered.cycles;
    return SweepBurstSummary(shown, texts);
}
