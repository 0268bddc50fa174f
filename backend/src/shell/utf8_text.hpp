#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// Decodes the code point starting at `bytes[index]` and moves `index` past it; for an
/// ill-formed sequence gives nothing and moves `index` past its maximal ill-formed part.
std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& index);

/// The number of UTF-16 code units that valid UTF-8 text takes: one per code point, two for
/// one above U+FFFF.
std::size_t utf16_length(std::string_view text);

}  // namespace tarnwick
