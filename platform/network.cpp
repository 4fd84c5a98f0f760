/*
 * Carries multiplayer traffic over ENet on UDP: reliable and unreliable packets between connected
 * peers, raw datagrams on the same port, and standalone UDP sockets for finding sessions. Every
 * ENet user goes through StartEnet first. NetHost keeps ENet's host inside Impl and names peers by
 * their index in ENet's peer array, so a handle stays valid for the host's lifetime. Service is
 * the only place where traffic arrives. While it runs, a thread-local pointer lets ENet's
 * intercept callback pass foreign datagrams to the host's handler before ENet parses them.
 */
#include "platform/network.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netdb.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>

namespace vendrel::platform {

namespace {

// Channel 0 carries reliable ordered packets, channel 1 unreliable ones, so
// that a lost unreliable packet never holds up a reliable one.
constexpr size_t kChannels = 2;

// call_once makes concurrent first callers wait for one enet_initialize, and its result is kept: a
// failed start is never retried, and every later Create or Open returns null.
bool StartEnet() {
  static std::once_flag once;
  static bool started = false;
  // ENet keeps no global state on Linux, so it is never shut down again.
  std::call_once(once, [] { started = enet_initialize() == 0; });
  return started;
}

ENetAddress ToEnet(const NetAddress& address) {
  ENetAddress result;
  result.host = address.host;
  result.port = address.port;
  return result;
}

NetAddress FromEnet(const ENetAddress& address) { return {address.host, address.port}; }

// "a.b.c.d".
std::string AddressText(const NetAddress& address) {
  // The buffer starts zeroed, so if inet_ntop fails the result is "" rather than garbage.
  char text[INET_ADDRSTRLEN] = {};
  in_addr in{};
  in.s_addr = address.host;
  inet_ntop(AF_INET, &in, text, sizeof text);
  return text;
}

}  // namespace

bool IsLoopback(const NetAddress& address) { return (ntohl(address.host) >> 24) == 127; }

bool ResolveAddress(const std::string& name, uint16_t port, NetAddress& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  // An empty name is refused before getaddrinfo, which would otherwise look up the local host.
  if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return false;
  // Only the first result is used; hints ask for IPv4, and the family check guards the cast to
  // sockaddr_in below.
  bool ok = found != nullptr && found->ai_family == AF_INET;
  if (ok) {
    address.host = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    address.port = port;
  }
  freeaddrinfo(found);
  return ok;
}

std::string LocalIpAddress() {
  char name[256] = {};
  // The buffer is zeroed and gethostname gets one byte less than its size, so the name stays
  // terminated even when it is truncated.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  NetAddress address;
  if (!ResolveAddress(name, 0, address)) return "";
  return AddressText(address);
}

// A steady clock, so time-outs do not jump when the wall clock is set; the epoch is arbitrary and
// only differences mean anything.
int64_t NetClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// NetHost ----------------------------------------------------------------------

struct NetHost::Impl {
  ENetHost* host = nullptr;
  DatagramHandler datagram_handler;
  ~Impl() {
    if (host != nullptr) enet_host_destroy(host);
  }
  // Returns null for an out-of-range handle, so Send, Disconnect, CutOff and PeerAddress accept -1
  // or stale numbers without touching memory.
  ENetPeer* PeerAt(int peer) const {
    if (peer < 0 || size_t(peer) >= host->peerCount) return nullptr;
    return &host->peers[peer];
  }
  // The handle is the peer's index in ENet's peer array; pointer subtraction turns an ENetPeer
  // back into that index.
  int HandleOf(const ENetPeer* peer) const { return int(peer - host->peers); }
};

namespace {

// The datagram handler of the host being serviced, for the intercept
// callback, which ENet calls without a pointer of ours.
thread_local const NetHost::DatagramHandler* g_servicing = nullptr;

// ENet calls this for every datagram it receives. Returning 1 tells ENet the datagram was
// consumed; returning 0 lets ENet parse it as its own protocol. Outside Service, or without a
// handler, everything goes to ENet.
int InterceptDatagram(ENetHost* host, ENetEvent*) {
  if (g_servicing == nullptr || !*g_servicing) return 0;
  std::span<const uint8_t> data(host->receivedData, host->receivedDataLength);
  return (*g_servicing)(FromEnet(host->receivedAddress), data) ? 1 : 0;
}

}  // namespace

NetHost::NetHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NetHost::~NetHost() = default;

std::unique_ptr<NetHost> NetHost::Create(const NetHostOptions& options) {
  if (!StartEnet()) return nullptr;
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = options.listen_port;
  auto impl = std::make_unique<Impl>();
  // With listen_port 0 a null address is passed, which ENet treats as a host others cannot connect
  // to. Both bandwidth arguments are 0, meaning unlimited.
  impl->host = enet_host_create(options.listen_port != 0 ? &address : nullptr, options.max_peers,
                                kChannels, 0, 0);
  if (impl->host == nullptr) return nullptr;
  // These ENet fields cap the size of one packet and the queued incoming data per peer, as set in
  // NetHostOptions.
  impl->host->maximumPacketSize = options.max_packet_size;
  impl->host->maximumWaitingData = options.max_waiting_data;
  impl->host->intercept = InterceptDatagram;
  return std::unique_ptr<NetHost>(new NetHost(std::move(impl)));
}

void NetHost::SetDatagramHandler(DatagramHandler handler) {
  impl_->datagram_handler = std::move(handler);
}

int NetHost::Connect(const NetAddress& address) {
  ENetAddress target = ToEnet(address);
  ENetPeer* peer = enet_host_connect(impl_->host, &target, kChannels, 0);
  return peer == nullptr ? -1 : impl_->HandleOf(peer);
}

bool NetHost::Send(int peer, std::span<const uint8_t> data, bool reliable) {
  ENetPeer* target = impl_->PeerAt(peer);
  if (target == nullptr || target->state != ENET_PEER_STATE_CONNECTED) return false;
  ENetPacket* packet =
      enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (packet == nullptr) return false;
  // If enet_peer_send fails, the packet stays with the caller and is destroyed here. Reliable data
  // goes on channel 0 and unreliable data on channel 1.
  if (enet_peer_send(target, reliable ? 0 : 1, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  // Flushing sends at once instead of waiting for the next Service call.
  enet_host_flush(impl_->host);
  return true;
}

bool NetHost::Service(NetEvent& event, uint32_t timeout_ms) {
  ENetEvent received;
  // The pointer is set only around enet_host_service, the one call in which the intercept runs.
  // Because it is thread_local, hosts serviced on different threads each see their own handler.
  g_servicing = &impl_->datagram_handler;
  int status = enet_host_service(impl_->host, &received, timeout_ms);
  g_servicing = nullptr;
  // 0 means no event within the time-out; a negative status is an ENet error. Both report no
  // event.
  if (status <= 0) return false;
  event.peer = impl_->HandleOf(received.peer);
  event.data.clear();
  switch (received.type) {
    case ENET_EVENT_TYPE_CONNECT:
      event.kind = NetEvent::Kind::kConnected;
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      event.kind = NetEvent::Kind::kDisconnected;
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      event.kind = NetEvent::Kind::kReceived;
      event.reliable = (received.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
      // The bytes are copied into the event before the packet is destroyed, so event.data outlives
      // ENet's buffer.
      event.data.assign(received.packet->data, received.packet->data + received.packet->dataLength);
      enet_packet_destroy(received.packet);
      break;
    case ENET_EVENT_TYPE_NONE:
      return false;
  }
  return true;
}

void NetHost::Disconnect(int peer) {
  if (ENetPeer* target = impl_->PeerAt(peer)) enet_peer_disconnect_later(target, 0);
}

void NetHost::CutOff(int peer) {
  if (ENetPeer* target = impl_->PeerAt(peer)) enet_peer_disconnect_now(target, 0);
}

NetAddress NetHost::PeerAddress(int peer) const {
  const ENetPeer* target = impl_->PeerAt(peer);
  return target == nullptr ? NetAddress{} : FromEnet(target->address);
}

// Goes out through the host's own socket, so an answer to a session query comes from the port the
// asker contacted. It succeeds only when the whole datagram was sent.
bool NetHost::SendDatagram(const NetAddress& to, std::span<const uint8_t> data) {
  ENetAddress target = ToEnet(to);
  ENetBuffer buffer;
  buffer.data = const_cast<uint8_t*>(data.data());
  buffer.dataLength = data.size();
  return enet_socket_send(impl_->host->socket, &target, &buffer, 1) == int(data.size());
}

// DatagramSocket ---------------------------------------------------------------

std::unique_ptr<DatagramSocket> DatagramSocket::Open(bool broadcast) {
  if (!StartEnet()) return nullptr;
  ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (socket == ENET_SOCKET_NULL) return nullptr;
  ENetAddress any{};
  any.host = ENET_HOST_ANY;
  any.port = 0;
  // Binding to port 0 lets the system pick a free port. Non-blocking mode keeps Receive from
  // stalling past its wait. Any failing step destroys the socket before returning null.
  if (enet_socket_bind(socket, &any) != 0 ||
      enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1) != 0 ||
      (broadcast && enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1) != 0)) {
    enet_socket_destroy(socket);
    return nullptr;
  }
  return std::unique_ptr<DatagramSocket>(new DatagramSocket(intptr_t(socket)));
}

DatagramSocket::~DatagramSocket() { enet_socket_destroy(ENetSocket(socket_)); }

bool DatagramSocket::SendTo(const NetAddress& to, std::span<const uint8_t> data) {
  ENetAddress target = ToEnet(to);
  ENetBuffer buffer;
  buffer.data = const_cast<uint8_t*>(data.data());
  buffer.dataLength = data.size();
  return enet_socket_send(ENetSocket(socket_), &target, &buffer, 1) == int(data.size());
}

bool DatagramSocket::Receive(NetAddress& from, std::vector<uint8_t>& data, size_t max_size,
                             uint32_t timeout_ms) {
  // enet_socket_wait blocks for up to timeout_ms. Its mask comes back without the receive bit when
  // nothing arrived.
  enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
  if (enet_socket_wait(ENetSocket(socket_), &wait, timeout_ms) != 0 ||
      (wait & ENET_SOCKET_WAIT_RECEIVE) == 0)
    return false;
  // One byte more than allowed, so that an oversized datagram shows as such.
  data.resize(max_size + 1);
  ENetBuffer buffer;
  buffer.data = data.data();
  buffer.dataLength = data.size();
  ENetAddress sender{};
  int length = enet_socket_receive(ENetSocket(socket_), &sender, &buffer, 1);
  // An empty datagram or a receive error leaves data empty and reports nothing received. A result
  // of max_size + 1 bytes tells the caller the datagram was too long.
  if (length <= 0) {
    data.clear();
    return false;
  }
  data.resize(size_t(length));
  from = FromEnet(sender);
  return true;
}

}  // namespace vendrel::platform
