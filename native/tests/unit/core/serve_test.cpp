/*
 * Tests how a request path becomes a response holding a body, a content type and a security policy
 * header. Most tests build a small in-memory asset table, turn it into a context with
 * build_context, and call serve on it; the table has to exist before the context and outlive it.
 * The helpers serve relies on, for decoding paths, naming content types and joining the policy,
 * are also tested alone. The last group repeats the checks on the web client compiled into the
 * build, so it catches problems the small table can't show.
 */
#include "core/serve.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_kinds.hpp"
#include "core/asset_table.hpp"
#include "core/assets.hpp"
#include "core/context.hpp"

namespace pellmora {
namespace {

// A small client: two pages, a folder page, a page reachable without ".html", scripts.
std::shared_ptr<const EmbeddedAssets> fixture_assets() {
  // The second argument gives inline script hashes per page. Only the tray page has one, which
  // lets the policy test tell page hashes from the ones shared by all pages.
  auto table = make_asset_table({{"/index.html", "<main page>"},
                                 {"/tray.html", "<tray page>"},
                                 {"/help.html", "<help page>"},
                                 {"/docs/index.html", "<docs page>"},
                                 {"/boot-appearance.js", "boot();"},
                                 {"/assets/main-1a2b3c4d.js", "main();"},
                                 {"/assets/main-1a2b3c4d.css", "body{}"},
                                 {"/assets/a b.js", "spaced();"},
                                 {"/fonts/x.woff2", "wOF2"}},
                                {{"/tray.html", {"'sha256-trayinline'"}}});
  EXPECT_TRUE(table) << table.error();
  return *table;
}

// Members are initialised in order and destroyed in reverse, so assets must stay first: context is
// built from it and must not outlive it.
struct Fixture {
  std::shared_ptr<const EmbeddedAssets> assets = fixture_assets();
  AppContext context = build_context(*assets);
};

TEST(Serve, NormalisesPathsAndFallsBackToTheMainPage) {
  const Fixture f;
  struct Case {
    const char* request;
    const char* answered_by;
  };
  // Traced for "/tray/": one trailing slash is dropped, "/tray" is not in the table, and
  // "/tray.html" is. "/docs" is answered in the same way by its folder page, and a path that
  // matches nothing, such as "/settings/account", gets the main page so that the client can route
  // it. Matching is case-sensitive, and escapes are decoded before the lookup, even an escaped
  // leading slash.
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"index.html", "/index.html"},
      {"/index.html", "/index.html"},
      {"/settings/account", "/index.html"},
      {"/settings/account/", "/index.html"},
      {"/tray.html", "/tray.html"},
      {"/tray.html/", "/tray.html"},
      {"/tray", "/tray.html"},
      {"/tray/", "/tray.html"},
      {"/help", "/help.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/assets/main-1a2b3c4d.js", "/assets/main-1a2b3c4d.js"},
      {"/assets/main-1a2b3c4d.js/", "/assets/main-1a2b3c4d.js"},
      {"/assets/a%20b.js", "/assets/a b.js"},
      {"/assets/main%2D1a2b3c4d.js", "/assets/main-1a2b3c4d.js"},
      {"%2Ftray.html", "/tray.html"},
      // Only one trailing slash goes; "/tray.html/" + "/" is a client route.
      {"/tray.html//", "/index.html"},
      {"//", "/index.html"},
      {"/TRAY.HTML", "/index.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const auto response = serve(f.context, c.request);
    ASSERT_TRUE(response);
    // The path reports the table entry that answered, not the request, so a fallback to the main
    // page is visible to the caller.
    EXPECT_EQ(response->path, c.answered_by);
    EXPECT_EQ(response->body, lookup(*f.assets, c.answered_by));
  }
}

// Lookup only ever consults the table, so no request reaches beyond the embedded files.
TEST(Serve, HostilePathsServeTheMainPage) {
  const Fixture f;
  // The rows mix plain and escaped parent folders, null bytes, broken escapes, invalid UTF-8 and
  // backslashes. In the last two the query or fragment is not cut off, so it stays part of the
  // path and the script's own entry doesn't match.
  const char* hostile[] = {"/../../etc/passwd",
                           "/%2e%2e/%2e%2e/etc/passwd",
                           "/assets/../../../etc/shadow",
                           "/..%2f..%2fetc%2fpasswd",
                           "/index.html%00.js",
                           "/%00",
                           "%",
                           "%2",
                           "%zz",
                           "/%ff%fe",
                           "file:///etc/passwd",
                           "/\\..\\..\\windows",
                           "/assets/main-1a2b3c4d.js?x=1",
                           "/assets/main-1a2b3c4d.js#x"};
  for (const char* request : hostile) {
    SCOPED_TRACE(request);
    const auto response = serve(f.context, request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->path, "/index.html");
    EXPECT_EQ(response->body, "<main page>");
  }
}

// The main page is the last resort, so a request fails only when that is missing too. Paths that
// match another entry, like "/tray", still succeed, and an empty context fails instead of
// crashing.
TEST(Serve, FailsOnlyWithoutAMainPage) {
  const auto table = make_asset_table({{"/tray.html", "<tray>"}});
  ASSERT_TRUE(table);
  // The first dereference takes the shared pointer out of the result, the second reaches the
  // assets it owns.
  const AppContext context = build_context(**table);
  EXPECT_EQ(serve(context, "/settings"), std::nullopt);
  EXPECT_EQ(serve(context, "/"), std::nullopt);
  EXPECT_TRUE(serve(context, "/tray"));
  EXPECT_EQ(serve(AppContext{}, "/"), std::nullopt);
}

TEST(Serve, PolicyHeaderOnPagesOnly) {
  const Fixture f;
  const auto main = serve(f.context, "/");
  ASSERT_TRUE(main);
  const std::string spaced = script_hash_source("spaced();");
  // Script hashes follow "'self'" in "script-src" and no other directive.
  EXPECT_NE(main->csp.find("script-src 'self' "), std::string::npos);
  for (const auto& hash : {script_hash_source("boot();"), script_hash_source("main();"), spaced}) {
    SCOPED_TRACE(hash);
    // A hash found after "script-src" and before "style-src" must lie inside the script directive,
    // as these two follow one another in the policy.
    const auto at = main->csp.find(hash);
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(main->csp.find("script-src"), at);
    EXPECT_GT(main->csp.find("style-src"), at);
  }
  // An inline hash is valid only for the page that declared it, so the tray's must not loosen the
  // main page's policy.
  EXPECT_EQ(main->csp.find("'sha256-trayinline'"), std::string::npos);

  const auto tray = serve(f.context, "/tray.html");
  ASSERT_TRUE(tray);
  // Fixes the order within the directive: the shared script hashes come first, the page's own hash
  // goes last, and the next directive starts straight after it.
  EXPECT_NE(tray->csp.find(spaced + " 'sha256-trayinline'; style-src"), std::string::npos)
      << tray->csp;

  for (const char* asset : {"/assets/main-1a2b3c4d.js", "/assets/main-1a2b3c4d.css",
                            "/fonts/x.woff2", "/boot-appearance.js"}) {
    SCOPED_TRACE(asset);
    // Scripts, styles and fonts get an empty policy, not a copy of the page's.
    EXPECT_EQ(serve(f.context, asset)->csp, "");
  }
}

TEST(Serve, PreparedPagesMatchFreshlyBuiltOnes) {
  const Fixture f;
  AppContext plain = f.context;
  // With its prepared pages cleared, the copied context makes serve build each page on request.
  // Both routes must give the same bytes and headers, or a page would change depending on whether
  // it had been prepared.
  plain.prepared_pages.clear();
  for (const char* request : {"/", "/tray.html", "/help", "/docs/", "/assets/main-1a2b3c4d.js"}) {
    SCOPED_TRACE(request);
    const auto cached = serve(f.context, request);
    const auto fresh = serve(plain, request);
    ASSERT_TRUE(cached && fresh);
    EXPECT_EQ(cached->body, fresh->body);
    EXPECT_EQ(cached->csp, fresh->csp);
    EXPECT_EQ(cached->content_type, fresh->content_type);
  }
}

TEST(ContentSecurityPolicy, JoinsDirectivesAndAppendsHashesToScripts) {
  // The directive without sources must come out as a bare name with no trailing space. Hashes are
  // added only to "script-src", shared ones before the page's.
  const std::vector<CspDirective> directives = {{"default-src", {"'self'"}},
                                                {"script-src", {"'self'"}},
                                                {"img-src", {"'self'", "data:"}},
                                                {"upgrade-insecure-requests", {}}};
  const std::vector<std::string_view> scripts = {"'sha256-a'", "'sha256-b'"};
  const std::vector<std::string_view> page = {"'sha256-p'"};
  EXPECT_EQ(content_security_policy(directives, scripts, page),
            "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b' 'sha256-p'; "
            "img-src 'self' data:; upgrade-insecure-requests");
  // With no directives there is no "script-src" to carry the hashes, so they are dropped and the
  // policy is empty.
  EXPECT_EQ(content_security_policy({}, scripts, page), "");
}

TEST(PercentDecode, DecodesValidEscapesAndKeepsTheRest) {
  // Expected values are std::string because "%00" decodes to a null byte, which a C string would
  // read as its end. In "%%41" the first percent sign isn't followed by two hex digits, so it is
  // kept and decoding resumes at the very next character, giving "%A". A plus sign stays a plus
  // sign.
  const std::pair<const char*, std::string> cases[] = {
      {"", ""},
      {"/plain", "/plain"},
      {"%41%62%2f", "Ab/"},
      {"%2F%2f", "//"},
      {"a+b", "a+b"},
      {"%", "%"},
      {"%4", "%4"},
      {"%4g", "%4g"},
      {"100%", "100%"},
      {"%%41", "%A"},
      {"%00", std::string(1, '\0')},
      {"%e2%9c%93", "\xe2\x9c\x93"},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(percent_decode(input), expected);
  }
}

TEST(ContentType, FollowsTheExtension) {
  // Only the text after the last full stop counts, without regard to case: "/photo.JPG" is a JPEG,
  // while "/archive.tar.gz" is judged by "gz" and gets the generic type. "/html" has no full stop,
  // so its name isn't taken for an extension.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/main-1a2b3c4d.js", "text/javascript; charset=utf-8"},
      {"/assets/pdf.worker.min-1a2b3c4d.mjs", "text/javascript; charset=utf-8"},
      {"/assets/styles-1a2b3c4d.css", "text/css; charset=utf-8"},
      {"/assets/lexend-latin.woff2", "font/woff2"},
      {"/assets/comic-neue-latin-400.woff", "font/woff"},
      {"/fonts/x.ttf", "font/ttf"},
      {"/fonts/x.otf", "font/otf"},
      {"/sounds/needs-you.wav", "audio/wav"},
      {"/portraits/raven.png", "image/png"},
      {"/icons/mark.svg", "image/svg+xml"},
      {"/photo.JPG", "image/jpeg"},
      {"/photo.jpeg", "image/jpeg"},
      {"/photo.webp", "image/webp"},
      {"/data.json", "application/json"},
      {"/module.wasm", "application/wasm"},
      {"/favicon.ico", "image/x-icon"},
      {"/README", "application/octet-stream"},
      {"/archive.tar.gz", "application/octet-stream"},
      {"/html", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(content_type_for(path), type);
  }
}

// The same requests against the web client this build embeds.
class ServeBuiltClient : public ::testing::Test {
protected:
  static const AppContext& context() {
    // Built on the first call and then shared by every test in the group, which is sound because
    // it is const and none of them can alter it.
    static const AppContext built = build_context(embedded_assets());
    return built;
  }
};

TEST_F(ServeBuiltClient, AnswersTheTwoPagesAndClientRoutes) {
  const auto main = lookup(embedded_assets(), "/index.html");
  const auto tray = lookup(embedded_assets(), "/tray.html");
  ASSERT_TRUE(main && tray);
  // The element with this id marks the client's main page, so a placeholder page would fail here.
  EXPECT_NE(main->find("id=\"root\""), std::string::npos);
  // If both pages were alike, the rows below couldn't tell which one had answered.
  EXPECT_NE(*main, *tray);
  const std::pair<const char*, const std::string*> cases[] = {
      {"/", &*main},          {"", &*main},      {"/settings/account", &*main},
      {"/tray.html", &*tray}, {"/tray", &*tray}, {"/%74ray.html", &*tray},
  };
  for (const auto& [request, body] : cases) {
    SCOPED_TRACE(request);
    const auto response = serve(context(), request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, *body);
    EXPECT_EQ(response->content_type, "text/html; charset=utf-8");
  }
}

TEST_F(ServeBuiltClient, RepeatedFetchesGiveIdenticalBytes) {
  // Each embedded path is requested exactly as stored and must be answered by its own entry. A
  // path that fell back to the main page would fail the comparison of paths.
  for (const auto& entry : embedded_assets().assets.entries) {
    SCOPED_TRACE(entry.path);
    const auto first = serve(context(), entry.path);
    const auto second = serve(context(), entry.path);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->path, entry.path);
    // The recorded size has to equal the length of the body as served.
    EXPECT_EQ(first->body.size(), entry.size);
    EXPECT_EQ(first->body, second->body);
    EXPECT_EQ(first->content_type, content_type_for(entry.path));
  }
}

TEST_F(ServeBuiltClient, PagePolicyHasTheSevenDirectivesAndEveryScriptHash) {
  for (const char* page : {"/", "/tray.html"}) {
    SCOPED_TRACE(page);
    const auto response = serve(context(), page);
    ASSERT_TRUE(response);
    std::vector<std::string> names;
    std::string script_src;
    std::size_t start = 0;
    // Splits the policy at "; ". For "a b; c" the first piece ends at 3 and the next starts at 5;
    // there the search finds nothing, min clamps the end to the length 6, and start becomes 8,
    // which ends the loop.
    while (start <= response->csp.size()) {
      const std::size_t end = std::min(response->csp.find("; ", start), response->csp.size());
      const std::string directive = response->csp.substr(start, end - start);
      names.push_back(directive.substr(0, directive.find(' ')));
      if (names.back() == "script-src")
        script_src = directive;
      start = end + 2;
    }
    // Comparing whole lists fixes the order and the number of directives, so adding one to the
    // policy means changing this list.
    EXPECT_EQ(names, (std::vector<std::string>{"default-src", "script-src", "style-src", "img-src",
                                               "media-src", "frame-src", "connect-src"}));
    // Without this, an empty hash list would let the loop below pass while checking nothing.
    ASSERT_FALSE(embedded_assets().script_hashes.empty());
    for (const auto hash : embedded_assets().script_hashes) {
      EXPECT_NE(script_src.find(hash), std::string::npos) << hash;
    }
    EXPECT_EQ(response->csp.find("nonce"), std::string::npos);
  }
}

} // namespace
} // namespace pellmora
