// The settings and export setup dialogs as the window opens them, over the
// run's settings, registry and shell integration.
#pragma once

#include <functional>

#include "app/desktop/services/desktop_services.h"

namespace zimra {

class CAppSettings;
class MessageSink;
class Registry;
class ShellIntegration;

class SessionOptionsDialogs : public OptionsDialogs {
public:
    struct Parts {
        CAppSettings& settings;
        Registry& registry;
        ShellIntegration& shell;
        MessageSink& messages;
        // Reads the stored settings back, with this run's own choices on top.
        std::function<void()> reloadSettings;
        // Whether the run has codecs to interact with.
        std::function<bool()> codecInteraction;
    };
    explicit SessionOptionsDialogs(Parts parts) : parts_(std::move(parts)) {}

    bool ShowSettings(QWidget* owner) override;
    void ShowExportSetup(QWidget* owner) override;

private:
    Parts parts_;
};

}  // namespace zimra
