#include "embedded/file_settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "common/errors.h"
#include "common/text.h"

namespace zav::embedded {

// One line of the file: a section header, an entry, or anything else kept verbatim.
struct FileSettingsStore::Line {
  enum class Kind { Header, Entry, Other } kind = Kind::Other;
  std::string raw;          // as read, or as it will be written, without its line ending
  std::string ending;       // as read ("\n", "\r\n", "" for a last line without one)
  std::string application;  // headers: decoded; entries: their section's
  std::string section;
  std::string key;          // entries: decoded
  std::string value;
};

namespace {

std::string Escaped(unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  return {'%', kHex[c >> 4], kHex[c & 0xF]};
}

// Control characters and "%" always become "%" and two hex digits, blanks too at either end
// (they would be stripped on reading), and the characters in `special` wherever they stand.
std::string Encode(const std::string& text, std::string_view special) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool at_end = i == 0 || i + 1 == text.size();
    if (c < 0x20 || c == 0x7F || c == '%' || special.find(static_cast<char>(c)) != std::string_view::npos ||
        (at_end && c == ' ')) {
      out += Escaped(c);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string Decode(const std::string& text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string HeaderLine(const std::string& application, const std::string& section) {
  return "[" + Encode(application, "\\[]") + "\\" + Encode(section, "\\[]") + "]";
}

// Keys keep their backslash ("F_MAIN\TXT_BlName"): only a header has to be told apart, by its
// first character.
std::string EntryLine(const std::string& key, const std::string& value) {
  std::string encoded_key = Encode(key, "=");
  if (!encoded_key.empty() && (encoded_key[0] == '[' || encoded_key[0] == ';' || encoded_key[0] == '#')) {
    encoded_key = Escaped(static_cast<unsigned char>(encoded_key[0])) + encoded_key.substr(1);
  }
  return encoded_key + "=" + Encode(value, "");
}

bool SameName(const std::string& a, const std::string& b) { return ToUpper(a) == ToUpper(b); }

std::string Strip(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

[[noreturn]] void WriteFailure(const std::filesystem::path& file, const std::string& what) {
  throw Error(file.string() + ": cannot write the settings: " + what);
}

}  // namespace

// How the file's lines end: as its first line with an ending does, "\n" for a new file.
std::string FileSettingsStore::FileEnding(const std::vector<Line>& lines) {
  for (const Line& line : lines)
    if (!line.ending.empty()) return line.ending;
  return "\n";
}

FileSettingsStore::FileSettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path FileSettingsStore::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  if (config && *config && std::filesystem::path(config).is_absolute()) {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    throw Error("no folder for the settings: neither XDG_CONFIG_HOME nor HOME is set");
  }
  return base / "zav-parzello" / "settings.ini";
}

std::vector<FileSettingsStore::Line> FileSettingsStore::Read() {
  problems_.clear();
  std::vector<Line> lines;
  std::ifstream in(file_, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();  // a file that cannot be read (a folder, say) reads as empty
  const std::string content = bytes.str();
  std::optional<std::pair<std::string, std::string>> current;
  int number = 0;
  for (std::size_t start = 0; start < content.size(); ++number) {
    // Each line keeps its own ending, so that lines this store does not write stay byte for byte.
    Line line;
    const std::size_t feed = content.find('\n', start);
    const std::size_t end = feed == std::string::npos ? content.size() : feed;
    line.raw = content.substr(start, end - start);
    if (feed != std::string::npos) line.ending = "\n";
    if (!line.ending.empty() && !line.raw.empty() && line.raw.back() == '\r') {
      line.raw.pop_back();
      line.ending = "\r\n";
    }
    start = feed == std::string::npos ? content.size() : feed + 1;
    const std::string& raw = line.raw;
    std::string text = Strip(raw);
    size_t separator = text.rfind('\\');
    size_t equals = text.find('=');
    if (text.empty() || text[0] == ';' || text[0] == '#') {
      // A blank line or a comment.
    } else if (text.front() == '[' && text.back() == ']' && separator != std::string::npos) {
      line.kind = Line::Kind::Header;
      line.application = Decode(text.substr(1, separator - 1));
      line.section = Decode(text.substr(separator + 1, text.size() - separator - 2));
      current.emplace(line.application, line.section);
    } else if (equals != std::string::npos && current && text[0] != '[') {
      line.kind = Line::Kind::Entry;
      line.application = current->first;
      line.section = current->second;
      line.key = Decode(Strip(text.substr(0, equals)));
      line.value = Decode(Strip(text.substr(equals + 1)));
    } else {
      problems_.push_back(file_.string() + ":" + std::to_string(number + 1) + ": expected \"[application\\section]\", " +
                          "\"key=value\" after a section, or a comment; the line is kept as it is");
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string FileSettingsStore::GetSetting(const std::string& application, const std::string& section,
                                          const std::string& key, const std::string& fallback) {
  for (const Line& line : Read()) {
    if (line.kind == Line::Kind::Entry && SameName(line.application, application) &&
        SameName(line.section, section) && SameName(line.key, key)) {
      return line.value;
    }
  }
  return fallback;
}

void FileSettingsStore::SaveSetting(const std::string& application, const std::string& section,
                                    const std::string& key, const std::string& value) {
  std::vector<Line> lines = Read();
  auto in_section = [&](const Line& line) {
    return line.kind != Line::Kind::Other && SameName(line.application, application) &&
           SameName(line.section, section);
  };
  std::optional<size_t> insert_at;
  for (size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    if (!in_section(line)) continue;
    if (line.kind == Line::Kind::Entry && SameName(line.key, key)) {
      line.value = value;
      line.raw = EntryLine(line.key, value);
      Write(lines);
      return;
    }
    insert_at = i + 1;  // after the section's last entry, or its header
  }
  Line entry;
  entry.kind = Line::Kind::Entry;
  entry.application = application;
  entry.section = section;
  entry.key = key;
  entry.value = value;
  entry.raw = EntryLine(key, value);
  if (insert_at) {
    // A new line ends as the line before it does.
    entry.ending = lines[*insert_at - 1].ending.empty() ? FileEnding(lines) : lines[*insert_at - 1].ending;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insert_at), std::move(entry));
  } else {
    const std::string ending =
        lines.empty() || lines.back().ending.empty() ? FileEnding(lines) : lines.back().ending;
    entry.ending = ending;
    if (!lines.empty() && !Strip(lines.back().raw).empty()) {
      Line blank;
      blank.ending = ending;
      lines.push_back(std::move(blank));
    }
    Line header;
    header.ending = ending;
    header.kind = Line::Kind::Header;
    header.application = application;
    header.section = section;
    header.raw = HeaderLine(application, section);
    lines.push_back(std::move(header));
    lines.push_back(std::move(entry));
  }
  Write(lines);
}

void FileSettingsStore::Write(const std::vector<Line>& lines) {
  // A last line without an ending that no longer is the last ends as the file's lines do.
  const std::string ending = FileEnding(lines);
  std::string content;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& raw = lines[i].raw;
    content += raw;
    // A CR that ended the file stays in its line only before a CRLF ending.
    if (lines[i].ending.empty() && i + 1 < lines.size()) content += !raw.empty() && raw.back() == '\r' ? "\r\n" : ending;
    else content += lines[i].ending;
  }

  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  if (error) WriteFailure(file_, error.message());
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temporary = file_;
  temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) WriteFailure(file_, std::strerror(errno));
  size_t written = 0;
  while (written < content.size()) {
    ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  int saved_errno = errno;
  bool complete = written == content.size() && ::fsync(fd) == 0;
  if (!complete) saved_errno = errno;
  ::close(fd);
  if (!complete || ::rename(temporary.c_str(), file_.c_str()) != 0) {
    if (complete) saved_errno = errno;
    ::unlink(temporary.c_str());
    WriteFailure(file_, std::strerror(saved_errno));
  }
}

}  // namespace zav::embedded
