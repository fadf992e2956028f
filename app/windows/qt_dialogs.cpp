/*
 * Shows the program's boxes through one routine, Run, which parents each dialog to the active
 * window, keeps it on a stack of open boxes while exec() waits, and gives an empty result for a
 * box that was not shown or was ended. Ask, Inform, Warn and OpenFile build a QMessageBox or
 * QFileDialog and turn that result into a params answer, using the answer of a box closed without
 * a choice when there is none. EndForTermination sets the ending flag and closes every box on the
 * stack, so later calls write their text to standard error and show nothing.
 */
#include "app/windows/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>

namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An empty caption falls back to the application's display name, so no box gets a blank title.
QString Caption(std::string_view caption) {
    return caption.empty() ? QGuiApplication::applicationDisplayName() : ToQString(caption);
}

// Any icon kind not listed here gets no icon.
QMessageBox::Icon IconOf(params::DialogIcon icon) {
    switch (icon) {
    case params::DialogIcon::Information:
        return QMessageBox::Information;
    case params::DialogIcon::Warning:
        return QMessageBox::Warning;
    case params::DialogIcon::Critical:
        return QMessageBox::Critical;
    case params::DialogIcon::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

std::optional<int> QtDialogs::Run(QDialog& dialog, std::string_view text,
                                  std::string_view caption) {
    // Once ending, the box is never shown: the line reads "generator: caption: text", and the
    // caller maps the empty result to its unanswered answer. The %.*s form prints each view by its
    // length.
    if (ending_) {
        std::fprintf(stderr, "generator: %.*s: %.*s\n", static_cast<int>(caption.size()),
                     caption.data(), static_cast<int>(text.size()), text.data());
        return std::nullopt;
    }
    dialog.setParent(QApplication::activeWindow(), Qt::Dialog);
    // open_ holds QPointers, so a box destroyed while another still waits reads as null when
    // EndForTermination walks the stack.
    open_.emplace_back(&dialog);
    const int result = dialog.exec();
    // Nested exec() calls return innermost first, so the back of the stack is always this box's
    // own entry.
    open_.pop_back();
    // A box closed by EndForTermination returns Rejected from exec(); checking the flag again
    // keeps that from counting as the operator's answer.
    if (ending_) {
        return std::nullopt;
    }
    return result;
}

void QtDialogs::EndForTermination() {
    ending_ = true;
    // Innermost first: each exec() returns once its own box is done.
    for (auto box = open_.rbegin(); box != open_.rend(); ++box) {
        if (*box != nullptr) {
            (*box)->done(QDialog::Rejected);
        }
    }
}

params::DialogAnswer QtDialogs::Ask(std::string_view text, std::string_view caption,
                                    params::DialogButtons buttons, params::DialogIcon icon) {
    // For example, a YesNo box that is ended or escaped answers No, and a YesNoCancel box answers
    // Cancel.
    const bool withCancel = buttons == params::DialogButtons::YesNoCancel;
    const params::DialogAnswer unanswered =
        withCancel ? params::DialogAnswer::Cancel : params::DialogAnswer::No;
    QMessageBox box(IconOf(icon), Caption(caption), ToQString(text),
                    withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                               : QMessageBox::Yes | QMessageBox::No);
    // Escape presses the button that matches the unanswered answer, so escaping and ending give
    // the same result.
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
    const std::optional<int> result = Run(box, text, caption);
    if (!result) {
        return unanswered;
    }
    switch (*result) {
    case QMessageBox::Yes:
        return params::DialogAnswer::Yes;
    case QMessageBox::No:
        return params::DialogAnswer::No;
    // Any other result, such as Cancel or a rejection, is the unanswered answer.
    default:
        return unanswered;
    }
}

params::DialogAnswer QtDialogs::Inform(std::string_view text, std::string_view caption,
                                       params::DialogIcon icon) {
    QMessageBox box(IconOf(icon), Caption(caption), ToQString(text), QMessageBox::Ok);
    // The answer is Ok whether the box was shown, ended or skipped, because Ok is its only button.
    Run(box, text, caption);
    return params::DialogAnswer::Ok;
}

params::DialogAnswer QtDialogs::Warn(std::string_view text, std::string_view caption) {
    return Inform(text, caption, params::DialogIcon::Warning);
}

std::optional<std::string> QtDialogs::OpenFile(std::string_view caption, std::string_view filter,
                                               std::string_view defaultSuffix) {
    QFileDialog dialog(QApplication::activeWindow(), Caption(caption));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(ToQString(filter));
    dialog.setDefaultSuffix(ToQString(defaultSuffix));
    if (!openFolder_.isEmpty()) {
        dialog.setDirectory(openFolder_);
    }
    // Here the caption is passed as Run's text and "open file" as its caption, so while ending,
    // standard error reads "generator: open file: <caption>".
    const std::optional<int> result = Run(dialog, caption, "open file");
    // An empty optional never equals Accepted, so an ended or unshown dialog gives no file, just
    // as a cancel does.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    // The next open-file dialog starts in the folder of this file.
    openFolder_ = QFileInfo(chosen).absolutePath();
    return chosen.toStdString();
}
