// Decodes arbitrary bytes as a session packet and as session query and
// answer datagrams. Damaged input must be rejected, never read past or
// make the decoder allocate beyond its limits; whatever decodes must
// encode and decode back to the same packet.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "multiplayer/packet.h"

using namespace vendrel::multiplayer;

namespace {

void CheckTrafficRoundTrip(const Packet& packet) {
  std::optional<Packet> again = DecodePacket(EncodeTraffic(packet.message));
  if (!again || again->message.id != packet.message.id ||
      again->message.player != packet.message.player ||
      again->message.kind != packet.message.kind ||
      again->message.value.str != packet.message.value.str)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  if (std::optional<Packet> packet = DecodePacket(bytes)) {
    if (packet->players.size() > kMaxPlayers || packet->name.size() > kMaxNameLength ||
        packet->message.value.str.size() > size_t(kMaxStringLength))
      std::abort();
    if (packet->kind == PacketKind::kTraffic) CheckTrafficRoundTrip(*packet);
  }
  DecodeSessionQuery(bytes);
  if (std::optional<SessionAnswer> answer = DecodeSessionAnswer(bytes))
    if (answer->name.size() > kMaxNameLength) std::abort();
  return 0;
}
