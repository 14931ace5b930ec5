// The bridge's pieces without a web view: argument readers and their errors, answering
// once, channels, the blocking pool, the managed store and the page rules.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "layer/bridge.hpp"
#include "layer/bridge_internal.hpp"
#include "layer/managed.hpp"
#include "layer/page_script.hpp"
#include "layer/runtime.hpp"

namespace pellmora::layer {
namespace {

using nlohmann::json;

// Shared by the reader tests, which also ask for keys left out here, such as `title`, `snapshot`
// and `off`. 560.5 and 0.25 are exact in binary, so they can be compared with plain equality;
// `big` is 2^32, one more than a 32-bit unsigned number holds; and `until` needs more than 32
// bits.
const Args kArgs("set_app_icon", json::parse(R"({
  "name": "ink", "on": true, "height": 560.5, "volume": 0.25, "id": 7, "until": -1700000000000,
  "big": 4294967296, "negative": -3, "nothing": null, "list": [1], "object": {"a": 1}
})"));

// For `title` this gives "invalid args `title` for command `set_app_icon`: command set_app_icon
// missing required key title". The command name is fixed, so it fits errors from kArgs alone.
std::string missing(const char* key) {
  return std::string("invalid args `") + key +
         "` for command `set_app_icon`: command set_app_icon missing required key " + key;
}
// Shares its opening with missing() but ends in the reader's own detail, so a changed opening has
// to be changed in both.
std::string wrong(const char* key, const char* detail) {
  return std::string("invalid args `") + key + "` for command `set_app_icon`: " + detail;
}

// The assertion leaves this helper early, because an error may be read only from a result that
// holds no value. The calling test goes on.
template <class T> void expect_error(const result<T>& r, const std::string& error) {
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), error);
}

TEST(LayerArgs, ReadersAnswerValues) {
  EXPECT_EQ(*kArgs.string("name"), "ink");
  EXPECT_EQ(*kArgs.boolean("on"), true);
  EXPECT_EQ(*kArgs.f64("height"), 560.5);
  // A whole number is accepted where a fraction is allowed; the reverse is refused, as the error
  // table below checks.
  EXPECT_EQ(*kArgs.f64("id"), 7.0);
  EXPECT_EQ(*kArgs.f32("volume"), 0.25f);
  EXPECT_EQ(*kArgs.u32("id"), 7u);
  EXPECT_EQ(*kArgs.i64("until"), -1700000000000);
  // value() takes a null that is present as a value, whereas string() refuses the same key.
  EXPECT_EQ(*kArgs.value("nothing"), json());
  EXPECT_EQ(*kArgs.value("object"), json({{"a", 1}}));
  EXPECT_EQ(*kArgs.get<std::vector<int>>("list"), std::vector<int>{1});
}

TEST(LayerArgs, ReadersNameTheCommandAndTheKey) {
  struct Case {
    const char* what;
    result<json> got;
    std::string error;
  };
  // Brings results of different types to one type so they fit in a single table. A Channel is
  // represented by its id, and `if constexpr` keeps the general conversion from being compiled for
  // it.
  auto as_json = [](auto r) -> result<json> {
    if (!r)
      return fail(r.error());
    if constexpr (std::is_same_v<std::decay_t<decltype(*r)>, Channel>) {
      return json(r->id());
    } else {
      return json(*r);
    }
  };
  // Kind is judged before range: 560.5 is refused as a fraction, while -3 and 4294967296 are whole
  // numbers and are quoted back as out of range. The record row expects the JSON library's message
  // without its bracketed exception name.
  const Case cases[] = {
      {"missing string", as_json(kArgs.string("title")), missing("title")},
      {"null string", as_json(kArgs.string("nothing")),
       wrong("nothing", "expected a string, found null")},
      {"number as string", as_json(kArgs.string("id")),
       wrong("id", "expected a string, found an integer")},
      {"string as boolean", as_json(kArgs.boolean("name")),
       wrong("name", "expected a boolean, found a string")},
      {"list as number", as_json(kArgs.f64("list")),
       wrong("list", "expected a number, found an array")},
      {"fraction as u32", as_json(kArgs.u32("height")),
       wrong("height", "expected an unsigned whole number, found a number")},
      {"negative u32", as_json(kArgs.u32("negative")),
       wrong("negative", "-3 is not an unsigned whole number")},
      {"too big u32", as_json(kArgs.u32("big")),
       wrong("big", "4294967296 is too large for a 32-bit whole number")},
      {"fraction as i64", as_json(kArgs.i64("volume")),
       wrong("volume", "expected a whole number, found a number")},
      {"missing any value", as_json(kArgs.value("snapshot")), missing("snapshot")},
      {"record", as_json(kArgs.get<std::vector<int>>("object")),
       wrong("object", "type must be array, but is object")},
      {"not a channel", as_json(kArgs.channel("object")),
       wrong("object", "expected a channel, found an object")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_error(c.got, c.error);
  }
}

TEST(LayerArgs, OptionalReadersAcceptMissingAndNull) {
  EXPECT_EQ(*kArgs.optional_string("title"), std::nullopt);
  EXPECT_EQ(*kArgs.optional_string("nothing"), std::nullopt);
  EXPECT_EQ(*kArgs.optional_string("name"), std::optional<std::string>("ink"));
  EXPECT_EQ(*kArgs.optional_i64("until"), std::optional<std::int64_t>(-1700000000000));
  EXPECT_EQ(*kArgs.optional_boolean("off"), std::nullopt);
  // Null becomes an empty optional here, although value() answers the same key with a JSON null.
  EXPECT_EQ(*kArgs.optional_value("nothing"), std::nullopt);
  // Optional excuses only a missing or null key; a value of the wrong type is still an error.
  expect_error(kArgs.optional_boolean("name"), wrong("name", "expected a boolean, found a string"));
  EXPECT_TRUE(kArgs.has("name"));
  // A key that is present but null counts as not there, which agrees with the optional readers.
  EXPECT_FALSE(kArgs.has("nothing"));
  // Arguments that are not an object count as none.
  EXPECT_EQ(Args("x", json::array({1, 2})).json(), json::object());
}

TEST(LayerResponder, AnswersOnceAndRejectsWhenDroppedUnanswered) {
  std::vector<std::string> answers;
  auto record = [&](result<json> r) {
    answers.push_back(r ? "ok " + r->dump() : "err " + r.error());
  };
  {
    Responder responder = Responder::capture(record);
    // Copies share one answer: resolving through the copy settles the original too, so the later
    // reject must leave no trace.
    Responder copy = responder;
    copy.resolve(1);
    responder.reject("too late");
    EXPECT_TRUE(responder.settled());
  }
  {
    Responder dropped = Responder::capture(record);
    // The command is set by hand because the sentence sent for a dropped call names it.
    dropped.call()->command = "speech_status";
  }
  // Two entries in all: neither the late reject nor the end of the settled responders adds a
  // third.
  EXPECT_EQ(answers, (std::vector<std::string>{
                         "ok 1", "err The command speech_status ended without an answer."}));
}

TEST(LayerResponder, ChannelsSendFromAnyThreadAndCountTheirMessages) {
  std::vector<json> messages;
  std::mutex mutex;
  result<json> answer = fail("none");
  Responder responder = Responder::capture([&](result<json> r) { answer = r; },
                                           [&](const json& m) {
                                             std::lock_guard lock(mutex);
                                             messages.push_back(m);
                                           });
  // In the arguments a channel is an object holding its id under `__pellmoraChannel`. Args gets
  // the responder as well, since that is the route the channel's messages take to the second
  // callback.
  Args args("speech_download_model", {{"progress", {{"__pellmoraChannel", 3}}}}, responder);
  auto channel = args.channel("progress");
  ASSERT_TRUE(channel.has_value());
  EXPECT_EQ(channel->id(), 3u);
  // The worker holds its own copies of the channel and the responder, so it doesn't depend on the
  // locals above.
  std::thread worker([channel = *channel, responder] {
    for (int i = 0; i < 5; ++i)
      channel.send({{"done", i}});
    responder.resolve("finished");
  });
  // After the join the worker's writes are visible here, so `messages` and `answer` can be read
  // without the lock.
  worker.join();
  EXPECT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages.back(), json({{"done", 4}}));
  // Only channel messages are counted: five sends give 5, and the answer adds nothing.
  EXPECT_EQ(responder.call()->sent.load(), 5u);
  EXPECT_EQ(answer, result<json>(json("finished")));
}

TEST(LayerRuntime, BlockingFlattensResultsAndTurnsFailuresIntoText) {
  EXPECT_EQ(blocking([] { return 42; }), result<int>(42));
  // A function that already returns a result yields that same result, not a result wrapped in
  // another.
  EXPECT_EQ(blocking([]() -> result<std::string> { return fail("The gateway stopped (2)."); }),
            result<std::string>(fail("The gateway stopped (2).")));
  EXPECT_TRUE(blocking([] {}).has_value());
  // The exception must come back as an error instead of leaving blocking(). The task number
  // varies, hence the pattern below.
  auto thrown = blocking([]() -> int { throw std::runtime_error("disk full"); });
  ASSERT_FALSE(thrown.has_value());
  EXPECT_THAT(thrown.error(),
              ::testing::MatchesRegex(R"(task [0-9]+ panicked with message "disk full")"));
  // Work runs off the calling thread.
  const auto caller = std::this_thread::get_id();
  EXPECT_EQ(blocking([&] { return std::this_thread::get_id() != caller; }), result<bool>(true));
}

struct Record {
  int value = 0;
};
// Never registered in any store, so looking it up shows what happens when a type is missing.
struct Other {};

TEST(LayerManaged, RecordsAreFoundByType) {
  ManagedStore store;
  store.manage<Record>(Record{5});
  EXPECT_EQ(store.state<Record>().value, 5);
  // try_state answers null for a missing type, whereas state ends the process, as the death test
  // below checks.
  EXPECT_EQ(store.try_state<Other>(), nullptr);
}

TEST(LayerManagedDeathTest, RegisteringTwiceOrReadingAMissingRecordEndsTheProcess) {
  // This style runs the test program afresh for each death check rather than going on from a bare
  // fork, which matters once earlier tests have started threads. The `.*` in the patterns covers
  // the way the unnamed namespace is spelled in type names.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ManagedStore store;
        store.manage<Record>();
        store.manage<Record>();
      },
      "registered a managed record twice: pellmora::layer::.*Record");
  EXPECT_DEATH(
      {
        ManagedStore store;
        store.state<Other>();
      },
      "no managed record of type pellmora::layer::.*Other");
}

TEST(LayerPageRules, OwnPagesAndExternalLinks) {
  struct Case {
    const char* uri;
    bool own, external;
  };
  const Case cases[] = {
      {"app://localhost/", true, false},
      {"app://localhost", true, false},
      {"app://localhost/settings/account?x=1", true, false},
      {"app://localhost.evil.test/", false, false},
      {"app://localhost:8080/", false, false},
      {"app://other/", false, false},
      {"APP://localhost/", false, false},
      {"about:blank", false, false},
      {"http://127.0.0.1:9801/", false, true},
      {"HTTPS://example.test", false, true},
      {"mailto:someone@example.test", false, true},
      {"tel:+15550100", false, true},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(is_own_page(c.uri), c.own);
    EXPECT_EQ(is_external_link(c.uri), c.external);
  }
  // With or without a leading slash, the address gets exactly one slash after the host.
  EXPECT_EQ(page_url("index.html"), "app://localhost/index.html");
  EXPECT_EQ(page_url("/tray.html"), "app://localhost/tray.html");
}

TEST(LayerPageRules, KeysAreRandomAndComparedWhole) {
  const auto a = random_key();
  const auto b = random_key();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(same_key(a, a));
  EXPECT_FALSE(same_key(a, b));
  // A matching beginning isn't enough: the first 63 of the 64 characters are refused.
  EXPECT_FALSE(same_key(a, a.substr(0, 63)));
  EXPECT_FALSE(same_key("", a));
  // The label is written into the page's script as data; the key goes to the bridge world's
  // script alone.
  const auto page = page_script("main\"</script>");
  // The quote inside the label must come out escaped, so it can't end the string it is written
  // into.
  EXPECT_NE(page.find(R"("main\"</script>")"), std::string::npos);
  EXPECT_NE(bridge_script(a).find(a), std::string::npos);
}

} // namespace
} // namespace pellmora::layer
