#pragma once
// Auto program (F5): the production command. It runs the steps checked in "Auto Program
// Options" in their fixed order on the attached target as one sequence, counts the runs
// and, with a production log chosen, appends one record per run. The self-test routine of
// the Support menu ("Test Routines", "Programming") lives here too: both drive the device
// commands as a sequence of operations.

#include "tools/AutoProgramForm.h"
#include "tools/AutoProgramOptions.h"
#include "tools/ProductionLog.h"

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zel {

class TMain;
struct TAction;
class TDevice;
class TDeviceCommands;
class TToolCommands;
class TFileMenuCommands;
class THexList;

// How the last run ended, as the production log has it.
struct TAutoProgramRun {
    bool Ok = false;
    TProductionRecord Record;
};

class TAutoProgramCommands {
public:
    TAutoProgramCommands(TMain& main, TDeviceCommands& device, TToolCommands& tools,
                         TFileMenuCommands& files);
    ~TAutoProgramCommands();
    TAutoProgramCommands(const TAutoProgramCommands&) = delete;
    TAutoProgramCommands& operator=(const TAutoProgramCommands&) = delete;

    // Sets and clears the handlers of AutoProgram, "Auto Program Options..." and
    // "Programming".
    void Attach();
    void Detach();

    // F5: the sequence. Ignored while a run is on (the re-entry guard).
    void AutoProgramExecute();
    void AutoProgramUpdate(TAction& action);
    // "Auto Program Options...": the dialog with the device's enable rules.
    void AutoProgramoptionsExecute();
    // "Support" > "Test Routines" > "Programming".
    void Programming1Click();

    // Batch mode: these steps instead of the stored ones (the dialog never opens), and the
    // log file instead of the stored choice (an empty one: no log).
    std::optional<TAutoProgramOptions> StepsOverride;
    std::optional<std::string> LogFileOverride;
    // The wall clock the log's time stamps come from.
    std::function<std::time_t()> WallClock = [] { return std::time(nullptr); };

    // The last run's outcome; nullopt before the first.
    const std::optional<TAutoProgramRun>& LastRun() const { return lastRun_; }

    // The self-test's number of fuse writes in its last stage.
    static constexpr int FuseTries = 500;

private:
    struct TRunState;
    const TDevice* SelectedDevice() const;
    bool HasEeprom() const;
    TAutoProgramOptions StoredOptions() const;
    // Takes a speed chosen in the dialog over as the setup dialog does: SckSpeed, saved with
    // the programmer's settings.
    void ApplySpeed(std::uint8_t speed);
    void RunStep(int step, TRunState& run);
    void FinishRecord(TRunState& run);
    void WriteRecord(const TProductionRecord& record);

    // Self-test stages.
    void SelfTestMemory(THexList& buffer, bool flash, std::uint32_t& patternsFailed,
                        std::uint32_t& invalidBytes);
    void PlaceEndPatterns(THexList& buffer, std::uint32_t size);

    TMain& main_;
    TDeviceCommands& device_;
    TToolCommands& tools_;
    TFileMenuCommands& files_;
    std::unique_ptr<TProductionLog> log_;
    std::optional<TAutoProgramRun> lastRun_;
};

} // namespace zel
