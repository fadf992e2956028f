#pragma once
// The program's message boxes and open-file dialog with Qt: QMessageBox and
// QFileDialog, owned by the active window. An empty caption shows the
// application's display name.
//
// A termination signal (SIGTERM, SIGINT) may come while a box waits for an answer
// that nobody will give: EndForTermination() closes every open box with the answer
// of a box closed without a choice (Cancel, or No without Cancel; OK; no file), and
// from then on no box is shown: each answers the same at once and its text goes to
// standard error instead, so the program can end in order.

#include "app/params/dialogs.h"

#include <QPointer>

#include <optional>
#include <vector>

class QDialog;

class QtDialogs final : public params::Dialogs {
public:
    params::DialogAnswer Ask(std::string_view text, std::string_view caption,
                             params::DialogButtons buttons, params::DialogIcon icon) override;
    params::DialogAnswer Inform(std::string_view text, std::string_view caption,
                                params::DialogIcon icon) override;
    params::DialogAnswer Warn(std::string_view text, std::string_view caption) override;
    std::optional<std::string> OpenFile(std::string_view caption, std::string_view filter,
                                        std::string_view defaultSuffix) override;

    void EndForTermination();
    bool Ending() const { return ending_; }
    // Boxes waiting for an answer now (the innermost last).
    std::size_t OpenCount() const { return open_.size(); }

private:
    // The dialog's result; empty when it was not shown or was ended for termination.
    std::optional<int> Run(QDialog& dialog, std::string_view text, std::string_view caption);

    std::vector<QPointer<QDialog>> open_;
    bool ending_ = false;
    // The folder of the last file chosen: the open-file dialog starts there.
    QString openFolder_;
};
