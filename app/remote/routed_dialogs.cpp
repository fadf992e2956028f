/*
 * Each box first asks Routed(), which is true inside a Scope, while background routing is on, or
 * when headless. If it is false, the box goes to the screen's Dialogs unchanged. If it is true,
 * messages go through Route and questions are answered at once, without being shown. A Scope marks
 * itself in scope_ for its whole lifetime, which is what sends a command's messages to that scope
 * instead of the sink.
 */
#include "app/remote/routed_dialogs.h"

RoutedDialogs::Scope::Scope(RoutedDialogs& dialogs, params::DialogAnswer answer)
    : dialogs_(dialogs), answer_(answer) {
    dialogs_.scope_ = this;
}

RoutedDialogs::Scope::~Scope() {
    // Resets to null rather than restoring an earlier scope. That is why scopes must not nest: the
    // end of an inner one would leave an outer one unregistered.
    dialogs_.scope_ = nullptr;
}

void RoutedDialogs::Route(std::string_view text, std::string_view caption, bool warning) {
    const Message message{std::string(text), std::string(caption), warning};
    // A command's messages are its own to report (once, to its client's queue);
    // only those outside a command go to the sink.
    if (scope_ != nullptr) {
        scope_->messages_.push_back(message);
    } else if (sink_) {
        sink_(message);
    }
}

params::DialogAnswer RoutedDialogs::Ask(std::string_view text, std::string_view caption,
                                        params::DialogButtons buttons, params::DialogIcon icon) {
    if (!Routed()) {
        return screen_.Ask(text, caption, buttons, icon);
    }
    // Nobody answers: a client's command has its answer; elsewhere the cautious one.
    if (scope_ != nullptr) {
        return scope_->answer_;
    }
    // Reached with background routing or headless and no scope.
    return params::DialogAnswer::No;
}

params::DialogAnswer RoutedDialogs::Inform(std::string_view text, std::string_view caption,
                                           params::DialogIcon icon) {
    if (!Routed()) {
        return screen_.Inform(text, caption, icon);
    }
    Route(text, caption, false);
    return params::DialogAnswer::Ok;
}

params::DialogAnswer RoutedDialogs::Warn(std::string_view text, std::string_view caption) {
    if (!Routed()) {
        return screen_.Warn(text, caption);
    }
    Route(text, caption, true);
    return params::DialogAnswer::Ok;
}

std::optional<std::string> RoutedDialogs::OpenFile(std::string_view caption,
                                                   std::string_view filter,
                                                   std::string_view defaultSuffix) {
    if (!Routed()) {
        return screen_.OpenFile(caption, filter, defaultSuffix);
    }
    // A routed file dialog never picks a file, so callers get nothing to open.
    return std::nullopt;
}
