// zimra-cli-codecs: the console's codec commands (zimra-cli execs it for
// them). Loads the codec inventory, registering GStreamer's plugins first when
// they changed, and prints it or changes a codec's registration; or prints
// the user's changed merits as GStreamer ranks. With --register it only
// registers: zimra-cli runs it so when an analysis needs the inventory and
// the plugins changed.
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/cli/codec_list.h"
#include "app/cli/codec_management_command.h"
#include "app/cli/codec_options.h"
#include "app/cli/console_program.h"
#include "app/cli/export_options.h"
#include "app/cli/json_writer.h"
#include "app/cli/options.h"
#include "app/cli/render_test_command.h"
#include "app/cli/stderr_messages.h"
#include "inventory/inventory_loader.h"
#include "parsers/codecdb/codec_data_file.h"
#include "platform/crash/crash_record.h"
#include "platform/crash/intercept.h"
#include "platform/crash/module_lookup.h"
#include "platform/media/gst_session.h"
#include "platform/media/registrar.h"
#include "platform/media/user_ranks.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/registry_profile_store.h"
#include "session/settings.h"

namespace {

using namespace zimra;

// The registration's progress, on a terminal only, on one line.
class Progress {
public:
    explicit Progress(bool shown) : shown_(shown) {}
    void Show(std::pair<int, int> progress) {
        if (!shown_ || progress.second <= 0 || progress.first == last_) return;
        last_ = progress.first;
        std::cerr << "\rRegistering the installed codecs: " << progress.first << " of " << progress.second
                  << std::flush;
        printed_ = true;
    }
    void End() {
        if (printed_) std::cerr << "\rRegistering the installed codecs: done                    \n";
        printed_ = false;
    }

private:
    bool shown_;
    bool printed_ = false;
    int last_ = -1;
};

// Says on standard error what a crash recorded while collecting codec
// information hit.
void ReportCrash() {
    CrashRecord crash = ReadCrashRecord();
    if (crash.nCrashState == kCrashNone) return;
    std::cerr << "zimra-cli: a crash was intercepted while collecting codec information";
    if (!crash.szCrashModule.empty()) std::cerr << " in " << crash.szCrashModule;
    if (!crash.szCrashCodec.empty()) std::cerr << " (" << crash.szCrashCodec << ")";
    std::cerr << "\n";
}

// Brings the registrations up to date; 0, or 1 when they could not be.
int Register(Registry& registry, const std::filesystem::path& folder) {
    media::RegistrarOptions options;
    options.lockFolder = folder;
    options.programFile = OwnProgramFile();
    Progress progress(::isatty(STDERR_FILENO) != 0);
    bool ok = false;
    std::string error = "a crash";
    Intercept(
        [&] {
            media::RegistrationResult r = media::RegisterMediaFilters(registry, options, [&](int done, int total) {
                progress.Show({done, total});
            });
            ok = r.ok;
            error = r.error;
        },
        [&](const CrashInfo& crash) { RecordCrash(kCrashCollecting, "GStreamer codec registration", crash.module); });
    progress.End();
    ReportCrash();
    if (ok) return 0;
    std::cerr << "zimra-cli: the installed codecs could not be registered: " << error << "\n";
    return 1;
}

// The user's changed merits for GStreamer's own programs, on one line.
int PrintGstRanks(Registry& registry) {
    media::FrameworkStart start = media::StartMediaFramework();
    if (!start.ok) {
        std::cerr << "zimra-cli: GStreamer could not be started: " << start.error << "\n";
        return 1;
    }
    std::cout << media::FeatureRankText(media::UserRankChoices(registry)) << "\n";
    std::cout.flush();
    return std::cout ? 0 : 1;
}

int RunManagement(const CodecOptions& options, Registry& registry, const std::filesystem::path& folder,
                  const CCodecInventory& inventory) {
    CommandLineAnswers answers(options.merit);
    media::ServerCallOptions server;
    server.lockFolder = folder;
    server.programFile = OwnProgramFile();
    ManagementSteps steps{media::RegisterServerFile, [](Registry& r) { (void)media::ApplyUserRanks(r); }};
    ManagementContext ctx{registry, answers, answers, server, steps};
    switch (options.command) {
    case CodecCommand::SetMerit: return RunSetMerit(ctx, inventory, options.id);
    case CodecCommand::Unregister: return RunServerCommand(ctx, inventory, options.file, true);
    case CodecCommand::Reregister: return RunServerCommand(ctx, inventory, options.file, false);
    case CodecCommand::List:
    case CodecCommand::GstRanks:
    case CodecCommand::Register: break;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // zimra-cli hands over a command line with render tests: the console's
    // analysis, with the tests run here.
    if (IsRenderTestCommand(std::vector<std::string>(argv + 1, argv + argc))) {
        InstallCrashHandlers();
        StderrMessages messages;
        Registry registry(DefaultRegistryFolder(), messages);
        GStreamerRenderTests tests(registry);
        ConsoleHooks hooks;
        hooks.renderTests = &tests;
        hooks.registration = media::RegisterMediaFilters;
        return RunConsoleProgram(argc, argv, hooks);
    }
    const CodecOptions options = ParseCodecOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
        std::cout << CodecUsage();
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "zimra-cli: " << options.error << "\n" << CodecUsage();
        return 2;
    }

    InstallCrashHandlers();
    StderrMessages messages;
    const std::string programDir = ProgramDirectory();
    const std::filesystem::path folder = DefaultRegistryFolder();
    Registry registry(folder, messages);
    if (options.command == CodecCommand::GstRanks) return PrintGstRanks(registry);
    if (options.command == CodecCommand::Register) return Register(registry, folder);

    RegistryProfileStore savedStore = SettingsProfileStore(registry);
    RunProfileStore store(savedStore);
    CAppSettings settings;
    settings.LoadSettings(store, programDir);
    // As for the analysis: this run does not change the codec switch.
    store.HoldBack("UseCodecInfo");

    auto codecs = std::make_shared<CCodecDataFile>();
    if (!codecs->LoadCodecDataFile(messages, programDir)) {
        ShowCodecDataFileFatal(messages);
        return 3;
    }

    int status = 0;
    {
        InventorySources sources;
        sources.registryFolder = folder;
        sources.programFile = OwnProgramFile();
        sources.codecs = codecs;
        sources.registration = media::RegisterMediaFilters;
        InventoryLoader loader(sources, settings, messages);
        Progress progress(::isatty(STDERR_FILENO) != 0);
        const bool ready = loader.WaitForInventory(1, [&] { progress.Show(loader.RegistrationProgress()); });
        progress.End();
        ReportCrash();
        // Where the registration started GStreamer here, it follows the
        // user's choices from now on, as wherever GStreamer plugs pipelines.
        if (media::MediaFrameworkStarted()) (void)media::ApplyUserRanks(registry);
        std::shared_ptr<const CCodecInventory> inventory = loader.Inventory();
        if (!ready || !inventory || !inventory->bLoaded.load()) {
            std::cerr << "zimra-cli: the codec inventory could not be loaded\n";
            status = 1;
        }
        if (inventory && options.command == CodecCommand::List) {
            if (options.json) {
                JsonWriter writer(std::cout);
                WriteCodecListJson(writer, *inventory);
                writer.Flush();
                std::cout << "\n";
            } else {
                WriteCodecList(std::cout, *inventory);
            }
        } else if (inventory && status == 0) {
            status = RunManagement(options, registry, folder, *inventory);
        }
        std::cout.flush();
        if (!ready) {
            // A load still running (past the wait) is codec code that may
            // never return: end here without waiting for it.
            std::cerr.flush();
            ::_exit(status);
        }
    }
    return status;
}
