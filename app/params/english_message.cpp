#include "app/params/english_message.h"

#include "app/params/file_notices.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Texts whose fixed part has fewer characters than this are not looked for: they
// would match inside other words ("Да" in "Данные"). The units and prefixes have a
// pass of their own.
constexpr std::size_t kShortestFixedPart = 4;
// The file notices' kinds are numbered from 0; a number beyond them gives "".
constexpr int kFileNoticeKinds = 64;

// A text with its %1 .. %9 places: literals[0] place[0] literals[1] ... literals[n].
struct Template {
    std::vector<std::string> literals;
    std::vector<int> places; // 1 .. 9
    std::size_t fixedBytes = 0;
    std::size_t fixedCharacters = 0;
};

Template Split(std::string_view text) {
    Template split;
    std::string literal;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            split.literals.push_back(std::move(literal));
            literal.clear();
            split.places.push_back(text[i + 1] - '0');
            ++i;
        } else {
            literal += text[i];
        }
    }
    split.literals.push_back(std::move(literal));
    for (const std::string& part : split.literals) {
        split.fixedBytes += part.size();
        for (const char c : part) {
            // Characters: every byte but the continuation bytes of UTF-8.
            split.fixedCharacters += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
        }
    }
    return split;
}

struct Translation {
    Template shown;
    Template english;
};

// One piece of the message: translated already, or still in the operator's language.
struct Piece {
    std::string text;
    bool english = false;
};

// Where `shown` matches in `line`: [begin, end) and the values of its places.
struct Match {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::array<std::string, 10> values{};
};

// Matches the literals from number `k` on at `from` (the place before literal k
// ends where literal k is found). `line` is one line: a last place takes its rest.
bool MatchFrom(const Template& shown, std::string_view line, std::size_t k, std::size_t from,
               Match& match) {
    if (k == shown.literals.size()) {
        match.end = from;
        return true;
    }
    const std::string& literal = shown.literals[k];
    const int place = shown.places[k - 1];
    if (literal.empty() && k + 1 == shown.literals.size()) {
        match.values[static_cast<std::size_t>(place)] = std::string(line.substr(from));
        match.end = line.size();
        return true;
    }
    for (std::size_t at = line.find(literal, from); at != std::string_view::npos;
         at = line.find(literal, at + 1)) {
        match.values[static_cast<std::size_t>(place)] = std::string(line.substr(from, at - from));
        if (MatchFrom(shown, line, k + 1, at + literal.size(), match)) {
            return true;
        }
        if (literal.empty()) {
            break;
        }
    }
    return false;
}

std::optional<Match> Find(const Template& shown, std::string_view line) {
    Match match;
    const std::string& first = shown.literals.front();
    if (first.empty()) {
        // A text that begins with a value: the value begins the line.
        match.begin = 0;
        return MatchFrom(shown, line, 1, 0, match) ? std::optional<Match>(match) : std::nullopt;
    }
    for (std::size_t at = line.find(first); at != std::string_view::npos;
         at = line.find(first, at + 1)) {
        match.begin = at;
        if (MatchFrom(shown, line, 1, at + first.size(), match)) {
            return match;
        }
    }
    return std::nullopt;
}

// `pieces` with every match of `translation` made English; the values stay pieces
// of their own, to be translated further.
std::vector<Piece> Apply(const Translation& translation, std::vector<Piece> pieces) {
    std::vector<Piece> out;
    for (Piece& piece : pieces) {
        if (piece.english) {
            out.push_back(std::move(piece));
            continue;
        }
        std::string_view rest = piece.text;
        while (!rest.empty()) {
            const std::optional<Match> match = Find(translation.shown, rest);
            if (!match || match->end == match->begin) {
                out.push_back({std::string(rest), false});
                break;
            }
            if (match->begin > 0) {
                out.push_back({std::string(rest.substr(0, match->begin)), false});
            }
            const Template& english = translation.english;
            for (std::size_t k = 0; k < english.literals.size(); ++k) {
                if (!english.literals[k].empty()) {
                    out.push_back({english.literals[k], true});
                }
                if (k < english.places.size()) {
                    const std::string& value =
                        match->values[static_cast<std::size_t>(english.places[k])];
                    if (!value.empty()) {
                        out.push_back({value, false});
                    }
                }
            }
            rest.remove_prefix(match->end);
        }
    }
    return out;
}

// Replaces, in `text`, every `shown` unit written after a number and a blank.
void ReplaceUnit(std::string& text, const std::string& shown, const std::string& english) {
    if (shown.empty() || shown == english) {
        return;
    }
    std::size_t at = 0;
    while ((at = text.find(shown, at)) != std::string::npos) {
        const bool afterNumber =
            at >= 2 && text[at - 1] == ' ' && text[at - 2] >= '0' && text[at - 2] <= '9';
        if (afterNumber) {
            text.replace(at, shown.size(), english);
            at += english.size();
        } else {
            at += shown.size();
        }
    }
}

} // namespace

EnglishMessage::EnglishMessage(TextLookup shown, TextLookup english, int lastId)
    : shown_(std::move(shown)), english_(std::move(english)), lastId_(lastId) {}

std::string EnglishMessage::Translate(std::string_view message) const {
    if (!shown_ || !english_) {
        return std::string(message);
    }
    std::vector<Translation> translations;
    const auto add = [&](const std::string& shown, const std::string& english) {
        if (shown.empty() || english.empty() || shown == english) {
            return;
        }
        Translation translation{Split(shown), Split(english)};
        if (translation.shown.fixedCharacters >= kShortestFixedPart &&
            translation.shown.places.size() == translation.english.places.size()) {
            translations.push_back(std::move(translation));
        }
    };
    for (int id = 1; id <= lastId_; ++id) {
        add(shown_(id), english_(id));
    }
    // The operator's language is the one whose texts differ from English.
    const bool shownIsEnglish = translations.empty();
    if (shownIsEnglish) {
        return std::string(message);
    }
    for (int kind = 0; kind < kFileNoticeKinds; ++kind) {
        const auto notice = static_cast<params::FileNotice>(kind);
        add(params::FileNoticeText(notice, false, "%1", "%2"),
            params::FileNoticeText(notice, true, "%1", "%2"));
    }
    std::stable_sort(translations.begin(), translations.end(),
                     [](const Translation& a, const Translation& b) {
                         return a.shown.fixedBytes > b.shown.fixedBytes;
                     });

    // Line by line: a value never spans a line end.
    std::string out;
    std::size_t start = 0;
    while (start <= message.size()) {
        const std::size_t end = std::min(message.find('\n', start), message.size());
        std::vector<Piece> pieces{{std::string(message.substr(start, end - start)), false}};
        for (const Translation& translation : translations) {
            pieces = Apply(translation, std::move(pieces));
        }
        for (const Piece& piece : pieces) {
            out += piece.text;
        }
        if (end == message.size()) {
            break;
        }
        out += '\n';
        start = end + 1;
    }

    // The units of the values: prefixed first.
    static constexpr int kPrefixes[] = {text_id::PrefixNano,  text_id::PrefixMicro,
                                        text_id::PrefixMilli, text_id::PrefixKilo,
                                        text_id::PrefixMega,  text_id::PrefixGiga};
    static constexpr int kUnits[] = {text_id::Volt, text_id::Second, text_id::Hertz};
    for (const int unit : kUnits) {
        for (const int prefix : kPrefixes) {
            ReplaceUnit(out, shown_(prefix) + shown_(unit), english_(prefix) + english_(unit));
        }
    }
    for (const int unit : kUnits) {
        ReplaceUnit(out, shown_(unit), english_(unit));
    }
    return out;
}
