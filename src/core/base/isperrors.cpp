#include "base/isperrors.h"

namespace zel {

EISPException::EISPException(const std::string& message, bool immediateBox, std::string hintText,
                             std::string source)
    : Exception(message), Source(std::move(source)), HintText(std::move(hintText)),
      ImmediateBox(immediateBox) {}

} // namespace zel
