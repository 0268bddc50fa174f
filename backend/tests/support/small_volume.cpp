// Mounting and unmounting the small tmpfs volume of one test, and making it read-only.
#include "tests/support/small_volume.hpp"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tarnwick::testing {

// Mounts a tmpfs on a freshly made folder and undoes both steps on destruction. A step that fails
// leaves its reason in failure_ and ends the constructor early, so the destructor goes by mounted_
// and path_ to undo only what was done.
SmallVolume::SmallVolume(const std::string& options) : options_(options) {
  char folder[] = "/tmp/tarnwick-volume-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    failure_ = std::string("cannot make a mount point: ") + std::strerror(errno);
    return;
  }
  path_ = folder;
  if (mount("tmpfs", path_.c_str(), "tmpfs", 0, options_.c_str()) != 0) {
    failure_ =
        "mounting a tmpfs was refused (" + std::string(std::strerror(errno)) + "); it needs root";
    return;
  }
  mounted_ = true;
}

SmallVolume::~SmallVolume() {
  // MNT_DETACH takes the mount away even while something in it is still open, so rmdir then finds
  // the bare folder.
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  if (!path_.empty()) rmdir(path_.c_str());
}

bool SmallVolume::set_read_only(bool read_only) {
  return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | (read_only ? MS_RDONLY : 0),
               options_.c_str()) == 0;
}

}  // namespace tarnwick::testing
