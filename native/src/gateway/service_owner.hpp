#pragma once
// MANAGES_SERVICE: whether this copy owns the gateway's background service. Decided once at
// start-up; readers before that see false.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pellmora {

// Sets the flag the first time; later calls are ignored.
void set_manages_service(bool value);
bool manages_service();

// The start-up rule: "PELLMORA_SERVICE_OWNER" exactly "1" wins; otherwise an unknown
// executable, another application identifier, or an executable inside a build folder
// (".../target/release/..." or ".../target/<one folder>/debug/...") does not own it.
bool decide_manages_service(std::optional<std::string> env_value,
                            std::optional<std::filesystem::path> exe, std::string_view identifier);

// Tests only: forget the decision so another test can set it again.
void reset_manages_service_for_tests();

} // namespace pellmora
