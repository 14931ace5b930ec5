#pragma once
// Update packages: a gzip-compressed tar of the program folder (see docs/updates.md).
// Installing unpacks the package into a new folder beside the program folder and swaps
// the two in one rename, so the program folder is always either wholly old or wholly new.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace pellmora::plugins::package {

// A program folder that updates may replace holds this file; a copy installed any other
// way (a system package, a build folder) never has its folder replaced.
inline constexpr const char* kMarker = ".pellmora-install";

// Whether `folder` is a program folder that an update can replace.
result<> check_folder(const std::filesystem::path& folder, std::string_view executable_name);

// Unpacks regular files and folders only; absolute names, "..", links and devices are
// refused. `into` must be an empty folder.
result<> extract_tar_gz(int fd, const std::filesystem::path& into);

// Unpacks the (already verified) package read from `fd` beside `folder` and swaps it in.
// On any failure `folder` is left as it was.
result<> replace_folder(const std::filesystem::path& folder, int fd,
                        std::string_view executable_name);

} // namespace pellmora::plugins::package
