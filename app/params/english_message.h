#pragma once
// A message the program made in the operator's language, said again in English, for
// a reader who does not share that language (a remote client's error queue, whose
// texts are English whatever the front panel shows).
//
// Messages are made of the text table's texts: as they are, with values put in
// their %1 .. %9 places (FillText), several joined on lines, and values written
// with a unit and its prefix (FormatValue). The translation finds each text of the
// operator's language in the message, longest first, and puts its English text in
// its place with the same values; then the units of the values left (" 1.5 кГц" ->
// " 1.5 kHz"). What matches no text stays as it is (a file name, a library's
// reason). Besides the text table, the notices about the program's own files
// (file_notices.h) are known.

#include "app/params/format_value.h"

#include <string>
#include <string_view>

class EnglishMessage {
public:
    // `shown`: texts by number in the operator's language; `english`: the same in
    // English. Text numbers 1 .. `lastId` are looked at.
    EnglishMessage(TextLookup shown, TextLookup english, int lastId);

    // `message` in English; as it is when the two lookups agree (English shown).
    std::string Translate(std::string_view message) const;

private:
    TextLookup shown_;
    TextLookup english_;
    int lastId_;
};
