#pragma once
// The production tools on the main window: serial numbers (the "Serial Numbers" form and
// ApplySerial), RC calibration (Read and Copy RC Calibration Byte), the checksum dialog
// (View, CRC Checksums) and the test data generators of the Support menu. The forms'
// state lives here for as long as the window, so auto program and projects reach it.

#include "tools/CalibrationForm.h"
#include "tools/ChecksumForm.h"
#include "tools/SerialNumberForm.h"
#include "tools/TestData.h"

namespace zel {

class TMain;
struct TAction;
class TDevice;

class TToolCommands {
public:
    explicit TToolCommands(TMain& main);
    TToolCommands(const TToolCommands&) = delete;
    TToolCommands& operator=(const TToolCommands&) = delete;

    // Sets and clears the handlers of the actions and the "Serial Numbers" entry.
    void Attach();
    void Detach();

    TSerialNumberForm SerialNumberForm;
    TCalibrationForm CalibrationForm;
    TChecksumForm ChecksumForm;
    TRandomBytes Random; // one sequence for the program's run

    // ---- serial numbers
    void SerialNumbersClick(); // shows the form
    // The form's OK: stores the current serial into its buffer as an operation, then
    // closes the form. Disabled mode only closes it; a location without room for the whole
    // serial shows "Location is not valid! - Please enter another" and writes nothing.
    void ApplySerial();
    // Auto program's "Increment Serial Number": the next serial (refused after the size's
    // last one), then ApplySerial.
    void IncrementSerial();

    // ---- RC calibration
    void ReadCalExecute();
    void calibrcExecute(); // asks for the location, then CopyCalibration
    // Auto program's step: the form only when no address was ever chosen; no line.
    // Returns the bytes copied.
    std::vector<std::uint8_t> CopyCalibrationStep();
    void CalibrationUpdate(TAction& action); // ReadCal and calibrc
    // The stored location in the project store ("Calibration" section).
    TCalibrationSettings StoredCalibration() const;

    // ---- checksums and test data
    void ViewCheckSumExecute();
    void ViewCheckSumUpdate(TAction& action);
    void RandomDataExecute();
    void PageFileExecute();
    void FillWithXPagesExecute();
    void TestDataUpdate(TAction& action); // RandomData and FillWithXPages
    void PageFileUpdate(TAction& action);

private:
    const TDevice* SelectedDevice() const;
    TCalibrationCapabilities Calibration() const;
    // Asks for the location (stored back on OK); false on Cancel.
    bool ConfigureCalibration();
    std::vector<std::uint8_t> CopyCalibration();

    TMain& main_;
};

} // namespace zel
