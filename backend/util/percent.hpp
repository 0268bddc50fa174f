// Percent-encoding of the bytes of a path in a file address, and its decoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// `path` with every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") and
/// "/" written as "%XX", as it goes into a "file://" address.
std::string percent_encoded_path(std::string_view path);

/// The bytes `text` stands for with every "%XX" decoded; nothing when a "%" is not followed by
/// two hex digits or a NUL would result.
std::optional<std::string> percent_decoded(std::string_view text);

}  // namespace tarnwick
