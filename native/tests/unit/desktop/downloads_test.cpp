// Saving downloads: cleaned names, free numbered names, the size limit, and never
// replacing or following what is already there.

#include "desktop/downloads.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/unit/shell_test_support.hpp"

namespace pellmora::downloads {
namespace {

using shell_testing::read;
using shell_testing::ScopedEnv;
using shell_testing::TempDir;
namespace fs = std::filesystem;

// Forbidden characters are removed rather than replaced, then blanks and leading full stops are
// trimmed from the ends. "../etc/passwd" loses its slashes and then its dots, leaving "etcpasswd".
// The trimming isn't repeated until nothing changes: ". . notes.txt" keeps its second full stop.
// Control characters encoded as two bytes go as a whole, stray bytes that aren't UTF-8 are
// dropped, and if nothing is left the name becomes "download.txt".
TEST(DownloadNames, CleanedOfWhatNoFileNameShouldHold) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"../etc/passwd", "etcpasswd"},
      {"   .hidden.txt ", "hidden.txt"},
      {"wh:at?ever.md", "whatever.md"},
      {"***", "download.txt"},
      {"", "download.txt"},
      {"..", "download.txt"},
      {"a\"b*c/d:e<f>g?h\\i|j", "abcdefghij"},
      {"tab\there\nnew\x7f", "tabherenew"},
      {"c1\xc2\x85\xc2\x9f"
       "end",
       "c1end"},
      {"\xc2\xa0 . . notes.txt\xe3\x80\x80", ". notes.txt"},
      {"Résumé – 履歴書 🚀.txt", "Résumé – 履歴書 🚀.txt"},
      {"bad\xff\xfe"
       "bytes",
       "badbytes"},
      {"report.final.csv", "report.final.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(file_name(c.in), c.out);
  }
}

// The number goes before the last full stop only, so "report.final.csv" keeps "final" in its stem.
// A name without one gets the number at its end, and in "trailing." the lone full stop is treated
// as the extension.
TEST(DownloadNames, NumberedBeforeTheLastFullStop) {
  EXPECT_EQ(numbered("notes.txt", 2), "notes (2).txt");
  EXPECT_EQ(numbered("report.final.csv", 3), "report.final (3).csv");
  EXPECT_EQ(numbered("README", 2), "README (2)");
  EXPECT_EQ(numbered("trailing.", 999), "trailing (999).");
}

class SaveDownload : public ::testing::Test {
protected:
  TempDir dir;
  // Only the path is set up here. The folder isn't created, so the tests that save straight away
  // also check that saving makes it.
  fs::path downloads = dir.path() / "Downloads";
  // Goes through save_in with an explicit folder, so that these tests don't depend on the user's
  // environment.
  result<std::string> save(std::string_view name, std::string_view contents) {
    return save_in(downloads, name, contents);
  }
};

TEST_F(SaveDownload, SameNameTwiceGetsTheNextNumber) {
  for (const char* name : {"report.csv", "README"}) {
    SCOPED_TRACE(name);
    auto first = save(name, "one");
    auto second = save(name, "two");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, (downloads / name).string());
    // Numbering starts at 2, since the unnumbered file counts as the first.
    EXPECT_EQ(*second, (downloads / numbered(name, 2)).string());
    EXPECT_EQ(read(*first), "one");
    EXPECT_EQ(read(*second), "two");
  }
}

TEST_F(SaveDownload, SavesTheCleanedNameInsideTheFolder) {
  auto saved = save("../etc/passwd", "x");
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_EQ(*saved, (downloads / "etcpasswd").string());
}

TEST_F(SaveDownload, OneMebibyteIsTheLimit) {
  // The limit is inclusive: exactly kLimit bytes are saved, and one byte more is refused before
  // any file appears.
  const std::string exact(kLimit, 'a');
  auto saved = save("big.txt", exact);
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_EQ(fs::file_size(*saved), kLimit);
  auto refused = save("bigger.txt", exact + "b");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "That's too big to save here.");
  EXPECT_FALSE(fs::exists(downloads / "bigger.txt"));
}

TEST_F(SaveDownload, NeverFollowsALinkAtTheChosenName) {
  fs::create_directories(downloads);
  const fs::path target = dir.path() / "elsewhere.txt";
  std::ofstream(target) << "keep me";
  fs::create_symlink(target, downloads / "notes.txt");
  // A check that follows links would call this name free, and writing through it would create
  // missing.txt outside the folder. The link itself must count as taken.
  fs::create_symlink(dir.path() / "missing.txt", downloads / "notes (2).txt"); // dangling
  auto saved = save("notes.txt", "new");
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, (downloads / "notes (3).txt").string());
  EXPECT_EQ(read(target), "keep me");
  EXPECT_FALSE(fs::exists(dir.path() / "missing.txt"));
}

TEST_F(SaveDownload, FailsPlainlyWhenEveryNumberedNameIsTaken) {
  fs::create_directories(downloads);
  std::ofstream(downloads / "log.txt") << "original";
  // Together with the plain name this fills every name the search may try, from "log (2).txt" to
  // "log (999).txt".
  for (int n = 2; n <= kLastNumber; ++n)
    std::ofstream(downloads / numbered("log.txt", n)) << n;
  auto saved = save("log.txt", "new");
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "Couldn't save it: log.txt and all its numbered copies up to "
                           "log (999).txt are taken in your Downloads folder.");
  // Running out of names must not end in overwriting, so the first and last files are checked for
  // their old contents.
  EXPECT_EQ(read(downloads / "log.txt"), "original");
  EXPECT_EQ(read(downloads / "log (999).txt"), "999");
}

TEST_F(SaveDownload, WriteFailureIsReported) {
  // A regular file at the folder's path makes opening anything beneath it fail with ENOTDIR, which
  // is error 20 on Linux.
  std::ofstream(downloads) << "a file where the folder should be";
  auto saved = save("a.txt", "x");
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "Couldn't save it: Not a directory (os error 20)");
}

TEST_F(SaveDownload, UsesTheUsersDownloadsFolder) {
  ScopedEnv home("HOME", dir.path().string());
  ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
  fs::create_directories(dir.path() / "config");
  // The folder is taken from the XDG user directories file, where $HOME has to be expanded: the
  // expected result is Fetched inside the temporary directory.
  std::ofstream(dir.path() / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
  auto saved = save_download("hello.txt", "hi");
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_EQ(*saved, (dir.path() / "Fetched" / "hello.txt").string());

  // The configuration is still in place, but its $HOME can no longer be expanded. The call must
  // report that instead of choosing some other folder.
  ScopedEnv no_home("HOME", std::nullopt);
  auto nowhere = save_download("hello.txt", "hi");
  ASSERT_FALSE(nowhere.has_value());
  EXPECT_TRUE(nowhere.error().starts_with("No Downloads folder: ")) << nowhere.error();
}

} // namespace
} // namespace pellmora::downloads
