// The peer of the multiplayer benchmark: the same exchange as the bench
// game, written directly on ENet as a minimal server and client would be.
// Packets are as long as the runner's (19 bytes: a message of a real);
// every send is flushed at once, as the runner's are, and every wait blocks
// in enet_host_service as ENet's own examples do.
//   bench_enet_peer server PORT
//   bench_enet_peer client PORT ROUND_TRIPS MESSAGES
// The client prints "enet round_trip_us X" and "enet message_us X".
#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kPacketSize = 19;
// Messages in a row before the sender waits for the receiver's
// acknowledgement (the runner's receive queue holds 4000).
constexpr long kBatch = 1000;
constexpr auto kGiveUp = std::chrono::seconds(30);
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Send(ENetHost* host, ENetPeer* peer, uint8_t id, uint32_t value) {
  uint8_t data[kPacketSize] = {};
  data[0] = id;
  std::memcpy(data + 1, &value, sizeof value);
  enet_peer_send(peer, 0, enet_packet_create(data, sizeof data, ENET_PACKET_FLAG_RELIABLE));
  enet_host_flush(host);
}

// Waits until a packet arrives (its id, or -1 on disconnection or after
// the give-up time); [value] gets its value.
int Receive(ENetHost* host, ENetPeer** from, uint32_t* value, Clock::time_point deadline) {
  ENetEvent event;
  while (Clock::now() < deadline) {
    if (enet_host_service(host, &event, 100) <= 0) continue;
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) return -1;
    if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
    int id = event.packet->data[0];
    std::memcpy(value, event.packet->data + 1, sizeof *value);
    *from = event.peer;
    enet_packet_destroy(event.packet);
    return id;
  }
  return -1;
}

int Server(uint16_t port) {
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  ENetHost* host = enet_host_create(&address, 1, 2, 0, 0);
  if (host == nullptr) return 1;
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  long received = 0;
  ENetPeer* peer = nullptr;
  uint32_t value = 0;
  for (;;) {
    int id = Receive(host, &peer, &value, deadline);
    if (id < 0) break;
    if (id == 1) Send(host, peer, 1, value);
    if (id == 2 && ++received % kBatch == 0) Send(host, peer, 3, 0);
  }
  enet_host_destroy(host);
  return 0;
}

int Client(uint16_t port, long round_trips, long messages) {
  ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  ENetPeer* server = enet_host_connect(host, &address, 2, 0);
  ENetEvent event;
  bool connected = false;
  for (int i = 0; i < 100 && !connected; ++i)
    connected = enet_host_service(host, &event, 50) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
  if (!connected) {
    std::printf("enet could not connect\n");
    return 1;
  }
  const auto deadline = Clock::now() + kGiveUp;
  ENetPeer* from = nullptr;
  uint32_t value = 0;
  auto start = Clock::now();
  for (long i = 0; i < round_trips; ++i) {
    Send(host, server, 1, uint32_t(i));
    if (Receive(host, &from, &value, deadline) != 1) break;
  }
  std::printf("enet round_trip_us %.3f\n", Since(start) * 1e6 / double(round_trips));
  start = Clock::now();
  for (long i = 0; i < messages; ++i) {
    Send(host, server, 2, uint32_t(i));
    if ((i + 1) % kBatch == 0) Receive(host, &from, &value, deadline);
  }
  std::printf("enet message_us %.3f\n", Since(start) * 1e6 / double(messages));
  enet_peer_disconnect(server, 0);
  for (int i = 0; i < 20 && enet_host_service(host, &event, 50) >= 0; ++i)
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
  enet_host_destroy(host);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (enet_initialize() != 0) return 1;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "server" && argc == 3)
    return Server(uint16_t(std::atoi(argv[2])));
  if (mode == "client" && argc == 5)
    return Client(uint16_t(std::atoi(argv[2])), std::atol(argv[3]), std::atol(argv[4]));
  std::fprintf(stderr,
               "usage: bench_enet_peer server PORT\n"
               "       bench_enet_peer client PORT ROUND_TRIPS MESSAGES\n");
  return 2;
}
