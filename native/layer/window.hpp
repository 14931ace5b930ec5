#pragma once
// Windows by label: a GTK window holding one web view. Built, queried and changed on the
// main thread only; other threads post to it (runtime.hpp).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/context.hpp"
#include "core/result.hpp"
#include "gobject.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;

namespace pellmora::layer {

class App;
class Window;
struct PageLink;

// Physical pixels are logical pixels times the scale factor.
struct PhysicalPosition {
  int x = 0, y = 0;
};
struct PhysicalSize {
  int width = 0, height = 0;
};
struct LogicalPosition {
  double x = 0, y = 0;
};
struct LogicalSize {
  double width = 0, height = 0;
};

struct Monitor {
  std::string name; // the model name, or empty
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1;
};

enum class WindowEventKind { CloseRequested, Focused, Moved, Resized, Destroyed };

class WindowEvent {
public:
  explicit WindowEvent(WindowEventKind kind) : kind(kind) {}
  WindowEventKind kind;
  bool focused = false;      // Focused: gained (true) or lost (false)
  PhysicalPosition position; // Moved: the new outer position
  PhysicalSize size;         // Resized: the new inner size

  // CloseRequested only: keep the window open.
  void prevent_close() { m_prevented = true; }
  bool close_prevented() const { return m_prevented; }

private:
  bool m_prevented = false;
};

// A page's window.open(). The new-window handler answers it by building a window with
// WindowOptions::popup_of pointing here (the page keeps its handle on that window and can
// write its document), or by returning nullptr to refuse.
struct NewWindowRequest {
  std::string url;    // as the page asked, e.g. "about:blank"
  std::string opener; // label of the opening window
  bool user_gesture = false;
  WebKitWebView* related = nullptr; // set by the layer
};
using NewWindowHandler = std::function<Window*(Window& opener, const NewWindowRequest& request)>;

// A page's folder input (accept="inode/directory"): WebKit's own dialog picks files only,
// so the layer asks for a folder itself. `done` runs once on the main thread, with the
// chosen folder's path or nothing when the person cancels; it may run later.
using FolderChoice = std::function<void(std::optional<std::string> folder)>;
using FolderChooser = std::function<void(Window& window, FolderChoice done)>;

struct WindowOptions {
  std::string label;
  std::string url; // e.g. page_url("index.html"); ignored for pop-ups
  std::string title;
  std::optional<LogicalSize> size;         // inner size
  std::optional<LogicalSize> min_size;     // minimum inner size
  std::optional<LogicalPosition> position; // outer top-left corner
  bool decorations = true;
  bool transparent = false; // window and web view
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool focusable = true;
  bool focused = true; // take the focus when first shown
  bool resizable = true;
  bool visible = true;
  bool visible_on_all_workspaces = false;
  // Left out of screen captures. X11 and GTK 3 have no way to do this; recorded only.
  bool content_protected = false;
  // False keeps timers and the web process running at full speed while hidden.
  bool background_throttling = true;
  // Set when this window answers a page's window.open().
  const NewWindowRequest* popup_of = nullptr;

  // A page load starts (the first load, every reload and navigation).
  std::function<void(Window&, const std::string& url)> on_page_load;
  // The document's title changed.
  std::function<void(Window&, const std::string& title)> on_title;
  // The page calls window.open(); without a handler every request is refused.
  NewWindowHandler on_new_window;
  // Asks for a folder when the page wants one; without it a GTK folder chooser.
  FolderChooser choose_folder;

  // The options of a declared window: label, its page, title, sizes, throttling.
  static WindowOptions from(const WindowDeclaration& declaration);
};

class Window {
public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  const std::string& label() const { return m_label; }
  App& app() const { return m_app; }

  void show();
  void hide();
  void unminimize();
  void set_focus();
  // Forced close: no close request is raised.
  void destroy();
  // Lets the program's page go away as it would on closing, running its pagehide and unload
  // handlers, while the window stays. page_left() holds once it has gone (or never was).
  void leave_page();
  bool page_left() const { return m_page_left; }

  void set_title(const std::string& title);
  void set_icon(const Icon& icon);
  void set_size(LogicalSize size);
  void set_min_size(LogicalSize size);
  void set_position(LogicalPosition position);
  void set_always_on_top(bool on);
  void set_skip_taskbar(bool skip);
  void set_resizable(bool resizable);
  void set_decorations(bool decorations);
  void set_visible_on_all_workspaces(bool on);
  // Clicks pass through to whatever lies under the window.
  result<void> set_ignore_cursor_events(bool ignore);

  bool is_visible() const;
  bool is_focused() const;
  bool is_minimized() const;
  bool is_maximized() const;
  bool is_fullscreen() const;
  double scale_factor() const;
  result<PhysicalPosition> outer_position() const;
  result<PhysicalSize> inner_size() const;
  result<PhysicalSize> outer_size() const;

  std::string url() const;
  std::string title() const;
  // The page shows one of the program's own pages (app://localhost/).
  bool shows_own_page() const;

  // Sends a named event to this window's page.
  void emit(const std::string& event, const nlohmann::json& payload);
  // Runs a script in this window's page if it is one of the program's own.
  void evaluate(const std::string& script);

  // For plugins that need the toolkit objects.
  GtkWindow* gtk_window() const { return m_window.get(); }
  WebKitWebView* web_view() const { return m_view.get(); }

  struct Internals;
  const std::shared_ptr<PageLink>& link() const { return m_link; }

private:
  friend struct Internals;
  Window(App& app, WindowOptions options);
  // Keeps the program's own windows on its pages. True when it decided.
  bool decide(WebKitPolicyDecision* decision, int type);
  void open_outside(const std::string& uri);
  // Stops every signal of the window, its view and its content manager reaching us.
  void disconnect();

  App& m_app;
  std::string m_label;
  WindowOptions m_options;
  GObjectPtr<GtkWindow> m_window;
  GObjectPtr<WebKitWebView> m_view;
  std::shared_ptr<PageLink> m_link; // where channel messages and events go
  PhysicalPosition m_last_position{-1000000, -1000000};
  PhysicalSize m_last_size;
  bool m_destroyed = false;
  bool m_guard_navigation = false;
  bool m_leaving = false;
  bool m_page_left = false;
};

} // namespace pellmora::layer
