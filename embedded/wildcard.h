// The host's wildcard patterns for names: `*` any run, `?` any one character, `#` a digit, `@` a
// letter, `.` a character that is neither, `[...]` one of, `[~...]` none of (with ranges a-z),
// a leading `~` negates, the backquote takes the next character literally, and a comma separates
// alternatives. Letter case is ignored; texts are UTF-8.
#pragma once

#include <string_view>

namespace zav::embedded {

bool WildcardMatch(std::string_view pattern, std::string_view text);

}  // namespace zav::embedded
