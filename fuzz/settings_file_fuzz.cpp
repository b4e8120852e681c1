// The settings file store over any file content: reading never fails; saving one key keeps the
// values of the others and reads back as saved; every line the save did not write keeps its bytes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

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

// The lines of `text`, each with its ending.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// How many lines of `before` are not in `after` in the same order (the longest common
// subsequence of the two taken away); none for files too long to compare quickly.
std::size_t LinesNotKept(const std::string& before, const std::string& after) {
  const std::vector<std::string> a = Lines(before), b = Lines(after);
  if (a.size() > 2000 || b.size() > 2000) return 0;
  std::vector<std::size_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
  for (std::size_t i = a.size(); i-- > 0;) {
    for (std::size_t j = b.size(); j-- > 0;)
      next[j] = a[i] == b[j] ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
    std::swap(row, next);
  }
  return a.size() - row[0];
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
  fuzz::Check(LinesNotKept(content, saved) <= 2, "lines not written keep their bytes");
  return 0;
}
