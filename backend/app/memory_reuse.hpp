// Keeping freed memory in the process, so that the next large listing reuses it.
#pragma once

namespace tarnwick {

/// Keeps freed memory in the process for the next large answer instead of handing it back to
/// the system at once. A listing of a big directory builds tens of megabytes of records and
/// JSON; getting fresh pages from the kernel for each one costs more than building them.
void keep_freed_memory_for_reuse();

}  // namespace tarnwick
