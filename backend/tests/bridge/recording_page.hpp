// `RecordingPage`, a page for the bridge's tests that keeps the scripts it is given instead of
// running them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "bridge/pages.hpp"
#include "util/json.hpp"

namespace tarnwick::testing {

/// A page that records the scripts it is given instead of running them; a function call is
/// recorded as the script that calls the function with its text, which runs alike.
class RecordingPage : public Page {
 public:
  explicit RecordingPage(std::string label = "main") : label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  bool evaluate(std::string script) override {
    std::lock_guard guard(lock_);
    if (closed_) return false;
    scripts_.push_back(std::move(script));
    return true;
  }
  bool call(std::string body, std::string text) override {
    return evaluate("((s)=>{" + body + "})(" + json_string(text) + ")");
  }
  void release_memory() override {
    std::lock_guard guard(lock_);
    releases_.push_back(scripts_.size());
  }
  /// For each request to release memory, how many scripts had come before it.
  std::vector<std::size_t> releases() const {
    std::lock_guard guard(lock_);
    return releases_;
  }
  /// Makes every later evaluate() fail, as for a closed window.
  void close() {
    std::lock_guard guard(lock_);
    closed_ = true;
  }
  /// The scripts received so far, in order.
  std::vector<std::string> scripts() const {
    std::lock_guard guard(lock_);
    return scripts_;
  }

 private:
  std::string label_;
  mutable std::mutex lock_;
  std::vector<std::string> scripts_;
  std::vector<std::size_t> releases_;
  bool closed_ = false;
};

}  // namespace tarnwick::testing
