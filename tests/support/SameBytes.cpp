/*
 * Compares two byte strings and describes only the neighbourhood of their first difference, so
 * long inputs do not flood a failure message. ExpectSameBytes calls BytesDifference, which cuts
 * one window by offset and has Side render it for both strings. An empty result stands for
 * equality.
 */
#include "support/SameBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

// Bytes shown on each side of the first difference.
constexpr std::size_t kContext = 160;

// A byte's escape when it has a name of its own, else nullptr.
const char* NamedEscape(unsigned char c) {
    switch (c) {
    case '\r':
        return "\\r";
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\\':
        return "\\\\";
    default:
        return nullptr;
    }
}

std::string Escaped(std::string_view bytes) {
    std::string text;
    char hex[5];
    // As unsigned char a byte from 0x80 up stays positive, so 0xC3 prints as \xC3 and fits in hex.
    for (unsigned char c : bytes) {
        if (const char* named = NamedEscape(c)) {
            text += named;
        } else if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    return text;
}

std::string Side(std::string_view bytes, std::size_t from, std::size_t to) {
    // substr throws when its start lies past the end, while a length beyond the end is merely cut
    // short.
    from = std::min(from, bytes.size());
    std::string text = from > 0 ? "..." : "";
    text += Escaped(bytes.substr(from, to - from));
    if (to < bytes.size())
        text += "...";
    return text;
}

} // namespace

std::string BytesDifference(std::string_view received, std::string_view expected) {
    if (received == expected)
        return "";
    // The form with four iterators stops at the shorter end, so a pure prefix of three bytes gives
    // offset 3.
    const auto differing =
        std::mismatch(received.begin(), received.end(), expected.begin(), expected.end()).first;
    const std::size_t offset = static_cast<std::size_t>(differing - received.begin());
    const std::size_t from = offset > kContext ? offset - kContext : 0;
    // At offset 200 the window runs from 40 to 360.
    const std::size_t to = offset + kContext;
    return "bytes differ from offset " + std::to_string(offset) + " (received " +
           std::to_string(received.size()) + " bytes, expected " + std::to_string(expected.size()) +
           ")\n  received: " + Side(received, from, to) +
           "\n  expected: " + Side(expected, from, to);
}

void ExpectSameBytes(std::string_view received, std::string_view expected, std::string_view what,
                     const char* file, int line) {
    const std::string difference = BytesDifference(received, expected);
    if (difference.empty())
        return;
    ADD_FAILURE_AT(file, line) << (what.empty() ? "" : std::string(what) + ": ") << difference;
}
