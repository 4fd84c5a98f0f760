// The desktop's choosers through the portal, against a private session bus
// started for the test and a stand-in portal served on it: what the runner
// asks for, what it makes of the answers, and that without a bus or a
// portal it says so at once (the caller then shows its own chooser).
#include "platform/desktop_portal.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>

#include <cstdio>
#include <fstream>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vendrel::platform {
namespace {

constexpr char kPortalXml[] = R"(<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="SaveFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Screenshot">
    <method name="PickColor"><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/></method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

// A portal that answers every request with one prepared response, and
// keeps what it was asked.
class StandInPortal {
 public:
  // Starts the serving thread and blocks until it has either claimed the portal name or failed to
  // connect, so Serving and the bus state are settled when construction returns.
  StandInPortal(const std::string& address, uint32_t version, uint32_t code,
                std::string results)
      : version_(version), code_(code), results_(std::move(results)) {
    thread_ = std::thread([this, address] { Serve(address); });
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return serving_; });
  }
  // The loop is quit only when the connection succeeded; on failure the thread has already
  // returned and join just reaps it.
  ~StandInPortal() {
    if (!failed_) g_main_loop_quit(loop_);
    thread_.join();
  }
  bool Serving() const { return !failed_; }
  // The last call received, as method name and printed parameters; each call overwrites it, and it
  // stays empty when none arrives. Locked because the serving thread writes it.
  std::string Asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }

 private:
  // A context of its own, pushed as this thread's default before connecting and registering, makes
  // incoming calls dispatch to this thread's loop instead of the test thread's.
  void Serve(const std::string& address) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    // As a message-bus connection it gets a unique name from the bus, needed before it can own a
    // well-known name.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    // Both flags are set under the lock so the constructor's wait ends; the loop is freed without
    // ever running, and the destructor will not quit it.
    if (bus == nullptr) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
        serving_ = true;
      }
      ready_.notify_all();
      g_main_loop_unref(loop_);
      g_main_context_pop_thread_default(context);
      g_main_context_unref(context);
      return;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
    // Static so it outlives the registrations; there is no property setter, matching the read-only
    // version properties.
    static const GDBusInterfaceVTable vtable = {OnCall, OnGetProperty, nullptr, {}};
    guint objects[2] = {};
    // Both interfaces go on the one object path clients call, each with this object as the user
    // data the handlers cast back.
    for (int i = 0; i < 2; ++i)
      objects[i] = g_dbus_connection_register_object(
          bus, "/org/freedesktop/portal/desktop", node->interfaces[i], &vtable, this, nullptr,
          nullptr);
    // Claims the portal's well-known name so calls addressed to it reach this connection.
    g_autoptr(GVariant) owned = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // serving_ is set only after the name request has returned, so a call made right after
      // construction finds the portal.
      serving_ = true;
    }
    ready_.notify_all();
    // Runs until the destructor quits the loop; teardown then releases everything in reverse order
    // of setup.
    g_main_loop_run(loop_);
    for (guint object : objects) g_dbus_connection_unregister_object(bus, object);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_dbus_node_info_unref(node);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  // Every property read, on either interface, answers with the one configured version.
  static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar*, GError**, gpointer user) {
    return g_variant_new_uint32(static_cast<StandInPortal*>(user)->version_);
  }

  // Answers with the request's handle, then sends the response to it.
  static void OnCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer user) {
    auto* portal = static_cast<StandInPortal*>(user);
    g_autoptr(GVariant) options = g_variant_get_child_value(parameters, g_variant_n_children(parameters) - 1);
    const gchar* token = "none";
    g_variant_lookup(options, "handle_token", "&s", &token);
    // The handle is the caller's unique name without its leading colon and with dots as
    // underscores, then the token: sender ":1.42" with token "t7" gives ".../request/1_42/t7". A
    // missing token becomes "none".
    std::string caller = sender + 1;
    for (char& c : caller)
      if (c == '.') c = '_';
    const std::string handle = "/org/freedesktop/portal/desktop/request/" + caller + "/" + token;
    {
      std::lock_guard<std::mutex> lock(portal->mutex_);
      g_autofree gchar* text = g_variant_print(parameters, FALSE);
      // Written under the lock, since the test thread reads it through Asked.
      portal->asked_ = std::string(method) + " " + text;
    }
    // Replies with the handle first, then sends Response to the caller alone on that path, with
    // the configured code and the parsed results.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
    GVariant* results = g_variant_parse(G_VARIANT_TYPE_VARDICT, portal->results_.c_str(), nullptr,
                                        nullptr, nullptr);
    g_dbus_connection_emit_signal(bus, sender, handle.c_str(), "org.freedesktop.portal.Request",
                                  "Response", g_variant_new("(u@a{sv})", portal->code_, results),
                                  nullptr);
  }

  // Reported for every version property; the folder case with version 2 shows the runner checks
  // it.
  uint32_t version_;
  // Response code; the tests use 0 for chosen, 1 for cancelled and 2 for a request the portal
  // could not serve.
  uint32_t code_;
  std::string results_;
  std::thread thread_;
  // Set by the serving thread before serving_, so it is in place once the constructor returns.
  GMainLoop* loop_ = nullptr;
  // Guards serving_, failed_ and asked_ between the test thread and the serving thread.
  std::mutex mutex_;
  std::condition_variable ready_;
  bool serving_ = false;
  bool failed_ = false;
  std::string asked_;
};

// A session bus of the test's own, which activates no services.
class DesktopPortal : public ::testing::Test {
 protected:
  // The tests point DBUS_SESSION_BUS_ADDRESS at their own bus, so the previous value is kept to
  // put back in TearDown; mkdtemp fills in the XXXXXX in place, giving each test a fresh folder
  // for the socket and config.
  void SetUp() override {
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (old != nullptr) saved_address_ = old;
    std::string pattern = ::testing::TempDir() + "portal-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // bus_pid_ stays 0 when no bus was started; the daemon forked away, so it is stopped by its
    // printed pid.
    if (bus_pid_ > 0) ::kill(bus_pid_, SIGTERM);
    if (saved_address_.empty())
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
      ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_address_.c_str(), 1);
    // Removes the folder with the socket and config.
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  // Starts the bus; gives its address, also made the session bus's.
  std::string StartBus() {
    const std::string socket = folder_ + "/bus";
    std::ofstream(folder_ + "/bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << socket
        << "</listen><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
    // --fork returns once the daemon runs in the background, and --print-pid=1 writes its pid to
    // stdout, read here through the pipe.
    FILE* started = ::popen(("dbus-daemon --config-file='" + folder_ +
                             "/bus.conf' --fork --print-pid=1")
                                .c_str(),
                            "r");
    EXPECT_NE(started, nullptr);
    if (started == nullptr) return "";
    EXPECT_EQ(std::fscanf(started, "%d", &bus_pid_), 1);
    ::pclose(started);
    const std::string address = "unix:path=" + socket;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return address;
  }

  std::string folder_;
  std::string saved_address_;
  pid_t bus_pid_ = 0;
};

// The same request serves every kind; its filters are Windows masks, which the calls below show
// turned into case-insensitive globs.
PortalFileRequest TextFileRequest(PortalFileRequest::Kind kind) {
  PortalFileRequest request;
  request.kind = kind;
  request.title = "Open";
  request.current_folder = "/tmp";
  request.current_name = "notes.txt";
  request.filters = {{"Text files", {"*.txt"}}, {"All files", {"*.*"}}};
  return request;
}

// First the address names a socket that does not exist, then a real bus on which nothing owns the
// portal name; both choosers report Unavailable either way.
TEST_F(DesktopPortal, WithoutABusOrAPortalItIsUnavailable) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder_ + "/no-bus").c_str(), 1);
  EXPECT_EQ(PortalChooseFile(TextFileRequest(PortalFileRequest::Kind::Open), {}).outcome,
            PortalOutcome::Unavailable);
  EXPECT_EQ(PortalPickColor({}).outcome, PortalOutcome::Unavailable);
  ASSERT_NE(StartBus(), "");
  EXPECT_EQ(PortalChooseFile(TextFileRequest(PortalFileRequest::Kind::Save), {}).outcome,
            PortalOutcome::Unavailable);
  EXPECT_EQ(PortalPickColor({}).outcome, PortalOutcome::Unavailable);
}

TEST_F(DesktopPortal, FileChoosersAskForWhatTheGameWantsAndGiveHostPaths) {
  const std::string address = StartBus();
  ASSERT_NE(address, "");
  struct Case {
    PortalFileRequest::Kind kind;
    uint32_t version;
    uint32_t code;
    const char* results;
    PortalOutcome outcome;
    const char* path;
    std::vector<std::string> asked;  // parts of the call the portal saw
  };
  // The file URI comes back as a host path with escapes decoded, %20 becoming a space. The current
  // folder goes as a byte string (b'/tmp'), the current name as a plain string, and a folder
  // request is an OpenFile with directory set; a version 2 portal is not asked for a folder at
  // all. Code 1 is a cancel, 0 without URIs counts as one, and 2 makes the runner fall back.
  const Case cases[] = {
      {PortalFileRequest::Kind::Open, 3, 0, "{'uris': <['file:///tmp/my%20notes.txt']>}",
       PortalOutcome::Chosen, "/tmp/my notes.txt",
       {"OpenFile ('', 'Open', ", "'filters': <[('Text files', [(uint32 0, '*.[tT][xX][tT]')]), "
        "('All files', [(0, '*')])]>", "'current_folder': <b'/tmp'>"}},
      {PortalFileRequest::Kind::Save, 3, 0, "{'uris': <['file:///tmp/new.txt']>}",
       PortalOutcome::Chosen, "/tmp/new.txt", {"SaveFile (", "'current_name': <'notes.txt'>"}},
      {PortalFileRequest::Kind::Folder, 3, 0, "{'uris': <['file:///home']>}",
       PortalOutcome::Chosen, "/home", {"OpenFile (", "'directory': <true>"}},
      {PortalFileRequest::Kind::Open, 3, 1, "{}", PortalOutcome::Cancelled, "", {"OpenFile"}},
      // Chosen, but nothing given back: as good as cancelled.
      {PortalFileRequest::Kind::Open, 3, 0, "{}", PortalOutcome::Cancelled, "", {"OpenFile"}},
      // The portal could not serve the request: the runner's own chooser.
      {PortalFileRequest::Kind::Open, 3, 2, "{}", PortalOutcome::Unavailable, "", {"OpenFile"}},
      // Too old to choose folders: not even asked.
      {PortalFileRequest::Kind::Folder, 2, 0, "{}", PortalOutcome::Unavailable, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.results);
    StandInPortal portal(address, c.version, c.code, c.results);
    ASSERT_TRUE(portal.Serving());
    int looks = 0;
    const PortalAnswer answer =
        PortalChooseFile(TextFileRequest(c.kind), [&looks] { ++looks; });
    EXPECT_EQ(answer.outcome, c.outcome);
    EXPECT_EQ(answer.path, c.path);
    const std::string asked = portal.Asked();
    EXPECT_EQ(asked.empty(), c.asked.empty()) << asked;
    // Fragments are matched against g_variant_print output, where only the first number of an
    // array carries its uint32 annotation; each must appear somewhere in the call.
    for (const std::string& part : c.asked) EXPECT_NE(asked.find(part), std::string::npos) << asked;
  }
}

// Channels come as doubles from 0 to 1 and are packed with red in the low byte: 1.0 gives 0xFF,
// 0.5 of 255 is 127.5 and gives 0x80 for green, and 0.0 gives 0 for blue.
TEST_F(DesktopPortal, PickedColourHasRedInTheLowByte) {
  const std::string address = StartBus();
  ASSERT_NE(address, "");
  StandInPortal portal(address, 2, 0, "{'color': <(1.0, 0.5, 0.0)>}");
  ASSERT_TRUE(portal.Serving());
  const PortalAnswer answer = PortalPickColor({});
  EXPECT_EQ(answer.outcome, PortalOutcome::Chosen);
  EXPECT_EQ(answer.color, 0x0080FF);
  EXPECT_NE(portal.Asked().find("PickColor ('', "), std::string::npos) << portal.Asked();
}

TEST(PortalGlob, WindowsMasksMatchEitherCase) {
  // "*.*" and "*" both become "*"; each letter becomes a bracket of its two cases, while ?, digits
  // and dots stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"*.*", "*"}, {"*", "*"}, {"*.txt", "*.[tT][xX][tT]"}, {"save?.d1", "[sS][aA][vV][eE]?.[dD]1"}};
  for (const auto& [mask, glob] : cases) EXPECT_EQ(PortalGlob(mask), glob) << mask;
}

}  // namespace
}  // namespace vendrel::platform
