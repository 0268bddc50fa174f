#pragma once

#include <webkit2/webkit2.h>

#include "main/app_config.hpp"

namespace tarnwick::gtk {

/// Lets a WebDriver session drive `view`: automation allowed on `context`, and every browsing
/// context the session asks for answered with `view`.
void allow_automation(WebKitWebContext* context, WebKitWebView* view, const PackageInfo& package);

}  // namespace tarnwick::gtk
