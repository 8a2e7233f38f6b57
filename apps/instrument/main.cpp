// zemvalkorta-instrument: a virtual instrument on a Unix-domain socket.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "apps/ProgramOptions.h"
#include "device/SocketCable.h"
#include "device/sim/InstrumentServer.h"

namespace {

constexpr char Program[] = "zemvalkorta-instrument";

constexpr char Usage[] =
    "Usage: zemvalkorta-instrument [OPTION]...\n"
    "Play the frost-resistance instrument on a Unix-domain socket, holding generated\n"
    "measurements, so that zemvalkorta and zemvalkorta-cli can download from it as\n"
    "from a plugged-in instrument. The socket's path is printed on standard output;\n"
    "the instrument runs until it is sent SIGINT, SIGTERM or SIGHUP.\n"
    "\n"
    "Options:\n"
    "      --socket PATH        listen on PATH (default: a new socket in the private\n"
    "                           folder where the programs look for instruments)\n"
    "      --seed N             seed of the generated measurements\n"
    "      --measurements N     number of stored measurements (0..10000)\n"
    "      --full-size          measurements of full length\n"
    "      --pace PACE          full-speed (as the real instrument) or immediate\n"
    "      --fault FAULT        misbehave: wrong-identity, bad-version, bad-header,\n"
    "                           timeout-at=K, disconnect-at=K, stall-at=K,\n"
    "                           short-reply-at=K or late-reply-at=K (transfer K,\n"
    "                           counted from 1); may be repeated\n";

std::string HelpText() {
    return Usage + zemvalkorta::apps::StandardOptionsHelp() + "\n" + zemvalkorta::apps::ReportBugsHelp();
}

void UsageFailure(const std::string& message) {
    std::cerr << Program << ": " << message << '\n' << zemvalkorta::apps::TryHelpText(Program) << '\n';
}

// Accepts only a whole decimal text within [low, high]: "" and "12x" fail the end checks, and
// "10001" fails the range for --measurements.
bool ParseNumber(const char* text, long long low, long long high, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zemvalkorta;
    sim::GeneratorOptions generator;
    sim::InstrumentServerOptions server;
    // --help and --version are answered before the options are parsed, so they work even beside a
    // bad option.
    if (const auto status = apps::HandleStandardOptions(std::vector<std::string>(argv + 1, argv + argc), Program,
                                                        HelpText(), std::cout))
        return *status;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // The value is the next word, or null when the option is the last word.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long long number = 0;
        // --full-size takes no value, so it is handled before the check for a missing value.
        if (option == "--full-size") {
            generator.FullSize = true;
            continue;
        }
        // A final word that is a known valued option gets "needs a value"; any other final word is
        // reported as unrecognized.
        if (value == nullptr) {
            const bool known = option == "--socket" || option == "--seed" || option == "--measurements" ||
                               option == "--pace" || option == "--fault";
            UsageFailure(known ? "option " + option + " needs a value" : "unrecognized option '" + option + "'");
            return apps::ExitUsage;
        }
        // Every option other than --full-size consumes the next word, even an unknown one, which
        // then ends in the "bad option" message.
        ++i;
        if (option == "--socket") {
            server.SocketPath = value;
        } else if (option == "--seed" && ParseNumber(value, 0, INT64_MAX, number)) {
            generator.Seed = static_cast<std::uint64_t>(number);
        } else if (option == "--measurements" && ParseNumber(value, 0, 10000, number)) {
            generator.Count = static_cast<int>(number);
        } else if (option == "--pace" && (std::string(value) == "full-speed" || std::string(value) == "immediate")) {
            server.Pace = std::string(value) == "full-speed" ? sim::Pacing::FullSpeed : sim::Pacing::Immediate;
        } else if (option == "--fault" && sim::ParseFault(value, server.Faults)) {
        } else {
            UsageFailure("bad option " + option + " " + value);
            return apps::ExitUsage;
        }
    }
    // The default socket carries the process id in its name, e.g. instrument-4242.sock, so two
    // instruments in the same folder do not collide.
    if (server.SocketPath.empty()) {
        const auto directory = InstrumentSocketDirectory();
        if (directory.empty()) {
            std::cerr << "zemvalkorta-instrument: no private socket directory\n";
            return 1;
        }
        server.SocketPath = directory / ("instrument-" + std::to_string(::getpid()) + ".sock");
    }

    // Signals are taken by sigwait below, so that the socket file is removed
    // on the way out; the server's threads inherit the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // The mask is set before the server starts, so its threads inherit it and the three signals
    // wait for sigwait instead of ending the process with their default action.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    sim::InstrumentServer instrument(sim::GenerateContent(generator), server);
    const std::string failure = instrument.Start();
    if (!failure.empty()) {
        std::cerr << "zemvalkorta-instrument: " << failure << '\n';
        return 1;
    }
    // std::endl flushes, so a program reading this output through a pipe sees the path at once.
    std::cout << instrument.SocketPath().string() << std::endl;
    int received = 0;
    // Blocks until any of the three signals arrives; which one arrived does not matter, and the
    // exit status is 0.
    sigwait(&signals, &received);
    instrument.Stop();
    return 0;
}
