#pragma once
// HTTP requests for the updater over libcurl: the system's certificates, the usual proxy
// variables (https_proxy, http_proxy, all_proxy, no_proxy), redirects followed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace pellmora::plugins::http {

// Whether the text parses as an absolute URL (scheme and, for web addresses, a host).
bool parses_as_url(std::string_view url);

// HTTPS, or plain HTTP to this computer only (a local update server).
bool address_allowed(std::string_view url);

struct Response {
  long status = 0;
  std::string body;
};

// Fetches a small document whole; more than `limit` bytes is an error. Transport failures
// are reported as "network request failed: ..." with curl's explanation.
result<Response> get(const std::string& url, std::size_t limit);

// Receives one chunk of the body, with the size the server announced (if any). Returning
// an error stops the transfer with that error.
using ChunkSink =
    std::function<result<>(std::string_view chunk, std::optional<std::uint64_t> total)>;

// Streams a body to `sink`; fails unless the server answers 200.
result<> download(const std::string& url, const ChunkSink& sink);

} // namespace pellmora::plugins::http
