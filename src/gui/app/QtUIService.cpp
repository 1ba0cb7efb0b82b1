#include "gui/app/QtUIService.h"

#include "base/isperrors.h"
#include "buffers/FileCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

#include <utility>
#include <vector>

namespace zel::gui {

namespace {

QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

struct ButtonMap {
    TMsgDlgBtn Btn;
    QMessageBox::StandardButton Qt;
    TModalResult Result;
};

const ButtonMap Buttons[] = {
    {mbYes, QMessageBox::Yes, TModalResult::mrYes},
    {mbNo, QMessageBox::No, TModalResult::mrNo},
    {mbOK, QMessageBox::Ok, TModalResult::mrOk},
    {mbCancel, QMessageBox::Cancel, TModalResult::mrCancel},
    {mbAbort, QMessageBox::Abort, TModalResult::mrAbort},
    {mbRetry, QMessageBox::Retry, TModalResult::mrRetry},
    {mbIgnore, QMessageBox::Ignore, TModalResult::mrIgnore},
};

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

// The core's texts break lines with CR LF; the box wants LF alone.
QString BoxText(std::string_view text) {
    QString shown = Q(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar('\r'), QChar('\n'));
    return shown;
}

// The 1-based filter index of `selected` among Qt's filters.
int FilterIndexOf(const QString& qtFilter, const QString& selected) {
    const QStringList parts = qtFilter.split(";;");
    int i = static_cast<int>(parts.indexOf(selected));
    return i < 0 ? 1 : i + 1;
}

QString NthFilter(const QString& qtFilter, int index) {
    const QStringList parts = qtFilter.split(";;");
    if (index >= 1 && index <= parts.size())
        return parts[index - 1];
    return {};
}

// The patterns of each entry of a system filter ("Name|*.a;*.b|..."), in order.
std::vector<std::string> FilterPatterns(std::string_view filter) {
    std::vector<std::string> patterns;
    std::size_t start = 0;
    for (int field = 0;; ++field) {
        const std::size_t bar = filter.find('|', start);
        if (field % 2 == 1)
            patterns.emplace_back(filter.substr(start, bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    return patterns;
}

std::optional<TFileDialogResult> RunFileDialog(QWidget* parent, const TFileDialogRequest& req,
                                               bool save) {
    QFileDialog dialog(parent, Q(req.Title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QString filter = Q(QtFilter(req.Filter));
    if (!req.DefaultExt.empty())
        dialog.setDefaultSuffix(Q(req.DefaultExt));
    if (!filter.isEmpty()) {
        dialog.setNameFilter(filter);
        dialog.selectNameFilter(NthFilter(filter, req.FilterIndex));
        // Each entry names its format's own extension: a name typed without one gets the
        // extension of the entry chosen.
        const std::vector<std::string> patterns = FilterPatterns(req.Filter);
        auto suffixFor = [&dialog, filter, patterns](const QString& selected) {
            const auto i = static_cast<std::size_t>(FilterIndexOf(filter, selected) - 1);
            if (i < patterns.size()) {
                const std::string_view ext = DefaultExtension(patterns[i]);
                if (!ext.empty())
                    dialog.setDefaultSuffix(Q(ext));
            }
        };
        suffixFor(NthFilter(filter, req.FilterIndex));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixFor);
    }
    if (!req.InitialDir.empty())
        dialog.setDirectory(Q(req.InitialDir));
    if (!req.FileName.empty())
        dialog.selectFile(Q(req.FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    TFileDialogResult result;
    result.FileName = dialog.selectedFiles().front().toStdString();
    result.FilterIndex = FilterIndexOf(filter, dialog.selectedNameFilter());
    return result;
}

} // namespace

std::string QtFilter(std::string_view filter) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    std::string out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        if (!out.empty())
            out += ";;";
        // A name that shows its patterns already ("Intel HEX (*.hex)") keeps them as shown.
        const std::string& name = parts[i];
        if (name.ends_with(')') && name.find('(') != std::string::npos)
            out += name;
        else
            out += name + " (" + patterns + ")";
    }
    return out;
}

TModalResult QtUIService::MessageDlg(std::string_view text, TMsgDlgType type, std::uint32_t buttons,
                                     std::string_view caption, std::uint32_t defaultButton) {
    QMessageBox box(parent_);
    box.setObjectName("MessageBox");
    box.setIcon(IconOf(type));
    box.setWindowTitle(caption.empty() ? QStringLiteral("ZEL-ISP") : Q(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(BoxText(text));
    QMessageBox::StandardButtons standard;
    for (const auto& b : Buttons)
        if (buttons & b.Btn)
            standard |= b.Qt;
    if (!standard)
        standard = QMessageBox::Ok;
    box.setStandardButtons(standard);
    // The default the caller names; otherwise a question's Enter answers No: the safe answer
    // is the one a key press gives.
    std::uint32_t enter = defaultButton;
    if (enter == 0 && (buttons & mbYes) && (buttons & mbNo))
        enter = mbNo;
    for (const auto& b : Buttons)
        if (b.Btn == enter && (standard & b.Qt))
            box.setDefaultButton(b.Qt);
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& b : Buttons)
        if (b.Qt == clicked)
            return b.Result;
    // Closed by the window's close button: the box's escape answer.
    if (buttons & mbCancel)
        return TModalResult::mrCancel;
    if (buttons & mbNo)
        return TModalResult::mrNo;
    return TModalResult::mrOk;
}

TModalResult QtUIService::ShowModal(TFormModel& form) {
    auto it = views_.find(std::type_index(typeid(form)));
    if (it == views_.end())
        throw Exception("No window for form \"" + form.Caption + "\"");
    form.ModalResult = it->second(form, parent_, entry_);
    return form.ModalResult;
}

std::optional<TFileDialogResult> QtUIService::OpenFileDialog(const TFileDialogRequest& req) {
    return RunFileDialog(parent_, req, false);
}

std::optional<TFileDialogResult> QtUIService::SaveFileDialog(const TFileDialogRequest& req) {
    return RunFileDialog(parent_, req, true);
}

void QtUIService::SetClipboardText(std::string_view text) {
    QApplication::clipboard()->setText(Q(text));
}

bool QtUIService::ShiftDown() {
    const auto mods = QApplication::keyboardModifiers() | QApplication::queryKeyboardModifiers();
    return (mods & Qt::ShiftModifier) != 0;
}

bool QtUIService::OpenDocument(std::string_view target) {
    const QString t = Q(target);
    const QUrl url = QFileInfo::exists(t) ? QUrl::fromLocalFile(t) : QUrl(t);
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace zel::gui
