#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/records.hpp"

namespace tarnwick::testing {

/// Reads records back from their compact form, as the page's bridge expands them; nothing when
/// the text is not that form or does not add up (runs longer than the names, a letter that
/// names no kind, a spelled-out path for no record, details that are not one per record or a
/// type whose description is not the database's).
std::optional<std::vector<FileData>> read_compact_records(std::string_view text);

/// Reads a listing back from its compact form.
std::optional<OpenDirReturn> read_compact_listing(std::string_view text);

}  // namespace tarnwick::testing
