// `skyrace wire encode|decode|id`: developer tools for the local-network wire messages. Every
// failure prints one line `error <reason>` on standard output and exits with status 1.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "app/mode.hpp"
#include "net/unicode.hpp"
#include "net/wire_messages.hpp"
#include "net/wire_text.hpp"

namespace skyrace::app {

namespace {

int Fail(const std::string& reason) {
    std::cout << "error " << net::Escaped(reason) << '\n';
    return 1;
}

int Encode(const std::vector<std::string>& words) {
    if (words.empty()) return Fail("encode needs a message name and a network id");
    std::string error;
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    const auto message = net::ParseMessage(words[0], rest, error);
    if (!message) return Fail(error);
    const auto bytes = net::EncodeMessage(*message);
    if (!bytes.ok()) return Fail(bytes.error().Describe());
    std::cout << net::ToHex(bytes.value()) << '\n';
    return 0;
}

// Decoding and validation are the receiver's two steps; either failure is reported alike.
int Decode(const std::vector<std::string>& words) {
    std::string error;
    const auto bytes = net::ParseHex(words, error);
    if (!bytes) return Fail(error);
    const auto message = net::DecodeMessageAnyTarget(*bytes);
    if (!message.ok()) return Fail(message.error().Describe());
    if (const auto bad = net::Validate(message.value().call)) return Fail(bad->Describe());
    std::cout << net::Describe(message.value()) << '\n';
    return 0;
}

// The id of any "<Class>:<Cmd|Rpc>:<Method>" text, so a new call's id can be looked up too.
int Id(const std::string& text) {
    const auto first = text.find(':');
    const auto second = first == std::string::npos ? first : text.find(':', first + 1);
    const std::string_view word =
        second == std::string::npos ? std::string_view{}
                                    : std::string_view(text).substr(first + 1, second - first - 1);
    const bool shaped = second != std::string::npos && first > 0 && second + 1 < text.size() &&
                        text.find(':', second + 1) == std::string::npos &&
                        (word == "Cmd" || word == "Rpc");
    if (!shaped) return Fail("expected <Class>:<Cmd|Rpc>:<Method>");
    const auto id = net::HashText(text);
    if (!id) return Fail("text is not valid UTF-8");
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(*id));
    std::cout << buf << '\n';
    return 0;
}

/// CLI11's help, without the hidden positionals that its usage line would show as "[]".
class WireFormatter : public CLI::Formatter {
  public:
    std::string make_option_usage(const CLI::Option* opt) const override {
        return opt->get_group().empty() ? std::string() : CLI::Formatter::make_option_usage(opt);
    }
};

}  // namespace

void AddWireMode(CLI::App& cli, Modes& modes) {
    auto words = std::make_shared<std::vector<std::string>>();
    auto text = std::make_shared<std::string>();
    auto unused = std::make_shared<std::string>();
    CLI::App* wire = cli.add_subcommand("wire", "Encode, decode and name local-network messages");
    wire->require_subcommand(1);

    CLI::App* encode = wire->add_subcommand(
        "encode", "Print the frame of a message as hex: MESSAGE NETID [ARGUMENTS...]");
    encode->add_option("words", *words, "Message name, network id, arguments in order")->required();
    // CLI11 hands a `--` back to the parent command once every positional has its least count,
    // and the words after it would then be taken for options: this positional, which the words
    // before it always leave empty, keeps `--` here (`encode CmdUpdatePlayerName 1 -- -a`).
    encode->add_option("after-words", *unused)->group("");
    encode->formatter(std::make_shared<WireFormatter>());
    CLI::App* decode = wire->add_subcommand("decode", "Describe a frame given as hex bytes");
    decode->add_option("bytes", *words, "Hex bytes, e.g. 07 00 02 00 FB BE 72 F4 F2 01 06")
        ->required();
    CLI::App* id =
        wire->add_subcommand("id", "Print the id of CLASS:Cmd:METHOD or CLASS:Rpc:METHOD");
    id->add_option("text", *text, "e.g. NetPlayerData:Cmd:CmdAllClientReady")->required();

    modes.push_back(Mode{"wire", [wire] { return wire->parsed(); },
                         [encode, decode, words, text] {
                             if (encode->parsed()) return Encode(*words);
                             if (decode->parsed()) return Decode(*words);
                             return Id(*text);
                         },
                         [wire] { return NameIfParsed(*wire); }, "skyrace wire"});
}

}  // namespace skyrace::app
