// Feeds arbitrary bytes as a request address under the page scheme through address-to-key and
// the lookup with its fallbacks, against the program's own page and the bridge tests' small
// page. Checks that every request is served one of the table's own files, the first of the
// fallbacks that exists, with one standard-error line exactly when the first lookup missed.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/asset_request.hpp"
#include "bridge/asset_table.hpp"
#include "bridge/page_origin.hpp"
#include "util/utf8.hpp"

namespace tarnwick {

/// The bridge tests' page, packed by the build like the program's own.
const AssetTable& fixture_assets();

namespace fuzzing {

namespace {

void require(bool holds, std::string_view what, std::string_view address) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_asset: %.*s\n  address: %.*s\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(address.size()), address.data());
  std::abort();
}

void check_request(const AssetTable& table, std::string_view address) {
  const std::string path = asset_path(address);
  require(is_valid_utf8(path), "the asset path is valid UTF-8", address);
  const std::string candidates[] = {asset_key(path), asset_key(path + ".html"),
                                    asset_key(path + "/index.html"), asset_key("index.html")};
  for (const std::string& key : candidates) {
    require(key.starts_with('/'), "a key begins with \"/\"", address);
  }

  std::vector<std::string> lines;
  auto served =
      serve_asset(table, address, [&](std::string_view line) { lines.emplace_back(line); });
  require(served.ok(), "a table holding /index.html serves every address", address);

  // The first candidate the table holds is the one served, byte for byte.
  const std::string* expected = nullptr;
  for (const std::string& key : candidates) {
    if (find_asset_entry(table, key) != nullptr) {
      expected = &key;
      break;
    }
  }
  require(expected != nullptr, "the document is among the candidates", address);
  const auto bytes = load_asset(table, *expected);
  require(bytes && served.value().body == *bytes, "the body is the table's file", address);

  const bool missed = expected != &candidates[0];
  require(lines.size() == (missed ? 1u : 0u), "one error line exactly when the path missed",
          address);
  if (missed) {
    require(lines[0] == "Asset `" + path + "` not found; fallback to " + path + ".html",
            "the error line names the path", address);
  }
  require(!served.value().content_type.empty(), "a content type is always given", address);
  if (expected->ends_with(".html")) {
    require(served.value().content_type == "text/html", "a document is sent as text/html", address);
  }
  require(served.value().headers.size() == 1 &&
              served.value().headers[0].first == "Access-Control-Allow-Origin" &&
              served.value().headers[0].second == kPageOrigin,
          "the one header names the page's origin", address);
}

}  // namespace

}  // namespace fuzzing

}  // namespace tarnwick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The bytes as a whole address, and as what follows the page's origin.
  const std::string under_origin = std::string(tarnwick::kPageOrigin) + std::string(bytes);
  for (const tarnwick::AssetTable* table :
       {&tarnwick::embedded_assets(), &tarnwick::fixture_assets()}) {
    tarnwick::fuzzing::check_request(*table, bytes);
    tarnwick::fuzzing::check_request(*table, under_origin);
  }
  return 0;
}
