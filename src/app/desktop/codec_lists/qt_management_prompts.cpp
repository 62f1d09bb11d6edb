/*
 * Runs the merit dialog modally over the owner, a QPointer that reads null once that widget is
 * destroyed.
 */
#include "app/desktop/codec_lists/qt_management_prompts.h"

#include "app/desktop/set_merit_dialog/set_merit_dialog.h"

namespace zimra {

std::optional<uint32_t> QtManagementPrompts::AskMerit(uint32_t current) {
    CSetMeritDialog dialog(current, owner_.data());
    dialog.exec();
    return dialog.Result();
}

}  // namespace zimra
