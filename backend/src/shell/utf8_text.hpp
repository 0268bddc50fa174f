#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// Decodes the code point starting at `bytes[index]` and moves `index` past it; for an
/// ill-formed sequence gives nothing and moves `index` past its maximal ill-formed part.
std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& index);

/// The bytes with every maximal ill-formed UTF-8 part replaced by one U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace tarnwick
