// Checking for and installing updates against a local update server on 127.0.0.1 that
// serves a manifest and a package signed with a TEST key made by minisign at test time.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/updates.hpp"
#include "layer_fixture.hpp"

namespace pellmora::updates {
namespace {

using nlohmann::json;
using testing::run_until;
namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the test that reads it.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// ASSERT_EQ leaves only this helper: a failed command marks the test as failed, but the caller
// carries on with its next line. Standard input comes from /dev/null, so a command that asks a
// question gets end of file and can't hang the run.
void run(const std::string& command) {
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1 </dev/null").c_str()), 0) << command;
}

// Sets an environment variable for the life of the value.
class Env {
public:
  // The old value is copied into m_old before setenv, because the pointer from getenv may stop
  // being valid once the variable changes. A null value unsets the variable.
  Env(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name))
      m_old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // A variable that wasn't set before is removed again, not left as an empty string. Values nest:
  // a test's own Env goes before the fixture's members, so each one puts back what it found.
  ~Env() {
    if (m_old)
      ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
      ::unsetenv(m_name.c_str());
  }

private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// The update server: routes to fixed bodies, either with a length or chunked.
class UpdateServer {
public:
  struct Route {
    std::string body;
    bool chunked = false;
  };

  // Port 0 lets the system pick a free port, which is then read back from the server's own
  // address, so test runs side by side don't collide. The handler is added with a null path and so
  // receives every request; handler_cb does the routing.
  UpdateServer() {
    m_server = soup_server_new("server-header", "pellmora-test", nullptr);
    soup_server_add_handler(m_server, nullptr, handler_cb, this, nullptr);
    GError* error = nullptr;
    EXPECT_TRUE(soup_server_listen_local(m_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error))
        << (error ? error->message : "");
    g_clear_error(&error);
    GSList* uris = soup_server_get_uris(m_server);
    m_port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~UpdateServer() {
    soup_server_disconnect(m_server);
    g_object_unref(m_server);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
  }
  // Setting a path again replaces its whole route, which lets a test serve a different manifest at
  // the same address. The lock pairs with the one in handler_cb.
  void set(const std::string& path, Route route) {
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(route);
  }

private:
  // Copies the route while holding the lock and answers from the copy, so a set() at the same
  // moment can't change the body being sent. A path without a route gets 404.
  static void handler_cb(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                         gpointer data) {
    auto* self = static_cast<UpdateServer*>(data);
    std::optional<Route> route;
    {
      std::lock_guard lock(self->m_mutex);
      if (auto it = self->m_routes.find(path); it != self->m_routes.end())
        route = it->second;
    }
    if (!route) {
      soup_server_message_set_status(msg, 404, nullptr);
      return;
    }
    soup_server_message_set_status(msg, 200, nullptr);
    if (!route->chunked) {
      soup_server_message_set_response(msg, "application/octet-stream", SOUP_MEMORY_COPY,
                                       route->body.data(), route->body.size());
      return;
    }
    // Chunked encoding sends no content length, so the client can't know the total beforehand. The
    // body goes in pieces of at most 16384 bytes: 40000 bytes would become 16384, 16384 and 7232.
    soup_message_headers_set_encoding(soup_server_message_get_response_headers(msg),
                                      SOUP_ENCODING_CHUNKED);
    SoupMessageBody* body = soup_server_message_get_response_body(msg);
    for (std::size_t at = 0; at < route->body.size(); at += 16384)
      soup_message_body_append(body, SOUP_MEMORY_COPY, route->body.data() + at,
                               std::min<std::size_t>(16384, route->body.size() - at));
    // Marks the end of the body, which nothing else tells the client when there is no length.
    soup_message_body_complete(body);
  }

  SoupServer* m_server = nullptr;
  guint m_port = 0;
  std::mutex m_mutex;
  std::map<std::string, Route> m_routes;
};

// Runs blocking work on another thread while the main loop serves the update server.
template <class F> auto off_loop(F work) {
  // The explicit async policy matters: with the default one the work could be deferred, wait_for
  // would then never report ready, and the loop below would wait in vain.
  auto future = std::async(std::launch::async, std::move(work));
  EXPECT_TRUE(run_until(
      [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  // Hands back the work's result, and also rethrows an exception thrown on the other thread.
  return future.get();
}

// SetUp leaves an installed 0.6.9, a signed 0.7.0 package and a manifest that offers it. A test
// points kUrlVariable at a manifest, then calls check() and install(). The two share m_pending,
// where a successful check keeps the update that install() needs, so their order matters.
class UpdateServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/pellmora-updates-XXXXXX";
    m_root = mkdtemp(pattern);
    // A TEST key pair, thrown away with the folder.
    run("minisign -G -W -p " + (m_root / "test.pub").string() + " -s " +
        (m_root / "test.key").string());

    // The installed copy.
    m_folder = m_root / "opt" / "pellmora";
    // The program folder is the only thing inside "opt", so whatever an install leaves behind
    // shows up in beside_folder().
    write_program(m_folder, "0.6.9");

    // The package of the next version, made the way releases are.
    const fs::path next = m_root / "next";
    write_program(next, "0.7.0");
    // Bytes that do not compress, so the download comes in many pieces.
    std::string noise(300 * 1024, '\0');
    // The fixed seed makes the same bytes on every run. Unsigned arithmetic wraps by definition,
    // and the shift takes higher bits because the low bits of such a generator repeat quickly.
    unsigned state = 12345;
    for (auto& c : noise)
      c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
    // The temporary stream closes at the end of this statement, so the file is complete before tar
    // reads it.
    std::ofstream(next / "pellmora-gateway", std::ios::binary) << noise;
    m_package_path = m_root / "pellmora-0.7.0-linux-x86_64.tar.gz";
    // Packing "." from inside the folder puts the files at the root of the archive, without a
    // leading "next" folder.
    run("tar -C " + next.string() + " -czf " + m_package_path.string() + " .");
    // Writes the signature beside the package with ".minisig" added to its name. The text after -t
    // is the trusted comment, which is signed too.
    run("minisign -S -s " + (m_root / "test.key").string() + " -m " + m_package_path.string() +
        " -t 'pellmora 0.7.0 linux-x86_64'");
    m_package = read(m_package_path);
    m_signature = read(m_package_path.string() + ".minisig");

    std::string tampered = m_package;
    // Flipping one bit keeps the size the same, so only the signature can give the change away.
    tampered[tampered.size() / 2] ^= 0x20;
    m_server.set("/pellmora.tar.gz", {m_package});
    m_server.set("/chunked.tar.gz", {m_package, true});
    m_server.set("/tampered.tar.gz", {tampered});
    // Has to come after m_signature is read, because the manifest carries the signature's text.
    serve_manifest("0.7.0", "/pellmora.tar.gz");
  }

  void TearDown() override {
    // With an error code, a failed removal doesn't throw out of the teardown.
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  // Lays out a program folder: a runnable script that prints the version, the install marker, and
  // lib/version, which the tests read to tell which copy is in place.
  static void write_program(const fs::path& folder, const std::string& version) {
    fs::create_directories(folder / "lib");
    std::ofstream(folder / "pellmora") << "#!/bin/sh\necho " << version << "\n";
    fs::permissions(folder / "pellmora", fs::perms(0755));
    std::ofstream(folder / ".pellmora-install") << "";
    std::ofstream(folder / "lib" / "version") << version;
  }

  // Takes m_signature as it is at the time of the call. A test that changes the signature must
  // call this again before it checks.
  void serve_manifest(const std::string& version, const std::string& package_path) {
    json manifest = {
        {"version", version},
        {"notes", "Faster start-up."},
        {"pub_date", "2025-03-14T09:26:53Z"},
        {"platforms",
         {{"linux-x86_64", {{"url", m_server.url(package_path)}, {"signature", m_signature}}}}}};
    m_server.set("/latest.json", {manifest.dump()});
  }

  // The endpoint uses the reserved .invalid domain, which never resolves, so a test reaches a
  // server only by setting kUrlVariable. The public key is the one made in SetUp, and packages
  // signed with another key don't match it.
  Config config() const {
    Config c;
    c.endpoints = {"https://downloads.invalid/pellmora/desktop/latest.json"};
    c.public_key = read(m_root / "test.pub");
    c.current_version = "0.6.9";
    c.program_folder = m_folder;
    c.executable_name = "pellmora";
    return c;
  }

  // Installs, collecting the channel's messages in the order they were sent.
  result<json> install(std::vector<json>& messages) {
    // The mutex and the caller's vector can be used by reference on the other thread, because
    // off_loop returns only once the work has ended.
    std::mutex mutex;
    return off_loop([&] {
      return update_install(config(), m_pending, [&](const json& m) {
        std::lock_guard lock(mutex);
        messages.push_back(m);
      });
    });
  }

  result<nlohmann::ordered_json> check() {
    return off_loop([&] { return update_check(config(), m_pending); });
  }

  // Lists everything in the parent of the program folder, to show that no old or half-unpacked
  // copy stays behind. Directory order isn't specified, so a comparison is dependable only while
  // one name is expected.
  std::vector<std::string> beside_folder() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_folder.parent_path()))
      names.push_back(e.path().filename());
    return names;
  }

  fs::path m_root, m_folder, m_package_path;
  std::string m_package, m_signature;
  UpdateServer m_server;
  Pending m_pending;
  Env m_url{kUrlVariable, nullptr};
  Env m_no_proxy{"no_proxy", "127.0.0.1,localhost"};
  Env m_http_proxy{"http_proxy", nullptr};
};

TEST_F(UpdateServerTest, ChecksAndInstallsASignedUpdateWithProgressInOrder) {
  Env url(kUrlVariable, m_server.url("/latest.json").c_str());
  auto found = check();
  ASSERT_TRUE(found.has_value()) << found.error();
  // Compares the exact text, which works because ordered_json keeps its keys in insertion order.
  // The manifest's 2025-03-14T09:26:53Z comes back with an unpadded hour, a fraction and a numeric
  // offset.
  EXPECT_EQ(found->dump(), R"({"version":"0.7.0","current":"0.6.9","notes":"Faster start-up.",)"
                           R"("date":"2025-03-14 9:26:53.0 +00:00:00"})");

  std::vector<json> messages;
  auto installed = install(messages);
  ASSERT_TRUE(installed.has_value()) << installed.error();
  EXPECT_EQ(*installed, json(nullptr));

  // Four messages are "started", at least two of "progress", and "finished". With a single
  // progress message the loop below couldn't show that the count grows.
  ASSERT_GE(messages.size(), 4u) << "the package should come in several pieces";
  EXPECT_EQ(messages.front(), (json{{"event", "started"}, {"total", m_package.size()}}));
  EXPECT_EQ(messages.back(), (json{{"event", "finished"}}));
  std::uint64_t last = 0;
  // Covers only the messages between the first and the last. Each count must be strictly higher
  // than the one before, and the last must equal the package size.
  for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
    SCOPED_TRACE(messages[i].dump());
    ASSERT_EQ(messages[i]["event"], "progress");
    const auto downloaded = messages[i]["downloaded"].get<std::uint64_t>();
    EXPECT_GT(downloaded, last);
    last = downloaded;
  }
  EXPECT_EQ(last, m_package.size());

  EXPECT_EQ(read(m_folder / "lib" / "version"), "0.7.0");
  EXPECT_TRUE(fs::exists(m_folder / "pellmora-gateway"));
  // Nothing but the program folder may remain: no backup and no unpacking folder.
  EXPECT_EQ(beside_folder(), std::vector<std::string>{"pellmora"});

  // The kept update is gone once installed.
  std::vector<json> again;
  auto second = install(again);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), "Check for updates first.");
  EXPECT_TRUE(again.empty());
}

// A chunked download has no known size, so the total is null and not zero, and the install must
// still succeed.
TEST_F(UpdateServerTest, AServerWithoutASizeStartsWithANullTotal) {
  serve_manifest("0.7.0", "/chunked.tar.gz");
  Env url(kUrlVariable, m_server.url("/latest.json").c_str());
  ASSERT_TRUE(check().has_value());
  std::vector<json> messages;
  auto installed = install(messages);
  ASSERT_TRUE(installed.has_value()) << installed.error();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), (json{{"event", "started"}, {"total", nullptr}}));
  EXPECT_EQ(read(m_folder / "lib" / "version"), "0.7.0");
}

TEST_F(UpdateServerTest, ATamperedPackageIsRefusedAndNothingIsReplaced) {
  serve_manifest("0.7.0", "/tampered.tar.gz");
  Env url(kUrlVariable, m_server.url("/latest.json").c_str());
  // The check succeeds even with the altered package, as the signature is judged only during the
  // install, once the download has finished.
  ASSERT_TRUE(check().has_value());
  std::vector<json> messages;
  auto installed = install(messages);
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error(), "The update's signature didn't match, so it wasn't installed.");
  EXPECT_EQ(messages.back(), (json{{"event", "finished"}})); // downloaded, then refused
  EXPECT_EQ(read(m_folder / "lib" / "version"), "0.6.9");
  EXPECT_EQ(beside_folder(), std::vector<std::string>{"pellmora"});

  // A refused install uses up the kept update too, so trying again needs a new check.
  std::vector<json> again;
  EXPECT_EQ(install(again).error(), "Check for updates first.");
}

// The package is intact and its signature is genuine, but the key isn't the configured one. This
// shows that the signature is held against the configured key and not merely for being well
// formed.
TEST_F(UpdateServerTest, APackageSignedWithAnotherKeyIsRefused) {
  run("minisign -G -W -p " + (m_root / "other.pub").string() + " -s " +
      (m_root / "other.key").string());
  // The -x option writes to a separate file, so the signature made in SetUp stays as it was.
  run("minisign -S -s " + (m_root / "other.key").string() + " -m " + m_package_path.string() +
      " -x " + (m_root / "other.minisig").string() + " -t 'pellmora 0.7.0 linux-x86_64'");
  m_signature = read(m_root / "other.minisig");
  serve_manifest("0.7.0", "/pellmora.tar.gz");
  Env url(kUrlVariable, m_server.url("/latest.json").c_str());
  ASSERT_TRUE(check().has_value());
  std::vector<json> messages;
  EXPECT_EQ(install(messages).error(),
            "The update's signature didn't match, so it wasn't installed.");
  EXPECT_EQ(read(m_folder / "lib" / "version"), "0.6.9");
}

TEST_F(UpdateServerTest, AnUnreachableServerGetsTheConnectionMessage) {
  // A bound socket that never listens refuses every connection.
  int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zero-initialising leaves the port at 0, so bind picks a free one and getsockname reads it
  // back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string url =
      "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/latest.json";
  // The socket stays open until the check is over, so no other program can take the port and
  // answer in the meantime.
  Env env(kUrlVariable, url.c_str());
  auto found = check();
  ::close(sock);
  ASSERT_FALSE(found.has_value());
  EXPECT_EQ(found.error(),
            "Couldn't reach the update server. Check your connection and try again.");
}

TEST_F(UpdateServerTest, NothingNewerAnswersNullAndDropsTheKeptUpdate) {
  Env url(kUrlVariable, m_server.url("/latest.json").c_str());
  ASSERT_TRUE(check().has_value());
  // Offers the version that is already installed. The first check kept 0.7.0, and this second one
  // must both answer null and forget it.
  serve_manifest("0.6.9", "/pellmora.tar.gz");
  auto found = check();
  ASSERT_TRUE(found.has_value()) << found.error();
  EXPECT_TRUE(found->is_null());
  std::vector<json> messages;
  EXPECT_EQ(install(messages).error(), "Check for updates first.");
  EXPECT_EQ(read(m_folder / "lib" / "version"), "0.6.9");
}

// Here the server does answer, so the message gives the status and doesn't blame the connection.
TEST_F(UpdateServerTest, AMissingManifestIsReportedPlainly) {
  Env url(kUrlVariable, m_server.url("/nothing-here.json").c_str());
  auto found = check();
  ASSERT_FALSE(found.has_value());
  EXPECT_EQ(found.error(),
            "The update didn't go through: the update server answered with status 404");
}

TEST_F(UpdateServerTest, PlainHttpIsRefusedBeyondThisComputer) {
  Env url(kUrlVariable, "http://updates.example/latest.json");
  auto found = check();
  ASSERT_FALSE(found.has_value());
  EXPECT_EQ(found.error(), "The update didn't go through: the update address must use HTTPS");
}

TEST_F(UpdateServerTest, RestartStartsTheProgramAgainWithTheSameArguments) {
  // The "program" records the arguments it was started with.
  const fs::path seen = m_root / "arguments";
  // Writing over the existing file keeps its execute permission. The script writes to a .tmp name
  // and then renames it, so once the file exists under its final name it is complete.
  std::ofstream(m_folder / "pellmora")
      << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << seen.string() << ".tmp && mv " << seen.string()
      << ".tmp " << seen.string() << "\n";
  // The restart ends the process that asks for it, so a forked child asks. The child has the same
  // command line as this process, which is why its arguments can be compared below.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A successful restart ends the child with status 0. Statuses 3 and 4 mean the call came back,
    // and _exit keeps the child from running the rest of the test program.
    auto restarted = update_restart(config());
    ::_exit(restarted ? 3 : 4); // only reached when the restart failed
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child's exit doesn't mean that the restarted program has run yet, so this waits for its
  // file to appear.
  ASSERT_TRUE(run_until([&] { return fs::exists(seen); }));

  // This test process's own arguments, after the program name.
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  // The kernel separates the arguments with NUL bytes, so splitting there keeps arguments with
  // spaces whole.
  for (std::string arg; std::getline(cmdline, arg, '\0');)
    args.push_back(arg);
  std::string expected;
  for (std::size_t i = 1; i < args.size(); ++i)
    expected += args[i] + "\n";
  EXPECT_EQ(read(seen), expected);
}

} // namespace
} // namespace pellmora::updates
