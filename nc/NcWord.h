#pragma once

namespace nc {

// One word of a block: a run of address letters followed by a value. Both
// arrays are NUL-terminated; the widths are part of the record and fixed.
struct NcWord {
    static constexpr int kLettersSize = 4; // at most 3 letters + NUL
    static constexpr int kValueSize = 28;  // at most 27 characters + NUL

    char Letters[kLettersSize]; // upper-cased letters, "!" and "^" kept as they are
    char Value[kValueSize];     // value characters, or the contents of a quoted string
};

} // namespace nc
