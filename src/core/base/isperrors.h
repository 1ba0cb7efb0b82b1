#pragma once
// Exception classes shared by every subsystem. Commands never catch them: they travel to
// TMain::AppException, which turns each class into its failure line.

#include <stdexcept>
#include <string>

namespace zel {

// Base of the system's exceptions; carries the message like the run-time's base exception.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

class EISPException : public Exception {
public:
    // immediateBox: an error box with the message is shown before the failure line; the
    // window's exception handler shows it, so core never opens a dialog itself and the
    // exception needs no process-wide hook.
    explicit EISPException(const std::string& message, bool immediateBox = false,
                           std::string hintText = {}, std::string source = {});
    std::string Source;
    std::string HintText;
    bool ImmediateBox = false;
};

class EAbortOp : public Exception {
public:
    EAbortOp() : Exception("Operation Aborted") {}
};

class EBadPort : public Exception {
public:
    EBadPort() : Exception("Bad Port") {}
};

class EFirmwareMisMatch : public Exception {
public:
    EFirmwareMisMatch() : Exception("Your ISP needs a firmware update") {}
};

class ETargetNotFound : public Exception {
public:
    ETargetNotFound()
        : Exception("Your target device is not responding, check power, connections & clock "
                    "settings") {}
};

class EVerifyError : public Exception {
public:
    explicit EVerifyError(const std::string& message = "Your target device failed verification")
        : Exception(message) {}
};

// Two reads of the same memory or byte differed: one of them was garbled on the way.
class EReadCheckError : public Exception {
public:
    using Exception::Exception;
};

class EBadCheckSum : public Exception {
public:
    EBadCheckSum() : Exception("Bad CheckSum") {}
};

// Stands in for the serial component's own EComError: a port that is missing or busy.
class EComError : public Exception {
public:
    explicit EComError(const std::string& message, std::string hintText = {})
        : Exception(message), HintText(std::move(hintText)) {}
    std::string HintText;
};

} // namespace zel
