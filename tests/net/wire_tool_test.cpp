// `skyrace wire ...` as a user runs it: exact output lines and exit status of the built binary.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <ostream>

#include <array>
#include <cstdio>
#include <string>

namespace {

// Each case runs the built binary once through a shell and compares everything it printed, plus
// its exit status, with literal expectations. The table at the end supplies the cases, gtest hands
// them one at a time to the parameterized test, and RunWire turns the argument text into a
// captured result. Cases share no state, so their order doesn't matter.
struct ToolCase {
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only characters gtest accepts there, such as letters and digits.
    const char* name;
    const char* args;  // shell words after `skyrace wire`
    // Written without the final newline, which the test appends before comparing.
    const char* output;
    int status;
};

// gtest finds this overload by argument-dependent lookup when it prints a parameter; without it, a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.name;
}

struct ToolRun {
    std::string output;
    // A normal exit status lies in 0..255, so -1 can't be mistaken for one and matches no case.
    int status = -1;
};

ToolRun RunWire(const std::string& args) {
    // The quotes keep a binary path with spaces as one word, while args stays open to the shell,
    // which splits it and strips its quotes. Standard error is merged in, so a stray diagnostic on
    // either stream also breaks the exact match.
    const std::string command = std::string("'") + SKYRACE_BINARY + "' wire " + args + " 2>&1";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buf{};
    // fgets takes at most 511 characters at a time, so a longer line arrives in pieces and is
    // joined here, newlines included.
    while (std::fgets(buf.data(), buf.size(), pipe))
        run.output += buf.data();
    const int raw = pclose(pipe);
    // The exit code has meaning only after a normal exit; an end by signal or a failed pclose
    // gives -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

class WireToolTest : public ::testing::TestWithParam<ToolCase> {};

TEST_P(WireToolTest, PrintsTheExactLine) {
    const auto& c = GetParam();
    const ToolRun run = RunWire(c.args);
    // The whole output is compared, so an extra line or a missing final newline fails too.
    EXPECT_EQ(run.output, std::string(c.output) + "\n");
    EXPECT_EQ(run.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WireToolTest,
    ::testing::Values(
        ToolCase{"EncodeTouch", "encode CmdPlayerTouched 3 2 31 true",
                 "09 00 05 00 FB 15 CA 03 13 03 02 1F 01", 0},
        ToolCase{"EncodeMessageText", "encode RpcShowMessage 1 Timeout 1",
                 "13 00 02 00 FB E5 53 04 44 01 07 00 54 69 6D 65 6F 75 74 00 00 80 3F", 0},
        ToolCase{"EncodeNegativeCell", "encode RpcPlayerTouched 1 0 -1 false",
                 "0D 00 02 00 FB D8 C8 CA 2A 01 00 FB FF FF FF FF 00", 0},
        ToolCase{"EncodeUnknown", "encode CmdNothing 1", "error unknown message CmdNothing", 1},
        ToolCase{"EncodeArgumentCount", "encode RpcUpdateDiceNumber 1",
                 "error RpcUpdateDiceNumber takes a network id and 1 argument", 1},
        ToolCase{"EncodeBadBool", "encode CmdPlayerTouched 3 2 31 yes",
                 "error bad isManualAction 'yes'", 1},
        ToolCase{"EncodeMinusZero", "encode RpcPlayerTouched 1 0 -0 false",
                 "error bad touchedNumber '-0'", 1},
        ToolCase{"EncodeNegativeZeroFloat", "encode RpcShowMessage 1 a -0",
                 "0D 00 02 00 FB E5 53 04 44 01 01 00 61 00 00 00 80", 0},
        // After `--` every word is an argument, also one that begins with '-'.
        ToolCase{"EncodeDashStringAfterDoubleDash", "encode CmdUpdatePlayerName 1 -- -a",
                 "0A 00 05 00 FB 6C FC 80 47 01 02 00 2D 61", 0},
        ToolCase{"EncodeEveryWordAfterDoubleDash", "encode -- CmdUpdatePlayerName 1 -a",
                 "0A 00 05 00 FB 6C FC 80 47 01 02 00 2D 61", 0},
        ToolCase{"EncodeDoubleDashTwice", "encode CmdUpdatePlayerName 1 -- --",
                 "0A 00 05 00 FB 6C FC 80 47 01 02 00 2D 2D", 0},
        ToolCase{"DecodeTouch", "decode 09 00 05 00 FB 15 CA 03 13 03 02 1F 01",
                 "CmdPlayerTouched netId=3 playerColor=2 touchedNumber=31 isManualAction=true", 0},
        ToolCase{"DecodeOneWord", "decode '07 00 02 00 fb be 72 f4 f2 01 06'",
                 "RpcUpdateDiceNumber netId=1 number=6", 0},
        ToolCase{"DecodeShowMessage",
                 "decode 13 00 02 00 FB E5 53 04 44 01 07 00 54 69 6D 65 6F 75 74 00 00 80 3F",
                 "RpcShowMessage netId=1 text=Timeout displaytime=1", 0},
        ToolCase{"DecodeOutOfRange", "decode 07 00 02 00 FB BE 72 F4 F2 01 07",
                 "error number=7 out of range 1..6", 1},
        ToolCase{"DecodeLength", "decode 0A 00 05 00 FB 15 CA 03 13 03 02 1F 01",
                 "error length field 10 disagrees with 9 bytes after the header", 1},
        ToolCase{"DecodeTruncated", "decode 08 00 05 00 FB 15 CA 03 13 03 02 1F", "error truncated",
                 1},
        ToolCase{"DecodeNameWithNewline", "decode 0B 00 05 00 FB 6C FC 80 47 01 03 00 61 0A 62",
                 "CmdUpdatePlayerName netId=1 nameOfPlayer=a\\u000Ab", 0},
        ToolCase{"DecodeNameNotUtf8", "decode 09 00 05 00 FB 6C FC 80 47 02 01 00 FF",
                 "error string is not valid UTF-8", 1},
        ToolCase{"DecodeBadHex", "decode 09 0G", "error bad hex byte '0G'", 1},
        // Decoded and echoed text never drives the terminal nor reorders the line.
        ToolCase{"DecodeNameWithOverride",
                 "decode 0D 00 05 00 FB 6C FC 80 47 01 05 00 61 E2 80 AE 62",
                 "CmdUpdatePlayerName netId=1 nameOfPlayer=a\\u202Eb", 0},
        ToolCase{"DecodeMessageWithLineSeparator",
                 "decode 0F 00 02 00 FB E5 53 04 44 01 03 00 E2 80 A8 00 00 80 3F",
                 "RpcShowMessage netId=1 text=\\u2028 displaytime=1", 0},
        ToolCase{"DecodeEchoesAnEscapeSequenceEscaped", "decode '0\033[31mZZ'",
                 "error bad hex byte '0\\u001B[31mZZ'", 1},
        ToolCase{"EncodeEchoesAnOverrideEscaped", "encode 'Cmd\342\200\256x' 1",
                 "error unknown message Cmd\\u202Ex", 1},
        ToolCase{"EncodeEchoesABadNumberEscaped", "encode CmdPlayerColor '1\033]0;x\007' 1",
                 "error bad network id '1\\u001B]0;x\\u0007'", 1},
        ToolCase{"Id", "id NetPlayerData:Cmd:CmdAllClientReady", "0x23DD2B1F", 0},
        ToolCase{"IdRemoteCall", "id NetPlayerManager:Rpc:RpcStopRollingDice", "0xE276E245", 0},
        ToolCase{"IdBadShape", "id NetPlayerData:Call:CmdAllClientReady",
                 "error expected <Class>:<Cmd|Rpc>:<Method>", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
