// The one UTF-8 decoder: validity, lossy conversion with U+FFFD, and a text's length in UTF-16 code
// units.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

/// Decodes the code point starting at `bytes[index]` and moves `index` past it; for an
/// ill-formed sequence gives nothing and moves `index` past its maximal ill-formed part (at
/// least one byte), following the Unicode rules for replacement.
std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& index);

/// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view text);

/// The bytes as UTF-8, each maximal ill-formed part replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

/// The number of UTF-16 code units the text takes: one per code point, two for one above
/// U+FFFF, and one for each ill-formed part (as its U+FFFD would).
std::size_t utf16_length(std::string_view text);

}  // namespace tarnwick
