// The message with which the window asks its page's web process to give back memory, known to
// both the window and the module loaded into the web process.
#pragma once

namespace tarnwick::gtk {

/// The message asking the web process to collect the page's garbage.
inline constexpr char kReleaseMemoryMessage[] = "release-memory";

}  // namespace tarnwick::gtk
