#pragma once

#include "nc/NcWord.h"

namespace nc {

// A word's value read as a decimal number: optional sign, digits, optional
// fraction, optional exponent, up to the first character that cannot continue
// it; an empty or non-numeric value is 0. Independent of the locale, and
// correctly rounded: the common short values are computed exactly here, the
// rest by the platform's leading-number reader.
double NcValue(const NcWord& word);

// The same, and number tells whether the value is a number as the machine
// reads it (IsNumberText), found on the way.
double NcValue(const NcWord& word, bool& number);

// Whether value is a number as the machine reads it: an optional sign,
// digits with at most one point, and at least one digit; nothing else.
bool IsNumberText(const char* value);

} // namespace nc
