/*
 * Builds the two scripts that carry a page's calls to native code, and holds the key and address
 * rules that go with them. Both scripts are templates whose @NAME@ marks are filled in here. A
 * call leaves the page world as a numbered event; the bridge world adds the key and sends it on,
 * as JSON text or, for bytes, as a POST, and the reply returns as an event with the same number.
 * Channel messages and events enter through the page script's _receive instead.
 */
#include "page_script.hpp"

#include <sys/random.h>

#include <cctype>
#include <cstdint>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace pellmora::layer {
namespace {

// The page's half of the bridge, in the page's own world. It never holds the key and never
// sees the message handler: both live in the bridge world, which only the top frame of the
// program's pages has. It reaches that world through events on its own window, which no
// frame of another origin can touch. Everything the bridge calls is taken before any page
// script runs.
constexpr std::string_view kPageScript = R"JS((function () {
  "use strict";
  if (window.__PELLMORA__) return;
  var LABEL = @LABEL@;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var dispatch = EventTarget.prototype.dispatchEvent.bind(window);
  var Custom = window.CustomEvent;
  var page = Array.prototype.map
    .call(crypto.getRandomValues(new Uint8Array(16)), function (b) {
      return (b + 256).toString(16).slice(1);
    })
    .join("");
  var nextCall = 1;
  var nextChannel = 1;
  var nextRelay = 1;
  var calls = new Map();
  var channels = new Map();
  var listeners = new Map();
  var relays = new Map();

  function report(error) {
    setTimeout(function () {
      throw error;
    });
  }
  function text(error) {
    return typeof error === "string" ? error : String((error && error.message) || error);
  }
  // Hands one request to the bridge world, which takes it by cancelling the event and answers
  // later with the request's number. A JSON call travels as text, "<number><message>", which
  // passes between worlds as it is; a raw-body call as an object, copied on the way.
  function relay(request) {
    return new Promise(function (resolve, reject) {
      var s = nextRelay++;
      if (typeof request === "string") request = s + request;
      else request.s = s;
      relays.set(s, { resolve: resolve, reject: reject });
      var event = new Custom("@SEND@", { detail: request, cancelable: true });
      if (dispatch(event)) {
        relays.delete(s);
        reject("The app's bridge isn't available on this page.");
      }
    });
  }
  // An answer is "+<number> <value>" or "-<number> <error>".
  window.addEventListener("@ANSWER@", function (e) {
    var answer = e.detail;
    if (typeof answer !== "string") return;
    var space = answer.indexOf(" ");
    var s = Number(answer.slice(1, space));
    var waiting = relays.get(s);
    if (!waiting) return;
    relays.delete(s);
    if (answer.charAt(0) === "+") waiting.resolve(answer.slice(space + 1));
    else waiting.reject(answer.slice(space + 1));
  });
  function send(message) {
    message.p = page;
    return relay(stringify(message)).then(parse);
  }
  function settle(call) {
    var answer = call.answer;
    if (!answer || call.got < answer.n) return;
    calls.delete(call.id);
    if (answer.ok) call.resolve(answer.v);
    else call.reject(answer.e);
  }
  function isBytes(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  }
  function rawInvoke(cmd, body, options, resolve, reject) {
    var headers = {};
    var given = (options && options.headers) || {};
    var entries = Array.isArray(given)
      ? given
      : typeof given.entries === "function"
        ? Array.from(given.entries())
        : Object.entries(given);
    entries.forEach(function (entry) {
      headers[String(entry[0]).toLowerCase()] = String(entry[1]);
    });
    relay({ raw: cmd, body: body, headers: headers })
      .then(function (reply) {
        var answer = parse(reply);
        if (answer.ok) resolve(answer.v);
        else reject(answer.e);
      })
      .catch(function (error) {
        reject(text(error));
      });
  }
  function invoke(cmd, args, options) {
    return new Promise(function (resolve, reject) {
      if (typeof cmd !== "string") {
        reject("A command name must be a string.");
        return;
      }
      if (isBytes(args)) {
        rawInvoke(cmd, args, options, resolve, reject);
        return;
      }
      var id = nextCall++;
      var call = { id: id, got: 0, answer: null, resolve: resolve, reject: reject };
      calls.set(id, call);
      var sent;
      try {
        sent = send({ t: "invoke", c: id, cmd: cmd, args: args === undefined ? {} : args });
      } catch (error) {
        calls.delete(id);
        reject(text(error));
        return;
      }
      sent.then(
        function (answer) {
          call.answer = answer;
          settle(call);
        },
        function (error) {
          calls.delete(id);
          reject(text(error));
        }
      );
    });
  }
  function channel(onmessage) {
    var id = nextChannel++;
    channels.set(id, onmessage);
    return Object.freeze({
      id: id,
      toJSON: function () {
        return { __pellmoraChannel: id };
      },
      close: function () {
        channels.delete(id);
      },
    });
  }
  function listen(event, handler) {
    var set = listeners.get(event);
    if (!set) {
      set = new Set();
      listeners.set(event, set);
    }
    var entry = function (e) {
      handler(e);
    };
    set.add(entry);
    return function () {
      set.delete(entry);
    };
  }
  function emitTo(label, event, payload) {
    return send({ t: "emit", label: label, event: event, payload: payload === undefined ? null : payload }).then(
      function (answer) {
        if (!answer.ok) throw answer.e;
      }
    );
  }
  function receive(message) {
    if (message.e !== undefined) {
      var set = listeners.get(message.e);
      if (!set) return;
      Array.from(set).forEach(function (entry) {
        try {
          entry({ event: message.e, payload: message.d });
        } catch (error) {
          report(error);
        }
      });
      return;
    }
    if (message.p !== page) return;
    var onmessage = channels.get(message.h);
    if (onmessage) {
      try {
        onmessage(message.m);
      } catch (error) {
        report(error);
      }
    }
    var call = calls.get(message.c);
    if (call) {
      call.got++;
      settle(call);
    }
  }

  // Links that open outside: a primary click not already handled, without Meta or Alt,
  // on a link to http, https, mailto or tel that targets "_blank" or is clicked with
  // Ctrl or Shift held, goes to the desktop's default handler.
  window.addEventListener("click", function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var path = e.composedPath();
    var link = null;
    for (var i = 0; i < path.length; i++) {
      if (path[i] instanceof HTMLAnchorElement || path[i] instanceof HTMLAreaElement) {
        link = path[i];
        break;
      }
    }
    if (!link || !link.getAttribute("href") || !link.href) return;
    if (link.target !== "_blank" && !e.ctrlKey && !e.shiftKey) return;
    var protocol;
    try {
      protocol = new URL(link.href).protocol;
    } catch (error) {
      return;
    }
    if (["http:", "https:", "mailto:", "tel:"].indexOf(protocol) < 0) return;
    e.preventDefault();
    send({ t: "open", url: link.href }).catch(report);
  });

  var bridge = Object.freeze({
    label: LABEL,
    invoke: invoke,
    channel: channel,
    listen: listen,
    emitTo: emitTo,
    _receive: receive,
  });
  Object.defineProperty(window, "__PELLMORA__", { value: bridge });
  Object.defineProperty(window, "__PELLMORA_SHELL__", { value: true });
})();
)JS";

// The bridge world's half: the key and the message handler, which page scripts of no frame
// can reach. It takes the page's requests, adds the key and answers with the request's number.
constexpr std::string_view kBridgeScript = R"JS((function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.@HANDLER@;
  if (!handler) return;
  var KEY = "@KEY@";
  var BRIDGE = "@ORIGIN@@PATH@";
  var post = handler.postMessage.bind(handler);
  // The key goes first, ahead of anything the page wrote.
  var KEYED = '{"k":"' + KEY + '",';

  function text(error) {
    return typeof error === "string" ? error : String((error && error.message) || error);
  }
  function isBytes(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  }
  function forward(request) {
    if (typeof request === "string") {
      var m = request.slice(request.indexOf("{"));
      if (m.length > 2) return post(KEYED + m.slice(1));
    } else if (typeof request.raw === "string" && isBytes(request.body)) {
      var headers = {};
      var given = request.headers && typeof request.headers === "object" ? request.headers : {};
      Object.keys(given).forEach(function (name) {
        headers[name.toLowerCase()] = String(given[name]);
      });
      headers["@KEYHEADER@"] = KEY;
      return fetch(BRIDGE + encodeURIComponent(request.raw), {
        method: "POST",
        body: request.body,
        headers: headers,
      }).then(function (response) {
        return response.text();
      });
    }
    return Promise.reject("The app couldn't read this call.");
  }
  // The number of a request: text starts with it, an object holds it.
  function numberOf(request) {
    if (typeof request === "string") {
      var digits = /^[0-9]+(?=\{)/.exec(request);
      return digits ? Number(digits[0]) : null;
    }
    return request && typeof request === "object" && typeof request.s === "number"
      ? request.s
      : null;
  }
  window.addEventListener("@SEND@", function (e) {
    var request = e.detail;
    var s = numberOf(request);
    if (s === null) return;
    e.preventDefault();
    forward(request).then(
      function (v) {
        window.dispatchEvent(new CustomEvent("@ANSWER@", { detail: "+" + s + " " + v }));
      },
      function (error) {
        window.dispatchEvent(new CustomEvent("@ANSWER@", { detail: "-" + s + " " + text(error) }));
      }
    );
  });
})();
)JS";

// Fills marks in place, left to right. `from` must not be empty, because an empty string is found
// at every position and the loop would not end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a value that itself contains `from` is not
  // expanded again.
  for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // tolower takes unsigned char values or EOF; without the cast, a byte above 127 could reach it
    // as a negative number.
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
      return false;
  }
  return true;
}

} // namespace

// An answer carries `n`, the number of channel messages sent before it, and the promise settles
// once `got` reaches `n`: with n 2 and one message received, the answer waits in `call.answer`
// until the second message raises `got` to 2. A message counts even when its channel is closed, or
// the call would wait for good. Each run of the script draws a random page id, and channel
// messages with another id are dropped, because call and channel numbers restart at 1 on a new
// page.
std::string page_script(std::string_view label) {
  std::string out(kPageScript);
  // The mark stands without quotes in the template because the JSON dump supplies them. The output
  // is pure ASCII, and invalid UTF-8 in a label becomes replacement characters instead of
  // throwing.
  replace_all(out, "@LABEL@",
              nlohmann::json(std::string(label))
                  .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
  replace_all(out, "@SEND@", kSendEvent);
  replace_all(out, "@ANSWER@", kAnswerEvent);
  return out;
}

// Without the message handler the script returns before it listens, so the page's event stays
// uncancelled and its call is rejected at once. A JSON request such as 7{"t":"emit"} loses its
// number and first brace and is joined to the key K as {"k":"K","t":"emit"}. An empty object is
// refused, since the comma after the key would leave broken JSON. For bytes, the key header is set
// after the page's own lower-cased headers, so it replaces one of the same name.
std::string bridge_script(std::string_view key) {
  std::string out(kBridgeScript);
  replace_all(out, "@KEYHEADER@", kKeyHeader);
  // The key lands unescaped inside a JavaScript string and then inside JSON text, so it must not
  // hold quotes or backslashes; the hex digits from random_key meet this.
  replace_all(out, "@KEY@", key);
  // Origin and path stand side by side in the template. The slashes at both ends of kInvokePath
  // separate the origin, the prefix and the percent-encoded command name that the script appends.
  replace_all(out, "@ORIGIN@", kOrigin);
  replace_all(out, "@PATH@", kInvokePath);
  // Spliced in as a bare property name after a dot, so the handler's name must be a valid
  // JavaScript identifier.
  replace_all(out, "@HANDLER@", kMessageHandler);
  replace_all(out, "@SEND@", kSendEvent);
  replace_all(out, "@ANSWER@", kAnswerEvent);
  return out;
}

std::string random_key() {
  unsigned char bytes[32];
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked for, so the loop requests the rest: after 20 of 32
  // it asks for 12 more at offset 20.
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    // Tested while still signed: -1 cast to size_t and added would move `got` backwards.
    if (n < 0)
      throw std::runtime_error("the kernel's random generator failed");
    got += static_cast<std::size_t>(n);
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    // High half first, two digits per byte: 0xa7 gives "a" and then "7", and the whole key has 64
    // characters.
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

bool same_key(std::string_view a, std::string_view b) {
  // The loop below indexes `b` by the size of `a`, so the lengths must match first.
  if (a.size() != b.size())
    return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A bit once set stays set: 'a' against 'b' gives 3, and later equal characters add 0. Leaving
    // the loop at the first difference would let the time taken show how much of the key matched.
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

bool is_own_page(std::string_view uri) {
  const std::string_view origin = kOrigin;
  // substr stops at the end of the string, so an address shorter than the origin simply compares
  // unequal. The match is case-sensitive.
  if (uri.substr(0, origin.size()) != origin)
    return false;
  return uri.size() == origin.size() || uri[origin.size()] == '/';
}

// The colon is part of each prefix, so "https:" needs its own test beside "http:", and "telx:1"
// does not match. The page script's click listener accepts the same four schemes.
bool is_external_link(std::string_view uri) {
  return starts_with_nocase(uri, "http:") || starts_with_nocase(uri, "https:") ||
         starts_with_nocase(uri, "mailto:") || starts_with_nocase(uri, "tel:");
}

// The result begins with the origin and a slash, so is_own_page accepts it. An empty page gives
// the root, and the page's text is joined on without escaping.
std::string page_url(std::string_view page) {
  // Dropping the leading slashes makes "/index.html" and "index.html" give the same address, with
  // a single slash after the origin.
  while (!page.empty() && page.front() == '/')
    page.remove_prefix(1);
  return std::string(kOrigin) + "/" + std::string(page);
}

} // namespace pellmora::layer
