// The console forms of the codec management commands: the record or file
// named on the command line, the command line's answers to the questions the
// desktop program asks in dialogs, and the exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/stderr_messages.h"
#include "inventory/codec_management.h"

namespace zimra {

class CCodecInventory;

// The command line answers: a question is shown (on standard error, as the
// messages are) and answered OK, since naming the command was the choice;
// the merit asked for is the one given.
class CommandLineAnswers : public StderrMessages, public ManagementPrompts {
public:
    explicit CommandLineAnswers(std::optional<uint32_t> merit) : merit_(merit) {}
    bool Ask(std::string_view caption, std::string_view text, MessageIcon icon) override;
    std::optional<uint32_t> AskMerit(uint32_t current) override;

private:
    std::optional<uint32_t> merit_;
};

// The record an ID names: its index as --codecs shows it ("044" or "44"),
// else its id or its name (either ignoring letter case) when exactly one
// record has it. Null with `error` set otherwise.
const CodecRecord* FindRecordById(const CCodecInventory& inventory, const std::string& id, std::string& error);

// The server file a FILE names: FILE itself when it is there; else, for a
// bare file name, the first record's or registered plugin's file of that
// name; else FILE as given.
std::string ResolveServerFile(const CCodecInventory& inventory, Registry& registry, const std::string& file);

// The exit statuses: 0 done (or nothing to change), 1 not done.
int RunSetMerit(ManagementContext& ctx, const CCodecInventory& inventory, const std::string& id);
int RunServerCommand(ManagementContext& ctx, const CCodecInventory& inventory, const std::string& file,
                     bool unregister);

}  // namespace zimra
