#pragma once
// The network options on the command line, shared by the headless match and the window: host a
// room (`--host`) or join one (`--join ADDRESS`, `--join auto`), on which game port
// (`--port`), announced where (`--broadcast`) and under which name (`--name`). One parser and
// one check, so every mode reads a line the same way. The options belong to kNetworkGroup.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skyrace::app {

/// The help group (and the group FirstGivenIn looks at) of the network options.
inline constexpr const char* kNetworkGroup = "Network";
/// `--join auto`: join the first room heard on the discovery port.
inline constexpr const char* kAutoJoin = "auto";

/// The network options as the command line gives them, before they are checked.
struct NetworkArgs {
    bool host = false;
    std::string join;
    std::string port;
    std::string broadcast;
    std::string name;
};

/// What a device does on the network, checked.
struct NetworkOptions {
    enum class Role { None, Host, Join };
    Role role = Role::None;
    /// Join: the host's dotted IPv4 address or name; empty with `autoJoin`.
    std::string address;
    bool autoJoin = false;
    /// The game port: the host listens on it (0: any free one), a joining device connects to it.
    std::uint16_t port = 25328;
    /// Host: where announcements go; empty: every non-loopback interface's broadcast address.
    std::vector<std::string> broadcastTargets;
    /// Host: the announced name; empty: the device model text (the machine's host name).
    /// Auto join: only a room announced under this name; empty: the first room heard.
    std::string name;
};

/// Adds the network options to the command line; the returned record holds them once parsed.
[[nodiscard]] std::shared_ptr<NetworkArgs> AddNetworkOptions(CLI::App& cli);

/// Turns the command line into network options; returns an error text or "".
[[nodiscard]] std::string ToNetworkOptions(const NetworkArgs& args, NetworkOptions& options);
/// The same for the window, which hosts and joins from its menus: `--port` (1..65535),
/// `--broadcast` and `--name` set up that play; `--host` and `--join` are refused (they belong
/// to `--headless`, and main's mode check reports them).
[[nodiscard]] std::string ToMenuNetworkOptions(const NetworkArgs& args, NetworkOptions& options);

/// Whether `text` is a dotted IPv4 address: four whole numbers 0..255 without leading zeros.
[[nodiscard]] bool IsDottedAddress(const std::string& text);

/// The device model text a host announces when no name is given: the machine's host name, or
/// "skyrace" when it has none.
[[nodiscard]] std::string DeviceModelName();

}  // namespace skyrace::app
