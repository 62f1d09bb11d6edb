// The console program's analysis of files (zimra-cli's main), with the parts
// that the program running it brings.
#pragma once

#include "app/cli/render_test_runner.h"
#include "inventory/inventory_loader.h"

namespace zimra {

struct ConsoleHooks {
    // Runs the render tests; none: zimra-cli, which hands such a command
    // line to the codec program.
    RenderTestRunner* renderTests = nullptr;
    // The codec registration step; none: running the codec program for it.
    RegistrationStep registration;
};

int RunConsoleProgram(int argc, char** argv, const ConsoleHooks& hooks);

}  // namespace zimra
