// A library the side-by-side benchmark preloads into the program and into the floor, so both
// are timed the same way without measuring code inside either of them.
//
// After GTK starts it watches every web view's loads and writes lines to the file descriptor
// in PELLMORA_PROBE_FD:
//
//   finished <monotonic ns> <uri>   a page's load finished
//   shown <monotonic ns> <uri>      PELLMORA_PROBE_WAIT_FOR (a script condition) came true in
//                                   a page whose address contains PELLMORA_PROBE_PAGE, and
//                                   two frames have been drawn since
//
// The condition runs in a script world of its own, so the page's globals and its content
// security policy stay as they are.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr const char* kWorld = "pellmora-probe";

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void report(const char* what, long long at, const char* uri) {
  const char* fd_text = std::getenv("PELLMORA_PROBE_FD");
  const int fd = fd_text ? std::atoi(fd_text) : 2;
  std::string line = std::string(what) + " " + std::to_string(at) + " " + (uri ? uri : "") + "\n";
  // One write per line, so lines from several views never interleave.
  if (::write(fd, line.data(), line.size()) < 0)
    std::perror("probe");
}

void shown_cb(GObject* view, GAsyncResult* result, gpointer) {
  const long long at = monotonic_ns();
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    // A page that navigates away cancels the wait; the next commit starts another.
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
      std::fprintf(stderr, "probe: the wait failed: %s\n", error->message);
    g_error_free(error);
    return;
  }
  g_object_unref(value);
  report("shown", at, webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view)));
}

void wait_for_condition(WebKitWebView* view, const char* condition) {
  std::string body = "const ready = () => { try { return !!(" + std::string(condition) +
                     "); } catch { return false; } };\n"
                     "await new Promise((resolve) => {\n"
                     "  if (ready()) { resolve(); return; }\n"
                     "  const watch = new MutationObserver(() => {\n"
                     "    if (ready()) { watch.disconnect(); resolve(); }\n"
                     "  });\n"
                     "  watch.observe(document, { subtree: true, childList: true, "
                     "attributes: true, characterData: true });\n"
                     "});\n"
                     "await new Promise((resolve) => requestAnimationFrame(() => "
                     "requestAnimationFrame(resolve)));\n"
                     "return true;";
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, kWorld, nullptr,
                                                 nullptr, shown_cb, nullptr);
}

gboolean load_changed_hook(GSignalInvocationHint*, guint count, const GValue* params, gpointer) {
  if (count < 2)
    return TRUE;
  auto* view = WEBKIT_WEB_VIEW(g_value_get_object(&params[0]));
  const auto event = static_cast<WebKitLoadEvent>(g_value_get_enum(&params[1]));
  const char* uri = webkit_web_view_get_uri(view);
  if (event == WEBKIT_LOAD_FINISHED) {
    report("finished", monotonic_ns(), uri);
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    const char* condition = std::getenv("PELLMORA_PROBE_WAIT_FOR");
    const char* page = std::getenv("PELLMORA_PROBE_PAGE");
    if (condition && *condition && uri && (!page || std::strstr(uri, page)))
      wait_for_condition(view, condition);
  }
  return TRUE;
}

void watch_loads() {
  static bool watching = false;
  if (watching)
    return;
  watching = true;
  // The class must exist before its signal can be looked up; it stays for the process.
  g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
  const guint signal = g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW);
  g_signal_add_emission_hook(signal, 0, load_changed_hook, nullptr, nullptr);
}

// The web processes and other children start without the probe.
__attribute__((constructor)) void keep_to_this_process() {
  unsetenv("LD_PRELOAD");
}

template <typename Fn> Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) gboolean gtk_init_check(int* argc, char*** argv) {
  static auto real = next<gboolean (*)(int*, char***)>("gtk_init_check");
  const gboolean ok = real(argc, argv);
  if (ok)
    watch_loads();
  return ok;
}

__attribute__((visibility("default"))) void gtk_init(int* argc, char*** argv) {
  static auto real = next<void (*)(int*, char***)>("gtk_init");
  real(argc, argv);
  watch_loads();
}
}
