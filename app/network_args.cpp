/*
 * The network options pass through two stages: the parser fills plain strings, and after parsing
 * one of the two converters checks them and writes typed settings. Port and addresses stay text
 * until then, so an empty string stands for an option not given and a refusal can name the option.
 * ToNetworkOptions handles the explicit host and join roles, ToMenuNetworkOptions the play set up
 * from menus, and both leave the announcement settings to ToHostSettings. They may have written
 * part of the result before they find an error, so the options are usable only after an empty
 * return.
 */
#include "app/network_args.hpp"

#include <unistd.h>

#include <array>

#include "app/command_line.hpp"
#include "net/discovery_payload.hpp"
#include "net/game_network_control.hpp"
#include "net/network_address_control.hpp"

namespace skyrace::app {

namespace {

/// A host name as a resolver takes it: letters, digits, '-' and '.', at most 253 characters.
bool IsHostName(const std::string& text) {
    if (text.empty() || text.size() > 253 || text.front() == '-' || text.front() == '.')
        return false;
    for (const char c : text) {
        // Plain ranges keep the test independent of the locale, and the bytes of non-ASCII UTF-8
        // letters fall outside them.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<NetworkArgs> AddNetworkOptions(CLI::App& cli) {
    // The parser binds to these fields by reference and writes them while it parses, so the record
    // has to stay alive until parsing is over.
    auto a = std::make_shared<NetworkArgs>();
    const std::string g = kNetworkGroup;
    cli.add_flag("--host", a->host, "Host a room with one seat per human colour of --players")
        ->group(g);
    cli.add_option("--join", a->join, "Join the room at ADDRESS, or 'auto': the first one heard")
        ->type_name("ADDRESS")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--port", a->port, "The game port (host: 0 picks a free one)")
        ->type_name("N")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--broadcast", a->broadcast,
                   "Host: announce the room to this address (default: every LAN interface)")
        ->type_name("ADDRESS")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--name", a->name,
                   "Host: the room's announced name (default: the host name); --join auto: "
                   "join only a room of this name")
        ->type_name("TEXT")
        ->check(NotEmpty())
        ->group(g);
    return a;
}

bool IsDottedAddress(const std::string& text) {
    std::size_t start = 0;
    int count = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '.') continue;
        const std::string_view part = std::string_view(text).substr(start, i - start);
        int value = 0;
        // "0" passes but "01" does not; "1..2.3" fails on its empty part and "256" on its value.
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part.front() == '0') ||
            part.front() == '-' || !ParseDecimal(part, value) || value > 255)
            return false;
        ++count;
        start = i + 1;
    }
    return count == 4;
}

namespace {

/// What a hosting device announces, and where: `--broadcast` and `--name`.
std::string ToHostSettings(const NetworkArgs& a, NetworkOptions& o) {
    if (!a.broadcast.empty()) {
        if (!IsDottedAddress(a.broadcast))
            return "--broadcast needs a dotted IPv4 address, such as 192.168.1.255";
        o.broadcastTargets = {a.broadcast};
    }
    o.name = a.name;
    // This trial encoding is made only to see whether it succeeds, so that an unsuitable name is
    // reported before any room is opened.
    if (!o.name.empty() && !net::EncodeAnnouncement(net::kDiscoveryKey, net::kDiscoveryVersion,
                                                    net::kDiscoverySubversion, o.name)) {
        return "--name cannot be announced: it must be valid text of fewer than " +
               std::to_string(net::kDiscoveryPayloadLimit) + " characters";
    }
    return {};
}

}  // namespace

std::string ToNetworkOptions(const NetworkArgs& a, NetworkOptions& o) {
    using Role = NetworkOptions::Role;
    const bool join = !a.join.empty();
    if (a.host && join) return "--host and --join: give one of them";
    o.role = a.host ? Role::Host : join ? Role::Join : Role::None;
    if (o.role == Role::None) {
        for (const auto& [value, name] :
             {std::pair{&a.port, "--port"}, std::pair{&a.broadcast, "--broadcast"},
              std::pair{&a.name, "--name"}}) {
            if (!value->empty()) return std::string(name) + " needs --host or --join";
        }
        return {};
    }
    o.port = net::kGamePort;
    if (!a.port.empty()) {
        // Only a host can leave the choice of port to the system; a joining device needs a real
        // one to connect to. The range is checked before the cast to 16 bits, which would turn
        // 65536 into 0.
        const int lowest = o.role == Role::Host ? 0 : 1;
        int port = 0;
        if (!ParseDecimal(a.port, port) || port < lowest || port > 65535) {
            return o.role == Role::Host ? "--port must be 0..65535 (0: any free port)"
                                        : "--port must be 1..65535";
        }
        o.port = static_cast<std::uint16_t>(port);
    }
    if (o.role == Role::Join) {
        if (!a.broadcast.empty()) return "--broadcast belongs to --host, not --join";
        o.autoJoin = a.join == kAutoJoin;
        // A name only selects among announced rooms, so it has no use once the address is given.
        if (!a.name.empty() && !o.autoJoin)
            return "--name belongs to --host and --join auto, not --join ADDRESS";
        o.name = a.name;
        if (!o.autoJoin && !IsDottedAddress(a.join) && !IsHostName(a.join)) {
            return "--join needs a dotted IPv4 address, a host name or 'auto'";
        }
        if (!o.autoJoin) o.address = a.join;
        return {};
    }
    return ToHostSettings(a, o);
}

std::string ToMenuNetworkOptions(const NetworkArgs& a, NetworkOptions& o) {
    o.role = NetworkOptions::Role::None;
    o.port = net::kGamePort;
    if (!a.port.empty()) {
        int port = 0;
        if (!ParseDecimal(a.port, port) || port < 1 || port > 65535)
            return "--port must be 1..65535";
        o.port = static_cast<std::uint16_t>(port);
    }
    return ToHostSettings(a, o);
}

std::string DeviceModelName() {
    std::array<char, 256> name{};
    // The size passed is one less than the array, so the last byte stays zero and the text is
    // terminated even if a long name was cut.
    if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "skyrace";
    return name.data();
}

}  // namespace skyrace::app
