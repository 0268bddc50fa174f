#pragma once

#include "shell/asset_table.hpp"

namespace tarnwick {

/// The page's files as built into this executable (generated from the page's build output).
const AssetTable& embedded_assets();

}  // namespace tarnwick
