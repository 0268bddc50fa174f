// The org.freedesktop.FileManager1 object: reads each request's addresses through the
// program's own checks and hands what passes to the windows.
#include "gtk/file_manager_service.hpp"

#include <string_view>

#include "core/errors.hpp"
#include "core/file_address.hpp"

namespace tarnwick::gtk {

namespace {

// Answers requests from other programs on the session bus to show folders or items. A call passes
// through on_method_call: its addresses are turned into paths, the paths are reduced to the
// windows to open, and only then is the callback run and an empty reply sent. Either check can end
// the call with an error through refuse, before anything is shown. offer_file_manager sets this up
// once per connection, exporting the object first and asking for the name second.
constexpr const char* kBusName = "org.freedesktop.FileManager1";
constexpr const char* kObjectPath = "/org/freedesktop/FileManager1";

// A method added here also needs a branch in on_method_call, which handles any name other than
// ShowFolders and ShowItemProperties as ShowItems.
constexpr const char* kInterfaceXml = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowItemProperties">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>)";

void refuse(GDBusMethodInvocation* invocation, const ItemsRefusal& refusal) {
  g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                             error_text(refusal).c_str());
}

void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation,
                    gpointer show_pointer) {
  const auto& show = *static_cast<ShowRequest*>(show_pointer);
  // The bus has checked the signature against the interface: "(ass)".
  GVariantIter* addresses = nullptr;
  const gchar* startup_id = nullptr;
  // The iterator is ours to free, while "&s" only borrows text from the message: the addresses and
  // startup_id must not be kept beyond this call.
  g_variant_get(parameters, "(as&s)", &addresses, &startup_id);
  std::vector<std::string_view> items;
  const gchar* address = nullptr;
  while (g_variant_iter_next(addresses, "&s", &address)) items.emplace_back(address);
  auto paths = read_requested_items(items);
  g_variant_iter_free(addresses);
  if (!paths.ok()) return refuse(invocation, paths.error());
  // Folders get a window on themselves, items a window on their parent: ShowItems for /a/x, /a/y
  // and /b/z gives two windows, with /a/x and /b/z focused.
  const bool folders = std::string_view(method) == "ShowFolders";
  auto windows = folders ? distinct_windows(std::move(paths).value())
                         : first_item_of_each_folder(std::move(paths).value());
  if (!windows.ok()) return refuse(invocation, windows.error());
  const ShowKind kind = folders                                            ? ShowKind::folder
                        : std::string_view(method) == "ShowItemProperties" ? ShowKind::properties
                                                                           : ShowKind::item;
  show(std::move(windows).value(), kind, startup_id);
  // The methods declare no output, so the reply is empty. Each path through the handler answers
  // the invocation exactly once, here or in refuse.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace

void offer_file_manager(GDBusConnection* bus, ShowRequest show) {
  if (bus == nullptr) return;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
  static const GDBusInterfaceVTable calls = {on_method_call, nullptr, nullptr, {}};
  auto* handler = new ShowRequest(std::move(show));  // kept for the life of the process
  // GDBus holds its own reference to the interface description while the object is exported, which
  // is why the node can be released straight after.
  const guint registered = g_dbus_connection_register_object(bus, kObjectPath, node->interfaces[0],
                                                             &calls, handler, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  // Without the object there is nothing to answer calls, so the name is not requested and stays
  // available to other programs.
  if (registered == 0) return;
  // Queued behind another file manager holding it, the name comes when that one lets go.
  g_bus_own_name_on_connection(bus, kBusName, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                               nullptr, nullptr);
}

}  // namespace tarnwick::gtk
