// The packed page files (the page, and the page runtime): static tables that
// scripts/generate-asset-table.mjs writes at build time, their lookup and decompression.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

/// One page file: its key ("/index.html") and its bytes as one Brotli stream.
struct AssetEntry {
  std::string_view key;
  const unsigned char* stored;
  std::size_t stored_size;
};

/// The page's files, compressed into the executable when it is built; read-only static data
/// written by scripts/generate-asset-table.mjs.
struct AssetTable {
  std::span<const AssetEntry> entries;  // sorted by key, keys unique
};

/// The page's files as built into the program: the table generated from the page's build
/// output, linked only into the programs that carry the page.
const AssetTable& embedded_assets();

/// The entry stored under `key`, found by binary search; nothing when the key is absent.
const AssetEntry* find_asset_entry(const AssetTable& table, std::string_view key);

/// The served bytes of `key`: the decompressed stream, or nothing when the key is absent or
/// its stream does not decompress.
std::optional<std::string> load_asset(const AssetTable& table, std::string_view key);

/// Decompresses one whole Brotli stream through 4,096-byte buffers; nothing when the stream is
/// corrupt, truncated or followed by stray bytes.
std::optional<std::string> decompress_brotli(std::span<const unsigned char> stream);

}  // namespace tarnwick
