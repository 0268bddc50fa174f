// The system's description of an error number, with its number, as the page and standard error show
// it.
#include "util/os_error.hpp"

#include <cstring>

namespace tarnwick {

std::string os_error_text(int error_number) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not live in the buffer.
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace tarnwick
