// Keeping freed memory in the process, so that the next large listing reuses it.
#include "app/memory_reuse.hpp"

#include <malloc.h>

namespace tarnwick {

void keep_freed_memory_for_reuse() {
#if defined(__GLIBC__)
  // Blocks up to 256 MiB come from the heap rather than from their own mappings, and up to
  // 512 MiB of free space at the heap's top is kept rather than trimmed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
#endif
}

}  // namespace tarnwick
