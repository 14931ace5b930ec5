// The platform floor for `make bench`: GTK 3 and one WebKitGTK view, nothing of the program
// but its choice of how pages are drawn.
// Its figures say what WebKitGTK itself costs on this machine, so the program's figures can
// be read as a ratio measured in the same run.
//
//   pellmora-floor URL              one window (the program's main window size) showing URL
//   pellmora-floor --bridge CALLS   a page awaiting CALLS + 1 answers from a script message
//                                   handler that answers at once; prints the round trip
//
// Load times are taken from outside by the probe library, as for the program.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/rendering.hpp"

namespace {

// As the program's main window.
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
// Calls before timing starts, as the program's bridge benchmark does.
constexpr int kWarmUp = 200;
// The size of the program's answer to a no-op command.
constexpr const char* kAnswer = R"({"ok":true,"v":null,"n":0})";

struct BridgeRun {
  int calls = 0;
  int received = 0;
  std::vector<std::chrono::steady_clock::time_point> arrivals;
};

void print_round_trip(const BridgeRun& run) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < run.arrivals.size(); ++i) {
    gaps.push_back(
        std::chrono::duration<double, std::micro>(run.arrivals[i] - run.arrivals[i - 1]).count());
  }
  std::sort(gaps.begin(), gaps.end());
  std::printf("bridge round trip of the floor's script message handler, %d calls: median %.0f us, "
              "90th percentile %.0f us\n",
              run.calls, gaps[gaps.size() / 2], gaps[gaps.size() * 9 / 10]);
  std::fflush(stdout);
}

gboolean message_cb(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto& run = *static_cast<BridgeRun*>(data);
  if (++run.received > kWarmUp)
    run.arrivals.push_back(std::chrono::steady_clock::now());
  // The answer lives in the context of the message it answers, which WebKit's allocator owns.
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), kAnswer);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  if (run.arrivals.size() == static_cast<std::size_t>(run.calls) + 1) {
    print_round_trip(run);
    gtk_main_quit();
  }
  return TRUE;
}

std::string bridge_page(int calls) {
  return "<!doctype html><meta charset=\"utf-8\"><title>floor</title><script>\n"
         "(async () => {\n"
         "  const handler = window.webkit.messageHandlers.floor;\n"
         "  for (let i = 0; i < " +
         std::to_string(kWarmUp) +
         "; i++) await handler.postMessage(JSON.stringify({ c: 'noop', i }));\n"
         "  for (let i = 0; i <= " +
         std::to_string(calls) +
         "; i++) await handler.postMessage(JSON.stringify({ c: 'timed_noop', i }));\n"
         "})();\n"
         "</script>";
}

int usage() {
  std::fprintf(stderr, "usage: pellmora-floor URL | pellmora-floor --bridge CALLS\n");
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return usage();
  const bool bridge = std::strcmp(argv[1], "--bridge") == 0;
  BridgeRun run;
  if (bridge) {
    if (argc < 3 || (run.calls = std::atoi(argv[2])) <= 0)
      return usage();
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "pellmora-floor: there's no display\n");
    return 1;
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  // Drawn as the program would draw on this machine, so the two are measured alike.
  namespace rendering = pellmora::rendering;
  const bool accelerated =
      rendering::choose(rendering::observe()).acceleration == rendering::Acceleration::Always;
  webkit_settings_set_hardware_acceleration_policy(
      webkit_web_view_get_settings(view), accelerated ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                      : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  if (bridge) {
    WebKitUserContentManager* scripts = webkit_web_view_get_user_content_manager(view);
    g_signal_connect(scripts, "script-message-with-reply-received::floor", G_CALLBACK(message_cb),
                     &run);
    webkit_user_content_manager_register_script_message_handler_with_reply(scripts, "floor",
                                                                           nullptr);
    webkit_web_view_load_html(view, bridge_page(run.calls).c_str(), nullptr);
  } else {
    webkit_web_view_load_uri(view, argv[1]);
  }
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
