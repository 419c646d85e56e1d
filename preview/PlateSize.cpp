/*
 * Reads a width and a height around an x, accepting a field only when both parts are complete
 * positive numbers. ParsePlateSize splits the text and WholeNumber checks each part, with an empty
 * optional meaning failure throughout.
 */
#include "preview/PlateSize.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace preview {

namespace {

// A plain decimal number (digits with an optional fraction) that fills text.
std::optional<double> WholeNumber(std::string_view text) {
    // A leading digit is required, so ".5" and "-3" are refused.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    // Refuses exponents such as "1e3", which from_chars would accept.
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.')
            return std::nullopt;
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1.2.3" stops at the second point, so the end check refuses it.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<PlateSize> ParsePlateSize(std::string_view field) {
    // Split at the first x: "60x20x5" leaves "20x5" as the height, which is refused.
    std::size_t at = field.find_first_of("xX");
    if (at == std::string_view::npos)
        return std::nullopt;
    auto width = WholeNumber(field.substr(0, at));
    auto height = WholeNumber(field.substr(at + 1));
    if (!width || !height || *width <= 0.0 || *height <= 0.0)
        return std::nullopt;
    return PlateSize{*width, *height};
}

} // namespace preview
