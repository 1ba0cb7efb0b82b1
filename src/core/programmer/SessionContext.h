#pragma once
// What the whole session shares, in one object the session owns and hands to what it
// creates: the clock, the settings registry, the store whole-file writes go through, the message
// pump, the thread-priority hook, the parallel-port driver kit, the serial ports with their COM
// table, the hardware types, and the link values every programmer object shares (a programmer made
// again on a device switch sees the same values). A test makes a fresh one; nothing of it is
// process-wide.

#include <cstdint>
#include <memory>

#include "base/Clock.h"
#include "base/MessagePump.h"
#include "base/WholeFile.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/LptDriverKit.h"
#include "programmer/SerialPorts.h"
#include "programmer/ThreadPriority.h"
#include "settings/MemoryRegistry.h"

namespace zel {

// The values shared by every programmer object.
struct TLinkValues {
    // 0 = no link opened yet, 1 = serial link opened or being set up, 2 = parallel link
    // opened. Set by Connect (and by the serial setup); Disconnect leaves it.
    std::int32_t LinkMode = 0;
    // Programming speed index 0..7 (SCKSLOWDOWN); the main window overrides it per device.
    std::uint8_t SckSpeed = 0;
    // Milliseconds before programming mode is entered after a reset (RESETDELAY).
    std::uint16_t ResetDelay = 0;
    // Skip EEPROM blocks and bytes that hold 0xFF (PARTIALWRITE).
    bool PartialWrite = false;
};

class TSessionContext {
public:
    // The real clock, an in-memory registry, no pump, no priority hook, the empty driver
    // kit, serial ports that fail to open, no hardware types, link values at their defaults.
    TSessionContext();
    ~TSessionContext();
    TSessionContext(const TSessionContext&) = delete;
    TSessionContext& operator=(const TSessionContext&) = delete;

    // All waiting goes through this clock.
    IClock& Clock() const { return *clock_; }
    void UseClock(IClock* clock) { clock_ = clock ? clock : &realClock_; } // null: the real one

    // The registry form of the settings store.
    IRegistry& Registry() const { return *registry_; }
    // null puts back the context's in-memory registry.
    void UseRegistry(IRegistry* registry) { registry_ = registry ? registry : &memoryRegistry_; }

    // The operating system's side of every whole-file write (saves, the status log, the
    // settings file); the standard library's until the session installs the system's.
    TFileStore& Files() const { return *files_; }
    // null puts back the standard library's store.
    void UseFileStore(TFileStore* files) { files_ = files ? files : &PlainFileStore(); }

    // The parallel-port driver kit shared by every parallel programmer. Start-up installs
    // the ppdev backend, a simulated session the simulator's port. Until one is installed
    // the kit finds no ports, so Connect fails with the port message instead of touching
    // anything.
    ILptDriverKit& LptDriver() const { return lpt_ ? *lpt_ : *noLpt_; }
    // Installs `kit` (null puts back the empty kit) and returns the one it replaces.
    std::unique_ptr<ILptDriverKit> SetLptDriver(std::unique_ptr<ILptDriverKit> kit);
    // True when a kit other than the empty one is installed.
    bool HasLptDriver() const { return lpt_ != nullptr; }

    void ProcessPendingMessages() const { MessagePump.ProcessPendingMessages(); }

    TMessagePump MessagePump;
    TThreadPriorityHook ThreadPriority;
    TSerialPorts SerialPorts;
    THardwareRegistry Hardware;
    TLinkValues Link;

private:
    TRealClock realClock_;
    IClock* clock_ = &realClock_;
    TMemoryRegistry memoryRegistry_;
    IRegistry* registry_ = &memoryRegistry_;
    TFileStore* files_ = &PlainFileStore();
    std::unique_ptr<ILptDriverKit> noLpt_;
    std::unique_ptr<ILptDriverKit> lpt_;
};

} // namespace zel
