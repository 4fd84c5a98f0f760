// Network transport for multiplayer sessions: reliable ordered (and
// unreliable) packets between hosts over ENet on UDP, plain datagrams for
// finding sessions, and the machine's own address. Peers are named by small
// integer handles; nothing runs in the background, traffic moves only while
// a host is serviced.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vendrel::platform {

// An IPv4 address and UDP port.
struct NetAddress {
  uint32_t host = 0;  // in network byte order, as the socket calls take it
  uint16_t port = 0;
  bool operator==(const NetAddress&) const = default;
};

// Whether [address] is on the loopback network (127.0.0.0/8).
bool IsLoopback(const NetAddress& address);

// Looks up [name] (dotted decimal or a host name) and sets [address] with
// [port]. False when the name has no IPv4 address.
bool ResolveAddress(const std::string& name, uint16_t port, NetAddress& address);
// This machine's first IPv4 address (by its host name) as dotted decimal
// text, or "" when it has none.
std::string LocalIpAddress();

// Milliseconds of a monotonic clock, for time-outs and rate limits.
int64_t NetClockMs();

struct NetEvent {
  enum class Kind { kConnected, kReceived, kDisconnected };
  Kind kind = Kind::kReceived;
  int peer = -1;
  std::vector<uint8_t> data;  // kReceived: the packet
  bool reliable = false;      // kReceived: it came reliably
};

struct NetHostOptions {
  uint16_t listen_port = 0;   // 0: a client host on a free port of its own
  size_t max_peers = 1;
  size_t max_packet_size = 65536;  // longer packets are refused by the transport
  size_t max_waiting_data = size_t(4) << 20;  // per peer, incoming packets not yet serviced
};

// One endpoint with its connections to peers.
class NetHost {
 public:
  // Answers raw datagrams that reach the host's port and are not the
  // transport's own (session queries): given the sender and the bytes,
  // returns true when it took the datagram.
  using DatagramHandler = std::function<bool(const NetAddress& from, std::span<const uint8_t>)>;

  // Null when the port cannot be bound or the transport cannot start.
  static std::unique_ptr<NetHost> Create(const NetHostOptions& options);
  ~NetHost();
  NetHost(const NetHost&) = delete;
  NetHost& operator=(const NetHost&) = delete;

  // Starts connecting to [address]; the peer handle, or -1. A kConnected
  // event follows when the peer answers.
  int Connect(const NetAddress& address);
  // Queues [data] for [peer], reliable and ordered or unreliable, and sends
  // it at once. False for a peer that is not connected.
  bool Send(int peer, std::span<const uint8_t> data, bool reliable);
  // Sends what is queued and takes the next event, waiting at most
  // [timeout_ms] for one. False when none came.
  bool Service(NetEvent& event, uint32_t timeout_ms);
  // Ends the connection once the queued packets are delivered; a
  // kDisconnected event follows.
  void Disconnect(int peer);
  // Drops the connection at once, telling the peer without waiting.
  void CutOff(int peer);
  // The address [peer] sends from (host 0 for a handle that names none).
  NetAddress PeerAddress(int peer) const;
  // Sends a raw datagram from the host's own port.
  bool SendDatagram(const NetAddress& to, std::span<const uint8_t> data);
  void SetDatagramHandler(DatagramHandler handler);

 private:
  struct Impl;
  explicit NetHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A plain UDP socket on a free port, for session queries and answers.
class DatagramSocket {
 public:
  // Null when no socket can be made. [broadcast] allows sending to a
  // broadcast address.
  static std::unique_ptr<DatagramSocket> Open(bool broadcast);
  ~DatagramSocket();
  DatagramSocket(const DatagramSocket&) = delete;
  DatagramSocket& operator=(const DatagramSocket&) = delete;

  bool SendTo(const NetAddress& to, std::span<const uint8_t> data);
  // Takes one datagram of at most [max_size] bytes, waiting at most
  // [timeout_ms]. False when none came.
  bool Receive(NetAddress& from, std::vector<uint8_t>& data, size_t max_size, uint32_t timeout_ms);

 private:
  explicit DatagramSocket(intptr_t socket) : socket_(socket) {}
  intptr_t socket_;
};

}  // namespace vendrel::platform
