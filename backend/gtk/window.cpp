// The program's top-level windows: the dark style, the menu bar with its About and Edit items, and
// the window around a page's web view.
#include "gtk/window.hpp"

#include <string>
#include <string_view>

#include "bridge/page_recovery.hpp"
#include "bridge/page_scripts.hpp"

namespace tarnwick::gtk {

namespace {

// The page's own background colour (the root style of ui/src/style.css): the window and the web
// view show it from their first frame, so no light frame shows before the page has drawn.
constexpr std::string_view kPageBackground = "#2f2f2f";

// What the About item shows; lives as long as the process.
struct AboutText {
  GtkWindow* parent;
  ProductInfo product;
};

GtkWidget* add_item(GtkWidget* menu, const char* label, GtkAccelGroup* accelerators, guint key,
                    GdkModifierType modifiers) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
  if (key != 0) {
    gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers, GTK_ACCEL_VISIBLE);
  }
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

void add_separator(GtkWidget* menu) {
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
}

GtkWidget* add_submenu(GtkWidget* bar, const char* title) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(title);
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
  return menu;
}

void show_about(GtkMenuItem*, gpointer about_pointer) {
  const auto* about = static_cast<const AboutText*>(about_pointer);
  const ProductInfo& product = about->product;
  const char* authors[] = {product.authors.c_str(), nullptr};
  // The logo is the program's icon under its application id, which the icon theme holds
  // whether or not the program is installed.
  gtk_show_about_dialog(about->parent, "program-name", product.name.c_str(), "version",
                        product.version.c_str(), "authors", authors, "comments",
                        product.description.c_str(), "logo-icon-name",
                        product.application_id.c_str(), nullptr);
}

void close_this_window(GtkMenuItem*, gpointer window) {
  gtk_window_close(GTK_WINDOW(window));
}

void run_action(GtkMenuItem*, gpointer action) {
  const auto& run = *static_cast<std::function<void()>*>(action);
  if (run) run();
}

// One Edit menu item: the name the page knows it by and the web view's editing command.
struct EditItem {
  const char* page_name;
  const char* editing_command;
};

// What the page answered about an Edit menu item (see kEditFunction): on the list it acted
// itself; in a text field the web view edits the text; Select All elsewhere selects the search
// field's text.
void edit_answered(GObject* source, GAsyncResult* result, gpointer item_pointer) {
  const auto* item = static_cast<const EditItem*>(item_pointer);
  WebKitWebView* view = WEBKIT_WEB_VIEW(source);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(view, result, &error);
  std::string answer = "text";
  if (value != nullptr) {
    if (jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      answer = text;
      g_free(text);
    }
    g_object_unref(value);
  }
  if (error != nullptr) g_error_free(error);
  if (answer == "done") return;
  if (answer == "search") {
    webkit_web_view_evaluate_javascript(view, kSelectSearchTextScript.data(),
                                        static_cast<gssize>(kSelectSearchTextScript.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return;
  }
  webkit_web_view_execute_editing_command(view, item->editing_command);
}

// The item asks the page first, which acts on rows and files when the list has the focus.
void connect_editing(GtkWidget* menu_item, WebKitWebView* view, const EditItem* item) {
  g_object_set_data(G_OBJECT(menu_item), "tarnwick-edit-item", const_cast<EditItem*>(item));
  g_signal_connect(menu_item, "activate", G_CALLBACK(+[](GtkMenuItem* activated, gpointer view) {
                     const auto* edit = static_cast<const EditItem*>(
                         g_object_get_data(G_OBJECT(activated), "tarnwick-edit-item"));
                     const std::string script = edit_request_script(edit->page_name);
                     webkit_web_view_evaluate_javascript(
                         WEBKIT_WEB_VIEW(view), script.c_str(), static_cast<gssize>(script.size()),
                         nullptr, nullptr, nullptr, edit_answered, const_cast<EditItem*>(edit));
                   }),
                   view);
}

constexpr EditItem kUndo{"undo", WEBKIT_EDITING_COMMAND_UNDO};
constexpr EditItem kRedo{"redo", WEBKIT_EDITING_COMMAND_REDO};
constexpr EditItem kCut{"cut", WEBKIT_EDITING_COMMAND_CUT};
constexpr EditItem kCopy{"copy", WEBKIT_EDITING_COMMAND_COPY};
constexpr EditItem kPaste{"paste", WEBKIT_EDITING_COMMAND_PASTE};
constexpr EditItem kSelectAll{"selectAll", WEBKIT_EDITING_COMMAND_SELECT_ALL};

// The menu bar: an application submenu titled with the product name (About, New Window with
// Ctrl+N, Close Window with Ctrl+W, Quit with Ctrl+Q) and an Edit submenu whose items act on
// the list's rows and files, or on the text of the field with the focus. `actions` must live
// as long as the window.
GtkWidget* menu_bar(GtkWindow* window, WebViewPage& page, const ProductInfo& product,
                    WindowActions& actions) {
  WebKitWebView* view = page.view();
  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(window, accelerators);
  g_object_unref(accelerators);

  GtkWidget* bar = gtk_menu_bar_new();
  const auto none = static_cast<GdkModifierType>(0);

  GtkWidget* application = add_submenu(bar, product.name.c_str());
  auto* about = new AboutText{window, product};
  g_signal_connect(add_item(application, ("About " + product.name).c_str(), accelerators, 0, none),
                   "activate", G_CALLBACK(show_about), about);
  add_separator(application);
  g_signal_connect(add_item(application, "_New Window", accelerators, GDK_KEY_n, GDK_CONTROL_MASK),
                   "activate", G_CALLBACK(run_action), &actions.new_window);
  g_signal_connect(
      add_item(application, "_Close Window", accelerators, GDK_KEY_w, GDK_CONTROL_MASK), "activate",
      G_CALLBACK(close_this_window), window);
  add_separator(application);
  g_signal_connect(add_item(application, "_Quit", accelerators, GDK_KEY_q, GDK_CONTROL_MASK),
                   "activate", G_CALLBACK(run_action), &actions.quit);

  GtkWidget* edit = add_submenu(bar, "_Edit");
  const auto shift_control = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  connect_editing(add_item(edit, "_Undo", accelerators, GDK_KEY_z, GDK_CONTROL_MASK), view, &kUndo);
  connect_editing(add_item(edit, "_Redo", accelerators, GDK_KEY_z, shift_control), view, &kRedo);
  add_separator(edit);
  connect_editing(add_item(edit, "Cu_t", accelerators, GDK_KEY_x, GDK_CONTROL_MASK), view, &kCut);
  connect_editing(add_item(edit, "_Copy", accelerators, GDK_KEY_c, GDK_CONTROL_MASK), view, &kCopy);
  connect_editing(add_item(edit, "_Paste", accelerators, GDK_KEY_v, GDK_CONTROL_MASK), view,
                  &kPaste);
  add_separator(edit);
  connect_editing(add_item(edit, "Select _All", accelerators, GDK_KEY_a, GDK_CONTROL_MASK), view,
                  &kSelectAll);
  return bar;
}

// What stands in for a page that stopped working: the message and a button that loads the page
// again.
GtkWidget* stopped_page(GtkStack* stack, const std::shared_ptr<WebViewPage>& page) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
  GtkWidget* message = gtk_label_new(std::string(kPageStoppedMessage).c_str());
  gtk_label_set_line_wrap(GTK_LABEL(message), TRUE);
  gtk_label_set_justify(GTK_LABEL(message), GTK_JUSTIFY_CENTER);
  gtk_box_pack_start(GTK_BOX(box), message, FALSE, FALSE, 0);
  GtkWidget* reload = gtk_button_new_with_label(std::string(kReloadLabel).c_str());
  gtk_widget_set_halign(reload, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(box), reload, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(reload), "tarnwick-stack", stack);
  g_signal_connect(reload, "clicked", G_CALLBACK(+[](GtkButton* button, gpointer page) {
                     auto* stack = GTK_STACK(g_object_get_data(G_OBJECT(button), "tarnwick-stack"));
                     gtk_stack_set_visible_child_name(stack, "page");
                     static_cast<WebViewPage*>(page)->reload();
                   }),
                   page.get());
  page->on_stopped([stack, reload] {
    gtk_stack_set_visible_child_name(stack, "stopped");
    gtk_widget_grab_focus(reload);
  });
  return box;
}

struct WindowState {
  std::shared_ptr<WebViewPage> page;
  WindowActions actions;
  std::function<void(GtkWidget*)> on_destroyed;
};

void on_destroy(GtkWidget* widget, gpointer state_pointer) {
  auto* state = static_cast<WindowState*>(state_pointer);
  state->page->close();
  auto on_destroyed = std::move(state->on_destroyed);
  delete state;
  if (on_destroyed) on_destroyed(widget);
}

void close_window(WebKitWebView*, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace

void use_dark_style() {
  // Without the dark variant the menu bar would keep dark labels on the dark background.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  GtkCssProvider* css = gtk_css_provider_new();
  const std::string rules = "window { background-color: " + std::string(kPageBackground) + "; }";
  gtk_css_provider_load_from_data(css, rules.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);  // the screen holds it
}

GtkWidget* create_window(const WindowDescription& description,
                         const std::shared_ptr<WebViewPage>& page, const ProductInfo& product,
                         WindowActions actions, std::function<void(GtkWidget*)> on_destroyed) {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, description.title.c_str());
  // Freed when the window goes.
  auto* state = new WindowState{page, std::move(actions), std::move(on_destroyed)};

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* bar = menu_bar(window, *page, product, state->actions);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_widget_show_all(bar);
  int menu_height = 0;
  gtk_widget_get_preferred_height(bar, nullptr, &menu_height);
  GdkRGBA background;
  gdk_rgba_parse(&background, std::string(kPageBackground).c_str());
  webkit_web_view_set_background_color(page->view(), &background);
  // The page, or the message that stands in for it once it stopped working.
  GtkWidget* stack = gtk_stack_new();
  // Only the child shown counts towards the window's least size, which the page leaves free.
  gtk_stack_set_hhomogeneous(GTK_STACK(stack), FALSE);
  gtk_stack_set_vhomogeneous(GTK_STACK(stack), FALSE);
  gtk_stack_add_named(GTK_STACK(stack), GTK_WIDGET(page->view()), "page");
  gtk_stack_add_named(GTK_STACK(stack), stopped_page(GTK_STACK(stack), page), "stopped");
  gtk_box_pack_start(GTK_BOX(box), stack, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  // The described size is the page's: the menu bar, which a desktop with a global menu would
  // not show inside the window, is added on top.
  gtk_window_set_default_size(window, description.width, description.height + menu_height);

  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), state);
  // The page (or a WebDriver session) asking to close the view closes the window.
  g_signal_connect(page->view(), "close", G_CALLBACK(close_window), widget);
  gtk_widget_show_all(box);
  gtk_stack_set_visible_child_name(GTK_STACK(stack), "page");
  gtk_widget_show(widget);
  return widget;
}

}  // namespace tarnwick::gtk
