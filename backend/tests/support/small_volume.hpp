// A small file system of its own (tmpfs) mounted for one test: a full disk and another volume
// made real.
#pragma once

#include <string>

namespace tarnwick::testing {

/// A tmpfs of `options` (e.g. "size=1m") mounted on a fresh folder for the life of the object;
/// mounting needs root, and a test skips when it is refused.
class SmallVolume {
 public:
  explicit SmallVolume(const std::string& options);
  ~SmallVolume();
  SmallVolume(const SmallVolume&) = delete;
  SmallVolume& operator=(const SmallVolume&) = delete;

  /// Whether the volume is mounted; when not, why (for the skip message).
  bool mounted() const { return mounted_; }
  const std::string& failure() const { return failure_; }
  /// The folder it is mounted on.
  const std::string& path() const { return path_; }
  /// Mounts it again read-only (or read-write); false when refused.
  bool set_read_only(bool read_only);

 private:
  std::string path_;
  std::string options_;
  bool mounted_ = false;
  std::string failure_;
};

}  // namespace tarnwick::testing
