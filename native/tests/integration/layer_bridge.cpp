// The command bridge with a real web view: round trips, errors, raw bodies, channels, and
// pages that must not reach commands.

#include "layer_fixture.hpp"

#include "layer/page_script.hpp"

namespace pellmora::testing {
namespace {

using nlohmann::json;

// Catches a rejection so the test sees its value unchanged.
std::string rejection(const std::string& call) {
  return "try { await " + call + "; return {resolved: true}; } catch (e) { return {rejected: e}; }";
}

TEST_F(LayerTest, PagesRunUnderTheProgramsPolicyWithTheBridge) {
  auto* main = open("main");
  EXPECT_EQ(eval(main, "return window.__PELLMORA_SHELL__;"), json(true));
  EXPECT_EQ(eval(main, "return window.inlineRan === undefined;"), json(true));
  EXPECT_EQ(eval(main, "return Object.isFrozen(window.__PELLMORA__);"), json(true));
  EXPECT_EQ(eval(main, "return window.__PELLMORA__.label;"), json("main"));
  // The global cannot be replaced by a page script.
  EXPECT_EQ(eval(main, "try { window.__PELLMORA__ = {}; } catch (e) {} "
                       "return typeof window.__PELLMORA__.invoke;"),
            json("function"));
}

TEST_F(LayerTest, JsonCommandRoundTrip) {
  auto* main = open("main");
  const json args = {{"text", "héllo ✓"},
                     {"n", 42},
                     {"f", 1.5},
                     {"list", {1, "two", nullptr}},
                     {"nested", {{"runId", "r-1"}}}};
  EXPECT_EQ(eval(main, "return await __PELLMORA__.invoke('echo', " + args.dump() + ");"), args);
  EXPECT_EQ(eval(main, "return await __PELLMORA__.invoke('echo');"), json::object());
  EXPECT_EQ(eval(main, "return await __PELLMORA__.invoke('whoami', {});"), json("main"));
  EXPECT_EQ(eval(main, "return await __PELLMORA__.invoke('task', {});"), json(42));
  EXPECT_EQ(calls("echo"), 2);
}

TEST_F(LayerTest, DeclaredRecordsKeepTheirKeyOrder) {
  auto* main = open("main");
  EXPECT_EQ(eval(main, "const r = await __PELLMORA__.invoke('record');"
                       "return [Object.keys(r), Object.keys(r.at)];"),
            json::parse(R"([["version","channel","at"],["y","x"]])"));
}

TEST_F(LayerTest, ErrorsRejectWithTheirSentenceUnchanged) {
  auto* main = open("main");
  struct Case {
    const char* call;
    json rejected;
  };
  const Case cases[] = {
      {"__PELLMORA__.invoke('fail', {message: \"That's too big to save here.\"})",
       "That's too big to save here."},
      {"__PELLMORA__.invoke('fail', {message: 'Ünïcode “quotes” and a\\nnew line'})",
       "Ünïcode “quotes” and a\nnew line"},
      // Names differing in case or by a space are not commands.
      {"__PELLMORA__.invoke('Echo', {})", "command Echo not found"},
      {"__PELLMORA__.invoke('echo ', {})", "command echo  not found"},
      {"__PELLMORA__.invoke('nothing_here', {})", "command nothing_here not found"},
      {"__PELLMORA__.invoke('plugin:nobody|open', {})", "command plugin:nobody|open not found"},
      {"__PELLMORA__.invoke('needs_name', {})",
       "invalid args `name` for command `needs_name`: command needs_name missing required key "
       "name"},
      {"__PELLMORA__.invoke('needs_name', {name: 7})",
       "invalid args `name` for command `needs_name`: expected a string, found an integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(eval(main, rejection(c.call)), json({{"rejected", c.rejected}}));
  }
  EXPECT_EQ(eval(main, "return await __PELLMORA__.invoke('needs_name', {name: 'Ada'});"),
            json("Ada"));
}

TEST_F(LayerTest, RawBodyArrivesIntactWithItsHeaders) {
  auto* main = open("main");
  const auto answer = eval(main, R"JS(
    const bytes = new Uint8Array(256 * 1024);
    for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31 + 7) & 255;
    return await __PELLMORA__.invoke("raw", bytes, {
      headers: {"x-engine": "whisper", "x-model": "base", "x-format": "webm", "x-language": "en"},
    });
  )JS");
  EXPECT_EQ(answer["size"], json(256 * 1024));
  EXPECT_EQ(answer["intact"], json(true));
  EXPECT_EQ(answer["window"], json("main"));
  const auto& headers = answer["headers"];
  EXPECT_EQ(headers["x-engine"], json("whisper"));
  EXPECT_EQ(headers["x-model"], json("base"));
  EXPECT_EQ(headers["x-format"], json("webm"));
  EXPECT_EQ(headers["x-language"], json("en"));
  // The bridge key never reaches a command.
  EXPECT_FALSE(headers.contains("x-pellmora-key"));

  // An empty body is a body too; an error sentence comes back unchanged.
  EXPECT_EQ(eval(main, "return (await __PELLMORA__.invoke('raw', new Uint8Array(0))).size;"),
            json(0));
  EXPECT_EQ(
      eval(main, rejection("__PELLMORA__.invoke('fail', new Uint8Array(3))")),
      json({{"rejected", "invalid args `message` for command `fail`: command fail missing required "
                         "key message"}}));
}

TEST_F(LayerTest, ChannelMessagesAllArriveInOrderBeforeTheAnswer) {
  auto* main = open("main");
  const auto result = eval(main, R"JS(
    const got = [];
    const channel = __PELLMORA__.channel((m) => got.push(m.i));
    const answer = await __PELLMORA__.invoke("stream", {progress: channel, count: 100});
    return {answer, atAnswer: got.length, got};
  )JS");
  EXPECT_EQ(result["answer"], json("done"));
  EXPECT_EQ(result["atAnswer"], json(100));
  json expected = json::array();
  for (int i = 0; i < 100; ++i)
    expected.push_back(i);
  EXPECT_EQ(result["got"], expected);

  // Several calls at once keep their messages apart.
  const auto both = eval(main, R"JS(
    const a = [], b = [];
    const [ra, rb] = await Promise.all([
      __PELLMORA__.invoke("stream", {progress: __PELLMORA__.channel((m) => a.push(m.i)), count: 30}),
      __PELLMORA__.invoke("stream", {progress: __PELLMORA__.channel((m) => b.push(m.i)), count: 50}),
    ]);
    return [a.length, b.length, a[29], b[49]];
  )JS");
  EXPECT_EQ(both, json({30, 50, 29, 49}));
}

// What a page that isn't the program's found: no bridge, no handler, no way to the bridge
// world, and the raw-body address refused.
void expect_no_way_in(const json& out) {
  EXPECT_EQ(out["hasBridge"], json(false)) << out.dump();
  EXPECT_EQ(out["shell"], json(false)) << out.dump();
  EXPECT_EQ(out["hasHandler"], json(false)) << out.dump();
  EXPECT_FALSE(out.contains("reply")) << out.dump();
  EXPECT_NE(out.value("relayTaken", false), true) << out.dump();
  EXPECT_NE(out.value("fetchStatus", 0), 200) << out.dump();
}

TEST_F(LayerTest, RemotePageCannotInvokeACommand) {
  RemotePage remote;
  auto* main = open("main");
  auto* outside = open("outside", remote.url("/page.html"));
  ASSERT_TRUE(until_true(outside->web_view(), "return window.result !== undefined;"));
  const auto out = eval(outside, "return window.result;");
  expect_no_way_in(out);
  // Its own window has no bridge world to take the request.
  EXPECT_EQ(out["relayTaken"], json(false));
  // Events sent to every window never reach a page that isn't the program's.
  app().emit("ping", "secret");
  ASSERT_TRUE(run_until([&] { return eval(main, "return window.received.length;") == json(1); }));
  EXPECT_EQ(eval(outside, "return typeof window.received;"), json("undefined"));
  EXPECT_EQ(calls("echo"), 0);
  EXPECT_EQ(calls("raw"), 0);
  EXPECT_EQ(eval(main, "return window.received;"), json({"secret"}));
}

// The frames the program shows other pages in: an app's frame is sandboxed with scripts and
// forms allowed; neither kind shares the page's origin, so the page's window is out of reach.
TEST_F(LayerTest, FramesInsideTheProgramsPageCannotReachTheBridge) {
  RemotePage remote;
  auto* main = open("main");
  for (const char* sandbox : {"", "allow-scripts allow-forms"}) {
    SCOPED_TRACE(std::string("sandbox: ") + sandbox);
    const json given = {remote.url("/frame.html"), sandbox};
    const auto out = eval(main, "const [src, sandbox] = " + given.dump() + R"JS(;
      return await new Promise((resolve) => {
        const frame = document.createElement("iframe");
        window.addEventListener("message", function heard(e) {
          if (e.source !== frame.contentWindow) return;
          window.removeEventListener("message", heard);
          frame.remove();
          resolve(e.data);
        });
        if (sandbox) frame.setAttribute("sandbox", sandbox);
        frame.src = src;
        document.body.appendChild(frame);
      });
    )JS");
    expect_no_way_in(out);
    EXPECT_EQ(out["relayError"], json("SecurityError"));
  }
  EXPECT_EQ(calls("echo"), 0);
  EXPECT_EQ(calls("raw"), 0);
  EXPECT_EQ(eval(main, "return window.received;"), json::array());
}

// The handler is in the bridge world alone, and that world's messages still need the key.
TEST_F(LayerTest, OnlyTheBridgeWorldHasTheHandlerAndItsMessagesNeedTheKey) {
  auto* main = open("main");
  EXPECT_EQ(eval(main, "return typeof window.webkit;"), json("undefined"));
  const auto refused = run_js(main->web_view(), R"JS(
    const handler = window.webkit.messageHandlers.pellmora;
    const out = [];
    for (const k of [undefined, "0".repeat(64)]) {
      try {
        await handler.postMessage(JSON.stringify({k, t: "invoke", p: "x", c: 1, cmd: "echo", args: {}}));
        out.push("answered");
      } catch (e) {
        out.push(e.message);
      }
    }
    return out;
  )JS",
                              std::chrono::seconds(30), layer::kBridgeWorld);
  ASSERT_TRUE(refused.has_value()) << refused.error();
  EXPECT_EQ(*refused, json({"This page can't call the app.", "This page can't call the app."}));
  EXPECT_EQ(calls("echo"), 0);
}

// The page's requests to the bridge world come only from the bridge's own code, but whatever
// the page puts on that event is answered or passed over, and the bridge goes on working.
TEST_F(LayerTest, MalformedRequestsToTheBridgeWorldLeaveItWorking) {
  auto* main = open("main");
  const auto out = eval(main, R"JS(
    const answers = [];
    window.addEventListener("pellmora:answer", (e) => answers.push(e.detail));
    const taken = [undefined, "text", "{}", "7[1]", {m: "{}"}, {s: "1", raw: "raw"},
                   "90001{}", {s: 90002, m: "{}"}, {s: 90003, raw: "raw", body: "not bytes"},
                   '90004{"t":"invoke","cmd":'].map((detail) =>
      !window.dispatchEvent(new CustomEvent("pellmora:send", {detail, cancelable: true})));
    const odd = () => answers.filter((a) => /^[+-]900/.test(a)).sort();
    while (odd().length < 4) await new Promise((r) => setTimeout(r, 10));
    return {taken, answers: odd(), echo: await __PELLMORA__.invoke("echo", {still: true})};
  )JS");
  EXPECT_EQ(out["taken"], json({false, false, false, false, false, false, true, true, true, true}));
  EXPECT_EQ(
      out["answers"],
      json({"-90001 The app couldn't read this call.", "-90002 The app couldn't read this call.",
            "-90003 The app couldn't read this call.", "-90004 The app couldn't read this call."}));
  EXPECT_EQ(out["echo"], json({{"still", true}}));
}

} // namespace
} // namespace pellmora::testing
