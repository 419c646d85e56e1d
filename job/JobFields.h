#pragma once

#include <array>
#include <string>
#include <string_view>

namespace job {

// The five job fields that the CAM program hands over with a job, in this
// order: size, driver, plate size, vise, diameter. Process-wide, empty at
// start; ParseJobFields replaces all five at once. Used on the user-interface
// thread only.
inline constexpr int kJobFieldCount = 5;
// Each field holds at most this many characters; longer ones keep their first
// kJobFieldMaxLength characters.
inline constexpr std::size_t kJobFieldMaxLength = 259;

using JobFieldArray = std::array<std::string, kJobFieldCount>;

// The current fields (index 0 = size ... 4 = diameter).
const JobFieldArray& JobFields();

// Splits text at single space characters into the five fields: two spaces in
// a row give an empty field, a TAB stays part of its field, nothing is trimmed
// and whatever follows the fifth field is dropped.
void ParseJobFields(std::string_view text);

// The same split, without touching the process-wide fields.
JobFieldArray SplitJobFields(std::string_view text);

} // namespace job
