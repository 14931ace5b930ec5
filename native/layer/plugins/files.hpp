#pragma once
// Small file helpers shared by the plugins and the modules above them.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace pellmora::plugins::files {

// The system's text for an error number, as "No such file or directory (os error 2)".
std::string os_error(int err);

// Writes every byte, retrying short writes; 0 or the error number.
int write_all(int fd, std::string_view bytes);

// Writes the file whole: a temporary file in the same folder, fsync, rename. A crash
// leaves either the old file or the new one, never a mix.
result<> write_whole(const std::filesystem::path& path, std::string_view bytes,
                     unsigned mode = 0644);

// Reads a whole file; missing and unreadable files are errors with the system's text.
result<std::string> read_text(const std::filesystem::path& path);

// Leading and trailing ASCII white space removed.
std::string_view trim(std::string_view text);

} // namespace pellmora::plugins::files
