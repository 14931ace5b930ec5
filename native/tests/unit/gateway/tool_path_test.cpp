/*
 * Checks how the search path handed to child programs is put together: home folders first, then
 * Node versions, the inherited entries and the system folders. Most tests call tool_path_for with
 * explicit values for PATH, HOME and USERPROFILE; the last one reads them from the environment.
 * Results are compared as whole strings, so order and repeats matter.
 */
#include "gateway/tool_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/unit/child_fakes.hpp"

namespace pellmora {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The system folders that exist here, in the order they are appended.
std::vector<std::string> system_folders() {
  std::vector<std::string> out;
  // Machines differ in which of these exist, so the expected text is worked out at run time.
  for (const char* f :
       {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
    if (fs::is_directory(f))
      out.emplace_back(f);
  }
  return out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  // An empty part after a non-empty one still adds its colon, which gives the "::" of an inherited
  // empty entry.
  for (const auto& p : parts)
    out += (out.empty() ? "" : ":") + p;
  return out;
}

TEST(SamePath, ComparesComponentByComponent) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // std::filesystem::path's own == tells "/usr/bin/" from "/usr/bin", so same_path has to be more
  // lenient, yet it still minds letter case.
  const std::vector<Case> cases = {
      {"/usr/bin", "/usr/bin/", true},   {"/usr//bin", "/usr/bin", true},
      {"/usr/bin", "/usr/Bin", false},   {"usr/bin", "/usr/bin", false},
      {"/usr/bin", "/usr/bin/x", false}, {"/usr/./bin", "/usr/bin", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(same_path(c.a, c.b), c.same);
  }
}

TEST(ToolPath, NothingSetGivesTheExistingSystemFoldersInOrder) {
  EXPECT_EQ(tool_path_for({}), join(system_folders()));
}

TEST(ToolPath, InheritedEntriesStayAsTheyAreAndAreNotRepeated) {
  // "/usr/bin/" already names /usr/bin; a missing folder and an empty entry stay.
  std::string inherited = "/nowhere/at/all::/usr/bin/";
  std::vector<std::string> expected = {"/nowhere/at/all", "", "/usr/bin/"};
  for (const auto& f : system_folders()) {
    // The inherited "/usr/bin/" covers this folder, and its own spelling is the one kept.
    if (f != "/usr/bin")
      expected.push_back(f);
  }
  EXPECT_EQ(tool_path_for({inherited, std::nullopt, std::nullopt}), join(expected));
}

TEST(ToolPath, HomeFoldersComeFirstThenNodeVersionsNewestNameFirst) {
  TempDir home;
  const fs::path h = home.path();
  for (const char* sub : {".local/bin", ".bun/bin", ".volta/bin", ".nvm/versions/node/v18.19.0/bin",
                          ".nvm/versions/node/v20.1.0/bin", ".nvm/versions/node/v9.11.2/bin",
                          ".nvm/versions/node/no-bin-here"}) {
    fs::create_directories(h / sub);
  }
  testing::write_file(h / ".nvm/versions/node/stray-file", "");

  // Versions are sorted as text, descending: "v9" comes before "v20" and "v18" because '9' > '2' >
  // '1'. The folder without bin and the stray file add nothing.
  std::vector<std::string> expected = {
      (h / ".local/bin").string(),
      (h / ".bun/bin").string(),
      (h / ".volta/bin").string(),
      (h / ".nvm/versions/node/v9.11.2/bin").string(),
      (h / ".nvm/versions/node/v20.1.0/bin").string(),
      (h / ".nvm/versions/node/v18.19.0/bin").string(),
  };
  for (const auto& f : system_folders())
    expected.push_back(f);
  EXPECT_EQ(tool_path_for({std::nullopt, h.string(), std::nullopt}), join(expected));

  // USERPROFILE only counts when HOME is not set at all.
  EXPECT_EQ(tool_path_for({std::nullopt, std::nullopt, h.string()}), join(expected));
  // A HOME that leads nowhere is still set, so USERPROFILE isn't tried.
  EXPECT_EQ(tool_path_for({std::nullopt, "/nonexistent-home", h.string()}), join(system_folders()));
}

TEST(ToolPath, EmptyOrRelativeHomeAddsNoRelativeFolders) {
  TempDir cwd;
  // With this folder in place a relative ".local/bin" would exist, so a wrongly added one would
  // show.
  fs::create_directories(cwd / ".local/bin");
  const fs::path previous = fs::current_path();
  fs::current_path(cwd.path());
  const std::string empty_home = tool_path_for({std::nullopt, "", std::nullopt});
  const std::string relative_home = tool_path_for({std::nullopt, ".", std::nullopt});
  // The working directory belongs to the whole process, so it is put back before anything is
  // compared.
  fs::current_path(previous);
  EXPECT_EQ(empty_home, join(system_folders()));
  EXPECT_EQ(relative_home, join(system_folders()));
}

TEST(ToolPath, HomeFolderWithColonGivesEmptyText) {
  TempDir parent;
  const fs::path h = parent / "odd:home";
  fs::create_directories(h / ".local/bin");
  // A colon can't be escaped in PATH, so the folder would be read as two entries. The whole result
  // becomes empty, and even the inherited "/usr/bin" is dropped.
  EXPECT_EQ(tool_path_for({"/usr/bin", h.string(), std::nullopt}), "");
  // Without a candidate that exists, nothing with ":" is appended.
  fs::remove_all(h / ".local");
  EXPECT_NE(tool_path_for({"/usr/bin", h.string(), std::nullopt}), "");
}

TEST(ToolPath, ReadsThisProcessEnvironment) {
  testing::ScopedEnv path("PATH", "/only/this");
  // Both are unset so that the home folders of whoever runs the tests stay out of the result.
  testing::ScopedEnv home("HOME", std::nullopt);
  testing::ScopedEnv profile("USERPROFILE", std::nullopt);
  EXPECT_EQ(tool_path(), join([] {
              std::vector<std::string> v = {"/only/this"};
              for (const auto& f : system_folders())
                v.push_back(f);
              return v;
            }()));
}

} // namespace
} // namespace pellmora
