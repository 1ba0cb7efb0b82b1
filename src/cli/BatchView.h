#pragma once
// The main view of a batch run: every line the status list receives goes to standard
// output as it is added (a failure line to standard error too, unless both are the same
// file or terminal, and the hint under it after it), the progress bar to
// standard error when that is a terminal. An interrupt (Ctrl+C) is the Abort button
// with its question answered Yes, for the running operation and every one after it. When standard
// output goes away (a reader that ended), that is said once on standard error and the run goes on:
// its exit code and its failure lines on standard error still say what happened to the chip.

#include "app/MainView.h"

#include <cstddef>
#include <cstdio>

namespace zel {
class TMain;
}

namespace zel::cli {

class TBatchView final : public IMainView {
public:
    TBatchView(TMain& main, std::FILE* out, std::FILE* err, bool progressBar);
    ~TBatchView() override;

    void LogChanged() override;
    void HintChanged() override { hintChanged_ = true; }
    void ProgressChanged() override;
    void ProcessPendingMessages() override;
    // The status lines are all a batch run shows: no status bar, no summary to work out.
    bool ShowsBufferSummary() const override { return false; }

    // Lines written so far.
    std::size_t LinesWritten() const { return written_; }
    // Routes SIGINT to the running operation's abort.
    static void InstallInterruptHandler();
    // True once SIGINT arrived: the run ends at the next step.
    static bool Interrupted();

private:
    void ClearBar();

    TMain& main_;
    std::FILE* out_;
    std::FILE* err_;
    bool progressBar_;
    bool sameFile_;            // standard output and error are one file: a failure line once
    bool hintChanged_ = false; // a hint came with the line being added
    std::size_t shown_ = 0;    // lines of the list already written
    std::size_t written_ = 0;
    bool outputLost_ = false; // standard output refused a write; said once on standard error
    int barPercent_ = -1;     // -1: no bar on screen
};

} // namespace zel::cli
