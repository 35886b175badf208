// Discovery on POSIX UDP sockets: a non-blocking socket that may broadcast and, when listening,
// shares its port with the other listeners of the machine; and the interfaces' broadcast
// addresses.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/enet/desktop_network.hpp"

namespace skyrace::platform {
namespace {

// Largest UDP payload over IPv4.
constexpr std::size_t kMaxDatagramBytes = 65507;

// An address that cannot be formatted gives an empty string, which InterfaceBroadcastTargets
// leaves out of its list.
std::string DottedAddress(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &address, text, sizeof text) != nullptr ? text : "";
}

// Reads errno, so it must run before any other call that could overwrite it.
std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// One UDP socket; see DatagramSocket. A listening socket is bound to every local address, so it
// hears broadcasts as well as datagrams sent to any one address of the machine.
class UdpDatagramSocket final : public DatagramSocket {
  public:
    ~UdpDatagramSocket() override { Close(); }

    // May be called again on an open socket: the old descriptor is closed first. With port 0 the
    // socket stays unbound and the system picks a port at the first send; the buffer is sized
    // before that early return, so such a socket can still receive replies.
    bool Open(std::uint16_t listenPort, std::string& error) override {
        Close();
        // Non-blocking mode is what ends the loop in Receive: with no datagram waiting, recvfrom
        // fails with EAGAIN instead of stalling the caller.
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) {
            error = ErrnoText("socket");
            return false;
        }
        const int on = 1;
        // Without this option the system refuses to send to a broadcast address.
        if (setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            return Fail("SO_BROADCAST", error);
        }
        buffer_.resize(kMaxDatagramBytes);
        if (listenPort == 0) return true;
        // Both reuse options have to be set before bind, which is where the port conflict would be
        // reported.
        if (setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
            return Fail("SO_REUSEADDR", error);
        }
        if (setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) {
            return Fail("SO_REUSEPORT", error);
        }
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(listenPort);
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        if (bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            return Fail("bind", error);
        }
        return true;
    }

    // Takes a numeric IPv4 address only; a host name fails in inet_pton and is not looked up. True
    // means the system took the whole datagram, not that it arrived.
    bool SendTo(const std::string& address, std::uint16_t port,
                std::span<const std::uint8_t> bytes) override {
        if (fd_ < 0) return false;
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1) return false;
        const ssize_t sent = sendto(fd_, bytes.data(), bytes.size(), 0,
                                    reinterpret_cast<const sockaddr*>(&target), sizeof target);
        return sent == static_cast<ssize_t>(bytes.size());
    }

    // Appends to `out` without clearing it and takes every datagram waiting. One of zero length is
    // also passed on, with no bytes, because only a negative result ends the loop.
    void Receive(std::vector<Datagram>& out) override {
        if (fd_ < 0) return;
        for (;;) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got = recvfrom(fd_, buffer_.data(), buffer_.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got < 0) {
                // Nothing more (EAGAIN), or an error a later datagram may not have.
                if (errno == EINTR) continue;
                return;
            }
            out.push_back({DottedAddress(from.sin_addr),
                           std::vector<std::uint8_t>(buffer_.begin(), buffer_.begin() + got)});
        }
    }

    // Can be called repeatedly. The descriptor value -1 marks the socket as closed, and SendTo and
    // Receive test for it.
    void Close() override {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        buffer_.clear();
    }

  private:
    // The text is built before Close, whose own system call could change errno.
    bool Fail(const char* what, std::string& error) {
        error = ErrnoText(what);
        Close();
        return false;
    }

    int fd_ = -1;
    std::vector<std::uint8_t> buffer_;  // room for the largest datagram
};

}  // namespace

std::unique_ptr<DatagramSocket> MakeUdpDatagramSocket() {
    return std::make_unique<UdpDatagramSocket>();
}

// Returns an empty list when the interfaces cannot be read. Two interfaces on the same subnet
// share a broadcast address, which is listed once so that a caller does not send to it twice.
std::vector<std::string> InterfaceBroadcastTargets() {
    std::vector<std::string> targets;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return targets;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_UP) == 0 || (flags & IFF_BROADCAST) == 0 || (flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        const sockaddr* broadcast = entry->ifa_broadaddr;
        // An interface may have no address at all, and the list also holds other families; the
        // cast to sockaddr_in below is valid only for AF_INET.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            broadcast == nullptr || broadcast->sa_family != AF_INET) {
            continue;
        }
        const std::string text =
            DottedAddress(reinterpret_cast<const sockaddr_in*>(broadcast)->sin_addr);
        if (!text.empty() && std::find(targets.begin(), targets.end(), text) == targets.end()) {
            targets.push_back(text);
        }
    }
    // The addresses have been copied out as text by now, so nothing refers to the list any longer.
    freeifaddrs(list);
    return targets;
}

}  // namespace skyrace::platform
