// The rows of the command registry: each reads its arguments in the documented order with
// the bridge's argument errors, then calls the module that does the work.

#include <stdexcept>

#include "core/text.hpp"
#include "desktop/app_icon.hpp"
#include "desktop/downloads.hpp"
#include "desktop/login_item.hpp"
#include "desktop/sounds.hpp"
#include "desktop/updates.hpp"
#include "gateway/gateway_commands.hpp"
#include "keep_awake/keep_awake.hpp"
#include "layer/app.hpp"
#include "layer/plugins/autostart.hpp"
#include "layer/plugins/updater.hpp"
#include "layer/runtime.hpp"
#include "shell/commands.hpp"
#include "shell/huddle_window.hpp"
#include "shell/screen_marks.hpp"
#include "speech/speech_download.hpp"
#include "speech/speech_models.hpp"
#include "speech/speech_transcribe.hpp"
#include "tray/tray.hpp"
#include "tray/tray_panel.hpp"
#include "tray/tray_state.hpp"
#include "wsl/wsl_computer.hpp"

// Reads one argument into `var`, or ends the command with the bridge's argument error.
#define PELLMORA_ARG(var, read)                                                                    \
  auto var = (read);                                                                               \
  if (!var)                                                                                        \
  return fail(std::move(var.error()))

namespace pellmora::commands {
namespace {

using layer::Invocation;

// The answer of commands that have nothing to report. Being a Value already, it can also stand as
// one branch of a conditional beside another Value.
const Value kNull = nullptr;

// Turns a plain json outcome into the ordered kind that the commands answer with, and passes an
// error text on unchanged. Plain json keeps its keys sorted, so an object built as b, a arrives
// here as a, b and stays in that order.
result<Value> from(result<nlohmann::json> outcome) {
  if (!outcome)
    return fail(std::move(outcome.error()));
  return Value(std::move(*outcome));
}

// Runs the work through layer::blocking and returns its outcome, so the work is over when this
// returns. The rows rely on that when they capture locals, env or call by reference. The work must
// yield a result of plain json, as from takes nothing else.
template <class F> result<Value> on_blocking_pool(F work) {
  return from(layer::blocking(std::move(work)));
}

// Throws through records() when Env has no store, which run turns into a rejection.
keep_awake::KeepAwake& keep_awake_of(const Env& env) {
  return env.records().state<keep_awake::KeepAwake>();
}

// The cast gives null both for a missing plugin and for one of another type registered under that
// name, so one check covers both. The exception ends up in run: for update_setup the page reads
// "The command update_setup failed: the updater isn't set up".
const updates::Config& updater_config(const Env& env) {
  auto* plugin =
      dynamic_cast<plugins::updater::UpdaterPlugin*>(env.application().plugin("updater"));
  if (!plugin)
    throw std::runtime_error("the updater isn't set up");
  return plugin->config();
}

const plugins::autostart::LoginItem& login_item_of(const Env& env) {
  auto* plugin =
      dynamic_cast<plugins::autostart::AutostartPlugin*>(env.application().plugin("autostart"));
  if (!plugin)
    throw std::runtime_error("opening at login isn't set up");
  return plugin->item();
}

// Commands of the desktop shell and its services.
std::vector<Command> shell_rows() {
  // Each name is a view of a string literal, so it stays valid for the whole run. The longest,
  // window_controls_compact, has exactly 23 bytes, the limit kLongestName sets; a longer name
  // would make the first lookup throw, so raise the limit together with it.
  return {
      {"app_icon", Kind::Ui,
       [](const Env&, const Invocation&) -> result<Value> { return app_icon::app_icon(); }},
      {"set_app_icon", Kind::Ui,
       [](const Env& env, const Invocation& call) -> result<Value> {
         // The macro declares the variable and returns from the lambda when the read fails. Since
         // the name is read before the application is asked for, a bad name is reported even when
         // no app is running.
         PELLMORA_ARG(name, call.args.string("name"));
         auto done = app_icon::set_app_icon(*name, app_icon::main_window(env.application()));
         if (!done)
           return fail(std::move(done.error()));
         return kNull;
       }},
      {"play_sound", Kind::Ui,
       [](const Env&, const Invocation& call) -> result<Value> {
         // The reads run in order and the first failure ends the command: with both arguments bad,
         // the page hears only about the name.
         PELLMORA_ARG(name, call.args.string("name"));
         PELLMORA_ARG(volume, call.args.f32("volume"));
         return sounds::play_sound(*name, *volume);
       }},
      {"save_download", Kind::Ui,
       [](const Env&, const Invocation& call) -> result<Value> {
         PELLMORA_ARG(name, call.args.string("name"));
         PELLMORA_ARG(contents, call.args.string("contents"));
         // Here the macro unwraps the outcome of the work, not an argument. If saving fails, its
         // error text becomes the rejection and the line below is not reached.
         PELLMORA_ARG(saved, downloads::save_download(*name, *contents));
         return *saved;
       }},
      {"local_hostname", Kind::Ui,
       [](const Env&, const Invocation&) -> result<Value> { return local_hostname(); }},
      {"running_bundled", Kind::Ui,
       [](const Env&, const Invocation&) -> result<Value> { return true; }},
      {"dev_notify", Kind::Ui,
       [](const Env&, const Invocation& call) -> result<Value> {
         // The values go unused, but reading them first means that a bad argument is reported
         // ahead of the fixed refusal below.
         PELLMORA_ARG(title, call.args.string("title"));
         PELLMORA_ARG(body, call.args.string("body"));
         PELLMORA_ARG(sound, call.args.optional_string("sound"));
         return fail("only on macOS");
       }},
      {"window_controls_compact", Kind::Ui,
       [](const Env&, const Invocation& call) -> result<Value> {
         // Only the argument is checked. A valid call gets null and changes nothing.
         PELLMORA_ARG(compact, call.args.boolean("compact"));
         return kNull;
       }},
      {"login_item_state", Kind::Ui,
       [](const Env& env, const Invocation&) -> result<Value> {
         // An empty state is answered with null and not with a rejection, so the page can tell
         // "not known" from a held value such as false.
         auto on = login_item::login_item_state(login_item_of(env));
         return on ? Value(*on) : kNull;
       }},
      {"login_item_set", Kind::Ui,
       [](const Env& env, const Invocation& call) -> result<Value> {
         PELLMORA_ARG(on, call.args.boolean("on"));
         // The page gets the state that login_item_set reports, not an echo of the value it asked
         // for.
         PELLMORA_ARG(now, login_item::login_item_set(login_item_of(env), *on));
         return *now;
       }},
      {"update_setup", Kind::Ui,
       [](const Env& env, const Invocation&) -> result<Value> {
         return updates::update_setup(updater_config(env));
       }},
      {"update_check", Kind::Task,
       [](const Env& env, const Invocation&) -> result<Value> {
         // Both references are fetched before the blocking work starts, so a missing updater or
         // store throws in the body itself, where run catches it.
         const auto& config = updater_config(env);
         auto& pending = env.records().state<updates::Pending>();
         // Calls layer::blocking without going through from, so the outcome of update_check has to
         // convert to result<Value> by itself.
         return layer::blocking([&] { return updates::update_check(config, pending); });
       }},
      {"update_install", Kind::Task,
       [](const Env& env, const Invocation& call) -> result<Value> {
         // Read before anything else, so an install without a usable channel is refused before it
         // begins. The work below sends through it by reference, which holds because the body
         // waits for the work.
         PELLMORA_ARG(progress, call.args.channel("onProgress"));
         const auto& config = updater_config(env);
         // The same record type from the same store as in update_check, so the two commands share
         // it.
         auto& pending = env.records().state<updates::Pending>();
         return on_blocking_pool([&] {
           return updates::update_install(
               config, pending, [&](const nlohmann::json& message) { progress->send(message); });
         });
       }},
      {"update_restart", Kind::Ui,
       [](const Env& env, const Invocation&) -> result<Value> {
         // Returns only when the new copy couldn't be started.
         auto restarted = updates::update_restart(updater_config(env));
         if (!restarted)
           return fail(std::move(restarted.error()));
         return kNull;
       }},
      {"huddle_window_focus", Kind::Ui,
       [](const Env& env, const Invocation&) -> result<Value> {
         return huddle_window::huddle_window_focus(env.application());
       }},
      {"huddle_window_close", Kind::Ui,
       [](const Env& env, const Invocation&) -> result<Value> {
         huddle_window::close_all(env.application());
         return kNull;
       }},
      {"screen_marks_expect", Kind::Ui,
       [](const Env&, const Invocation&) -> result<Value> {
         // Needs neither the store nor the application, unlike the show and close rows, which
         // throw when no app is there.
         screen_marks::expect();
         return kNull;
       }},
      {"screen_marks_show", Kind::Ui,
       [](const Env& env, const Invocation& call) -> result<Value> {
         PELLMORA_ARG(id, call.args.u32("id"));
         return screen_marks::show(env.application(), *id);
       }},
      {"screen_marks_close", Kind::Ui,
       [](const Env& env, const Invocation&) -> result<Value> {
         screen_marks::close(env.application());
         return kNull;
       }},
      {"screen_marks_displays", Kind::Ui,
       [](const Env&, const Invocation&) -> result<Value> { return screen_marks::displays(); }},
  };
}

// Commands of the companion programs: the gateway, WSL set-up scripts and speech.
std::vector<Command> companion_rows() {
  // Rows that wait on the blocking pool are of Kind::Task, because a Ui row would hold up the main
  // thread for as long as the work lasts. The cost is that their answers may come back in another
  // order than the calls.
  return {
      {"gateway_status", Kind::Task,
       [](const Env&, const Invocation&) -> result<Value> {
         return on_blocking_pool([] { return gateway::gateway_status(); });
       }},
      {"gateway_connect", Kind::Task,
       [](const Env&, const Invocation& call) -> result<Value> {
         // The whole argument object is handed over, so no single argument is checked in this row;
         // an error from gateway_connect passes through from to the page. Capturing call by
         // reference works because the spawned task owns it until run has finished.
         return on_blocking_pool([&] { return gateway::gateway_connect(call.args.json()); });
       }},
      {"gateway_disconnect", Kind::Task,
       [](const Env&, const Invocation& call) -> result<Value> {
         return on_blocking_pool([&] { return gateway::gateway_disconnect(call.args.json()); });
       }},
      {"gateway_keep_running", Kind::Task,
       [](const Env&, const Invocation&) -> result<Value> {
         return on_blocking_pool([] { return gateway::gateway_keep_running(); });
       }},
      {"gateway_claude_where", Kind::Task,
       [](const Env&, const Invocation& call) -> result<Value> {
         return on_blocking_pool([&] { return gateway::gateway_claude_where(call.args.json()); });
       }},
      {"open_in_claude_code", Kind::Ui,
       [](const Env&, const Invocation& call) -> result<Value> {
         // All four arguments are read before anything is opened, so a bad one has no side effect.
         PELLMORA_ARG(mode, call.args.string("mode"));
         PELLMORA_ARG(session, call.args.string("session"));
         PELLMORA_ARG(cwd, call.args.string("cwd"));
         PELLMORA_ARG(runtime, call.args.optional_string("runtime"));
         // The star on runtime takes off only the result layer; what optional_string holds for a
         // missing runtime is passed on as it is.
         return from(gateway::open_in_claude_code(*mode, *session, *cwd, *runtime));
       }},
      {"wsl_run_script", Kind::Task,
       [](const Env&, const Invocation& call) -> result<Value> {
         return on_blocking_pool([&] { return wsl_computer::wsl_run_script(call.args.json()); });
       }},
      {"wsl_keepalive", Kind::Task,
       [](const Env& env, const Invocation& call) -> result<Value> {
         // The holds live in the managed store and not in this call, so they outlast the command
         // and are shared by later calls.
         auto& holds = env.records().state<wsl_computer::Holds>();
         return on_blocking_pool(
             [&] { return wsl_computer::wsl_keepalive(holds, call.args.json()); });
       }},
      {"speech_status", Kind::Task,
       [](const Env&, const Invocation&) -> result<Value> {
         return on_blocking_pool([] { return speech::speech_status(); });
       }},
      {"speech_download_model", Kind::Task,
       [](const Env&, const Invocation& call) -> result<Value> {
         // Read only for the check: the value is not passed on, since the download gets the full
         // argument object below. Without this line a bad model would be noticed later, or not in
         // the same words.
         PELLMORA_ARG(model, call.args.string("model"));
         PELLMORA_ARG(progress, call.args.channel("progress"));
         return on_blocking_pool([&] {
           return speech::speech_download_model(
               call.args.json(), [&](const nlohmann::json& message) { progress->send(message); });
         });
       }},
      {"speech_delete_model", Kind::Task,
       [](const Env&, const Invocation& call) -> result<Value> {
         return on_blocking_pool([&] { return speech::speech_delete_model(call.args.json()); });
       }},
      {"speech_transcribe", Kind::Task,
       [](const Env&, const Invocation& call) -> result<Value> {
         // The body is dereferenced in the work below, so a call without one has to be turned away
         // first.
         if (!call.body)
           return fail(speech::kRawBodyRequired);
         return on_blocking_pool(
             [&] { return speech::speech_transcribe(*call.body, call.headers); });
       }},
      {"speech_cancel_download", Kind::Ui,
       [](const Env&, const Invocation&) -> result<Value> {
         // A Ui row, so it runs at once on the main thread. That thread is free during a download,
         // because speech_download_model waits elsewhere as a task.
         return from(speech::speech_cancel_download());
       }},
  };
}

// Commands of the tray and keep-awake.
std::vector<Command> tray_rows() {
  return {
      {"tray_state", Kind::Ui,
       [](const Env& env, const Invocation&) -> result<Value> {
         // Takes only the store, so it also works in an Env that has no application.
         return tray::merged(env.records());
       }},
      {"tray_set_state", Kind::Ui,
       [](const Env& env, const Invocation& call) -> result<Value> {
         // The snapshot is passed on as generic JSON; this row makes no demands on its fields.
         PELLMORA_ARG(snapshot, call.args.value("snapshot"));
         tray::tray_set_state(env.records(), *snapshot);
         return kNull;
       }},
      {"tray_open_main", Kind::Ui,
       [](const Env& env, const Invocation& call) -> result<Value> {
         PELLMORA_ARG(target, call.args.optional_value("target"));
         tray::tray_open_main(env.application(), *target);
         return kNull;
       }},
      {"tray_size_panel", Kind::Ui,
       [](const Env& env, const Invocation& call) -> result<Value> {
         // No limits are applied to the height here, so any range has to be kept by
         // tray_size_panel.
         PELLMORA_ARG(height, call.args.f64("height"));
         tray::tray_size_panel(env.application(), *height);
         return kNull;
       }},
      {"tray_hide_panel", Kind::Ui,
       [](const Env& env, const Invocation&) -> result<Value> {
         tray::hide_panel(env.application());
         return kNull;
       }},
      {"tray_set_close_to_tray", Kind::Ui,
       [](const Env& env, const Invocation& call) -> result<Value> {
         PELLMORA_ARG(on, call.args.boolean("on"));
         tray::tray_set_close_to_tray(env.records(), *on);
         return kNull;
       }},
      {"keep_awake_state", Kind::Ui,
       [](const Env& env, const Invocation&) -> result<Value> {
         return keep_awake::state(keep_awake_of(env));
       }},
      {"keep_awake_set", Kind::Ui,
       [](const Env& env, const Invocation& call) -> result<Value> {
         PELLMORA_ARG(settings, call.args.value("settings"));
         // A refusal by keep_awake::set comes back as an error text, which from turns into the
         // rejection.
         return from(keep_awake::set(keep_awake_of(env), *settings));
       }},
      {"keep_awake_once", Kind::Ui,
       [](const Env& env, const Invocation& call) -> result<Value> {
         PELLMORA_ARG(until, call.args.optional_i64("until"));
         PELLMORA_ARG(off, call.args.optional_boolean("off"));
         // Each optional argument is a result around an optional. A missing off counts as false,
         // while a missing until is passed on empty: a call with neither becomes once(..., empty,
         // false).
         return from(keep_awake::once(keep_awake_of(env), *until, off->value_or(false)));
       }},
      {"gateway_pause", Kind::Task,
       [](const Env& env, const Invocation&) -> result<Value> {
         // Fetched outside the work, so a missing store throws in the body. Pausing and resuming
         // share set_paused and differ only in the flag.
         auto& store = env.records();
         return on_blocking_pool([&] { return tray::set_paused(store, true); });
       }},
      {"gateway_resume", Kind::Task,
       [](const Env& env, const Invocation&) -> result<Value> {
         auto& store = env.records();
         return on_blocking_pool([&] { return tray::set_paused(store, false); });
       }},
  };
}

std::vector<Command> all_rows() {
  std::vector<Command> rows;
  // The order of this list is the order of the table: 20 shell rows, 13 companion rows and 11 tray
  // rows make the 44 commands. Elements of an initializer list are const, so part has to be a
  // copy; with a reference the move below would quietly copy each row.
  for (auto part : {shell_rows(), companion_rows(), tray_rows()}) {
    for (auto& row : part)
      rows.push_back(std::move(row));
  }
  return rows;
}

} // namespace

const std::vector<Command>& table() {
  // Built once, on the first call, and safe to reach from several threads, as the language guards
  // the initialization. The rows never change afterwards, which keeps the pointers that find hands
  // out valid.
  static const std::vector<Command> rows = all_rows();
  return rows;
}

} // namespace pellmora::commands

#undef PELLMORA_ARG
