/*
 * Finds page files and per-document digests by binary search in tables sorted by key, and
 * decompresses a file anew on each load. Both lookups share one template, so an unsorted table
 * would make existing keys look absent.
 */
#include "shell/asset_table.hpp"

#include <algorithm>

#include "shell/brotli_stream.hpp"

namespace tarnwick {

namespace {

template <class Record>
const Record* find_by_key(std::span<const Record> records, std::string_view key) {
  const auto found = std::lower_bound(
      records.begin(), records.end(), key,
      [](const Record& record, std::string_view wanted) { return record.key < wanted; });
  // The search gives the first key not less than the wanted one, so a missing "/b" may land on
  // "/c"; the equality test rejects that.
  if (found == records.end() || found->key != key) return nullptr;
  return &*found;
}

}  // namespace

const AssetEntry* find_asset_entry(const AssetTable& table, std::string_view key) {
  return find_by_key(table.entries, key);
}

std::optional<std::string> load_asset(const AssetTable& table, std::string_view key) {
  const AssetEntry* entry = find_asset_entry(table, key);
  if (entry == nullptr) return std::nullopt;
  return decompress_brotli({entry->stored, entry->stored_size});
}

std::vector<std::string_view> asset_digests(const AssetTable& table, std::string_view key) {
  std::vector<std::string_view> digests(table.script_digests.begin(), table.script_digests.end());
  if (const DocumentDigests* own = find_by_key(table.document_digests, key)) {
    digests.insert(digests.end(), own->digests.begin(), own->digests.end());
  }
  return digests;
}

}  // namespace tarnwick
