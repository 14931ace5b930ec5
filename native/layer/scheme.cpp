// The app:// scheme: the embedded web client, and the raw-body form of the bridge.

#include <libsoup/soup.h>

#include <cctype>
#include <cstdio>

#include "app_impl.hpp"
#include "bridge_internal.hpp"
#include "core/text.hpp"
#include "page_script.hpp"
#include "runtime.hpp"

namespace pellmora::layer {
namespace {

// GLib calls this when the last reference to a response's bytes goes, so the body string lives as
// long as the stream that reads it.
void delete_string_cb(gpointer data) {
  delete static_cast<std::string*>(data);
}

void respond(WebKitURISchemeRequest* request, guint status, std::string body,
             const std::string& content_type, const std::string& csp = {}) {
  // The size is read before the string is moved to the heap. The bytes then point straight into
  // that heap string, so the body isn't copied again.
  const auto size = static_cast<gint64>(body.size());
  auto* owned = new std::string(std::move(body));
  Bytes bytes(g_bytes_new_with_free_func(owned->data(), owned->size(), delete_string_cb, owned));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  // The content type goes in the header map: WebKit drops one set beside it.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  if (!csp.empty())
    soup_message_headers_append(headers, "Content-Security-Policy", csp.c_str());
  // The response takes over the headers here, so they aren't freed in this function.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Ends the request with a GIO error instead of an HTTP answer, so WebKit treats it as a failed
// load and not as a page with a status.
void not_found(WebKitURISchemeRequest* request) {
  Error error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

std::string lower(std::string s) {
  // The cast to unsigned char matters: tolower() is undefined for the negative values a plain char
  // can hold.
  for (auto& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One raw-body call while its body is read.
struct RawCall {
  // Weak, so a body still being read doesn't keep the application alive; start_raw_call() locks it
  // before it does anything else.
  std::weak_ptr<App::Impl> app;
  GObjectPtr<WebKitURISchemeRequest> request;
  GObjectPtr<GOutputStream> body;
  std::string command;
  Headers headers;
  std::string window;
};

// Turns the body that was read into an Invocation and dispatches it like any other call. The
// answer comes back through the call's `deliver`, possibly later and from another thread.
void start_raw_call(std::unique_ptr<RawCall> raw, std::string body) {
  auto impl = raw->app.lock();
  if (!impl)
    return;
  auto call = std::make_shared<detail::CallState>();
  call->command = raw->command;
  // The request is released on the main thread, whichever thread answers.
  auto* request_ptr = raw->request.get();
  // This extra reference belongs to the shared_ptr below. RawCall holds its own and drops it when
  // this function returns, which may be before the call is answered.
  g_object_ref(request_ptr);
  std::shared_ptr<WebKitURISchemeRequest> request(request_ptr, [](WebKitURISchemeRequest* p) {
    if (on_main_thread()) {
      g_object_unref(p);
    } else {
      post([p] { g_object_unref(p); });
    }
  });
  call->deliver = [request](bool ok, nlohmann::ordered_json payload, std::uint64_t) {
    // A refused call is still sent with status 200; the page tells the outcome from the body.
    // Success gives `ok` true with the value under `v`, failure gives `ok` false with the fault
    // under `e`.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["ok"] = ok;
    out[ok ? "v" : "e"] = std::move(payload);
    out["n"] = 0;
    // The closure holds the request itself, so it stays alive until the main loop has run a posted
    // answer.
    auto answer = [request, text = dump_json(out)]() mutable {
      respond(request.get(), 200, std::move(text), "application/json");
    };
    if (on_main_thread()) {
      answer();
    } else {
      post(std::move(answer));
    }
  };
  Responder responder(std::move(call));
  Invocation invocation;
  invocation.command = raw->command;
  // Args gets its copy of the responder before the last lines move the responder into the
  // invocation; the other order would give it an emptied one.
  invocation.args = Args(raw->command, nlohmann::json::object(), responder);
  invocation.body = std::move(body);
  invocation.headers = std::move(raw->headers);
  invocation.window = raw->window;
  invocation.responder = std::move(responder);
  impl->dispatch(std::move(invocation));
}

void body_read_cb(GObject* source, GAsyncResult* res, gpointer data) noexcept {
  // Takes back the RawCall that handle_raw_call() released, so it is freed on every path out of
  // here.
  std::unique_ptr<RawCall> raw(static_cast<RawCall*>(data));
  GError* raw_error = nullptr;
  g_output_stream_splice_finish(G_OUTPUT_STREAM(source), res, &raw_error);
  Error error(raw_error);
  try {
    if (error) {
      // A cancelled read gets no answer; other faults are told to the page as a 400.
      if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        respond(raw->request.get(), 400, fill("Couldn't read the request: {}", error->message),
                "text/plain; charset=utf-8");
      }
      return;
    }
    // Stealing the bytes needs a closed stream. The splice was started with CLOSE_TARGET, so it is
    // closed by now.
    Bytes bytes(g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(raw->body.get())));
    gsize size = 0;
    const auto* data_ptr = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    // GLib may give a null pointer for empty bytes, and std::string must not be built from null,
    // hence the empty literal with size 0.
    start_raw_call(std::move(raw), std::string(data_ptr ? data_ptr : "", size));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Pellmora: a raw-body call failed: %s\n", e.what());
  }
}

} // namespace

void App::Impl::handle_scheme(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri || !is_own_page(uri))
    return not_found(request);
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  const std::string path = raw_path ? raw_path : "";
  const std::string invoke_prefix = kInvokePath;
  // Raw calls branch off before the method check below, since they come as POST and that check
  // lets only GET and HEAD through.
  if (path.starts_with(invoke_prefix)) {
    return handle_raw_call(request, path.substr(invoke_prefix.size()));
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::string_view(method) != "GET" && std::string_view(method) != "HEAD") {
    return respond(request, 405, "Method not allowed", "text/plain; charset=utf-8");
  }
  // The `pages` hook, when set, replaces the embedded files entirely: a path it doesn't know is
  // not found, with no second try through serve().
  auto page = pages ? pages(path) : serve(context, path);
  if (!page)
    return not_found(request);
  respond(request, 200, std::move(page->body), page->content_type, page->csp);
}

void App::Impl::handle_raw_call(WebKitURISchemeRequest* request,
                                const std::string& encoded_command) {
  auto forbidden = [&] { respond(request, 403, "Forbidden", "text/plain; charset=utf-8"); };
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || std::string_view(method) != "POST") {
    return respond(request, 405, "Method not allowed", "text/plain; charset=utf-8");
  }
  // Same checks as the JSON form: the calling view shows one of our pages and the request
  // carries the key that only our injected script has. WebKit sends no Origin on a
  // same-origin request of a custom scheme, but a cross-origin one always has it.
  Window* caller = find(webkit_uri_scheme_request_get_web_view(request));
  SoupMessageHeaders* given = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = given ? soup_message_headers_get_one(given, "Origin") : nullptr;
  const char* given_key = given ? soup_message_headers_get_one(given, kKeyHeader) : nullptr;
  // The order of these tests counts: same_key() is reached only with a key present. A request
  // without headers has no key either, so past this point `given` is not null.
  if (!caller || !caller->shows_own_page() || (origin && std::string_view(origin) != kOrigin) ||
      !given_key || !same_key(given_key, key)) {
    return forbidden();
  }

  auto raw = std::make_unique<RawCall>();
  raw->app = weak_from_this();
  raw->request = GObjectPtr<WebKitURISchemeRequest>::ref(request);
  // Unescaping turns `a%20b` into `a b`. A malformed escape gives null, which becomes an empty
  // command name.
  Chars command(g_uri_unescape_string(encoded_command.c_str(), nullptr));
  raw->command = command ? command.get() : "";
  raw->window = caller->label();
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, given);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) {
    // Names are lowercased before they are compared and stored, so kKeyHeader must itself be
    // lowercase for the key to stay out of what the command sees. A repeated name keeps its last
    // value.
    std::string lowered = lower(name);
    if (lowered != kKeyHeader)
      raw->headers[lowered] = value;
  }

  auto body = adopt(webkit_uri_scheme_request_get_http_body(request));
  if (!body)
    return start_raw_call(std::move(raw), std::string());
  raw->body = adopt(g_memory_output_stream_new_resizable());
  // Fetched before the call because raw.release() is one of its arguments, and C++ doesn't fix the
  // order in which arguments are evaluated.
  GOutputStream* out = raw->body.get();
  g_output_stream_splice_async(
      out, body.get(),
      static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                            G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
      G_PRIORITY_DEFAULT, cancellable.get(), body_read_cb, raw.release());
}

} // namespace pellmora::layer
