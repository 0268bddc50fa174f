#pragma once

#include "core/command_call.hpp"

namespace tarnwick {

/// The one command handler: selects a command by its exact name and hands it to `tasks`, where
/// it reads its arguments, runs and answers the call through its reply, turning results and
/// errors into the texts the page receives; an unknown name is refused at once.
void dispatch_command(CommandCall call, TaskSpawner& tasks);

}  // namespace tarnwick
