#include "cli/BatchView.h"

#include "app/MainForm.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace zel::cli {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) {
    interrupted = 1;
    // A second Ctrl+C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

constexpr int BarWidth = 40;

bool SameFile(std::FILE* a, std::FILE* b) {
    struct stat x {
    }, y{};
    return ::fstat(::fileno(a), &x) == 0 && ::fstat(::fileno(b), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

// The hint label's text, empty when the hint was cleared (a hint of one blank).
std::string_view HintOf(const TMain& main) {
    std::string_view hint = main.HintLabel.Caption;
    if (hint.starts_with("HINT: "))
        hint.remove_prefix(6);
    if (hint.find_first_not_of(' ') == std::string_view::npos)
        return {};
    return main.HintLabel.Caption;
}

} // namespace

TBatchView::TBatchView(TMain& main, std::FILE* out, std::FILE* err, bool progressBar)
    : main_(main), out_(out), err_(err), progressBar_(progressBar), sameFile_(SameFile(out, err)) {}

TBatchView::~TBatchView() {
    ClearBar();
}

void TBatchView::InstallInterruptHandler() {
    std::signal(SIGINT, OnInterrupt);
}

void TBatchView::ClearBar() {
    if (barPercent_ < 0)
        return;
    std::fputs("\r\033[K", err_);
    std::fflush(err_);
    barPercent_ = -1;
}

void TBatchView::LogChanged() {
    const auto& items = main_.StatusLog.Items;
    if (items.size() < shown_) // the list was cleared or refilled
        shown_ = 0;
    if (shown_ == items.size())
        return;
    ClearBar();
    const std::string_view status = main_.StatusText;
    for (; shown_ < items.size(); ++shown_) {
        const std::string& line = items[shown_];
        std::fprintf(out_, "%s\n", line.c_str());
        ++written_;
        const bool failure = main_.StatusFailed() && shown_ + 1 == items.size() &&
                             std::string_view(line).starts_with(status.substr(2));
        if (failure) {
            std::fflush(out_);
            if (!sameFile_)
                std::fprintf(err_, "%s\n", line.c_str());
            // The hint the window shows under the failure: what to do about it.
            if (const std::string_view hint = HintOf(main_); hintChanged_ && !hint.empty())
                std::fprintf(err_, "%.*s\n", static_cast<int>(hint.size()), hint.data());
            std::fflush(err_);
        }
    }
    hintChanged_ = false;
    std::fflush(out_);
    if (std::ferror(out_) && !outputLost_) {
        outputLost_ = true;
        const int error = errno;
        ClearBar();
        std::fprintf(err_, "zel-isp-cli: standard output: %s; the steps run on\n",
                     std::strerror(error));
        std::fflush(err_);
    }
}

void TBatchView::ProgressChanged() {
    if (!progressBar_)
        return;
    const TProgressBar& bar = main_.ProgressBar;
    if (!main_.Busy || bar.Maximum <= 0 || bar.Position <= 0) {
        ClearBar();
        return;
    }
    // Redrawn only when the percentage moves, so a long transfer writes at most 100 bars.
    const long long percent =
        std::min<long long>(100, 100LL * bar.Position / std::max(1, bar.Maximum));
    if (percent == barPercent_)
        return;
    barPercent_ = static_cast<int>(percent);
    const int filled = static_cast<int>(percent * BarWidth / 100);
    std::string text = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(BarWidth - filled), '.') + "] " +
                       std::to_string(percent) + "%";
    std::fputs(text.c_str(), err_);
    std::fflush(err_);
}

bool TBatchView::Interrupted() {
    return interrupted != 0;
}

void TBatchView::ProcessPendingMessages() {
    // The interrupt is not taken back: an operation's opening clears the request, and every
    // operation after it is to be cancelled too.
    if (interrupted && main_.Busy)
        main_.AbortRequested = true;
}

} // namespace zel::cli
