// The management's merit question as the desktop program asks it: the "Set
// Merit" dialog, owned by the list it comes from.
#pragma once

#include <QPointer>
#include <QWidget>

#include "inventory/codec_management.h"

namespace zimra {

class QtManagementPrompts : public ManagementPrompts {
public:
    void SetOwner(QWidget* owner) { owner_ = owner; }
    std::optional<uint32_t> AskMerit(uint32_t current) override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace zimra
