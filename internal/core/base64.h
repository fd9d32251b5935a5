// Standard Base64 with padding: data URIs of the report's pictures and the
// paint bytes of project files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

std::string Base64Encode(std::string_view bytes);
// None when the text is not padded standard Base64.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace core
