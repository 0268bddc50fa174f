// The page scheme in WebKit, whose requests are answered from the packed page files.
#pragma once

#include <webkit2/webkit2.h>

#include "bridge/asset_table.hpp"

namespace tarnwick::gtk {

/// Answers every request under the page scheme from `assets`, for the life of the process.
void serve_assets(WebKitWebContext* context, const AssetTable& assets);

}  // namespace tarnwick::gtk
