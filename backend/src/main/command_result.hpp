#pragma once

#include <variant>

#include "lib/result.hpp"

namespace tarnwick {

/// What every command handler returns: its success value or an error message text.
template <class T>
using CommandResult = Result<T>;

/// The success value of a command that answers with no value (JSON null).
using NoValue = std::monostate;

}  // namespace tarnwick
