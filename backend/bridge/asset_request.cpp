// Serving a request address from the packed page files: the lookup, its fallbacks and the
// content types.
#include "bridge/asset_request.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "bridge/page_origin.hpp"
#include "util/utf8.hpp"

namespace tarnwick {

namespace {

int hex_value(char c) {
  // Gives 0 to 15, or -1 for any other character, which percent_decode uses to tell a real escape
  // from a plain "%".
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Only the text is lowered, so `prefix` must be given in lower case. The cast keeps bytes
    // above 127 from reaching tolower as negative values, which is undefined.
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// True for bytes that are plainly an HTML document: optional BOM and blanks, then a doctype,
// or an <html> element.
bool looks_like_html(std::string_view bytes) {
  // The BOM is removed first because it can only stand at the very start, ahead of the blanks.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  while (!bytes.empty() && std::isspace(static_cast<unsigned char>(bytes.front()))) {
    bytes.remove_prefix(1);
  }
  return starts_with_ignoring_case(bytes, "<!doctype html") ||
         starts_with_ignoring_case(bytes, "<html");
}

struct ExtensionType {
  std::string_view extension;
  std::string_view content_type;
};

// The size must equal the number of rows: a spare row would hold an empty extension, which every
// name ends with, and give an empty type. The comparison is case-sensitive, and the leading dot
// keeps ".js" from matching "a.mjs".
constexpr std::array<ExtensionType, 12> kExtensionTypes{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".json", "application/json"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".txt", "text/plain"},
    {".wasm", "application/wasm"},
}};

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // i + 2 must still be inside the text, so a cut-off "%4" at the end is copied as it is. "%41"
    // gives 4 * 16 + 1 = 65, the letter A.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      // Skips the two digits, so the result is not decoded again: "%2541" becomes "%41".
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  // Repaired only once all bytes are together, since one character may span several escapes, as
  // "%C3%A9" does.
  return to_utf8_lossy(bytes);
}

std::string asset_path(std::string_view address) {
  std::string_view path;
  if (address.starts_with(kPageOrigin)) {
    const std::string_view rest = address.substr(kPageOrigin.size());
    // "tarnwick://localhostother/" is another host, not a path of ours.
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') {
      // Cut before decoding, so an escaped "%3F" stays part of the name instead of starting a
      // query.
      path = rest.substr(0, rest.find_first_of("?#"));
    }
  }
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (decoded.empty()) return "index.html";
  // Drops the leading "/". A non-empty path has one, because `rest` either starts with it or is
  // cut to nothing at "?" or "#".
  return decoded.substr(1);
}

std::string asset_key(std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  std::string key = "/";
  key += path;
  return key;
}

Result<FoundAsset> find_asset(const AssetTable& table, std::string_view path,
                              const ErrorLineSink& errors) {
  std::string key = asset_key(path);
  // load_asset also gives nothing for an entry that does not decompress, so such an entry goes on
  // to the fallbacks like a missing one.
  if (auto bytes = load_asset(table, key)) {
    return Result<FoundAsset>::success({std::move(key), std::move(*bytes)});
  }
  std::string line = "Asset `";
  line += path;
  line += "` not found; fallback to ";
  line += path;
  line += ".html";
  errors(line);

  // Tried in this order: "about" looks for "/about.html", then "/about/index.html", then
  // "/index.html". With the last in the table and readable, an unknown path gets the start page
  // and not an error.
  const std::string fallbacks[] = {asset_key(std::string(path) + ".html"),
                                   asset_key(std::string(path) + "/index.html"),
                                   asset_key("index.html")};
  for (const std::string& fallback : fallbacks) {
    if (auto bytes = load_asset(table, fallback)) {
      return Result<FoundAsset>::success({fallback, std::move(*bytes)});
    }
  }
  return Result<FoundAsset>::failure("asset `" + std::string(path) + "` not found");
}

std::string_view asset_content_type(std::string_view bytes, std::string_view path,
                                    std::string_view served_key) {
  // Looking at the bytes comes first because of the fallbacks: a missing "x.js" answered with the
  // start page must be labelled HTML, not script.
  if (looks_like_html(bytes)) return "text/html";
  // The requested name is tried against all extensions before the served key, which helps when the
  // request has none: "about" served from "/about.html".
  for (const std::string_view name : {path, served_key}) {
    for (const ExtensionType& known : kExtensionTypes) {
      if (ends_with(name, known.extension)) return known.content_type;
    }
  }
  return "application/octet-stream";
}

Result<AssetResponse> serve_asset(const AssetTable& table, std::string_view address,
                                  const ErrorLineSink& errors) {
  const std::string path = asset_path(address);
  auto found = find_asset(table, path, errors);
  if (!found.ok()) return Result<AssetResponse>::failure(found.error());
  AssetResponse response;
  // The type is worked out before the next statement moves the bytes out of `found`.
  response.content_type =
      std::string(asset_content_type(found.value().bytes, path, found.value().key));
  response.body = std::move(found).value().bytes;
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kPageOrigin));
  return Result<AssetResponse>::success(std::move(response));
}

}  // namespace tarnwick
