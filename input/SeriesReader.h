#pragma once
// readdata: the data editor's text -> the series arrays, their statistics and
// the transformed series; sizes the engine arrays for the chosen method.

#include <span>
#include <string_view>

#include "core/CommandFrame.h"
#include "core/ComputationState.h"
#include "core/Controls.h"

namespace karvo {

/// Reads `text` (the editor's logical lines separated by '\n'; a '\r' before
/// the '\n' is trimmed like any control character). Stops through error().
/// The order message box goes through `notifier`.
///
/// Sets decimalSeparator to the data separator first and leaves it so. Any
/// bytes are accepted: a byte is a control character only when its code is
/// at most 32, so non-ASCII text simply fails as a number.
void readdata(ComputationState& state, const Controls& controls, std::string_view text,
              Notifier& notifier);

/// readdata for a series held as arrays (times[k], values[k] is observation
/// k + 1): the same checks in the same order with the same messages, the
/// same statistics and sizes, without a text round trip. A value or time that
/// is not finite stops like a text that is not a number; arrays of unequal
/// length stop with "Times and values must have the same length".
void readseries(ComputationState& state, const Controls& controls, std::span<const double> times,
                std::span<const double> values, Notifier& notifier);

/// Gives the engine arrays their lengths for methodCode (n + 1 or 0); levels,
/// transValues and normErrors keep their old leading elements.
void sizeEngineArrays(ComputationState& state);

}  // namespace karvo
