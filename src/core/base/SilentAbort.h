#pragma once
// The run-time's silent abort: a dialog's Cancel that ends the running command without an
// error of its own. The command that opened the dialog catches exactly this class.

#include "base/isperrors.h"

namespace zel {

class EAbort : public Exception {
public:
    EAbort() : Exception("Cancelled") {}
};

} // namespace zel
