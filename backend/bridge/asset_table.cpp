// The packed page files: lookup by key and Brotli decompression.
#include "bridge/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace tarnwick {

namespace {

// The size of both the input and the output buffer, so memory beyond the result stays fixed
// however large the stream is.
constexpr std::size_t kBufferSize = 4096;

// Lets unique_ptr free the decoder on every way out of decompress_brotli, the early failures
// included.
struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

const AssetEntry* find_asset_entry(const AssetTable& table, std::string_view key) {
  // A binary search, so the table's entries must be sorted by key in string_view order; in an
  // unsorted table existing keys could be missed.
  const auto found = std::lower_bound(
      table.entries.begin(), table.entries.end(), key,
      [](const AssetEntry& entry, std::string_view wanted) { return entry.key < wanted; });
  // lower_bound gives the first key not less than the wanted one, which may be a different key,
  // hence the comparison.
  if (found == table.entries.end() || found->key != key) return nullptr;
  return &*found;
}

std::optional<std::string> load_asset(const AssetTable& table, std::string_view key) {
  const AssetEntry* entry = find_asset_entry(table, key);
  if (entry == nullptr) return std::nullopt;
  // An empty result therefore means either no such key or a stored stream that does not
  // decompress; callers cannot tell the two apart.
  return decompress_brotli({entry->stored, entry->stored_size});
}

std::optional<std::string> decompress_brotli(std::span<const unsigned char> stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::string result;
  result.reserve(stream.size());
  std::array<std::uint8_t, kBufferSize> input;
  std::array<std::uint8_t, kBufferSize> output;
  std::size_t consumed = 0;
  while (true) {
    // A stream of 5000 bytes is fed as 4096 and then 904. An empty one gives a chunk of 0 and ends
    // below as truncated.
    const std::size_t chunk = std::min(kBufferSize, stream.size() - consumed);
    std::copy_n(stream.data() + consumed, chunk, input.data());
    const std::uint8_t* next_in = input.data();
    std::size_t available_in = chunk;
    BrotliDecoderResult status;
    // Repeats with an emptied output buffer while the decoder has more to write, because one input
    // chunk can expand to far more than 4096 bytes. next_in and available_in carry over between
    // the rounds.
    do {
      std::uint8_t* next_out = output.data();
      std::size_t available_out = output.size();
      status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out,
                                             &next_out, nullptr);
      result.append(reinterpret_cast<const char*>(output.data()), output.size() - available_out);
    } while (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    // Counts only what the decoder took; bytes it left are not part of the stream it finished.
    consumed += chunk - available_in;

    if (status == BROTLI_DECODER_RESULT_SUCCESS) {
      // Bytes after the end of the compressed stream make the whole entry invalid.
      if (consumed != stream.size()) return std::nullopt;
      return result;
    }
    if (status == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
    // The decoder wants more input: a stream that ends here is truncated.
    if (consumed == stream.size()) return std::nullopt;
  }
}

}  // namespace tarnwick
