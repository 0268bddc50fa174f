#pragma once

namespace tarnwick {

/// Whether a WebDriver session may drive this run's window.
enum class Automation { off, on };

/// On only in the automation build started with "--automation"; the release build reads no
/// arguments at all.
Automation automation_requested(int argc, char** argv);

}  // namespace tarnwick
