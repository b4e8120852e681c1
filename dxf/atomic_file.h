// Writing a file so that it appears whole or not at all: the bytes go to a temporary file
// beside the target, which is renamed over the target once it is complete and flushed.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace zav::dxf {

using ByteSink = std::function<void(std::string_view)>;

// Calls `produce` with a sink for the file's bytes. When anything fails (the producer throws,
// a write or the rename fails), the temporary file is removed, the target is left as it was and
// the failure is thrown on (DxfError naming the target for failures of the file system). A new
// file gets the usual permissions; a replaced one keeps its own.
void WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<void(const ByteSink&)>& produce);

}  // namespace zav::dxf
