#pragma once
// Saving a text file into the user's Downloads folder under a clean name that is free:
// an existing file is never replaced or followed.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace pellmora::downloads {

inline constexpr std::size_t kLimit = 1048576; // bytes of contents, inclusive
inline constexpr const char* kFallbackName = "download.txt";
inline constexpr int kLastNumber = 999;

// Drops characters no file name should hold, trims blanks and leading full stops.
std::string file_name(std::string_view name);
// "report.csv", 2 -> "report (2).csv"; "README", 2 -> "README (2)".
std::string numbered(std::string_view clean_name, int number);

// Saves into `folder`; the saved file's full path.
result<std::string> save_in(const std::filesystem::path& folder, std::string_view name,
                            std::string_view contents);
// Command "save_download" {name, contents}: saves into the Downloads folder.
result<std::string> save_download(std::string_view name, std::string_view contents);

} // namespace pellmora::downloads
