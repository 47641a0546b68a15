/*
 * Implements a UDP socket whose receive thread either queues incoming text datagrams for the
 * engine or, in the relay role, forwards them between loopback stacks and the tunnel server. The
 * owner thread opens the socket, starts receiving and may rebind it; StopReceiving wakes the
 * thread through an eventfd and joins it before the socket is closed. The thread polls its own
 * copy of the handle, filters datagrams by length and passes each one to HandleDatagram, which
 * queues or relays it according to the role. Three mutexes keep the socket state, the target queue
 * and the relay settings apart, so settings and sends can come from other threads.
 */
#include "sip/udp_socket_data.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/wsa_errors.h"
#include "sip/udp_socket_error.h"

namespace orvane::sip {
namespace {

bool IsLoopback(uint32_t networkOrder) {
    // The first octet is compared in host order, so any 127.x.y.z sender counts as loopback, not
    // only 127.0.0.1.
    return (ntohl(networkOrder) >> 24) == 127;
}

int ProfileIndex(int profile) {
    // Maps profile numbers 1 and 2 to array indexes 0 and 1; any other number yields -1, which
    // every caller refuses.
    return profile == 1 || profile == 2 ? profile - 1 : -1;
}

std::optional<uint32_t> ParseRelayHost(const std::string& host) {
    // Overlong text is refused before it is parsed.
    if (host.size() > kMaxRelayHostLength) {
        return std::nullopt;
    }
    return ParseIPv4(host);
}

// The send result is not checked: a datagram that cannot go out at once is lost.
void SendTo(int fd, std::span<const uint8_t> bytes, uint32_t address, uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    // Never wait for buffer space: the receive thread must stay responsive to shutdown.
    ::sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
             reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

}  // namespace

// If eventfd fails, wakeFd_ stays negative and StartReceiving refuses to start a thread, since
// that thread could not be woken to end.
CUDPSocketData::CUDPSocketData(uint16_t port, int smallestLength, SocketRole role,
                               platform::MessageBoxService& messageBoxes)
    : smallestLength_(smallestLength),
      role_(role),
      messageBoxes_(messageBoxes),
      port_(port),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CUDPSocketData::~CUDPSocketData() {
    // Destroy joins the receive thread first, so the wake descriptor is closed only once nothing
    // polls it.
    Destroy();
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

int CUDPSocketData::Open() {
    const int error = OpenSocket();
    if (error != platform::WSA_OK) {
        // Told without holding the socket lock: the box may stay up until the user closes it.
        return ReportSocketBindFailure(messageBoxes_, error);
    }
    return platform::WSA_OK;
}

int CUDPSocketData::OpenSocket() {
    std::lock_guard lock(socketMutex_);
    // Opening a socket that is already open changes nothing and reports success.
    if (fd_ >= 0) {
        return platform::WSA_OK;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return platform::wsaErrorFromErrno(errno);
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port_);
    // The control socket binds to loopback only, so no other host can reach it.
    local.sin_addr.s_addr = htonl(role_ == SocketRole::Control ? INADDR_LOOPBACK : INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // errno is read before close, which may overwrite it; closing the descriptor means a
        // failed bind leaks nothing.
        const int error = platform::wsaErrorFromErrno(errno);
        ::close(fd);
        return error;
    }
    fd_ = fd;
    return platform::WSA_OK;
}

bool CUDPSocketData::StartReceiving() {
    std::lock_guard lock(socketMutex_);
    if (fd_ < 0 || wakeFd_ < 0 || receiver_.joinable()) {
        return false;
    }
    // stopping_ is reset before the thread starts; otherwise a thread started after StopReceiving
    // would end at once.
    stopping_ = false;
    receiving_ = true;
    // The thread gets the descriptor by value, so it never reads fd_, which the owner may change
    // under socketMutex_.
    receiver_ = std::thread([this, fd = fd_] { ReceiveLoop(fd); });
    return true;
}

int CUDPSocketData::Rebind(uint16_t port, std::mutex* lock, CDataAction* queue) {
    {
        // The queue is switched first, so even a rebind that keeps the port redirects later
        // datagrams.
        std::lock_guard guard(queueMutex_);
        queueLock_ = lock;
        queue_ = queue;
    }
    // When the port is the same and the socket is open, the socket and its thread are kept, and
    // only the queue switch above takes effect.
    if (port == BoundPort() && LocalPort() != 0) {
        return platform::WSA_OK;
    }
    // A socket whose earlier rebind failed is retried even on the same port.
    StopReceiving();
    {
        // The receive thread has already been joined, so closing fd_ cannot remove the descriptor
        // from under its poll.
        std::lock_guard guard(socketMutex_);
        CloseSocket();
        port_ = port;
    }
    const int result = Open();
    // receiving_ is not changed by the stop above, so a socket that was receiving before the
    // rebind receives again; after Destroy it stays false.
    if (result == platform::WSA_OK && receiving_) {
        StartReceiving();
    }
    return result;
}

bool CUDPSocketData::Send(const char* text, const char* host, uint16_t port, int length) {
    if (text == nullptr || host == nullptr || length < -1) {
        return false;
    }
    const auto address = ParseIPv4(host);
    if (!address) {
        return false;
    }
    // With a length of -1 the size comes from strlen; otherwise exactly length bytes are sent,
    // zero bytes included.
    const std::size_t size = length == -1 ? std::strlen(text) : static_cast<std::size_t>(length);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = *address;
    to.sin_port = htons(port);
    // The lock is held across sendto, so Rebind or Destroy cannot close the descriptor in the
    // middle of a send.
    std::lock_guard lock(socketMutex_);
    if (fd_ < 0) {
        return false;
    }
    // Only a send of the complete datagram counts as success.
    return ::sendto(fd_, text, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                    sizeof to) == static_cast<ssize_t>(size);
}

void CUDPSocketData::Destroy() {
    // Cleared first, so a later Rebind does not start a new thread.
    receiving_ = false;
    StopReceiving();
    std::lock_guard lock(socketMutex_);
    CloseSocket();
}

void CUDPSocketData::StopReceiving() {
    if (!receiver_.joinable()) {
        return;
    }
    // Both the flag and the eventfd write end the loop: poll returns for the eventfd, and the loop
    // condition sees the flag.
    stopping_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFd_, &one, sizeof one);
    receiver_.join();
    // After the join, the eventfd counter is read back to zero; left at 1, it would wake the next
    // receive thread's first poll and end that thread at once.
    uint64_t drained = 0;
    [[maybe_unused]] ssize_t read = ::read(wakeFd_, &drained, sizeof drained);
}

void CUDPSocketData::CloseSocket() {
    // Callers hold socketMutex_; setting fd_ to -1 makes a second call harmless.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool CUDPSocketData::SetSignallingDestination(const std::string& host, uint16_t port,
                                              uint16_t localSipPort) {
    // The host is parsed before the lock is taken, and a refused host leaves the settings
    // unchanged.
    const auto address = ParseRelayHost(host);
    if (!address) {
        return false;
    }
    std::lock_guard lock(relayMutex_);
    // Relay compares the sender's port with localSipPort to choose this destination over the media
    // one.
    relay_.signalling = {*address, port};
    relay_.localSipPort = localSipPort;
    return true;
}

bool CUDPSocketData::SetMediaDestination(const std::string& host, uint16_t port) {
    const auto address = ParseRelayHost(host);
    if (!address) {
        return false;
    }
    std::lock_guard lock(relayMutex_);
    relay_.media = {*address, port};
    return true;
}

bool CUDPSocketData::SetProfileValues(int profile, uint8_t prefixByte, int prefixCount, int shift) {
    const int index = ProfileIndex(profile);
    // The shift is stored as given; EffectiveShift reduces it when datagrams are framed.
    if (index < 0 || prefixCount < 0 || prefixCount > kMaxTunnelPrefixCount) {
        return false;
    }
    std::lock_guard lock(relayMutex_);
    TunnelProfile& target = relay_.profiles[index];
    target.prefixByte = prefixByte;
    target.prefixCount = prefixCount;
    target.shift = shift;
    return true;
}

bool CUDPSocketData::SetProfileServer(int profile, const std::string& address, uint16_t port) {
    const int index = ProfileIndex(profile);
    const auto server = ParseRelayHost(address);
    if (index < 0 || !server) {
        return false;
    }
    std::lock_guard lock(relayMutex_);
    relay_.profiles[index].serverAddress = *server;
    relay_.profiles[index].serverPort = port;
    return true;
}

bool CUDPSocketData::SelectProfile(int profile) {
    const int index = ProfileIndex(profile);
    if (index < 0) {
        return false;
    }
    std::lock_guard lock(relayMutex_);
    // The new profile takes effect from the next datagram, because Relay takes a fresh snapshot
    // for each one.
    relay_.active = index;
    return true;
}

void CUDPSocketData::SetBinaryHeader(bool binary) {
    std::lock_guard lock(relayMutex_);
    relay_.binaryHeader = binary;
}

uint16_t CUDPSocketData::BoundPort() const {
    std::lock_guard lock(socketMutex_);
    return port_;
}

uint16_t CUDPSocketData::LocalPort() const {
    std::lock_guard lock(socketMutex_);
    sockaddr_in local{};
    socklen_t size = sizeof local;
    // With port 0 the kernel picks a free port, and only getsockname reveals which one.
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        return 0;
    }
    return ntohs(local.sin_port);
}

CUDPSocketData::RelaySettings CUDPSocketData::SnapshotRelay() const {
    std::lock_guard lock(relayMutex_);
    // A copy is returned, so the receive thread can frame and send datagrams without holding
    // relayMutex_ while the settings change.
    return relay_;
}

void CUDPSocketData::ReceiveLoop(int fd) {
    // Both buffers are allocated once per thread and reused for every datagram.
    std::vector<uint8_t> buffer(kReceiveBufferSize);
    std::vector<uint8_t> forwarding(kTunnelForwardingBufferSize);
    while (!stopping_) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // Waiting without a timeout is possible because StopReceiving always wakes the thread
        // through the eventfd.
        if (::poll(watched, 2, -1) < 0) {
            if (errno != EINTR) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));  // e.g. out of memory
            }
            continue;
        }
        // Any event on the eventfd, or a socket descriptor that is no longer valid, ends the
        // thread.
        if (watched[1].revents != 0 || (watched[0].revents & POLLNVAL) != 0) {
            return;
        }
        if (watched[0].revents == 0) {
            continue;
        }
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        // MSG_TRUNC reports the full length of an oversized datagram so that it is dropped.
        const ssize_t received =
            ::recvfrom(fd, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                       reinterpret_cast<sockaddr*>(&sender), &senderSize);
        // With a smallestLength_ of 200, a 200-byte datagram is dropped and a 201-byte one is
        // kept; a datagram of 4096 bytes or more reports its full size and is dropped rather than
        // handled cut short. Senders that are not IPv4 are ignored.
        if (received < 0 || received <= smallestLength_ ||
            received >= static_cast<ssize_t>(buffer.size()) || sender.sin_family != AF_INET) {
            continue;  // errors too: the next poll tells whether to end
        }
        HandleDatagram(fd, std::span(buffer.data(), static_cast<std::size_t>(received)),
                       sender.sin_addr.s_addr, ntohs(sender.sin_port), forwarding);
    }
}

void CUDPSocketData::HandleDatagram(int fd, std::span<uint8_t> datagram, uint32_t senderAddress,
                                    uint16_t senderPort, std::span<uint8_t> forwarding) {
    // The relay never queues a datagram; it forwards it or drops it.
    if (role_ == SocketRole::Relay) {
        Relay(fd, datagram, senderAddress, senderPort, forwarding);
        return;
    }
    // Control datagrams from other hosts are dropped, while SIP datagrams are queued from any
    // sender.
    if (role_ == SocketRole::Control && !IsLoopback(senderAddress)) {
        return;
    }
    QueueDatagram(datagram, senderAddress, senderPort);
}

void CUDPSocketData::QueueDatagram(std::span<const uint8_t> datagram, uint32_t senderAddress,
                                   uint16_t senderPort) {
    auto item = std::make_unique<ActionItem>();
    // A control-role datagram from sender port 65000 is still queued, but as a received datagram
    // rather than a control datagram.
    const bool control = role_ == SocketRole::Control && senderPort >= kFirstControlSenderPort;
    item->type = control ? kActionControlDatagram : kActionReceivedDatagram;
    // The datagram is text: it ends at its first zero byte.
    const auto* text = reinterpret_cast<const char*>(datagram.data());
    item->textA.assign(text, ::strnlen(text, datagram.size()));
    item->textB = FormatIPv4(senderAddress);
    item->value = senderPort;

    // The item is built before the lock is taken, which keeps queueMutex_ held briefly; the lock
    // order is queueMutex_ first, then the queue's own lock.
    std::lock_guard guard(queueMutex_);
    if (queue_ == nullptr || queueLock_ == nullptr) {
        // Without a queue, the item is discarded.
        return;
    }
    {
        std::lock_guard queueLock(*queueLock_);
        queue_->Append(std::move(item));
    }
    // The notifier runs after the queue's lock is released, so the reader it wakes can take that
    // lock at once.
    if (notifier_) {
        notifier_();
    }
}

void CUDPSocketData::SetQueuedNotifier(std::function<void()> notifier) {
    std::lock_guard guard(queueMutex_);
    notifier_ = std::move(notifier);
}

void CUDPSocketData::Relay(int fd, std::span<uint8_t> datagram, uint32_t senderAddress,
                           uint16_t senderPort, std::span<uint8_t> forwarding) {
    const RelaySettings settings = SnapshotRelay();
    // active is only ever 0 or 1, because SelectProfile stores nothing but indexes from
    // ProfileIndex.
    const TunnelProfile& profile = settings.profiles[settings.active];
    if (profile.serverAddress != 0 && senderAddress == profile.serverAddress) {
        const auto unwrapped = UnwrapFromTunnel(settings.binaryHeader, profile, datagram);
        if (unwrapped) {
            SendTo(fd, unwrapped->payload, htonl(INADDR_LOOPBACK), unwrapped->localPort);
        }
        return;
    }
    if (!IsLoopback(senderAddress) || profile.serverAddress == 0) {
        return;  // not an open relay: only the local stacks may send out through the tunnel
    }
    const RelayEndpoint& destination =
        senderPort == settings.localSipPort ? settings.signalling : settings.media;
    const std::size_t size = WrapForTunnel(settings.binaryHeader, profile, senderPort, destination,
                                           datagram, forwarding);
    // A size of 0 means the destination is unset or the result would exceed the forwarding buffer,
    // and the datagram is dropped.
    if (size == 0) {
        return;
    }
    SendTo(fd, forwarding.first(size), profile.serverAddress, profile.serverPort);
}

std::unique_ptr<CUDPSocketData> MakeSipSocket(uint16_t localSipPort,
                                              platform::MessageBoxService& messageBoxes) {
    return std::make_unique<CUDPSocketData>(localSipPort, kSipSmallestLength, SocketRole::Sip,
                                            messageBoxes);
}

std::unique_ptr<CUDPSocketData> MakeControlSocket(platform::MessageBoxService& messageBoxes) {
    return std::make_unique<CUDPSocketData>(kControlPort, kControlSmallestLength,
                                            SocketRole::Control, messageBoxes);
}

std::unique_ptr<CUDPSocketData> MakeTunnelRelay(platform::MessageBoxService& messageBoxes) {
    // With port 0, the kernel chooses a free port when the socket is opened.
    return std::make_unique<CUDPSocketData>(0, kRelaySmallestLength, SocketRole::Relay,
                                            messageBoxes);
}

}  // namespace orvane::sip
