#pragma once
// The composition root both programs share: it owns the session's context and, from the
// common options, puts in it the settings file, the clock, the parallel-port driver kit and
// the serial ports (the real ones or the simulated board's) and the hardware types; then it
// makes the whole window model (TMain with every command group) on that context. The
// program then puts its view on it (the window, or the batch front end's), shows TMain and
// lets it start up.
//
//     auto options = zel::session::ParseSessionOptions(args);
//     zel::session::TSession session(options, ui, zel::platform::ProgramFolder(), version);
//     session.Context().MessagePump.Install(...); // the window's pump
//     zel::gui::MainWindow window(session.Main());
//     zel::gui::MainWindowViews views(window);

#include "session/SessionOptions.h"

#include "base/Clock.h"
#include "base/ProcessLauncher.h"
#include "platform/RegistryFile.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/SessionContext.h"
#include "session/OverrideRegistry.h"
#include "window/WindowModel.h"

#include <memory>
#include <optional>
#include <string>

namespace zel {
class TDevice;
namespace sim {
class TSimBoard;
class TSimPtyServer;
} // namespace sim
} // namespace zel

namespace zel::session {

class TSession {
public:
    // Raises EUsageError when --hardware or --device names nothing known, or the
    // simulator's chip= names no device.
    TSession(TSessionOptions options, IUIService& ui, std::string programFolder,
             std::string version);
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    TSessionContext& Context() { return context_; }
    TWindowModel& Window() { return *window_; }
    TMain& Main() { return window_->Main; }
    TMainCommands& Commands() { return window_->Commands; }
    const TSessionOptions& Options() const { return options_; }

    // The start-up, through TMain's dispatch (the window does this itself once shown).
    void Start();
    // True when the start-up ended with a failure line.
    bool StartUpFailed() const { return startUpFailed_; }
    // The window's close: stores the environment and releases the programmer.
    void Close();

    bool Simulated() const { return options_.Simulate && !options_.Offline; }
    // What the window shows so nobody mistakes the session for real hardware, for example
    // "Simulated board, target ATmega8, virtual time"; empty for a real session.
    std::string SimulationText() const;

    // The simulated board of the start hardware (null for a real or offline session).
    sim::TSimBoard* Board() {
        return SameHardware(ComHardwareName) ? serialBoard_.get() : board_.get();
    }

private:
    void ChooseHardwareAndDevice();
    // --port PATH: the COM port the path is pinned to, or the LPT port of /dev/parportN.
    void TakePortPath();
    // The port number (LPT1 or COM1 is 1) the simulated board sits on for an entry: the
    // chosen port for the start hardware, otherwise the stored one.
    int SimulatedBoardPort(std::string_view hardware) const;
    void InstallLinks();

    // First, so it outlives everything that uses it.
    TSessionContext context_;
    TSessionOptions options_;
    platform::TPosixFileStore files_; // every whole-file write of the session
    platform::TRegistryFile registryFile_;
    TOverrideRegistry registry_;
    TVirtualClock virtualClock_;
    std::string hardware_;
    const TDevice* device_ = nullptr;
    bool SameHardware(std::string_view name) const;

    std::unique_ptr<sim::TSimBoard> board_;       // behind the parallel entry
    std::unique_ptr<sim::TSimBoard> serialBoard_; // behind the serial entry
    std::unique_ptr<sim::TSimPtyServer> pty_;
    std::unique_ptr<IProcessLauncher> launcher_;
    std::unique_ptr<TWindowModel> window_;
    bool startUpFailed_ = false;
};

} // namespace zel::session
