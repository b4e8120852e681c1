// Whether the names given for a run occur in the drawing: the outline layer, the deduction
// layer, the block and its attribute tag. A name that matches nothing would make the run write
// nothing (or deduct nothing) without a word, so each one missing is reported with the names
// that come close. Names are patterns with the host's wildcards, as the run's filters take them.
#pragma once

#include <string>
#include <vector>

#include "embedded/drawing.h"
#include "run/run_parameters.h"

namespace zav::cli {

// One message per name that matches nothing, in the order outline layer, deduction layer,
// block, tag; also when the outline layer holds no lightweight polyline (a run passes over the
// old-style ones that a drawing keeps). Empty when every name is found.
std::vector<std::string> MissingNames(const embedded::Drawing& drawing, const RunParameters& parameters);

// The tags of a block: those of its attribute definitions, then those that only its references'
// attributes carry, each once (letter case aside), in order of appearance.
std::vector<std::string> BlockTags(const embedded::Drawing& drawing, embedded::BlockId block);

// Model-space references of each block, indexed by BlockId.
// Whether a block is a layout's own or anonymous ("*Model_Space", "$MODEL_SPACE", "*U2"): never a
// label block, so neither listed nor suggested.
bool IsSystemBlock(const std::string& name);

std::vector<std::size_t> ReferenceCounts(const embedded::Drawing& drawing);

}  // namespace zav::cli
