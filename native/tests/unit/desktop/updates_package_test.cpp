// Unpacking update packages and swapping the program folder: only files and folders
// inside the package land, and a failed install leaves the program folder as it was.

#include "layer/plugins/package.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/unit/shell_test_support.hpp"

namespace pellmora::plugins::package {
namespace {

using shell_testing::read;
using shell_testing::TempDir;
namespace fs = std::filesystem;

// One archive member. The type is the ustar type flag: '0' a plain file, '5' a folder, '1' a hard
// link, '2' a symbolic link, '3' a character device; the defaults give a plain file with mode
// 0644.
struct Entry {
  std::string name;
  std::string data;
  char type = '0';
  unsigned mode = 0644;
};

// Fills a tar number field with width - 1 zero-padded octal digits and a closing NUL, so mode 0644
// in a field of 8 becomes 0000644. The value must fit in those digits, as snprintf cuts off the
// rest.
void octal(char* field, std::size_t width, unsigned long long value) {
  std::snprintf(field, width, "%0*llo", static_cast<int>(width - 1), value);
}

// A ustar archive, compressed with gzip: enough to build hostile packages by hand.
std::string tar_gz(const std::vector<Entry>& entries) {
  std::string tar;
  for (const auto& e : entries) {
    char header[512] = {};
    // The header starts zeroed, so a shorter name is NUL-padded; a name longer than 100 bytes
    // would be cut.
    std::strncpy(header, e.name.c_str(), 100);
    octal(header + 100, 8, e.mode);
    octal(header + 108, 8, 0);
    octal(header + 116, 8, 0);
    octal(header + 124, 12, e.data.size());
    octal(header + 136, 12, 0);
    header[156] = e.type;
    std::memcpy(header + 257,
                "ustar\0"
                "00",
                8);
    // The checksum is the byte sum of the header with its own field read as eight spaces, so the
    // spaces have to go in first and every other field must be set by now.
    std::memset(header + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : header)
      sum += c;
    // Six digits and a NUL take seven bytes; the eighth keeps its space, which is the usual layout
    // of this field.
    std::snprintf(header + 148, 8, "%06o", sum);
    tar.append(header, 512);
    tar += e.data;
    // Data is padded to whole 512-byte blocks: 5 bytes need 507 more, while 0 or 512 need none
    // thanks to the outer modulo.
    tar.append((512 - e.data.size() % 512) % 512, '\0');
  }
  // Two zero blocks mark the end of a tar archive.
  tar.append(1024, '\0');

  GConverter* gzip = G_CONVERTER(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, -1));
  // The spare 1024 bytes leave room for gzip's own header and trailer and for data that doesn't
  // shrink, since the single convert call below has to finish in one go.
  std::string out(tar.size() + 1024, '\0');
  gsize read_bytes = 0, written = 0;
  GConverterResult done =
      g_converter_convert(gzip, tar.data(), tar.size(), out.data(), out.size(),
                          G_CONVERTER_INPUT_AT_END, &read_bytes, &written, nullptr);
  g_object_unref(gzip);
  EXPECT_EQ(done, G_CONVERTER_FINISHED);
  out.resize(written);
  return out;
}

// Writes the bytes to package.tar.gz in the temporary folder and returns a descriptor that the
// caller must close. The stream is a temporary, so it's flushed and closed before the file is
// opened for reading.
int open_bytes(const TempDir& dir, const std::string& bytes) {
  const fs::path path = dir.path() / "package.tar.gz";
  std::ofstream(path, std::ios::binary) << bytes;
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// A program folder as an update package installs it.
fs::path program_folder(const TempDir& dir, const std::string& version) {
  const fs::path folder = dir.path() / "pellmora";
  fs::create_directories(folder / "lib");
  std::ofstream(folder / "pellmora") << "#!/bin/sh\necho " << version << "\n";
  fs::permissions(folder / "pellmora", fs::perms(0755));
  std::ofstream(folder / kMarker) << "";
  std::ofstream(folder / "lib" / "version") << version;
  return folder;
}

// The program entry carries the set-user-ID bit (04755), which the unpacking test expects to be
// gone afterwards: 0755.
std::vector<Entry> package_of(const std::string& version) {
  return {{"./", "", '5', 0755},
          {"./pellmora", "#!/bin/sh\necho " + version + "\n", '0', 04755},
          {"./.pellmora-install", ""},
          {"./lib/", "", '5', 0755},
          {"./lib/version", version}};
}

TEST(UpdatePackage, UnpacksFilesAndFoldersWithSafeModes) {
  TempDir dir;
  const fs::path into = dir.path() / "into";
  fs::create_directory(into);
  int fd = open_bytes(dir, tar_gz(package_of("0.7.0")));
  auto unpacked = extract_tar_gz(fd, into);
  ::close(fd);
  ASSERT_TRUE(unpacked.has_value()) << unpacked.error();
  EXPECT_EQ(read(into / "lib" / "version"), "0.7.0");
  struct stat st {};
  ASSERT_EQ(::stat((into / "pellmora").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u); // executable, never set-id
}

TEST(UpdatePackage, RefusesEntriesThatLeaveThePackageOrAreNotPlainFiles) {
  struct Case {
    const char* why;
    Entry entry;
  } cases[] = {
      {"parent folder", {"../escape", "x"}}, {"parent inside", {"lib/../../escape", "x"}},
      {"absolute", {"/tmp/escape", "x"}},    {"symbolic link", {"link", "", '2'}},
      {"hard link", {"hard", "", '1'}},      {"device", {"dev", "", '3'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    // The target sits two levels down, so ../escape would land in a/escape, still within the
    // temporary folder, where the checks below look for it.
    const fs::path into = dir.path() / "a" / "into";
    fs::create_directories(into);
    // A good entry comes first, so one bad entry has to fail the whole package even after a file
    // was accepted.
    int fd = open_bytes(dir, tar_gz({{"ok.txt", "fine"}, c.entry}));
    auto unpacked = extract_tar_gz(fd, into);
    ::close(fd);
    EXPECT_FALSE(unpacked.has_value());
    EXPECT_FALSE(fs::exists(dir.path() / "a" / "escape"));
    EXPECT_FALSE(fs::exists(dir.path() / "escape"));
  }
}

TEST(UpdatePackage, RefusesACutShortOrForeignFile) {
  TempDir dir;
  const std::string whole = tar_gz(package_of("0.7.0"));
  for (const std::string& bytes :
       {whole.substr(0, whole.size() / 2), std::string("not gzip at all"), std::string()}) {
    // The byte count gives each round its own empty folder, such as into15 for the text that isn't
    // gzip.
    const fs::path into = dir.path() / ("into" + std::to_string(bytes.size()));
    fs::create_directory(into);
    int fd = open_bytes(dir, bytes);
    EXPECT_FALSE(extract_tar_gz(fd, into).has_value());
    ::close(fd);
  }
}

TEST(UpdatePackage, SwapsTheProgramFolderWhole) {
  TempDir dir;
  const fs::path folder = program_folder(dir, "0.6.9");
  // Absent from the new package, this file tells a swap from unpacking over the old folder.
  std::ofstream(folder / "stale-file") << "from the old version";
  int fd = open_bytes(dir, tar_gz(package_of("0.7.0")));
  auto installed = replace_folder(folder, fd, "pellmora");
  ::close(fd);
  ASSERT_TRUE(installed.has_value()) << installed.error();
  EXPECT_EQ(read(folder / "lib" / "version"), "0.7.0");
  EXPECT_FALSE(fs::exists(folder / "stale-file"));
  // Nothing left beside the folder but the package itself.
  std::vector<std::string> beside;
  for (const auto& e : fs::directory_iterator(dir.path()))
    beside.push_back(e.path().filename());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"package.tar.gz", "pellmora"}));
}

TEST(UpdatePackage, AFailedInstallLeavesTheProgramFolderAsItWas) {
  struct Case {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"no program inside", tar_gz({{"./.pellmora-install", ""}, {"./readme", "hello"}})},
      {"no marker inside", tar_gz({{"./pellmora", "#!/bin/sh\n", '0', 0755}})},
      {"hostile entry", tar_gz({{"./pellmora", "x"}, {"../../escape", "x"}})},
      {"cut short", tar_gz(package_of("0.7.0")).substr(0, 40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    const fs::path folder = program_folder(dir, "0.6.9");
    int fd = open_bytes(dir, c.bytes);
    EXPECT_FALSE(replace_folder(folder, fd, "pellmora").has_value());
    ::close(fd);
    EXPECT_EQ(read(folder / "lib" / "version"), "0.6.9");
    EXPECT_TRUE(fs::exists(folder / kMarker));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
      ++entries;
    // The two are the package file and the program folder.
    EXPECT_EQ(entries, 2u) << "a staging folder was left behind";
  }
}

TEST(UpdatePackage, LeavesAFolderWithoutTheMarkerAlone) {
  TempDir dir;
  const fs::path folder = program_folder(dir, "0.6.9");
  fs::remove(folder / kMarker);
  auto checked = check_folder(folder, "pellmora");
  ASSERT_FALSE(checked.has_value());
  EXPECT_NE(checked.error().find("wasn't installed from an update package"), std::string::npos);
  // The package itself is good, so only the missing marker can be the reason for refusing.
  int fd = open_bytes(dir, tar_gz(package_of("0.7.0")));
  EXPECT_FALSE(replace_folder(folder, fd, "pellmora").has_value());
  ::close(fd);
  EXPECT_EQ(read(folder / "lib" / "version"), "0.6.9");
}

TEST(UpdatePackage, ClearsWhatAnInterruptedInstallLeftBehind) {
  TempDir dir;
  const fs::path folder = program_folder(dir, "0.6.9");
  // The two leftovers differ only in the program name in front of .update-, so clearing has to
  // match this program's prefix. The nested folder needs a recursive removal.
  const fs::path leftover = dir.path() / ".pellmora.update-ABC123";
  fs::create_directories(leftover / "half");
  const fs::path unrelated = dir.path() / ".other.update-ABC123";
  fs::create_directories(unrelated);
  int fd = open_bytes(dir, tar_gz(package_of("0.7.0")));
  ASSERT_TRUE(replace_folder(folder, fd, "pellmora").has_value());
  ::close(fd);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(unrelated));
}

} // namespace
} // namespace pellmora::plugins::package
