// Built-ins of connections, sessions, players, messages and shared data.
// None reports an error: a failure gives false, 0 or the empty string.
#include <algorithm>
#include <functional>

#include "code/function_registry.h"
#include "interpreter/function_families.h"
#include "multiplayer/function_families.h"
#include "multiplayer/session.h"
#include "platform/network.h"
#include "runtime/hooks.h"

namespace vendrel::multiplayer {
namespace {

using interp::ArgInt;
using interp::ArgString;
using interp::RValue;
using interp::SetBool;

// The id of the first player named exactly [name] in the rebuilt list.
std::optional<uint32_t> PlayerNamed(const std::string& name) {
  const std::vector<PlayerEntry>& players = TheMultiplayer().FindPlayers();
  auto found = std::find_if(players.begin(), players.end(),
                            [&](const PlayerEntry& player) { return player.name == name; });
  // A name that matches no entry, including any name when the list is empty, yields no id rather
  // than a default.
  if (found == players.end()) return std::nullopt;
  return found->id;
}

// A player argument: an id, or (a string) the name of a player in the
// session. Nothing for a name not in it.
std::optional<int64_t> PlayerArg(const RValue& value) {
  // A string is looked up by name, so an unknown name gives nothing. Any other value goes through
  // ArgInt, so 3 is taken as player id 3 without checking that such a player exists.
  if (value.IsString()) return PlayerNamed(value.str);
  return ArgInt(value);
}

// A poll of [kind] with a player or cell argument, told apart by value.
Multiplayer::PollQuery Poll(Multiplayer::PollQuery::Kind kind, const RValue& argument) {
  // Strings are hashed so that repeated polls with the same name give the same argument value.
  // Numbers keep their own value, so a poll for player 3 carries 3.
  if (argument.IsString()) return {kind, int64_t(std::hash<std::string>{}(argument.str))};
  return {kind, ArgInt(argument)};
}

// The connection kinds that need hardware Linux has no driver for: the
// initialisation fails and leaves the connection as it was.
VENDREL_BUILTIN(MplayInitUnavailable) { SetBool(result, false); }

// Kept as a plain function so that it can be stored in the runtime's network_step hook.
void ServiceNetworkStep() { TheMultiplayer().ServiceStep(); }

VENDREL_BUILTIN(MplayInitTcpip) {
  const bool connected = TheMultiplayer().InitTcpip(ArgString(args[0]));
  // From now on the game loop services the connection every step; a game
  // that never connects pays nothing for it.
  if (connected) runtime::Hooks().network_step = ServiceNetworkStep;
  SetBool(result, connected);
}
// The ConnectionKind value itself, as a number.
VENDREL_BUILTIN(MplayConnectStatus) { result.SetReal(double(TheMultiplayer().Kind())); }
VENDREL_BUILTIN(MplayEnd) { TheMultiplayer().End(); }

// Any nonzero argument turns host migration on, and zero turns it off.
VENDREL_BUILTIN(MplaySessionMode) { TheMultiplayer().host_migration = ArgInt(args[0]) != 0; }

VENDREL_BUILTIN(MplaySessionCreate) {
  SetBool(result,
          TheMultiplayer().CreateSession(ArgString(args[0]), ArgInt(args[1]), ArgString(args[2])));
}

// FindSessions clears the previous results first, so mplay_session_name indexes only the latest
// search.
VENDREL_BUILTIN(MplaySessionFind) { result.SetReal(double(TheMultiplayer().FindSessions())); }

VENDREL_BUILTIN(MplaySessionName) {
  const int64_t index = ArgInt(args[0]);
  const std::vector<FoundSession>& found = TheMultiplayer().FoundSessions();
  // An index outside the latest results, a negative index, or having no connection all give the
  // empty string.
  result.SetString(TheMultiplayer().Kind() != ConnectionKind::kNone && index >= 0 &&
                           index < int64_t(found.size())
                       ? found[size_t(index)].name
                       : std::string());
}

VENDREL_BUILTIN(MplaySessionJoin) {
  SetBool(result, TheMultiplayer().JoinSession(ArgInt(args[0]), ArgString(args[1])));
}

VENDREL_BUILTIN(MplaySessionStatus) { result.SetReal(double(TheMultiplayer().State())); }
VENDREL_BUILTIN(MplaySessionEnd) { TheMultiplayer().EndSession(); }

// This is the call that rebuilds the list. mplay_player_name and mplay_player_id read PlayerList
// without rebuilding it, so their indexes refer to the list as of the last rebuild.
VENDREL_BUILTIN(MplayPlayerFind) { result.SetReal(double(TheMultiplayer().FindPlayers().size())); }

const PlayerEntry* ListedPlayer(const RValue& index_arg) {
  const int64_t index = ArgInt(index_arg);
  const std::vector<PlayerEntry>& players = TheMultiplayer().PlayerList();
  // An index outside [0, size) gives nullptr, which the callers turn into an empty string or 0.
  return index >= 0 && index < int64_t(players.size()) ? &players[size_t(index)] : nullptr;
}

VENDREL_BUILTIN(MplayPlayerName) {
  const PlayerEntry* player = ListedPlayer(args[0]);
  result.SetString(player != nullptr ? player->name : std::string());
}

VENDREL_BUILTIN(MplayPlayerId) {
  const PlayerEntry* player = ListedPlayer(args[0]);
  result.SetReal(player != nullptr ? double(player->id) : 0.0);
}

VENDREL_BUILTIN(MplayDataWrite) {
  SetBool(result, TheMultiplayer().WriteData(ArgInt(args[0]), args[1]));
}

VENDREL_BUILTIN(MplayDataRead) {
  Multiplayer& state = TheMultiplayer();
  // Outside a session it returns without setting result.
  if (!state.InSession()) return;
  // Drain runs before the read so that what has already arrived is taken in first.
  state.Drain();
  result = state.shared.Read(ArgInt(args[0]));
}

// Nonzero selects guaranteed sending for shared data, and zero selects the other mode.
VENDREL_BUILTIN(MplayDataMode) { TheMultiplayer().data_guaranteed = ArgInt(args[0]) != 0; }

// Shared by both send built-ins, which differ only in the guaranteed flag passed to Send.
void SendMessage(RValue* args, RValue& result, bool guaranteed) {
  if (!TheMultiplayer().InSession()) return;
  std::optional<int64_t> player = PlayerArg(args[0]);
  // The target must fit a uint32 id. An unknown name, -1, or 2^32 all return without setting
  // result.
  if (!player || *player < 0 || *player > int64_t(UINT32_MAX)) return;
  TMess message;
  message.player = uint32_t(*player);
  message.kind = kMessageKind;
  // The message id is narrowed through ArgInt32, while the value is copied as the script gave it.
  message.id = interp::ArgInt32(args[1]);
  message.value = args[2];
  SetBool(result, TheMultiplayer().Send(message, guaranteed));
}

VENDREL_BUILTIN(MplayMessageSend) { SendMessage(args, result, false); }
VENDREL_BUILTIN(MplayMessageSendGuaranteed) { SendMessage(args, result, true); }

VENDREL_BUILTIN(MplayMessageReceive) {
  Multiplayer& state = TheMultiplayer();
  state.Drain();
  std::optional<int64_t> player = PlayerArg(args[0]);
  // This is a lambda so the same take can run again after a wait. An unresolved name never takes
  // anything, yet it still counts as a poll below.
  auto take = [&] { return player && state.queue.Take({*player}, state.current_message); };
  bool taken = take();
  // If WaitIfPollingInVain reports that it waited, the queue is tried once more, so a message that
  // arrived during the wait is not missed.
  if (state.WaitIfPollingInVain(Poll(Multiplayer::PollQuery::Kind::kReceive, args[0]), taken))
    taken = take();
  SetBool(result, taken);
}

// These three read current_message, which the last successful receive filled in.
VENDREL_BUILTIN(MplayMessageId) { result.SetReal(TheMultiplayer().current_message.id); }
VENDREL_BUILTIN(MplayMessageValue) { result = TheMultiplayer().current_message.value; }
VENDREL_BUILTIN(MplayMessagePlayer) { result.SetReal(TheMultiplayer().current_message.player); }

VENDREL_BUILTIN(MplayMessageName) {
  const uint32_t sender = TheMultiplayer().current_message.player;
  const std::vector<PlayerEntry>& players = TheMultiplayer().FindPlayers();
  // The list is rebuilt here, so a sender that has left the session gets "(unknown)".
  auto found = std::find_if(players.begin(), players.end(),
                            [&](const PlayerEntry& player) { return player.id == sender; });
  result.SetString(found != players.end() ? found->name : "(unknown)");
}

VENDREL_BUILTIN(MplayMessageCount) {
  Multiplayer& state = TheMultiplayer();
  state.Drain();
  // Unlike receive, the argument goes only through ArgInt, with no lookup by name.
  const SenderFilter filter{ArgInt(args[0])};
  size_t count = state.queue.Count(filter);
  // count > 0 tells the poll check whether this call found anything. After a wait, the count is
  // taken again.
  if (state.WaitIfPollingInVain(Poll(Multiplayer::PollQuery::Kind::kCount, args[0]), count > 0))
    count = state.queue.Count(filter);
  result.SetReal(double(count));
}

VENDREL_BUILTIN(MplayMessageClear) {
  // Drain first so that messages already arrived are cleared too, not left to show up later.
  TheMultiplayer().Drain();
  TheMultiplayer().queue.Clear({ArgInt(args[0])});
}

VENDREL_BUILTIN(MplayIpaddress) { result.SetString(platform::LocalIpAddress()); }

// Each row gives the script name, the argument count, and the handler. The IPX, modem and serial
// entries keep their own argument counts but share the handler that always returns false.
constexpr code::FunctionTableRow kMultiplayerFunctions[] = {
    {"mplay_init_ipx", 0, MplayInitUnavailable},
    {"mplay_init_tcpip", 1, MplayInitTcpip},
    {"mplay_init_modem", 2, MplayInitUnavailable},
    {"mplay_init_serial", 5, MplayInitUnavailable},
    {"mplay_connect_status", 0, MplayConnectStatus},
    {"mplay_end", 0, MplayEnd},
    {"mplay_session_mode", 1, MplaySessionMode},
    {"mplay_session_create", 3, MplaySessionCreate},
    {"mplay_session_find", 0, MplaySessionFind},
    {"mplay_session_name", 1, MplaySessionName},
    {"mplay_session_join", 2, MplaySessionJoin},
    {"mplay_session_status", 0, MplaySessionStatus},
    {"mplay_session_end", 0, MplaySessionEnd},
    {"mplay_player_find", 0, MplayPlayerFind},
    {"mplay_player_name", 1, MplayPlayerName},
    {"mplay_player_id", 1, MplayPlayerId},
    {"mplay_data_write", 2, MplayDataWrite},
    {"mplay_data_read", 1, MplayDataRead},
    {"mplay_data_mode", 1, MplayDataMode},
    {"mplay_message_send", 3, MplayMessageSend},
    {"mplay_message_send_guaranteed", 3, MplayMessageSendGuaranteed},
    {"mplay_message_receive", 1, MplayMessageReceive},
    {"mplay_message_id", 0, MplayMessageId},
    {"mplay_message_value", 0, MplayMessageValue},
    {"mplay_message_player", 0, MplayMessagePlayer},
    {"mplay_message_name", 0, MplayMessageName},
    {"mplay_message_count", 1, MplayMessageCount},
    {"mplay_message_clear", 1, MplayMessageClear},
    {"mplay_ipaddress", 0, MplayIpaddress},
};

}  // namespace

// Registers the whole table as one family.
void RegisterMultiplayerFunctions() { code::RegisterFamily(kMultiplayerFunctions); }

}  // namespace vendrel::multiplayer
