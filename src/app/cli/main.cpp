// zimra-cli: analyses each named file and prints its report. The codec
// commands and the render tests run in the codec program, which links
// GStreamer.
#include <string>
#include <vector>

#include "app/cli/codec_command.h"
#include "app/cli/console_program.h"
#include "app/cli/options.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (zimra::IsCodecCommand(args) || zimra::IsRenderTestCommand(args))
        return zimra::RunCodecProgram(zimra::ProgramDirectory(), argv);
    return zimra::RunConsoleProgram(argc, argv, {});
}
