// Taking a name from an object the user picks in the drawing of CurrentDocument: its layer, a
// block reference's block name, an attribute's tag. Problems go to the command line; each
// procedure gives back the field's current text when nothing usable was picked, and never fails.
#pragma once

#include <string>

namespace zav {

inline constexpr const char* kPromptLayer = "Objekt für Layerbestimmung auswählen: ";
inline constexpr const char* kPromptBlock = "Block für Flächeneintragung auswählen: ";
inline constexpr const char* kPromptAttribute = "Attribut für Flächeneintragung auswählen: ";

inline constexpr const char* kNothingPicked = "Kein Element ausgewählt";
inline constexpr const char* kNotABlockReference = "Gewähltes Element ist keine BlockReferenz";
inline constexpr const char* kNotAnAttribute = "Gewähltes Element ist keinAttribut";

std::string PickLayer(const std::string& prompt, const std::string& current_text);
std::string PickBlockName(const std::string& prompt, const std::string& current_text);
// A nested pick, so that an attribute shown inside a block reference can be picked directly.
std::string PickAttributeTag(const std::string& prompt, const std::string& current_text);

}  // namespace zav
