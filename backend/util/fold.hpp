// Folding text for matching that ignores case and accents.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

/// Appends `text` to `out` folded for matching: each code point that decodes is replaced by
/// its compatibility decomposition without combining marks, in lower case ("É" becomes "e",
/// "ﬁ" becomes "fi", "Σ" and "ς" both "σ"); ASCII takes a fast path; each ill-formed part is
/// copied unchanged, so text that is not UTF-8 still folds what decodes.
void append_folded(std::string& out, std::string_view text);

/// The folded form of `text`, as append_folded writes it.
std::string fold_text(std::string_view text);

}  // namespace tarnwick
