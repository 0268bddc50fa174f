// The window's half of giving back the page's memory: where the web process's module lies,
// and the message that asks for it.
#include "gtk/page_memory.hpp"

#include <filesystem>
#include <system_error>

namespace tarnwick::gtk {

namespace {

// The module's folder beside the program in its build, then below the installed prefix.
std::filesystem::path module_folder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path here = program.parent_path();
  for (const std::filesystem::path& folder :
       {here / "web-extensions", here.parent_path() / "lib/tarnwick/web-extensions"}) {
    if (std::filesystem::is_directory(folder, error)) return folder;
  }
  return {};
}

}  // namespace

void load_page_memory_module(WebKitWebContext* context) {
  const std::filesystem::path folder = module_folder();
  if (!folder.empty()) webkit_web_context_set_web_extensions_directory(context, folder.c_str());
}

void ask_to_release_memory(WebKitWebView* view) {
  webkit_web_view_send_message_to_page(
      view, webkit_user_message_new(kReleaseMemoryMessage, nullptr), nullptr, nullptr, nullptr);
}

}  // namespace tarnwick::gtk
