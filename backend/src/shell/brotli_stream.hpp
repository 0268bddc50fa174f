#pragma once

#include <optional>
#include <span>
#include <string>

namespace tarnwick {

/// Decompresses one whole Brotli stream through 4,096-byte buffers; nothing when the stream is
/// corrupt, truncated or followed by stray bytes.
std::optional<std::string> decompress_brotli(std::span<const unsigned char> stream);

}  // namespace tarnwick
