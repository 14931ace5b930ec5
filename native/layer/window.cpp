/*
 * Wraps a GTK window and its WebKit view as one Window, and turns their signals into window
 * events, hooks and navigation decisions. Internals::build() checks the options, makes the
 * widgets, connects the signals, stores the Window in the application's map and then starts the
 * load. The signal callbacks get the Window as their data, and what may throw in them is caught
 * before it reaches C. A web link in the main frame passes decide() as an action, is refused at
 * its response, and ends in load_failed_cb(), which opens it outside. Once m_destroyed is set, the
 * methods leave the widgets alone.
 */
#include "window.hpp"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app_impl.hpp"
#include "core/text.hpp"
#include "page_script.hpp"
#include "runtime.hpp"

namespace pellmora::layer {
namespace {

// A null string has no prefix, so callers can pass an address WebKit didn't give.
bool starts_with(const char* s, const char* prefix) {
  return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// Navigations a frame of the program's pages may make; the main frame is checked again
// when the response arrives, where WebKit says which frame it is for.
bool frame_may_load(const char* uri) {
  // Other schemes, such as file: or mailto:, are refused before any load starts. http: and https:
  // pass at this stage because a frame inside the page may show them.
  return is_own_page(uri ? uri : "") || starts_with(uri, "about:") || starts_with(uri, "data:") ||
         starts_with(uri, "blob:") || starts_with(uri, "http:") || starts_with(uri, "https:");
}

const char* termination_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
  case WEBKIT_WEB_PROCESS_CRASHED:
    return "it crashed";
  case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
    return "it used too much memory";
  default:
    return "it was ended";
  }
}

// A folder input asks with this one type (WebKitGTK's request has no folder flag).
bool asks_for_folder(WebKitFileChooserRequest* request) {
  // The list ends with null, so the test is for exactly one entry. A request naming
  // `inode/directory` beside another type counts as a file request.
  const gchar* const* types = webkit_file_chooser_request_get_mime_types(request);
  return types && types[0] && std::strcmp(types[0], "inode/directory") == 0 && !types[1];
}

// Keeps the native dialog and the callback alive while the dialog is open. The signal's data
// pointer owns it from choose_folder_with_gtk() until folder_response_cb() takes it back.
struct FolderDialog {
  GObjectPtr<GtkFileChooserNative> dialog;
  FolderChoice done;
};

void folder_response_cb(GtkNativeDialog* native, gint response, gpointer data) noexcept {
  // The dialog answers once: it and the answer's callback go with this call.
  std::unique_ptr<FolderDialog> pending(static_cast<FolderDialog*>(data));
  // The handler's data is freed when this function ends, so the handler is removed first and can't
  // run again with a dangling pointer.
  g_signal_handlers_disconnect_by_data(native, data);
  std::optional<std::string> folder;
  // Closing or cancelling the dialog leaves `folder` empty, and `done` is still called, so the
  // waiting request is always told the outcome.
  if (response == GTK_RESPONSE_ACCEPT) {
    Chars path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native)));
    if (path)
      folder = path.get();
  }
  guarded("choosing a folder", [&] { pending->done(std::move(folder)); });
}

void choose_folder_with_gtk(Window& window, FolderChoice done) {
  auto pending = std::make_unique<FolderDialog>();
  pending->dialog = adopt(gtk_file_chooser_native_new("Choose a folder", window.gtk_window(),
                                                      GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                      "_Choose", "_Cancel"));
  pending->done = std::move(done);
  GtkNativeDialog* native = GTK_NATIVE_DIALOG(pending->dialog.get());
  gtk_native_dialog_set_modal(native, TRUE);
  // Ownership passes to the signal here. The native dialog is not a widget with a parent to hold
  // it, so the reference inside FolderDialog is what keeps it alive after this function returns.
  g_signal_connect(native, "response", G_CALLBACK(folder_response_cb), pending.release());
  gtk_native_dialog_show(native);
}

} // namespace

// Runs a script in the page, provided the view still exists and shows one of the program's pages.
// The address is looked up at each call, since the view may have moved on since the link was made.
void PageLink::evaluate(const std::string& script) const {
  if (!view)
    return;
  const char* uri = webkit_web_view_get_uri(view);
  if (!is_own_page(uri ? uri : ""))
    return;
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The leading test makes the script do nothing in a document where the page script hasn't set up
// `__PELLMORA__`, instead of throwing there.
std::string receive_script(const nlohmann::json& message) {
  return "window.__PELLMORA__&&window.__PELLMORA__._receive(" + dump_json(message) + ")";
}

WindowOptions WindowOptions::from(const WindowDeclaration& declaration) {
  WindowOptions options;
  options.label = declaration.label;
  options.url = page_url(declaration.page);
  options.title = declaration.title;
  // The size needs both sides, the minimum only one: 800 by 0 leaves `size` unset, while a minimum
  // of 400 by 0 is kept as it stands.
  if (declaration.width > 0 && declaration.height > 0) {
    options.size = LogicalSize{declaration.width, declaration.height};
  }
  if (declaration.min_width > 0 || declaration.min_height > 0) {
    options.min_size = LogicalSize{declaration.min_width, declaration.min_height};
  }
  options.background_throttling = declaration.background_throttling;
  return options;
}

// Holds the construction of a window and its signal callbacks. As a nested type it reaches
// Window's private members, which free functions could not.
struct Window::Internals {
  static result<Window*> build(App& app, WindowOptions options);
  static void connect(Window& w, WebKitUserContentManager* ucm);

  static gboolean delete_cb(GtkWidget*, GdkEvent*, gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    // Returning TRUE stops GTK from destroying the window, FALSE lets it go on. If a handler
    // throws, `prevented` is still false and the window closes.
    bool prevented = false;
    guarded("the close request", [&] {
      WindowEvent event(WindowEventKind::CloseRequested);
      w.m_app.impl().fire_window_event(w, event);
      prevented = event.close_prevented();
    });
    return prevented ? TRUE : FALSE;
  }

  static void destroy_cb(GtkWidget*, gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    // Set before anything else, so that code run by on_window_destroyed() finds the window's
    // methods already turned off. The link is cut next because others may share it and outlive the
    // window.
    w.m_destroyed = true;
    if (w.m_link)
      w.m_link->view = nullptr;
    guarded("closing a window", [&] { w.m_app.impl().on_window_destroyed(w); });
    // The object lives until the loop deletes it; nothing more reaches it meanwhile.
    w.disconnect();
  }

  // Serves both focus-in and focus-out; the event's own `in` field tells them apart. FALSE lets
  // GTK's own focus handling go on.
  static gboolean focus_cb(GtkWidget*, GdkEventFocus* focus, gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    guarded("a focus change", [&] {
      WindowEvent event(WindowEventKind::Focused);
      event.focused = focus->in != 0;
      w.m_app.impl().fire_window_event(w, event);
    });
    return FALSE;
  }

  // GTK sends one signal for moves and resizes, and sometimes when neither changed, so both values
  // are compared with the last ones seen. At scale 2, a move from (10, 20) to (15, 20) gives one
  // Moved event with (30, 40) and no Resized.
  static gboolean configure_cb(GtkWidget*, GdkEvent*, gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    guarded("a window move", [&] {
      if (auto pos = w.outer_position();
          pos && (pos->x != w.m_last_position.x || pos->y != w.m_last_position.y)) {
        // Stored before the event is fired, so a handler that causes another configure signal at
        // the same place doesn't get a second Moved.
        w.m_last_position = *pos;
        WindowEvent event(WindowEventKind::Moved);
        event.position = *pos;
        w.m_app.impl().fire_window_event(w, event);
      }
      // The Moved handler may have destroyed the window, and then there is no size left to report.
      if (w.m_destroyed)
        return;
      if (auto size = w.inner_size();
          size && (size->width != w.m_last_size.width || size->height != w.m_last_size.height)) {
        w.m_last_size = *size;
        WindowEvent event(WindowEventKind::Resized);
        event.size = *size;
        w.m_app.impl().fire_window_event(w, event);
      }
    });
    return FALSE;
  }

  // The blank page loaded after leave_page() has replaced the program's page.
  static void page_gone(Window& w) {
    // Callers needn't check first: outside leave_page() this does nothing, so a page that crashes
    // in normal use isn't counted as left.
    if (w.m_leaving)
      w.m_page_left = true;
  }

  static void load_changed_cb(WebKitWebView* view, WebKitLoadEvent load, gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    if (w.m_leaving && load == WEBKIT_LOAD_FINISHED)
      page_gone(w);
    // The hook runs once as a load starts, not again when it commits or finishes.
    if (load != WEBKIT_LOAD_STARTED || !w.m_options.on_page_load)
      return;
    guarded("the page-load hook", [&] {
      const char* uri = webkit_web_view_get_uri(view);
      w.m_options.on_page_load(w, uri ? uri : "");
    });
  }

  static gboolean load_failed_cb(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                 gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    // A blank page that fails to load counts as left too, otherwise whoever waits on m_page_left
    // would wait for a load that never finishes.
    if (w.m_leaving) {
      page_gone(w);
      return FALSE;
    }
    // FALSE hands the failure back to WebKit, which shows its error page. That is the course for
    // unguarded windows and for the program's own pages.
    if (!w.m_guard_navigation || !uri || is_own_page(uri))
      return FALSE;
    // A navigation away from the program's pages was refused: the page stays instead of
    // an error page, and a web address opens outside.
    const bool cancelled =
        error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
    // A cancelled load was stopped or replaced by another one, so its address is not opened
    // outside.
    if (!cancelled && is_external_link(uri)) {
      guarded("opening an address", [&] { w.open_outside(uri); });
    }
    return TRUE;
  }

  static void title_cb(GObject*, GParamSpec*, gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    if (!w.m_options.on_title)
      return;
    guarded("the title hook", [&] { w.m_options.on_title(w, w.title()); });
  }

  // Answers a page that asks for a new window. The hook builds the Window, and its view is handed
  // to WebKit, which loads the address into it; a null answer refuses the request.
  static GtkWidget* create_cb(WebKitWebView* view, WebKitNavigationAction* action,
                              gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    GtkWidget* answer = nullptr;
    guarded("opening a window for the page", [&] {
      if (!w.m_options.on_new_window)
        return;
      NewWindowRequest request;
      WebKitURIRequest* uri_request = webkit_navigation_action_get_request(action);
      const char* uri = uri_request ? webkit_uri_request_get_uri(uri_request) : nullptr;
      request.url = uri ? uri : "";
      request.opener = w.m_label;
      request.user_gesture = webkit_navigation_action_is_user_gesture(action);
      request.related = view;
      Window* created = w.m_options.on_new_window(w, request);
      // `popup_of` holds the address of the local `request`, so equality proves the window was
      // built for this very request and has a related view. It is cleared at once because
      // `request` ends with this closure.
      if (created && created->m_options.popup_of == &request) {
        created->m_options.popup_of = nullptr;
        answer = GTK_WIDGET(created->web_view());
      } else if (created) {
        std::fprintf(stderr,
                     "Pellmora: the window %s wasn't built for the page's request, so the "
                     "request was refused\n",
                     created->m_label.c_str());
      }
    });
    return answer;
  }

  // build() neither loads nor shows a popup, so it first appears here, when WebKit says it is
  // ready. Under automation it is shown even if its options say hidden.
  static void ready_to_show_cb(WebKitWebView*, gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    if (w.m_options.visible || w.m_app.automation())
      guarded("showing a window", [&] { w.show(); });
  }

  static void close_cb(WebKitWebView*, gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    guarded("closing a window", [&] {
      // A WebDriver session closes its windows when it ends: closing the main window
      // then quits the program.
      if (w.m_app.automation() && w.m_label == w.m_app.impl().main_label()) {
        w.m_app.exit(0);
      } else {
        w.destroy();
      }
    });
  }

  static gboolean decide_policy_cb(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    // The guard is off for popups, for windows that started on a foreign address, and after
    // leave_page(). FALSE then leaves the decision to WebKit.
    if (!w.m_guard_navigation)
      return FALSE;
    gboolean handled = FALSE;
    guarded("a navigation", [&] { handled = w.decide(decision, type) ? TRUE : FALSE; });
    return handled;
  }

  // TRUE means the request was allowed or denied here. Without a hook, or with the answer
  // Unanswered, it returns FALSE and WebKit applies its default.
  static gboolean permission_cb(WebKitWebView*, WebKitPermissionRequest* request,
                                gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    gboolean handled = FALSE;
    guarded("a permission request", [&] {
      auto& impl = w.m_app.impl();
      // Only the program's own pages get an answer; anything else is WebKit's to refuse.
      if (!impl.permission || !w.shows_own_page())
        return;
      PermissionRequest asked;
      if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        asked.kind = PermissionKind::Media;
        // One media request can ask for several devices, so the flags are independent and may be
        // set together.
        asked.audio = webkit_user_media_permission_is_for_audio_device(media);
        asked.video = webkit_user_media_permission_is_for_video_device(media);
        asked.display = webkit_user_media_permission_is_for_display_device(media);
      } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
        asked.kind = PermissionKind::Geolocation;
      } else if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
        asked.kind = PermissionKind::Notifications;
      } else if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) {
        asked.kind = PermissionKind::PointerLock;
      }
      switch (impl.permission(w, asked)) {
      case PermissionAnswer::Allow:
        webkit_permission_request_allow(request);
        handled = TRUE;
        break;
      case PermissionAnswer::Deny:
        webkit_permission_request_deny(request);
        handled = TRUE;
        break;
      case PermissionAnswer::Unanswered:
        break;
      }
    });
    return handled;
  }

  static gboolean file_chooser_cb(WebKitWebView*, WebKitFileChooserRequest* request,
                                  gpointer data) noexcept {
    if (!asks_for_folder(request))
      return FALSE;
    auto& w = *static_cast<Window*>(data);
    // Answering with the folder's path is enough: WebKit lists the files beneath it, each
    // with its path from the folder's name.
    FolderChoice done = [request = ref(request)](std::optional<std::string> folder) {
      if (!folder) {
        webkit_file_chooser_request_cancel(request.get());
        return;
      }
      // WebKit expects a list ended by null. The path belongs to `folder`, which outlives the
      // call.
      const gchar* files[] = {folder->c_str(), nullptr};
      webkit_file_chooser_request_select_files(request.get(), files);
    };
    bool asked = false;
    guarded("asking for a folder", [&] {
      if (w.m_options.choose_folder) {
        w.m_options.choose_folder(w, std::move(done));
      } else {
        choose_folder_with_gtk(w, std::move(done));
      }
      // Reached only if nothing above threw, so a failed attempt leaves `asked` false.
      asked = true;
    });
    // Should asking fail, WebKit's own dialog still lets the person pick files.
    return asked ? TRUE : FALSE;
  }

  // TRUE promises WebKit an answer through `reply`, now or later. An exception would leave the
  // page waiting, so both catch branches send an error as the reply.
  static gboolean message_cb(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    try {
      w.m_app.impl().on_message(w, value, reply);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Pellmora: a call from the page failed: %s\n", e.what());
      webkit_script_message_reply_return_error_message(reply, "The app couldn't take this call.");
    } catch (...) {
      webkit_script_message_reply_return_error_message(reply, "The app couldn't take this call.");
    }
    return TRUE;
  }

  static void terminated_cb(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                            gpointer data) noexcept {
    auto& w = *static_cast<Window*>(data);
    std::fprintf(stderr, "Pellmora: the page of the window %s stopped: %s\n", w.m_label.c_str(),
                 termination_reason(reason));
    // If the page dies while the window is leaving it, it is gone as well, and the wait for the
    // blank page can end.
    page_gone(w);
  }
};

// The label is copied before the options are moved from. Members are initialised in the order they
// are declared, so m_label must stay declared before m_options.
Window::Window(App& app, WindowOptions options)
    : m_app(app), m_label(options.label), m_options(std::move(options)) {}

Window::~Window() {
  // Disconnect handlers first so no callback runs during destruction.
  disconnect();
  // With the handlers gone, destroy_cb() doesn't run for this call, so the application isn't told
  // of a window it is already deleting.
  if (m_window && !m_destroyed)
    gtk_widget_destroy(GTK_WIDGET(gtk_window()));
}

// Runs from destroy_cb() and again from the destructor; the second run finds nothing to remove. It
// matches handlers by their data pointer, so a handler connected with other data would be missed.
void Window::disconnect() {
  if (m_link)
    m_link->view = nullptr;
  if (m_view) {
    if (auto* ucm = webkit_web_view_get_user_content_manager(web_view())) {
      g_signal_handlers_disconnect_by_data(ucm, this);
    }
    g_signal_handlers_disconnect_by_data(web_view(), this);
  }
  if (m_window)
    g_signal_handlers_disconnect_by_data(gtk_window(), this);
}

// There is no caller to hand a failure to, since this runs from signal callbacks, so it goes to
// standard error.
void Window::open_outside(const std::string& uri) {
  if (auto opened = m_app.open_external(uri); !opened) {
    std::fprintf(stderr, "Pellmora: couldn't open %s: %s\n", uri.c_str(), opened.error().c_str());
  }
}

// Returns true when it has settled the decision itself and false to let WebKit go on with it.
bool Window::decide(WebKitPolicyDecision* decision, int type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // WebKit doesn't say here whether the main frame or a frame navigates, so web
    // addresses pass; the response stops them in the main frame.
    if (frame_may_load(uri))
      return false;
    webkit_policy_decision_ignore(decision);
    // mailto: and tel: never load in a frame: a click on one goes to the desktop.
    if (uri && is_external_link(uri) && webkit_navigation_action_is_user_gesture(action)) {
      open_outside(uri);
    }
    return true;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    // Frames inside the page may load web addresses, so only the main frame's own document is
    // judged here.
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response))
      return false;
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // A missing address is treated like a foreign one and refused.
    if (uri && is_own_page(uri))
      return false;
    webkit_policy_decision_ignore(decision);
    return true;
  }
  // Requests for a new window are not decided here; they arrive at create_cb() through WebKit's
  // `create` signal.
  return false;
}

// Makes a window and returns a pointer that the application's map owns. The checks come before any
// widget is made, so a refused window leaves nothing behind.
result<Window*> Window::Internals::build(App& app, WindowOptions options) {
  auto& impl = app.impl();
  if (!on_main_thread())
    return fail("Windows can only be built on the main thread.");
  if (options.label.empty())
    return fail("A window needs a label.");
  if (impl.windows.contains(options.label)) {
    return fail(fill("There's already a window labelled {}.", options.label));
  }
  // Copied out now because `options` is moved from below. It points at the request in create_cb()
  // and is valid only while that callback runs.
  const NewWindowRequest* popup = options.popup_of;
  if (popup && !popup->related)
    return fail("The page's window request has no opener.");
  if (!popup && options.url.empty())
    return fail("A window needs a page to show.");

  std::unique_ptr<Window> w(new Window(app, std::move(options)));
  const auto& o = w->m_options;
  // Only a window that starts on one of the program's pages is held to them. A popup goes where
  // the page's request sends it.
  w->m_guard_navigation = !popup && is_own_page(o.url);

  // One content manager per view, so a message always names its window. The handler is only
  // in the bridge world: the page's world of no frame sees it.
  auto ucm = adopt(webkit_user_content_manager_new());
  // Both scripts are limited to these addresses, so a foreign page in the same view gets neither.
  const gchar* own_pages[] = {"app://localhost/*", nullptr};
  // The key goes into the script for kBridgeWorld, whose variables the page's own scripts can't
  // read. The script for the page's world is given just the label.
  const std::string bridge_source = bridge_script(impl.key);
  const std::string page_source = page_script(w->m_label);
  Unique<WebKitUserScript, webkit_user_script_unref> bridge(webkit_user_script_new_for_world(
      bridge_source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, own_pages, nullptr));
  Unique<WebKitUserScript, webkit_user_script_unref> page(
      webkit_user_script_new(page_source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own_pages, nullptr));
  webkit_user_content_manager_add_script(ucm.get(), bridge.get());
  webkit_user_content_manager_add_script(ucm.get(), page.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm.get(), kMessageHandler,
                                                                         kBridgeWorld);

  WebKitSettings* settings =
      o.background_throttling ? impl.settings.get() : impl.unthrottled_settings.get();
  const gboolean automated = impl.automation ? TRUE : FALSE;
  // The related view, context and content manager can be set only while the view is constructed. A
  // popup takes its context from the opener's view, so it gets `related-view` in place of
  // `web-context`.
  GtkWidget* view =
      popup ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", popup->related,
                                      "user-content-manager", ucm.get(), "settings", settings,
                                      "is-controlled-by-automation", automated, nullptr))
            : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", impl.web_context.get(),
                                      "user-content-manager", ucm.get(), "settings", settings,
                                      "is-controlled-by-automation", automated, nullptr));
  // These references are the Window's own, beside those held by GTK, so both pointers remain valid
  // after the widgets are destroyed and disconnect() can still use them.
  w->m_view = ref(WEBKIT_WEB_VIEW(view));
  w->m_window = ref(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  w->m_link = std::make_shared<PageLink>();
  w->m_link->view = w->web_view();

  GtkWindow* win = w->gtk_window();
  gtk_window_set_title(win, o.title.c_str());
  // Sizes are cut to whole pixels: a width of 800.7 becomes 800.
  if (o.size) {
    gtk_window_set_default_size(win, static_cast<int>(o.size->width),
                                static_cast<int>(o.size->height));
  }
  if (o.min_size)
    w->set_min_size(*o.min_size);
  if (o.position)
    w->set_position(*o.position);
  gtk_window_set_decorated(win, o.decorations);
  gtk_window_set_resizable(win, o.resizable);
  gtk_window_set_keep_above(win, o.always_on_top);
  w->set_skip_taskbar(o.skip_taskbar);
  gtk_window_set_accept_focus(win, o.focusable);
  // A window takes the focus when it appears only if it can have it and was asked to.
  gtk_window_set_focus_on_map(win, o.focusable && o.focused);
  if (!o.focused)
    gtk_widget_set_can_focus(view, FALSE);
  if (o.visible_on_all_workspaces)
    gtk_window_stick(win);
  // Transparency takes three steps: a visual with an alpha channel, set before the window is
  // realized; app-paintable, so the theme draws no background; and a clear background for the web
  // view.
  if (o.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(win));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
      gtk_widget_set_visual(GTK_WIDGET(win), visual);
    }
    gtk_widget_set_app_paintable(GTK_WIDGET(win), TRUE);
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(w->web_view(), &clear);
  }
  if (!impl.context.window_icon.rgba.empty())
    w->set_icon(impl.context.window_icon);
  gtk_container_add(GTK_CONTAINER(win), view);
  gtk_widget_show(view);

  // Connected after the setup above, so those changes fire no events, and before the load below,
  // so its first signals are seen.
  connect(*w, ucm.get());
  Window* raw = w.get();
  // Stored before the load starts, because requests from the page are matched to their window by
  // looking it up. `raw` stays valid, as moving the unique_ptr doesn't move the Window.
  impl.windows.emplace(raw->m_label, std::move(w));

  if (!popup) {
    webkit_web_view_load_uri(raw->web_view(), raw->m_options.url.c_str());
    if (raw->m_options.visible)
      raw->show();
  }
  return raw;
}

// `&w` is the data of every handler here, and disconnect() finds them by it. A signal on an object
// other than the window, the view or the content manager would need its own removal there.
void Window::Internals::connect(Window& w, WebKitUserContentManager* ucm) {
  auto* win = G_OBJECT(w.gtk_window());
  auto* view = G_OBJECT(w.web_view());
  g_signal_connect(win, "delete-event", G_CALLBACK(delete_cb), &w);
  g_signal_connect(win, "destroy", G_CALLBACK(destroy_cb), &w);
  g_signal_connect(win, "focus-in-event", G_CALLBACK(focus_cb), &w);
  g_signal_connect(win, "focus-out-event", G_CALLBACK(focus_cb), &w);
  g_signal_connect(win, "configure-event", G_CALLBACK(configure_cb), &w);
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed_cb), &w);
  g_signal_connect(view, "load-failed", G_CALLBACK(load_failed_cb), &w);
  g_signal_connect(view, "notify::title", G_CALLBACK(title_cb), &w);
  g_signal_connect(view, "create", G_CALLBACK(create_cb), &w);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(ready_to_show_cb), &w);
  g_signal_connect(view, "close", G_CALLBACK(close_cb), &w);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy_cb), &w);
  g_signal_connect(view, "permission-request", G_CALLBACK(permission_cb), &w);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(file_chooser_cb), &w);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(terminated_cb), &w);
  // The part after `::` picks the handler by name, so it must be the name registered in build().
  std::string signal = std::string("script-message-with-reply-received::") + kMessageHandler;
  g_signal_connect(ucm, signal.c_str(), G_CALLBACK(message_cb), &w);
}

result<Window*> build_window_impl(App& app, WindowOptions options) {
  return Window::Internals::build(app, std::move(options));
}

void Window::show() {
  if (!m_destroyed)
    gtk_widget_show(GTK_WIDGET(gtk_window()));
}

void Window::hide() {
  if (!m_destroyed)
    gtk_widget_hide(GTK_WIDGET(gtk_window()));
}

void Window::unminimize() {
  if (!m_destroyed)
    gtk_window_deiconify(gtk_window());
}

// Presenting also shows a hidden window and restores a minimized one, beyond giving it the focus.
void Window::set_focus() {
  if (!m_destroyed)
    gtk_window_present(gtk_window());
}

// Goes straight to destruction, so no CloseRequested is fired and no handler can prevent it.
// destroy_cb() runs before this returns.
void Window::destroy() {
  if (!m_destroyed)
    gtk_widget_destroy(GTK_WIDGET(gtk_window()));
}

// Starts unloading the page; m_page_left turns true when that is done, possibly much later. A
// second call changes nothing.
void Window::leave_page() {
  if (m_destroyed || m_leaving)
    return;
  m_leaving = true;
  // A foreign page isn't waited for: it counts as left at once and stays loaded.
  if (!shows_own_page()) {
    m_page_left = true;
    return;
  }
  // Loading a blank page unloads the program's page the way closing does, and unlike a
  // closed view it says when that is done. The guard would refuse the blank page.
  m_guard_navigation = false;
  webkit_web_view_load_uri(web_view(), "about:blank");
}

void Window::set_title(const std::string& title) {
  if (!m_destroyed)
    gtk_window_set_title(gtk_window(), title.c_str());
}

void Window::set_icon(const Icon& icon) {
  // Needs four bytes a pixel: a 32 by 32 icon must have at least 4096, and a shorter one is
  // ignored. The cast makes the product a size_t, so it isn't computed in a narrower type.
  if (m_destroyed || icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() < static_cast<std::size_t>(icon.width) * icon.height * 4) {
    return;
  }
  // The pixels are copied, so the icon may go once this returns. The row length passed below is
  // width times 4, or 128 bytes for 32 pixels.
  Bytes bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
  gtk_window_set_icon(gtk_window(), pixbuf.get());
}

void Window::set_size(LogicalSize size) {
  if (m_destroyed)
    return;
  gtk_window_resize(gtk_window(), static_cast<int>(size.width), static_cast<int>(size.height));
}

void Window::set_min_size(LogicalSize size) {
  if (m_destroyed)
    return;
  GdkGeometry geometry{};
  geometry.min_width = static_cast<int>(size.width);
  geometry.min_height = static_cast<int>(size.height);
  // The mask names the minimum alone, so GTK ignores the zeroed fields of `geometry`.
  gtk_window_set_geometry_hints(gtk_window(), nullptr, &geometry, GDK_HINT_MIN_SIZE);
}

void Window::set_position(LogicalPosition position) {
  if (m_destroyed)
    return;
  gtk_window_move(gtk_window(), static_cast<int>(position.x), static_cast<int>(position.y));
}

void Window::set_always_on_top(bool on) {
  if (!m_destroyed)
    gtk_window_set_keep_above(gtk_window(), on);
}

void Window::set_skip_taskbar(bool skip) {
  if (m_destroyed)
    return;
  gtk_window_set_skip_taskbar_hint(gtk_window(), skip);
  gtk_window_set_skip_pager_hint(gtk_window(), skip);
}

void Window::set_resizable(bool resizable) {
  if (!m_destroyed)
    gtk_window_set_resizable(gtk_window(), resizable);
}

void Window::set_decorations(bool decorations) {
  if (!m_destroyed)
    gtk_window_set_decorated(gtk_window(), decorations);
}

void Window::set_visible_on_all_workspaces(bool on) {
  if (m_destroyed)
    return;
  if (on) {
    gtk_window_stick(gtk_window());
  } else {
    gtk_window_unstick(gtk_window());
  }
}

result<void> Window::set_ignore_cursor_events(bool ignore) {
  if (m_destroyed)
    return fail("The window is gone.");
  if (ignore) {
    // An empty input region lets clicks fall through to what lies beneath; passing null below
    // restores the window's normal region.
    Unique<cairo_region_t, cairo_region_destroy> empty(cairo_region_create());
    gtk_widget_input_shape_combine_region(GTK_WIDGET(gtk_window()), empty.get());
  } else {
    gtk_widget_input_shape_combine_region(GTK_WIDGET(gtk_window()), nullptr);
  }
  return {};
}

bool Window::is_visible() const {
  return !m_destroyed && gtk_widget_get_visible(GTK_WIDGET(gtk_window()));
}

bool Window::is_focused() const {
  return !m_destroyed && gtk_window_is_active(gtk_window());
}

namespace {
// A window that isn't realized has no GdkWindow yet. It counts as having no state, so it is
// neither minimized nor fullscreen.
GdkWindowState state_of(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}
} // namespace

bool Window::is_minimized() const {
  return !m_destroyed && (state_of(gtk_window()) & GDK_WINDOW_STATE_ICONIFIED);
}

bool Window::is_maximized() const {
  return !m_destroyed && gtk_window_is_maximized(gtk_window());
}

bool Window::is_fullscreen() const {
  return !m_destroyed && (state_of(gtk_window()) & GDK_WINDOW_STATE_FULLSCREEN);
}

double Window::scale_factor() const {
  return m_destroyed ? 1.0 : gtk_widget_get_scale_factor(GTK_WIDGET(gtk_window()));
}

// Gives the corner of the frame, decorations included, in device pixels: a frame at (50, 40) on a
// scale 2 display is reported as (100, 80). Before the window is realized, GTK's own idea of the
// position is used.
result<PhysicalPosition> Window::outer_position() const {
  if (m_destroyed)
    return fail("The window is gone.");
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(gtk_window()));
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk_window()))) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    return PhysicalPosition{frame.x * scale, frame.y * scale};
  }
  int x = 0, y = 0;
  gtk_window_get_position(gtk_window(), &x, &y);
  return PhysicalPosition{x * scale, y * scale};
}

// The size without the frame, in device pixels: 800 by 600 at scale 2 gives 1600 by 1200.
result<PhysicalSize> Window::inner_size() const {
  if (m_destroyed)
    return fail("The window is gone.");
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(gtk_window()));
  int width = 0, height = 0;
  gtk_window_get_size(gtk_window(), &width, &height);
  return PhysicalSize{width * scale, height * scale};
}

result<PhysicalSize> Window::outer_size() const {
  if (m_destroyed)
    return fail("The window is gone.");
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk_window()))) {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(gtk_window()));
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    return PhysicalSize{frame.width * scale, frame.height * scale};
  }
  // Without a GdkWindow there is no frame to measure, so the inner size stands in for the outer
  // one.
  return inner_size();
}

std::string Window::url() const {
  const char* uri = m_view ? webkit_web_view_get_uri(web_view()) : nullptr;
  return uri ? uri : "";
}

std::string Window::title() const {
  const char* title = m_view ? webkit_web_view_get_title(web_view()) : nullptr;
  return title ? title : "";
}

// Goes by the address the view has now, not the one the window was built with, so the answer
// changes as the view navigates.
bool Window::shows_own_page() const {
  return !m_destroyed && is_own_page(url());
}

// Wraps the event as an object with its name under `e` and its payload under `d`. If the view
// shows a foreign page at that moment the event is dropped, not queued.
void Window::emit(const std::string& event, const nlohmann::json& payload) {
  evaluate(receive_script({{"e", event}, {"d", payload}}));
}

void Window::evaluate(const std::string& script) {
  if (m_link && !m_destroyed)
    m_link->evaluate(script);
}

} // namespace pellmora::layer
