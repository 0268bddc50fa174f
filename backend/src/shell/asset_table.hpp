#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// One page file: its key ("/index.html") and its bytes as one Brotli stream.
struct AssetEntry {
  std::string_view key;
  const unsigned char* stored;
  std::size_t stored_size;
};

/// Extra hash sources for one document only.
struct DocumentDigests {
  std::string_view key;
  std::span<const std::string_view> digests;
};

/// The page's files, compressed into the executable when it is built; read-only static data.
struct AssetTable {
  std::span<const AssetEntry> entries;                // sorted by key, keys unique
  std::span<const std::string_view> script_digests;   // "'sha256-…'" of every script
  std::span<const DocumentDigests> document_digests;  // sorted by key
};

/// The entry stored under `key`, found by binary search; nothing when the key is absent.
const AssetEntry* find_asset_entry(const AssetTable& table, std::string_view key);

/// The served bytes of `key`: the decompressed stream, or nothing when the key is absent or
/// its stream does not decompress.
std::optional<std::string> load_asset(const AssetTable& table, std::string_view key);

/// The hash sources that belong to document `key`: the script digests, then its own.
std::vector<std::string_view> asset_digests(const AssetTable& table, std::string_view key);

}  // namespace tarnwick
