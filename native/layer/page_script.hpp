#pragma once
// The scripts injected at document start into the program's own pages (top frame only),
// and the small rules around it. Pure: no GTK.
//
// The message handler and the key live in a script world of their own (kBridgeWorld), so no
// page script, in any frame, can post to the handler. The page's world talks to the bridge
// world through two events on the top window, which frames of other origins cannot reach.
//
// Page-side globals (see web/src/lib/native/bridge.ts):
//   window.__PELLMORA_SHELL__ === true   the page runs inside the desktop shell
//   window.__PELLMORA__                   the bridge, one frozen object:
//     label                               the window's label ("main", "tray", ...)
//     invoke(cmd, args?)                  -> Promise; rejects with the error sentence (a string)
//     invoke(cmd, bytes, {headers})       the raw-body form (ArrayBuffer or typed array)
//     channel(onmessage)                  -> {id, toJSON(), close()}; pass it inside args
//     listen(event, handler)              -> unlisten(); handler gets {event, payload}
//     emitTo(label, event, payload)       -> Promise<void>; page-to-page event
//     _receive(message)                   native side's entry point, not for pages

#include <string>
#include <string_view>

namespace pellmora::layer {

inline constexpr const char* kScheme = "app";
inline constexpr const char* kOrigin = "app://localhost";
// Name of the script message handler the bridge registers, and of the world that has it.
inline constexpr const char* kMessageHandler = "pellmora";
inline constexpr const char* kBridgeWorld = "pellmora-bridge";
// The page's requests to the bridge world, and the bridge world's answers.
inline constexpr const char* kSendEvent = "pellmora:send";
inline constexpr const char* kAnswerEvent = "pellmora:answer";
// Path prefix of raw-body calls: POST app://localhost/__pellmora/invoke/<command>.
inline constexpr const char* kInvokePath = "/__pellmora/invoke/";
// Request header that carries the bridge key on raw-body calls.
inline constexpr const char* kKeyHeader = "x-pellmora-key";

// The page world's script for one window: the bridge the page uses, with the window's label.
std::string page_script(std::string_view label);
// The bridge world's script, with the process's bridge key.
std::string bridge_script(std::string_view key);

// 32 random bytes as hex, from the kernel's generator.
std::string random_key();
// Compares in time independent of where the strings differ.
bool same_key(std::string_view a, std::string_view b);

// A page of this program: app://localhost/ and below.
bool is_own_page(std::string_view uri);
// An address the desktop's default handler opens: http:, https:, mailto: or tel: (any case).
bool is_external_link(std::string_view uri);
// The page for a declared window: "index.html" -> "app://localhost/index.html".
std::string page_url(std::string_view page);

} // namespace pellmora::layer
