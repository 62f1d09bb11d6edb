// Messages as Qt message boxes, owned by the dialog open at the time or else
// by the main window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/message_sink.h"

namespace zimra {

class QtMessageSink : public MessageSink {
public:
    // The window that owns the boxes; none gives boxes without an owner.
    void SetOwner(QWidget* owner) { owner_ = owner; }
    void Show(std::string_view caption, std::string_view text, MessageIcon icon) override;
    bool Ask(std::string_view caption, std::string_view text, MessageIcon icon) override;

private:
    QWidget* Owner() const;
    QPointer<QWidget> owner_;
};

}  // namespace zimra
