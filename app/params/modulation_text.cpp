/*
 * Turns a ModulationPlan, or the values as entered, into the operator's sentences.
 * ModulationPlayedText fills the played template of the plan's mode. ModulationSummary puts that
 * text, or the sweep texts' nothing-plays note, into the shared summary template under the
 * modulation's name. ModulationFitText adds the limits the planner found, and
 * ModulationEnteredText builds a plan from the entered values and passes it through the summary.
 */
#include "app/params/modulation_text.h"

#include "app/params/sweep_burst.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Unbroken(const std::string& text, bool unbroken) {
    return unbroken ? WithNoBreakSpaces(text) : text;
}

// A realised value with its unit (rounded to the digits shown).
std::string Value(double value, int unitId, const TextLookup& texts, bool unbroken) {
    return Unbroken(FormatRealised(value, texts(unitId), texts), unbroken);
}

// A share or an angle with one decimal: "80.0 %", "90.0°".
std::string Decimal(double value, const char* unit, bool unbroken) {
    char text[64];
    // A value that is not finite prints as 0.0; snprintf cuts anything longer than the buffer.
    std::snprintf(text, sizeof text, "%.1f%s", std::isfinite(value) ? value : 0.0, unit);
    return Unbroken(text, unbroken);
}

} // namespace

std::string ModulationModeName(int mode, const TextLookup& texts) {
    if (mode < modulation_mode::Am || mode > modulation_mode::Pwm) {
        return {};
    }
    // The mode names follow one another from ModeAm in mode order, so Fm (2) gives text 357 + 2 -
    // 1 = 358.
    return texts(modulation_text::ModeAm + mode - modulation_mode::Am);
}

std::string ModulationPlayedText(const ModulationPlan& plan, const TextLookup& texts,
                                 bool unbroken) {
    if (!plan.planned) {
        return {};
    }
    // The carrier and the modulating frequency are formatted once for every mode; FSK places them
    // differently (carrier, hop, rate).
    const std::string carrier = Value(plan.carrier, text_id::Hertz, texts, unbroken);
    const std::string modulating = Value(plan.modulating, text_id::Hertz, texts, unbroken);
    switch (plan.mode) {
    case modulation_mode::Am:
        // The suppressed flag picks the other AM template; the depth is a share with one decimal,
        // not a rounded realised value.
        return FillText(texts(plan.suppressed ? modulation_text::AmSuppressedPlayed
                                              : modulation_text::AmPlayed),
                        {Decimal(plan.depth, " %", unbroken), modulating, carrier});
    case modulation_mode::Fm:
        return FillText(
            texts(modulation_text::FmPlayed),
            {Value(plan.deviation, text_id::Hertz, texts, unbroken), modulating, carrier});
    case modulation_mode::Pm:
        return FillText(texts(modulation_text::PmPlayed),
                        {Decimal(plan.deviation, "\xC2\xB0", unbroken), modulating, carrier});
    case modulation_mode::Fsk:
        return FillText(texts(modulation_text::FskPlayed),
                        {carrier, Value(plan.hop, text_id::Hertz, texts, unbroken), modulating});
    case modulation_mode::Pwm:
        return FillText(
            texts(modulation_text::PwmPlayed),
            {Value(plan.deviation, text_id::Second, texts, unbroken), modulating, carrier});
    default:
        return {};
    }
}

std::string ModulationFitText(const ModulationPlan& plan, const TextLookup& texts) {
    // Only a plan with a mode on that could not be planned gets a fit text; each limit is added
    // only when the planner set it above 0, the highest frequency through the sweep's template.
    if (plan.mode == modulation_mode::Off || plan.planned) {
        return {};
    }
    std::string text = texts(modulation_text::DoesNotFit);
    if (plan.highestFrequency > 0) {
        text += ' ';
        text += FillText(texts(sweep_text::FitsFrequency),
                         {Value(plan.highestFrequency, text_id::Hertz, texts, false)});
    }
    if (plan.lowestFrequency > 0) {
        text += ' ';
        text += FillText(texts(modulation_text::FitsModulating),
                         {Value(plan.lowestFrequency, text_id::Hertz, texts, false)});
    }
    return text;
}

std::string ModulationSummary(const ModulationPlan& plan, const TextLookup& texts, bool unbroken) {
    if (plan.mode == modulation_mode::Off) {
        return {};
    }
    // An unplanned plan still gets a summary, with the nothing-plays note in place of the played
    // text.
    const std::string what = plan.planned ? ModulationPlayedText(plan, texts, unbroken)
                                          : texts(sweep_text::NothingPlays);
    return FillText(texts(sweep_text::Summary), {texts(modulation_text::Name), what});
}

std::string ModulationEnteredText(const Modulation& entered, double frequency,
                                  const TextLookup& texts) {
    // Marking the plan planned lets ModulationPlayedText take the entered values as if they were
    // realised; fields the mode does not read stay as set or 0.
    ModulationPlan shown;
    shown.mode = entered.mode;
    shown.planned = true;
    shown.carrier = frequency;
    shown.modulating = entered.SourceOf(entered.mode).frequency;
    shown.depth = entered.amDepth;
    shown.suppressed = entered.amSuppressed;
    shown.hop = entered.fskHop;
    switch (entered.mode) {
    case modulation_mode::Fm:
        shown.deviation = entered.fmDeviation;
        break;
    case modulation_mode::Pm:
        shown.deviation = entered.pmDeviation;
        break;
    case modulation_mode::Pwm:
        // A duty deviation above 0 takes the width deviation's place: its share of
        // the carrier period.
        shown.deviation = entered.pwmDuty > 0 && frequency > 0 ? entered.pwmDuty / 100 / frequency
                                                               : entered.pwmDeviation;
        break;
    default:
        break;
    }
    return ModulationSummary(shown, texts);
}
