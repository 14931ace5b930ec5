#include "shell/quit_on_signal.hpp"

#include <glib-unix.h>
#include <signal.h>

#include <cstring>

namespace pellmora::quit_on_signal {

const int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

namespace {

guint g_sources[3] = {0, 0, 0};
guint g_quit = 0; // the pending quit, posted by the first signal

void set_disposition(int signal, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

bool ignored(int signal) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

// Drops every signal source but the one being dispatched, which the caller ends by its
// answer, and gives their signals back their default effect.
void remove_sources(guint dispatching) {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (g_sources[i] == 0)
      continue;
    if (g_sources[i] != dispatching)
      g_source_remove(g_sources[i]);
    g_sources[i] = 0;
    set_disposition(kSignals[i], SIG_DFL);
  }
}

gboolean on_signal(gpointer data) {
  remove_sources(g_source_get_id(g_main_current_source()));
  // Quitting waits for the pages on a nested loop; run from here it would hold this source
  // in dispatch all that time.
  g_quit = g_idle_add(
      [](gpointer app) {
        g_quit = 0;
        static_cast<layer::App*>(app)->exit(0);
        return G_SOURCE_REMOVE;
      },
      data);
  return G_SOURCE_REMOVE;
}

} // namespace

void install(layer::App& app) {
  uninstall();
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    // Whoever started the program ignoring a signal (nohup, a background job) meant it.
    if (!ignored(kSignals[i]))
      g_sources[i] = g_unix_signal_add(kSignals[i], on_signal, &app);
  }
}

void uninstall() {
  remove_sources(0);
  if (g_quit != 0)
    g_source_remove(g_quit);
  g_quit = 0;
}

} // namespace pellmora::quit_on_signal
