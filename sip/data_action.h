#pragma once
// The record carried by the SIP engine's command, receive and timer queues, and the first-in
// first-out queue that holds such records.
//
// A CDataAction has no lock of its own: its owner creates one std::mutex per queue and every
// append and removal happens while that mutex is held (the receive queue, for example, is filled
// by the receive threads of the SIP and control sockets and emptied by the engine's worker).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::sip {

// Type codes of received datagrams.
inline constexpr int kActionReceivedDatagram = 2;
inline constexpr int kActionControlDatagram = 6;

struct ActionItem {
    int type = 0;
    // Texts owned by the item. A received datagram carries its text in textA and the sender's
    // dotted address in textB.
    std::string textA;
    std::string textB;
    std::string textC;
    std::string textD;
    std::string textE;
    std::string textF;
    int value = 0;  // a received datagram: the sender's port
    int value2 = 0;
    int kind = 0;
    int64_t expires = 0;  // seconds since 1970
    bool testCall = false;
};

class CDataAction final {
  public:
    void Append(std::unique_ptr<ActionItem> item);
    // Removes and returns the front item; null when the queue is empty.
    std::unique_ptr<ActionItem> Take();
    // Removes and returns the first item the predicate accepts; null when there is none.
    std::unique_ptr<ActionItem> TakeFirst(const std::function<bool(const ActionItem&)>& accept);

    std::size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    void Clear() { items_.clear(); }

  private:
    std::vector<std::unique_ptr<ActionItem>> items_;
};

}  // namespace orvane::sip
