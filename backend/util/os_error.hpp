// The system's description of an error number, with its number, as the page and standard error show
// it.
#pragma once

#include <string>

namespace tarnwick {

/// The system's description of an error number followed by " (os error N)".
std::string os_error_text(int error_number);

}  // namespace tarnwick
