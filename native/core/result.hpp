#pragma once
// The one result type: a value, or a plain-English sentence the page can show unchanged.

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace pellmora {

template <class T = void>
using result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

}  // namespace pellmora
