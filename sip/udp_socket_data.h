#pragma once
// One UDP socket of the phone with its receive thread. Three are used while the phone runs:
//   SIP socket      bound to the local SIP port on every address; queues datagrams of more than
//                   200 bytes as type 2;
//   control socket  bound to 127.0.0.1:65123; queues datagrams of 2 bytes or more from loopback
//                   senders, as type 6 when the sender's port is 65001 or above (click to call);
//   tunnel relay    forwards between the local SIP and media stacks (loopback senders) and the
//                   active tunnel server, wrapping on the way out and unwrapping on the way in.
// Only the control socket ever yields type 6: a datagram on the SIP socket is never taken as a
// control datagram, or anyone on the network could make the phone dial. The relay drops datagrams
// from senders that are neither loopback nor the active tunnel server.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "platform/message_box.h"
#include "sip/data_action.h"
#include "sip/tunnel_relay.h"

namespace orvane::sip {

enum class SocketRole { Sip, Control, Relay };

inline constexpr uint16_t kControlPort = 65123;
inline constexpr uint16_t kFirstControlSenderPort = 65001;
// Datagrams are handed on only when longer than these bounds.
inline constexpr int kSipSmallestLength = 200;
inline constexpr int kControlSmallestLength = 1;
inline constexpr int kRelaySmallestLength = 1;
// Datagrams of this size or more are dropped.
inline constexpr std::size_t kReceiveBufferSize = 4096;
inline constexpr std::size_t kMaxRelayHostLength = 99;

class CUDPSocketData final {
  public:
    CUDPSocketData(uint16_t port, int smallestLength, SocketRole role,
                   platform::MessageBoxService& messageBoxes);
    ~CUDPSocketData();
    CUDPSocketData(const CUDPSocketData&) = delete;
    CUDPSocketData& operator=(const CUDPSocketData&) = delete;

    // Creates the socket and binds it to the bound port (127.0.0.1 for the control socket, every
    // address otherwise). 0 on success; on failure the user is told and the Windows Sockets error
    // code is returned.
    int Open();
    // Starts the receive thread; false when the socket is not open or a thread already runs.
    bool StartReceiving();
    // Hands received datagrams to this queue, appended under this lock (either may be null: the
    // relay queues nothing). A different port (or a socket that is not open) closes the socket,
    // waits for the receive thread, reopens on the new port and, if receiving had been started,
    // starts a new thread. Returns as Open.
    // Never call it while holding the queue's lock.
    int Rebind(uint16_t port, std::mutex* lock, CDataAction* queue);
    // Runs on the receive thread after each datagram is queued (the reader's wake-up).
    void SetQueuedNotifier(std::function<void()> notifier);
    // Sends one datagram to the dotted IPv4 host; a length of -1 sends the text up to its
    // terminator. True when the datagram was handed to the network.
    bool Send(const char* text, const char* host, uint16_t port, int length = -1);
    // Ends the receive thread and closes the socket. The thread never blocks for long, so this
    // returns promptly (well within 2000 ms), provided the caller does not hold the queue's lock.
    void Destroy();

    // Relay settings; any thread. Hosts are dotted IPv4 text of at most 99 characters.
    bool SetSignallingDestination(const std::string& host, uint16_t port, uint16_t localSipPort);
    bool SetMediaDestination(const std::string& host, uint16_t port);
    // profile is 1 or 2; prefixCount 0 to 255.
    bool SetProfileValues(int profile, uint8_t prefixByte, int prefixCount, int shift);
    bool SetProfileServer(int profile, const std::string& address, uint16_t port);
    // 1 or 2; other values are refused and the active profile stays.
    bool SelectProfile(int profile);
    void SetBinaryHeader(bool binary);

    uint16_t BoundPort() const;
    // The port the socket is actually bound to (differs from BoundPort() for port 0); 0 if closed.
    uint16_t LocalPort() const;

  private:
    struct RelaySettings {
        bool binaryHeader = false;
        std::array<TunnelProfile, 2> profiles{};
        int active = 0;  // index into profiles
        RelayEndpoint signalling;
        uint16_t localSipPort = 0;
        RelayEndpoint media;
    };

    int OpenSocket();
    void StopReceiving();
    void CloseSocket();
    void ReceiveLoop(int fd);
    void HandleDatagram(int fd, std::span<uint8_t> datagram, uint32_t senderAddress,
                        uint16_t senderPort, std::span<uint8_t> forwarding);
    void QueueDatagram(std::span<const uint8_t> datagram, uint32_t senderAddress,
                       uint16_t senderPort);
    void Relay(int fd, std::span<uint8_t> datagram, uint32_t senderAddress, uint16_t senderPort,
               std::span<uint8_t> forwarding);
    RelaySettings SnapshotRelay() const;

    const int smallestLength_;
    const SocketRole role_;
    platform::MessageBoxService& messageBoxes_;

    // Owner thread: open, rebind, start and destroy. socketMutex_ lets Send run on other threads
    // while the owner reopens the socket; the receive thread keeps its own copy of the handle,
    // which is closed only after that thread has been joined.
    mutable std::mutex socketMutex_;
    uint16_t port_;
    int fd_ = -1;
    int wakeFd_ = -1;  // eventfd that wakes the receive thread to end
    std::atomic<bool> stopping_{false};
    std::thread receiver_;
    bool receiving_ = false;  // started and not destroyed: rebinding starts a new thread

    // Where received datagrams go; switched by Rebind while the receive thread runs.
    std::mutex queueMutex_;
    std::mutex* queueLock_ = nullptr;
    CDataAction* queue_ = nullptr;
    std::function<void()> notifier_;

    // Relay settings, written by the engine and read by the receive thread per datagram.
    mutable std::mutex relayMutex_;
    RelaySettings relay_;
};

// The three sockets of the phone, configured as they are used.
std::unique_ptr<CUDPSocketData> MakeSipSocket(uint16_t localSipPort,
                                              platform::MessageBoxService& messageBoxes);
std::unique_ptr<CUDPSocketData> MakeControlSocket(platform::MessageBoxService& messageBoxes);
// Bound to a free port until the engine rebinds it to the configured relay port.
std::unique_ptr<CUDPSocketData> MakeTunnelRelay(platform::MessageBoxService& messageBoxes);

}  // namespace orvane::sip
