#pragma once
// The option rules the window's options page and every script reader share.
#include "pipeline.h"
#include "script.h"

namespace script {

// An option token (prog:, numstep:, valstep:, value:, win:, lose:) applied to
// the options page as the player's typing applies it there: a new
// "Num.Step" or "Val.Step" rewrites "Value". Returns false, changing
// nothing, for an action that is no option.
bool applyOption(const Action& action, const Script& script, pipeline::SPINSETTINGS& settings);

// The same for an action read on its own: valueText is a value: action's
// text (Reader::text()).
bool applyOption(const Action& action, std::string_view valueText, pipeline::SPINSETTINGS& settings);

}  // namespace script
