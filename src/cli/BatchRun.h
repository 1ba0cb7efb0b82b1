#pragma once
// A batch run: the start-up, the steps in order, the close.

#include "cli/BatchSteps.h"

#include <span>

namespace zel::session {
class TSession;
}

namespace zel::cli {

class TBatchUIService;
class TBatchView;

// 0 when the start-up and every step ended with a success line, 1 when a failure ended
// the run (the remaining steps are skipped).
// The serial-number options go into the serial-number form after the start-up. With
// --repeat the steps run once per board, waiting for Enter on standard input between
// boards; a failed board does not stop the next, the code is 1 when any failed and the
// last line counts them.
int RunBatch(session::TSession& session, TBatchUIService& ui, const TBatchView& view,
             std::span<const TBatchStep> steps, const TBatchSerialOptions& serial = {},
             const TBatchRunOptions& run = {});

} // namespace zel::cli
