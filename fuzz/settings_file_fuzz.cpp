// The settings file store over any file content: reading never fails; saving one key keeps the
// values of the others and reads back as saved; every line the save did not write keeps its bytes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "embedded/file_settings_store.h"
#include "fuzz/fuzz_check.h"

namespace {

std::filesystem::path File() {
  const std::filesystem::path folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  return folder / ("zav-fuzz-settings-" + std::to_string(::getpid())) / "settings.ini";
}

std::string Content(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The lines of `text` (each with its ending) that `other` also has, in order: what a change of
// one line leaves.
std::size_t SharedLines(const std::string& text, const std::string& other) {
  std::size_t shared = 0;
  std::size_t at = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(start, end - start);
    const std::size_t found = other.find(line, at);
    if (found != std::string::npos) {
      ++shared;
      at = found + line.size();
    }
    start = end;
  }
  return shared;
}

std::size_t LineCount(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t start = 0; start < text.size(); ++count) {
    const std::size_t end = text.find('\n', start);
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zav;
  const std::string content(fuzz::Text(data, size));
  const std::filesystem::path file = File();
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;

  embedded::FileSettingsStore store(file);
  const std::string a = store.GetSetting("ZAV", "2", "A", "<none>");
  const std::string b = store.GetSetting("zav", "1", "F_MAIN\\B", "<none>");
  const std::string value = " F=\r\n%41\t[x]=; ";
  store.SaveSetting("ZAV", "2", "K", value);
  const std::string saved = Content(file);
  fuzz::Check(store.GetSetting("zav", "2", "k", "<none>") == value, "a saved value reads back");
  fuzz::Check(store.GetSetting("ZAV", "2", "A", "<none>") == a, "another key keeps its value");
  fuzz::Check(store.GetSetting("ZAV", "1", "F_MAIN\\B", "<none>") == b, "a key of another section keeps its value");
  // Saving changes or adds one line (and a section header and a blank line for a new section),
  // and may end the last line; every other line is written as it was read.
  fuzz::Check(SharedLines(content, saved) + 2 >= LineCount(content), "lines not written keep their bytes");
  return 0;
}
