#pragma once

#include <string>
#include <string_view>

// What sets received apart from expected, for a failure message: the first
// offset where they differ, both sizes, and both sides escaped (control and
// non-ASCII bytes as \r, \n, \t or \xHH) around that offset. "" when they
// hold the same bytes.
std::string BytesDifference(std::string_view received, std::string_view expected);

// Expects received to hold exactly the bytes of expected; a difference fails
// the test at the caller's line with what (when given) and BytesDifference.
// The caller's file and line come from the compiler's built-ins, which both
// g++ and clang (whose standard library lacks std::source_location here)
// fill in at the call.
void ExpectSameBytes(std::string_view received, std::string_view expected,
                     std::string_view what = {}, const char* file = __builtin_FILE(),
                     int line = __builtin_LINE());
