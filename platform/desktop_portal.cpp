#include "platform/desktop_portal.h"

#include <gio/gio.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <string>

namespace vendrel::platform {

namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
constexpr char kFileChooser[] = "org.freedesktop.portal.FileChooser";
constexpr char kScreenshot[] = "org.freedesktop.portal.Screenshot";
// A portal that does not tell its version within this bound counts as
// absent (it may still be starting; the runner's own chooser is better
// than a long wait).
constexpr int kAnswerBoundMs = 1500;
// Asking for a chooser returns at once, before the person chooses.
constexpr int kRequestBoundMs = 5000;
constexpr int kWaitSliceUs = 20000;
// Folders can be chosen from this version of the file chooser on.
constexpr uint32_t kFolderVersion = 3;
// Response codes of a request.
constexpr uint32_t kResponseSuccess = 0;
constexpr uint32_t kResponseCancelled = 1;

// A connection of our own to the session bus; null when there is none.
GDBusConnection* ConnectSessionBus() {
  g_autoptr(GError) error = nullptr;
  g_autofree gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address == nullptr) return nullptr;
  return g_dbus_connection_new_for_address_sync(
      address,
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
}

// The version of a portal interface; 0 when no portal answers in time.
uint32_t InterfaceVersion(GDBusConnection* bus, const char* interface) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", interface, "version"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
      kAnswerBoundMs, nullptr, &error);
  if (reply == nullptr) return 0;
  g_autoptr(GVariant) value = nullptr;
  g_variant_get(reply, "(v)", &value);
  return g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(value) : 0;
}

struct Response {
  bool arrived = false;
  uint32_t code = 2;
  GVariant* results = nullptr;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer user) {
  auto* response = static_cast<Response*>(user);
  if (response->arrived || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  g_variant_get(parameters, "(u@a{sv})", &response->code, &response->results);
  response->arrived = true;
}

// The path the portal gives the request made with [token]: known before
// the call, so that the answer cannot arrive before we listen for it.
std::string RequestPath(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// Listens for the response of one request on our own main context.
class RequestListener {
 public:
  RequestListener(GDBusConnection* bus, const std::string& path)
      : bus_(bus), context_(g_main_context_new()) {
    g_main_context_push_thread_default(context_);
    Listen(path);
  }
  ~RequestListener() {
    g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
    if (response_.results != nullptr) g_variant_unref(response_.results);
  }
  RequestListener(const RequestListener&) = delete;
  RequestListener& operator=(const RequestListener&) = delete;

  void Listen(const std::string& path) {
    if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, nullptr, kRequestInterface, "Response", path.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &response_, nullptr);
  }

  // Waits for the response, calling [waiting] between looks; false when
  // the connection closed first.
  bool Wait(const PortalWaitCallback& waiting) {
    while (!response_.arrived) {
      while (g_main_context_iteration(context_, FALSE)) {
      }
      if (response_.arrived) break;
      if (g_dbus_connection_is_closed(bus_)) return false;
      if (waiting) waiting();
      g_usleep(kWaitSliceUs);
    }
    return true;
  }
  const Response& response() const { return response_; }

 private:
  GDBusConnection* bus_;
  GMainContext* context_;
  guint subscription_ = 0;
  Response response_;
};

// Asks the portal for a chooser: [method] of [interface] with the
// parent window "", then [title] when given, then [options] (which get the
// handle token), and waits for the person. The answer is Unavailable when
// the request could not be made or the portal could not serve it.
PortalAnswer RunRequest(GDBusConnection* bus, const char* interface, const char* method,
                        const char* title, GVariantBuilder* options,
                        const PortalWaitCallback& waiting,
                        void (*take_results)(GVariant* results, PortalAnswer& answer)) {
  static std::atomic<unsigned> requests{0};
  const std::string token = "vendrel" + std::to_string(requests.fetch_add(1) + 1);
  g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  GVariant* arguments = title != nullptr
                            ? g_variant_new("(ssa{sv})", "", title, options)
                            : g_variant_new("(sa{sv})", "", options);
  PortalAnswer answer;
  const std::string path = RequestPath(bus, token);
  RequestListener listener(bus, path);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, kPortalName, kPortalPath, interface, method, arguments, G_VARIANT_TYPE("(o)"),
      G_DBUS_CALL_FLAGS_NONE, kRequestBoundMs, nullptr, &error);
  if (reply == nullptr) return answer;
  const gchar* handle = nullptr;
  g_variant_get(reply, "(&o)", &handle);
  // Portals older than handle tokens choose the path themselves.
  if (path != handle) listener.Listen(handle);
  if (!listener.Wait(waiting)) {
    answer.outcome = PortalOutcome::Cancelled;
    return answer;
  }
  const Response& response = listener.response();
  if (response.code == kResponseSuccess) {
    answer.outcome = PortalOutcome::Cancelled;
    take_results(response.results, answer);
  } else if (response.code == kResponseCancelled) {
    answer.outcome = PortalOutcome::Cancelled;
  }
  return answer;
}

void TakeChosenFile(GVariant* results, PortalAnswer& answer) {
  g_autofree const gchar** uris = nullptr;
  if (results == nullptr || !g_variant_lookup(results, "uris", "^a&s", &uris) || uris == nullptr ||
      uris[0] == nullptr)
    return;
  g_autoptr(GError) error = nullptr;
  g_autofree gchar* path = g_filename_from_uri(uris[0], nullptr, &error);
  if (path == nullptr) return;
  answer.path = path;
  answer.outcome = PortalOutcome::Chosen;
}

void TakePickedColor(GVariant* results, PortalAnswer& answer) {
  double red = 0, green = 0, blue = 0;
  if (results == nullptr || !g_variant_lookup(results, "color", "(ddd)", &red, &green, &blue))
    return;
  auto byte = [](double channel) {
    return int32_t(std::lround(std::fmin(std::fmax(channel, 0.0), 1.0) * 255.0));
  };
  answer.color = byte(red) | (byte(green) << 8) | (byte(blue) << 16);
  answer.outcome = PortalOutcome::Chosen;
}

// The filters as the portal takes them: a(sa(us)), each glob with kind 0.
GVariant* FilterList(const std::vector<PortalFileRequest::Filter>& filters) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa(us))"));
  for (const PortalFileRequest::Filter& filter : filters) {
    GVariantBuilder globs;
    g_variant_builder_init(&globs, G_VARIANT_TYPE("a(us)"));
    for (const std::string& mask : filter.masks)
      g_variant_builder_add(&globs, "(us)", 0u, PortalGlob(mask).c_str());
    g_variant_builder_add(&list, "(sa(us))", filter.name.c_str(), &globs);
  }
  return g_variant_builder_end(&list);
}

}  // namespace

std::string PortalGlob(const std::string& mask) {
  if (mask == "*.*") return "*";
  std::string glob;
  for (char c : mask) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u) && u < 0x80) {
      glob += '[';
      glob += char(std::tolower(u));
      glob += char(std::toupper(u));
      glob += ']';
    } else {
      glob += c;
    }
  }
  return glob;
}

PortalAnswer PortalChooseFile(const PortalFileRequest& request, const PortalWaitCallback& waiting) {
  g_autoptr(GDBusConnection) bus = ConnectSessionBus();
  if (bus == nullptr) return {};
  const uint32_t version = InterfaceVersion(bus, kFileChooser);
  const bool folder = request.kind == PortalFileRequest::Kind::Folder;
  if (version == 0 || (folder && version < kFolderVersion)) return {};
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  if (folder) g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
  if (!request.filters.empty()) {
    g_autoptr(GVariant) filters = g_variant_ref_sink(FilterList(request.filters));
    g_autoptr(GVariant) first = g_variant_get_child_value(filters, 0);
    g_variant_builder_add(&options, "{sv}", "current_filter", first);
    g_variant_builder_add(&options, "{sv}", "filters", filters);
  }
  if (!request.current_folder.empty())
    g_variant_builder_add(&options, "{sv}", "current_folder",
                          g_variant_new_bytestring(request.current_folder.c_str()));
  if (request.kind == PortalFileRequest::Kind::Save && !request.current_name.empty())
    g_variant_builder_add(&options, "{sv}", "current_name",
                          g_variant_new_string(request.current_name.c_str()));
  const char* method = request.kind == PortalFileRequest::Kind::Save ? "SaveFile" : "OpenFile";
  return RunRequest(bus, kFileChooser, method, request.title.c_str(), &options, waiting,
                    TakeChosenFile);
}

PortalAnswer PortalPickColor(const PortalWaitCallback& waiting) {
  g_autoptr(GDBusConnection) bus = ConnectSessionBus();
  if (bus == nullptr || InterfaceVersion(bus, kScreenshot) < 2) return {};
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  return RunRequest(bus, kScreenshot, "PickColor", nullptr, &options, waiting, TakePickedColor);
}

}  // namespace vendrel::platform
