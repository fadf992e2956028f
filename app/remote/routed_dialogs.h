#pragma once
// The program's message boxes, routed away from the screen when nobody is there to
// answer them: a command of a remote client must never meet a modal box.
//
// RoutedDialogs stands in for the program's Dialogs everywhere (generation control,
// the flash menu, saved signals, the error report). It passes every box on to the
// screen, except:
// - inside a Scope (a remote command being carried out): questions get the
//   scope's answer at once, messages are collected for the command (which reports
//   them to its client, so they do not go to the sink as well), the file dialog
//   answers "none";
// - while background routing is on (a start that a client asked for is still
//   under way): messages go to the sink, questions get No;
// - always, in a program without a screen (headless).
// The sink (the remote server) puts a message into the error queue and the status
// bar. Main thread only.

#include "app/params/dialogs.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RoutedDialogs final : public params::Dialogs {
public:
    // A routed message: its text and caption, and whether it was a warning.
    struct Message {
        std::string text;
        std::string caption;
        bool warning = false;
    };
    using Sink = std::function<void(const Message& message)>;

    explicit RoutedDialogs(params::Dialogs& screen) : screen_(screen) {}

    void SetSink(Sink sink) { sink_ = std::move(sink); }
    // No screen at all: every box is routed.
    void SetHeadless(bool headless) { headless_ = headless; }
    // Messages outside a scope are routed (and questions answered No) while on.
    void SetBackgroundRouting(bool on) { background_ = on; }
    bool BackgroundRouting() const { return background_; }

    // While it lives, boxes are routed: questions answered `answer`, messages
    // collected (Messages()) and told to the sink. Scopes do not nest.
    class Scope {
    public:
        Scope(RoutedDialogs& dialogs, params::DialogAnswer answer);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        const std::vector<Message>& Messages() const { return messages_; }

    private:
        friend class RoutedDialogs;
        RoutedDialogs& dialogs_;
        params::DialogAnswer answer_;
        std::vector<Message> messages_;
    };

    params::DialogAnswer Ask(std::string_view text, std::string_view caption,
                             params::DialogButtons buttons, params::DialogIcon icon) override;
    params::DialogAnswer Inform(std::string_view text, std::string_view caption,
                                params::DialogIcon icon) override;
    params::DialogAnswer Warn(std::string_view text, std::string_view caption) override;
    std::optional<std::string> OpenFile(std::string_view caption, std::string_view filter,
                                        std::string_view defaultSuffix) override;

private:
    bool Routed() const { return scope_ != nullptr || background_ || headless_; }
    void Route(std::string_view text, std::string_view caption, bool warning);

    params::Dialogs& screen_;
    Sink sink_;
    Scope* scope_ = nullptr;
    bool background_ = false;
    bool headless_ = false;
};
