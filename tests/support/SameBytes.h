#pragma once

#include <source_location>
#include <string>
#include <string_view>

// What sets received apart from expected, for a failure message: the first
// offset where they differ, both sizes, and both sides escaped (control and
// non-ASCII bytes as \r, \n, \t or \xHH) around that offset. "" when they
// hold the same bytes.
std::string BytesDifference(std::string_view received, std::string_view expected);

// Expects received to hold exactly the bytes of expected; a difference fails
// the test at the caller's line with what (when given) and BytesDifference.
void ExpectSameBytes(std::string_view received, std::string_view expected,
                     std::string_view what = {},
                     std::source_location where = std::source_location::current());
