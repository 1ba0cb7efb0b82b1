#pragma once
// TBaseFuseForm: the contract between the main window and every fuse editor frame, and
// itself the frame of devices without fuse bytes (it edits the two basic lock bits).
//
// The main window hands a frame bit maps and 8-character values ('0'/'1', bit 7 first)
// and takes values back; it never looks inside a frame and a frame never talks to the
// programmer. A frame is a view-model: its controls are plain state, a Qt view copies
// them whenever OnChange fires, and on user input sets the control state and calls the
// control's handler.

#include "fuses/FuseBits.h"
#include "fuses/FuseControls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zel {

class IUIService;

// What a frame needs from its owner: the UI service for confirmations and the name of the
// device it was created for (one frame lives for one device selection).
struct TFuseFrameEnv {
    IUIService* UI = nullptr;
    std::string DeviceName;
};

class TBaseFuseForm {
public:
    explicit TBaseFuseForm(TFuseFrameEnv env = {});
    virtual ~TBaseFuseForm();
    TBaseFuseForm(const TBaseFuseForm&) = delete;
    TBaseFuseForm& operator=(const TBaseFuseForm&) = delete;

    virtual std::string_view ClassName() const { return "TBaseFuseForm"; }

    // Frame operations. The fuse operations exist in every frame but only the frames
    // whose devices have that byte provide them; calling another is a contract fault.
    virtual void SetLowFuses(std::string_view map, std::string_view value);
    virtual void SetExtFuses(std::string_view map, std::string_view value);
    virtual void SetHighFuses(std::string_view map, std::string_view value);
    virtual void SetLockBits(std::string_view map, std::string_view value);
    virtual std::string GetLowFuses();
    virtual std::string GetExtFuses();
    virtual std::string GetHighFuses();
    virtual void SetBootSizeHelp(std::string_view text);
    virtual void SetClockHelp(std::string_view text);
    virtual void SetBodLevelHelp(std::string_view text);
    virtual std::uint8_t GetLockBits();
    // A fresh frame of the class this is called on, for the same owner environment.
    virtual std::unique_ptr<TBaseFuseForm> NewFrame() const;

    // The values the getters would return now, without asking anything: what a write is
    // reviewed with, writes once confirmed, and records afterwards.
    std::string PendingLowFuses() { return PreviewLowFuses(); }
    std::string PendingExtFuses() { return PreviewExtFuses(); }
    std::string PendingHighFuses() { return PreviewHighFuses(); }
    std::uint8_t PendingLockBits() { return PreviewLockBits(); }

    // Values read from the device or loaded from a project, shown with the stored maps.
    void ShowLowFuses(std::string_view value);
    void ShowExtFuses(std::string_view value);
    void ShowHighFuses(std::string_view value);
    // A non-empty map is used for this one display; LockMap keeps the write map.
    void ShowLockBits(std::string_view value, std::string_view map = {});

    // Called after every change of state, whether from the main window or from a control's
    // handler; the view copies the whole state again.
    std::function<void()> OnChange;
    void Changed();
    // Called when the frame is released, so a view that outlives it lets go of it.
    std::function<void()> OnDestroy;

    // Form state.
    std::string Caption = "Device Fuses";
    TLabel SecurityLabel = fusecontrols::Label("Lock bits:");
    TComboBox SecuritySelector =
        fusecontrols::DropDownList({"Mode 1 - No Protection", "Mode 2 - No Further Writes",
                                    "Mode 3 - No Further Reads or Writes"});

    std::string LowMap;
    std::string ExtMap;
    std::string HighMap;
    std::string LockMap;

    // Each byte's resulting value in hex, for comparing with a datasheet or another tool.
    // Shown once the byte's map is set; taken without asking any confirmation.
    TLabel LowValueLab = fusecontrols::Label("", false);
    TLabel HighValueLab = fusecontrols::Label("", false);
    TLabel ExtValueLab = fusecontrols::Label("", false);
    TLabel LockValueLab = fusecontrols::Label("", false);

protected:
    // The texts the getters would return, without side effects or questions.
    virtual std::string PreviewLowFuses() { return GetLowFuses(); }
    virtual std::string PreviewExtFuses() { return GetExtFuses(); }
    virtual std::string PreviewHighFuses() { return GetHighFuses(); }
    virtual std::uint8_t PreviewLockBits() { return GetLockBits(); }

    virtual std::unique_ptr<TBaseFuseForm> CreateSame(TFuseFrameEnv env) const;

    // Contract checks shared by the frames; unit names the frame's unit in the fault.
    static void RequireMapAndValue(std::string_view unit, std::string_view map,
                                   std::string_view value);
    static void RequireMap(std::string_view unit, std::string_view map);
    [[noreturn]] void NotProvided(std::string_view operation) const;

    void UpdateValueLabels();

    // SecuritySelector from the lock bits LB1 (T) and LB2 (U).
    void ShowLockMode(std::string_view map, std::string_view value);
    // A help text's lines become combo's items (an empty text keeps them); then Changed.
    void ShowHelpLines(TComboBox& combo, std::string_view text);
    // The clock source handler of a frame with a CKSEL list: the low byte with the chosen
    // line number in its CKSEL bits is shown again; a line that does not fit changes nothing.
    void ApplyClockSource(const TCheckListBox& cksel, const TComboBox& clockSource);

    // User input on a control of these only changes its own state: its handler repaints.
    void Bind(TComboBox& combo);
    void Bind(TRadioGroup& group);
    void Bind(TCheckBox& box);
    void Bind(TCheckListBox& list);

    TFuseFrameEnv Env;
};

} // namespace zel
