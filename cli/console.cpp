#include "cli/console.h"

namespace zav::cli {

void ShowStatus(const Console& console, const std::string& text) {
  if (console.progress) console.err << "\r\033[K  " << text << std::flush;
}

void ShowProgress(const Console& console, int32_t done, int32_t count) {
  int percent = count > 0 ? static_cast<int>(100LL * done / count) : 100;
  ShowStatus(console, "outline " + std::to_string(done) + " of " + std::to_string(count) + " (" +
                          std::to_string(percent) + " %)");
}

void ClearStatus(const Console& console) {
  if (console.progress) console.err << "\r\033[K" << std::flush;
}

}  // namespace zav::cli
