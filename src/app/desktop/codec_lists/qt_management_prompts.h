// The management's questions as the desktop program asks them: OK / Cancel
// message boxes and the "Set Merit" dialog, owned by the list they come from.
#pragma once

#include <QPointer>
#include <QWidget>

#include "inventory/codec_management.h"

namespace zimra {

class QtManagementPrompts : public ManagementPrompts {
public:
    void SetOwner(QWidget* owner) { owner_ = owner; }
    bool Confirm(std::string_view caption, std::string_view text, MessageIcon icon) override;
    std::optional<uint32_t> AskMerit(uint32_t current) override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace zimra
