// The page's own origin, and the check that a message comes from it.
#include "bridge/page_origin.hpp"

#include <algorithm>
#include <cctype>

namespace tarnwick {

namespace {

// Changes only A to Z, whatever the locale, so bytes outside ASCII pass through untouched.
std::string lower_ascii(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return lowered;
}

bool is_scheme(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return false;
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
}

}  // namespace

std::string page_address(std::string_view page_path) {
  while (!page_path.empty() && page_path.front() == '/') page_path.remove_prefix(1);
  std::string address(kPageOrigin);
  address += '/';
  address += page_path;
  return address;
}

std::optional<std::string> origin_of(std::string_view address) {
  const auto separator = address.find("://");
  if (separator == std::string_view::npos) return std::nullopt;
  const std::string_view scheme = address.substr(0, separator);
  if (!is_scheme(scheme)) return std::nullopt;
  std::string_view authority = address.substr(separator + 3);
  // With no path, query or fragment the search yields npos, and substr then keeps the whole rest.
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // User information is refused because the text before an '@' can look like a host that it is
  // not.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  return lower_ascii(scheme) + "://" + lower_ascii(authority);
}

bool is_page_origin(std::string_view address) {
  const auto origin = origin_of(address);
  return origin && *origin == kPageOrigin;
}

}  // namespace tarnwick
