#pragma once

#include "nc/NcWord.h"

namespace nc {

// A word's value read as a decimal number: optional sign, digits, optional
// fraction, optional exponent, up to the first character that cannot continue
// it; an empty or non-numeric value is 0. Independent of the locale, and
// correctly rounded: the common short values are computed exactly here, the
// rest by the platform's leading-number reader.
double NcValue(const NcWord& word);

} // namespace nc
