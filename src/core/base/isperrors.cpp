#include "base/isperrors.h"

namespace zel {

EISPException::EISPException(const std::string& message, bool immediateBox, std::string hintText,
                             std::string source)
    : Exception(message), Source(std::move(source)), HintText(std::move(hintText)),
      ImmediateBox(immediateBox) {
    if (immediateBox && ImmediateBoxHook())
        ImmediateBoxHook()(message);
}

std::function<void(const std::string&)>& EISPException::ImmediateBoxHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

} // namespace zel
