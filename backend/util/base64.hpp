// Base64 (the standard alphabet, with padding), the form in which a path's raw bytes cross to
// the page and back when they are not valid UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// The bytes in standard base64 with "=" padding: four characters for every three bytes.
std::string base64_encode(std::string_view bytes);

/// The bytes a standard base64 text with its padding stands for; nothing for any other text
/// (a wrong length, a character outside the alphabet, misplaced padding, or bits left over
/// that the encoder would have written as zero).
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace tarnwick
