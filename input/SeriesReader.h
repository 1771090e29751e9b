#pragma once
// readdata: the data editor's text -> the series arrays, their statistics and
// the transformed series; sizes the engine arrays for the chosen method.

#include <string_view>

#include "core/CommandFrame.h"
#include "core/ComputationState.h"
#include "core/Controls.h"

namespace karvo {

/// Reads `text` (the editor's logical lines separated by '\n'; a '\r' before
/// the '\n' is trimmed like any control character). Stops through error().
/// The order message box goes through `notifier`.
void readdata(ComputationState& state, const Controls& controls, std::string_view text,
              Notifier& notifier);

}  // namespace karvo
