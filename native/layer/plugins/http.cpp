/*
 * Checks addresses and runs blocking HTTP transfers over libcurl. Both fetching a small document
 * and streaming a download go through one function, which refuses disallowed addresses, sets the
 * limits and feeds body chunks to a sink. Only the body of a 200 answer reaches the sink. A sink's
 * error aborts the transfer and is returned in place of curl's own message.
 */
#include "layer/plugins/http.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "core/text.hpp"

namespace pellmora::plugins::http {
namespace {

// Each function here that uses curl directly and can be entered first calls this, and call_once
// makes that work from several threads.
void init_curl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlTextDeleter {
  void operator()(char* p) const { curl_free(p); }
};

// Lives on perform's stack and reaches write_cb through CURLOPT_WRITEDATA. `sink_error` carries
// the sink's message past curl, which itself reports just a failed write.
struct Transfer {
  const ChunkSink* sink = nullptr;
  CURL* curl = nullptr;
  std::optional<std::string> sink_error;
};

std::size_t write_cb(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  long status = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
  // Error bodies are not handed on; the status decides afterwards.
  if (status != 200)
    return n;
  // Stays -1 when the server announces no length; the sink then gets no total.
  curl_off_t length = -1;
  curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  std::optional<std::uint64_t> total;
  if (length >= 0)
    total = static_cast<std::uint64_t>(length);
  auto taken = (*t->sink)(std::string_view(data, n), total);
  if (!taken) {
    t->sink_error = taken.error();
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

result<long> perform(const std::string& url, const ChunkSink& sink) {
  init_curl();
  if (!address_allowed(url))
    return fail("the update address must use HTTPS");
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl)
    return fail("couldn't start an HTTP request");
  char error[CURL_ERROR_SIZE] = {0};
  Transfer transfer{&sink, curl.get(), std::nullopt};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
  // Redirects must lead to HTTPS, even when the first request was plain HTTP to this computer.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Keeps curl from using signals for its timeouts, which would affect the whole process and its
  // other threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // A stalled transfer ends instead of waiting for ever.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Together with the limit above: less than 1 byte per second for 60 seconds ends the transfer.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Pellmora updater");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_cb);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);

  CURLcode code = curl_easy_perform(c);
  // Checked before `code`, since a refusing sink also makes curl fail, with a less useful message.
  if (transfer.sink_error)
    return fail(*transfer.sink_error);
  if (code != CURLE_OK) {
    std::string why = error[0] ? std::string(error) : std::string(curl_easy_strerror(code));
    return fail(fill("network request failed: {}", why));
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

} // namespace

bool parses_as_url(std::string_view url) {
  init_curl();
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  std::string text(url);
  // The flag lets schemes curl can't fetch parse too, so passing here doesn't mean address_allowed
  // will pass.
  return u && !text.empty() &&
         curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
}

bool address_allowed(std::string_view url) {
  init_curl();
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  std::string text(url);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return false;
  char* raw_scheme = nullptr;
  char* raw_host = nullptr;
  curl_url_get(u.get(), CURLUPART_SCHEME, &raw_scheme, 0);
  curl_url_get(u.get(), CURLUPART_HOST, &raw_host, 0);
  std::unique_ptr<char, CurlTextDeleter> scheme(raw_scheme), host(raw_host);
  if (!scheme || !host)
    return false;
  std::string_view s(scheme.get()), h(host.get());
  if (s == "https")
    return true;
  // The host part excludes the port, so any port on this computer will do. curl keeps the brackets
  // around an IPv6 host.
  return s == "http" && (h == "127.0.0.1" || h == "localhost" || h == "[::1]");
}

result<Response> get(const std::string& url, std::size_t limit) {
  Response response;
  ChunkSink sink = [&](std::string_view chunk, std::optional<std::uint64_t>) -> result<> {
    // Tested before appending, so the body never grows past the limit: with a limit of 10 and 8
    // bytes held, a chunk of 2 fits and one of 3 fails.
    if (response.body.size() + chunk.size() > limit)
      return fail(fill("the update server sent more than {} bytes", limit));
    response.body.append(chunk);
    return {};
  };
  auto status = perform(url, sink);
  if (!status)
    return fail(status.error());
  // A 404 is still a result here, with an empty body because write_cb drops it. Callers have to
  // look at the status.
  response.status = *status;
  return response;
}

result<> download(const std::string& url, const ChunkSink& sink) {
  auto status = perform(url, sink);
  if (!status)
    return fail(status.error());
  if (*status != 200)
    return fail(fill("the update server answered with status {}", *status));
  return {};
}

} // namespace pellmora::plugins::http
