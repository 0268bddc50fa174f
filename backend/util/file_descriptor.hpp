// `FileDescriptor`, the one owner of a file descriptor, which closes it when it goes.
#pragma once

#include <unistd.h>

#include <utility>

namespace tarnwick {

/// The one owner of a file descriptor: closes it when destroyed or reset, and can be moved.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  /// Takes ownership of `descriptor` (-1 for none).
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  /// The descriptor, or -1 when there is none.
  int get() const { return descriptor_; }
  /// True while a descriptor is owned.
  bool valid() const { return descriptor_ >= 0; }
  /// Gives up ownership without closing and returns the descriptor.
  int release() { return std::exchange(descriptor_, -1); }
  /// Closes the owned descriptor, if any, and takes `descriptor` instead.
  void reset(int descriptor = -1) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = descriptor;
  }

 private:
  int descriptor_ = -1;
};

}  // namespace tarnwick
