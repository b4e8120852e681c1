#include "cli/picture_code.h"

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <system_error>

#include "common/errors.h"

namespace zav::cli {
namespace {

[[noreturn]] void NotInstalled(const std::string& why) { throw Error("picture support is not installed: " + why); }

}  // namespace

const picture::PictureFunctions& OpenPictureModule(const std::filesystem::path& file) {
  // A name with a slash is opened as it is, without a search. RTLD_NOW: a module that needs code
  // it cannot find fails here, naming it, not at the first call. The module is never closed: Qt's
  // statics live until the process ends.
  const std::filesystem::path path = std::filesystem::absolute(file);
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) NotInstalled(::dlerror());
  using Entry = const picture::PictureFunctions* (*)();
  auto entry = reinterpret_cast<Entry>(::dlsym(module, picture::kPictureEntryName));
  if (entry == nullptr) NotInstalled(path.string() + " is no picture module of parzello");
  const picture::PictureFunctions& functions = *entry();
  if (std::strcmp(functions.version, ZAV_VERSION) != 0) {
    NotInstalled(path.string() + " belongs to parzello " + functions.version + ", this is parzello " ZAV_VERSION);
  }
  return functions;
}

const picture::PictureFunctions& PictureModuleBesideProgram() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) NotInstalled("the command's own folder is unknown (/proc/self/exe: " + error.message() + ")");
  return OpenPictureModule(program.parent_path() / ZAV_PICTURE_MODULE);
}

}  // namespace zav::cli
