// Serving a request address from the packed page files: the lookup, its fallbacks and the
// content types.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/asset_table.hpp"
#include "util/result.hpp"

namespace tarnwick {

/// Where the one-line diagnostics of asset serving go (standard error in the program).
using ErrorLineSink = std::function<void(std::string_view line)>;

/// The asset path that a request address names: the decoded path without its leading "/",
/// without query, fragment and one final "/"; "index.html" for the bare origin or a foreign one.
std::string asset_path(std::string_view address);

/// The table key of an asset path: the path with a "/" in front unless it has one.
std::string asset_key(std::string_view path);

/// Decodes %XX escapes (others stay as they are) and replaces invalid UTF-8 with U+FFFD.
std::string percent_decode(std::string_view text);

/// One asset found for a path: the key it was served from and its bytes.
struct FoundAsset {
  std::string key;
  std::string bytes;
};

/// Looks up `path`, then path.html, path/index.html and index.html, writing the miss line to
/// `errors` when the first lookup fails; the error text when none is found.
Result<FoundAsset> find_asset(const AssetTable& table, std::string_view path,
                              const ErrorLineSink& errors);

/// The content type of served bytes: sniffed where recognisable (a document), else from the
/// extension of the requested path, else from that of the key actually served.
std::string_view asset_content_type(std::string_view bytes, std::string_view path,
                                    std::string_view served_key);

/// What a request under the page scheme is answered with.
struct AssetResponse {
  std::string body;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
};

/// Answers a request address from the table, with the fallbacks and the cross-origin header.
Result<AssetResponse> serve_asset(const AssetTable& table, std::string_view address,
                                  const ErrorLineSink& errors);

}  // namespace tarnwick
