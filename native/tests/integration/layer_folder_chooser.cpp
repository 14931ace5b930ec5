// A page's folder input in the program's windows: the layer asks for a folder (here a fake
// chooser) and WebKit hands the page every file beneath it; other file inputs keep WebKit's
// own dialog.

#include <filesystem>
#include <fstream>
#include <optional>

#include "layer/gobject.hpp"
#include "layer_fixture.hpp"

namespace pellmora::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Adds a file input with `accept` to the page and clicks it. Each choice the page gets is
// kept in window.picked: the files' paths as WebKit gives them, sorted, and their text.
std::string add_input(const std::string& accept, bool folder = true) {
  return "const accept = " + json(accept).dump() +
         "; const folder = " + (folder ? "true" : "false") + ";" + R"JS(
    const input = document.createElement("input");
    input.type = "file";
    if (folder) input.setAttribute("webkitdirectory", "");
    if (accept) input.setAttribute("accept", accept);
    window.picked = [];
    window.cancelled = 0;
    input.addEventListener("change", async () => {
      const files = [...input.files].sort((a, b) => a.webkitRelativePath < b.webkitRelativePath ? -1 : 1);
      const got = [];
      for (const f of files) got.push({path: f.webkitRelativePath, text: await f.text()});
      window.picked.push(got);
    });
    input.addEventListener("cancel", () => { window.cancelled += 1; });
    document.body.append(input);
    window.pick = () => input.click();
    input.click();
    return true;
  )JS";
}

// The skill upload's rule: a folder's files are named from inside the chosen folder.
constexpr const char* kInsidePaths =
    "return window.picked[0].map((f) => f.path.split('/').slice(1).join('/'));";

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class FolderChooserTest : public LayerTest {
protected:
  void SetUp() override {
    LayerTest::SetUp();
    m_folder = temp_dir() / "chosen" / "release-notes";
    write(m_folder / "SKILL.md", "---\nname: release-notes\n---\nWrite them.\n");
    write(m_folder / "sub" / "a.txt", "alpha");
  }

  // A main window whose folder chooser is `chooser`.
  layer::Window* open_with(layer::FolderChooser chooser) {
    return open("main", "layer.html",
                [&](layer::WindowOptions& o) { o.choose_folder = std::move(chooser); });
  }

  fs::path m_folder;
};

TEST_F(FolderChooserTest, FolderInputGetsEveryFileBeneathTheChosenFolder) {
  int asked = 0;
  layer::Window* asked_by = nullptr;
  auto* main = open_with([&](layer::Window& window, layer::FolderChoice done) {
    ++asked;
    asked_by = &window;
    done(m_folder.string());
  });
  ASSERT_EQ(eval(main, add_input("inode/directory")), json(true));
  ASSERT_TRUE(until_true(main->web_view(), "return window.picked.length === 1;"));

  EXPECT_EQ(asked, 1);
  EXPECT_EQ(asked_by, main);
  EXPECT_EQ(eval(main, "return window.picked[0];"), json::parse(R"([
              {"path": "release-notes/SKILL.md",
               "text": "---\nname: release-notes\n---\nWrite them.\n"},
              {"path": "release-notes/sub/a.txt", "text": "alpha"}])"));
  EXPECT_EQ(eval(main, kInsidePaths), json({"SKILL.md", "sub/a.txt"}));
}

TEST_F(FolderChooserTest, CancelledChoiceGivesNothingAndTheInputAsksAgain) {
  std::optional<layer::FolderChoice> waiting;
  int asked = 0;
  auto* main = open_with([&](layer::Window&, layer::FolderChoice done) {
    ++asked;
    waiting = std::move(done);
  });
  ASSERT_EQ(eval(main, add_input("inode/directory")), json(true));
  ASSERT_TRUE(run_until([&] { return waiting.has_value(); }));
  // The person cancels a while later: the page gets no files.
  (*std::exchange(waiting, std::nullopt))(std::nullopt);
  ASSERT_TRUE(until_true(main->web_view(), "return window.cancelled === 1;"));
  EXPECT_EQ(eval(main, "return window.picked.length;"), json(0));

  // The input isn't left waiting on the cancelled request.
  ASSERT_EQ(eval(main, "window.pick(); return true;"), json(true));
  ASSERT_TRUE(run_until([&] { return waiting.has_value(); }));
  (*std::exchange(waiting, std::nullopt))(m_folder.string());
  ASSERT_TRUE(until_true(main->web_view(), "return window.picked.length === 1;"));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(eval(main, kInsidePaths), json({"SKILL.md", "sub/a.txt"}));
}

// The file chooser dialog on screen, if any.
GtkWidget* shown_file_dialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = windows; l; l = l->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      found = GTK_WIDGET(l->data);
  }
  g_list_free(windows);
  return found;
}

TEST_F(FolderChooserTest, WithoutAChooserOfItsOwnAWindowAsksWithGtksFolderDialog) {
  // The dialog saves its own settings: in memory here, not in the user's.
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  auto* main = open("main");
  ASSERT_EQ(eval(main, add_input("inode/directory")), json(true));
  GtkWidget* dialog = nullptr;
  ASSERT_TRUE(run_until([&] { return (dialog = shown_file_dialog()) != nullptr; }));
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog)),
            GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Choose a folder");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), main->gtk_window());
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(until_true(main->web_view(), "return window.cancelled === 1;"));
  EXPECT_EQ(eval(main, "return window.picked.length;"), json(0));

  ASSERT_EQ(eval(main, "window.pick(); return true;"), json(true));
  ASSERT_TRUE(run_until([&] { return (dialog = shown_file_dialog()) != nullptr; }));
  ASSERT_TRUE(gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), m_folder.c_str()));
  // The dialog takes the folder once it has read it.
  ASSERT_TRUE(run_until([&] {
    layer::Chars chosen(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    return chosen && m_folder == chosen.get();
  }));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(until_true(main->web_view(), "return window.picked.length === 1;"));
  EXPECT_EQ(eval(main, kInsidePaths), json({"SKILL.md", "sub/a.txt"}));
}

gboolean refuse_file_request_cb(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
  auto* seen = static_cast<std::vector<json>*>(data);
  json types = json::array();
  if (const gchar* const* mime = webkit_file_chooser_request_get_mime_types(request)) {
    for (; *mime; ++mime)
      types.push_back(*mime);
  }
  seen->push_back(types);
  webkit_file_chooser_request_cancel(request);
  return TRUE;
}

TEST_F(FolderChooserTest, OtherFileInputsKeepWebKitsOwnDialog) {
  int asked = 0;
  auto* main = open_with([&](layer::Window&, layer::FolderChoice done) {
    ++asked;
    done(std::nullopt);
  });
  // Connected after the layer's handler: it stands in for WebKit's own dialog, which runs
  // only when the layer leaves a request alone.
  std::vector<json> seen;
  const gulong handler = g_signal_connect(main->web_view(), "run-file-chooser",
                                          G_CALLBACK(refuse_file_request_cb), &seen);

  const struct {
    const char* accept;
    bool folder;
  } cases[] = {
      {".zip,application/zip", false},
      {"", false},
      {"", true}, // a folder input without the folder type
      {"inode/directory,application/zip", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("accept=\"") + c.accept + "\" folder=" + (c.folder ? "yes" : "no"));
    const std::size_t before = seen.size();
    ASSERT_EQ(eval(main, add_input(c.accept, c.folder)), json(true));
    ASSERT_TRUE(run_until([&] { return seen.size() == before + 1; }));
    EXPECT_EQ(asked, 0);
  }
  g_signal_handler_disconnect(main->web_view(), handler);
}

} // namespace
} // namespace pellmora::testing
