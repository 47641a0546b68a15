// libpemba.so as clients see it: registration entries, creation by class id, the unload check,
// and the click-to-call datagram.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include "pemba/icwebobj.h"
#include "platform/com/class_objects.h"
#include "platform/com/connection_points.h"
#include "platform/reg_file.h"
#include "platform/text_encoding.h"
#include "support/child_process.h"
#include "support/pemba_module.h"

namespace orvane::pemba {
namespace {

using namespace platform::com;

// This is the key of the tested class under the classes root. Its GUID is the one CLSID_CWebObj
// resolves through, as the missing-library case shows.
constexpr char kClassKey[] = "CLSID\\{9C5A25E1-9815-4CFF-96DA-9D788A09FFF4}";

// Every key of the hive file with its values as "name=text" (default value: "@=text").
std::map<std::string, std::vector<std::string>> hiveContents(const std::filesystem::path& file) {
    // The .reg text is read into a hive rooted at HKEY_CLASSES_ROOT. A parse failure is recorded
    // as a test failure, but whatever was parsed is still returned.
    platform::RegHive hive;
    hive.rootName = "HKEY_CLASSES_ROOT";
    const auto parsed = platform::parseRegText(test::readFile(file), hive, false);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    std::map<std::string, std::vector<std::string>> contents;
    for (const auto& [lower, key] : hive.keys) {
        // contents[key.path] creates an empty list even for a key without values, so the exact map
        // comparison also catches extra or missing keys.
        auto& values = contents[key.path];
        for (const auto& [lower_name, named] : key.values) {
            const auto& [name, value] = named;
            // Each value's raw data is decoded from UTF-16LE to UTF-8, and the unnamed default
            // value is shown as "@".
            values.push_back((name.empty() ? "@" : name) + "=" +
                             platform::utf16ToUtf8(platform::fromUtf16LeBytes(value.data)));
        }
    }
    return contents;
}

class PembaModuleTest : public ::testing::Test {
  protected:
    // Declared before module_, so it is constructed before module_ and destroyed after it.
    test::TemporaryConfig config_;
    test::PembaModule module_{PEMBA_LIBRARY};

    // Builds a ComLibraries that resolves class ids through the per-user classes-root registry
    // store.
    ComLibraries libraries() {
        return ComLibraries(platform::RegistryStore::forUser(platform::Hive::ClassesRoot));
    }
};

TEST_F(PembaModuleTest, RegistrationWritesExactlyTheClassEntriesWithTheRealModulePath) {
    ASSERT_EQ(module_.registerServer(), S_OK);
    const std::string real_path = std::filesystem::canonical(PEMBA_LIBRARY).string();
    // The hive must equal this map exactly. The parent CLSID key has no values, and InprocServer32
    // holds the canonical library path with apartment threading.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Pemba.CWebObj.1", {"@=CWebObj Class"}},
        {"Pemba.CWebObj.1\\CLSID", {"@={9C5A25E1-9815-4CFF-96DA-9D788A09FFF4}"}},
        {"Pemba.CWebObj", {"@=CWebObj Class"}},
        {"Pemba.CWebObj\\CLSID", {"@={9C5A25E1-9815-4CFF-96DA-9D788A09FFF4}"}},
        {"Pemba.CWebObj\\CurVer", {"@=Pemba.CWebObj.1"}},
        {"CLSID", {}},
        {kClassKey, {"@=CWebObj Class"}},
        {std::string(kClassKey) + "\\ProgID", {"@=Pemba.CWebObj.1"}},
        {std::string(kClassKey) + "\\VersionIndependentProgID", {"@=Pemba.CWebObj"}},
        {std::string(kClassKey) + "\\Programmable", {}},
        {std::string(kClassKey) + "\\InprocServer32",
         {"@=" + real_path, "ThreadingModel=Apartment"}},
        {std::string(kClassKey) + "\\TypeLib", {"@={5D1BAF00-F374-4C8E-A5B2-7FEC749C8ED4}"}},
    };
    EXPECT_EQ(hiveContents(config_.classesRootFile()), expected);
}

TEST_F(PembaModuleTest, RegistrationReplacesTheClassKeyAndUnregistrationKeepsOthers) {
    auto registry = platform::RegistryStore::forUser(platform::Hive::ClassesRoot);
    // Another class, and a stale entry of ours from an older installation.
    ASSERT_TRUE(
        registry.createKey("CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32"));
    ASSERT_TRUE(registry.createKey(std::string(kClassKey) + "\\LocalServer32"));
    ASSERT_TRUE(registry.createKey("txtfile"));

    ASSERT_EQ(module_.registerServer(), S_OK);
    // Registration replaces the whole class key, so the seeded LocalServer32 under it is gone.
    EXPECT_FALSE(registry.keyExists(std::string(kClassKey) + "\\LocalServer32"));
    ASSERT_EQ(module_.registerServer(), S_OK) << "registering twice is harmless";

    ASSERT_EQ(module_.unregisterServer(), S_OK);
    // Unregistration removes our ProgIDs and class key but leaves the shared CLSID parent and
    // every seeded key.
    const std::map<std::string, std::vector<std::string>> left = {
        {"CLSID", {}},
        {"CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", {}},
        {"txtfile", {}},
    };
    EXPECT_EQ(hiveContents(config_.classesRootFile()), left);
    EXPECT_EQ(module_.unregisterServer(), S_OK) << "unregistering twice is harmless";
}

TEST_F(PembaModuleTest, CreatesTheObjectByClassId) {
    ASSERT_EQ(module_.registerServer(), S_OK);
    auto classes = libraries();
    ComPtr<ICWebObj> object;
    // Creation resolves the class id through the registry just written, loads the library and asks
    // for ICWebObj.
    ASSERT_EQ(classes.CreateInstance(CLSID_CWebObj, IID_ICWebObj, object.put()), S_OK);
    ASSERT_TRUE(object);
    ComPtr<IDispatch> dispatch;
    EXPECT_EQ(object->QueryInterface(IID_IDispatch, dispatch.put()), S_OK);
    ComPtr<IUnknown> other;
    // A library id is not an interface of the object, so creation fails and leaves the out pointer
    // empty.
    EXPECT_EQ(classes.CreateInstance(CLSID_CWebObj, LIBID_PEMBALib, other.put()), E_NOINTERFACE);
    EXPECT_FALSE(other);
    EXPECT_EQ(classes.loadedCount(), 1u);
    object.reset();
    dispatch.reset();
    // Both references are released first, so FreeUnusedLibraries finds the library idle and
    // unloads it, and the count drops to 0.
    classes.FreeUnusedLibraries();
    EXPECT_EQ(classes.loadedCount(), 0u);
}

TEST_F(PembaModuleTest, CreationFailsClearlyForUnregisteredOrMissingLibraries) {
    auto classes = libraries();
    ComPtr<IUnknown> object;
    // Before any registration the class id is unknown to the registry.
    EXPECT_EQ(classes.CreateInstance(CLSID_CWebObj, IID_IUnknown, object.put()),
              REGDB_E_CLASSNOTREG);
    auto registry = platform::RegistryStore::forUser(platform::Hive::ClassesRoot);
    const std::string server = std::string(kClassKey) + "\\InprocServer32";
    // This class key is registered, but its InprocServer32 names a file that does not exist, so
    // loading fails.
    ASSERT_TRUE(registry.createKey(server));
    ASSERT_TRUE(registry.setValue(server, "", platform::RegValue::string("/nonexistent/libx.so")));
    EXPECT_EQ(classes.CreateInstance(CLSID_CWebObj, IID_IUnknown, object.put()), CO_E_DLLNOTFOUND);

    const CLSID other = MakeGuid("{11111111-2222-3333-4444-555555555555}");
    // The module's class-object entry refuses any other class id and leaves the out pointer empty.
    EXPECT_EQ(module_.getClassObject(&other, &IID_IClassFactory, object.put()),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(object);
}

TEST_F(PembaModuleTest, CannotUnloadWhileAnObjectOrLockLives) {
    // canUnloadNow stays S_FALSE while a factory, an object or a server lock is alive. The lock is
    // released through a second factory because the first one is already gone.
    ASSERT_EQ(module_.canUnloadNow(), S_OK);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(module_.getClassObject(&CLSID_CWebObj, &IID_IClassFactory, factory.put()), S_OK);
    EXPECT_EQ(module_.canUnloadNow(), S_FALSE) << "a live factory";
    ComPtr<ICWebObj> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICWebObj, object.put()), S_OK);
    ASSERT_EQ(factory->LockServer(true), S_OK);
    factory.reset();
    EXPECT_EQ(module_.canUnloadNow(), S_FALSE) << "a live object and a lock";
    object.reset();
    EXPECT_EQ(module_.canUnloadNow(), S_FALSE) << "a lock";
    ASSERT_EQ(module_.getClassObject(&CLSID_CWebObj, &IID_IClassFactory, factory.put()), S_OK);
    ASSERT_EQ(factory->LockServer(false), S_OK);
    factory.reset();
    EXPECT_EQ(module_.canUnloadNow(), S_OK);
}

TEST_F(PembaModuleTest, FactoryRefusesAggregation) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(module_.getClassObject(&CLSID_CWebObj, &IID_IClassFactory, factory.put()), S_OK);
    ComPtr<IUnknown> object;
    // Passing a non-null outer unknown asks for aggregation, which the factory refuses.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.get()), IID_IUnknown,
                                      object.put()),
              CLASS_E_NOAGGREGATION);
}

// Receives on the softphone's control address.
class ControlSocket {
  public:
    ControlSocket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(65123);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~ControlSocket() { ::close(fd_); }
    bool bound() const { return bound_; }

    struct Datagram {
        std::string bytes;
        std::string source_address;
        uint16_t source_port = 0;
    };
    // Waits up to timeout_ms for one datagram. A timeout, a poll error or a recvfrom error all
    // give nullopt.
    std::optional<Datagram> receive(int timeout_ms) {
        pollfd watched{fd_, POLLIN, 0};
        if (::poll(&watched, 1, timeout_ms) <= 0) {
            return std::nullopt;
        }
        // A datagram longer than 1024 bytes is cut to fit, as recvfrom does on datagram sockets.
        char buffer[1024];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n =
            ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0) {
            return std::nullopt;
        }
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        // The length comes from n, not from a terminator, so embedded zeros are kept. The sender's
        // port is converted back to host order.
        return Datagram{std::string(buffer, size_t(n)), text, ntohs(from.sin_port)};
    }

  private:
    int fd_;
    bool bound_ = false;
};

// One Call input, with the HRESULT expected and whether a datagram should reach the control port.
struct CallCase {
    const char* name;
    std::string number;
    HRESULT result;
    bool sent;
};

TEST_F(PembaModuleTest, CallSendsTheNumberAloneFromPort65001ToTheControlPort) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(module_.getClassObject(&CLSID_CWebObj, &IID_IClassFactory, factory.put()), S_OK);
    ComPtr<ICWebObj> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICWebObj, object.put()), S_OK);
    // The embedded-zero string is 8 bytes, of which only "555" is sent. 199 bytes pass and 200
    // fail. The last case is 99 + 2 + 99 = 200 UTF-8 bytes for 199 characters and fails, so the
    // limit counts bytes.
    const CallCase cases[] = {
        {"ten digits", "0123456789", S_OK, true},
        {"empty", "", S_OK, true},
        {"text after an embedded zero is dropped",
         std::string("555\0"
                     "0100",
                     8),
         S_OK, true},
        {"international with letters kept", "+44 (20) 7946-0958#", S_OK, true},
        {"199 bytes fit", std::string(199, '7'), S_OK, true},
        {"200 bytes do not", std::string(200, '7'), E_INVALIDARG, false},
        {"multi-byte text counted in bytes",
         std::string(99, '1') + "\xC3\xA9" + std::string(99, '2'), E_INVALIDARG, false},
    };
    // Binds the control port, then for each case calls and waits 2000 ms when a datagram is due,
    // or 200 ms to confirm that none comes.
    auto run = [&] {
        ControlSocket control;
        ASSERT_TRUE(control.bound()) << "127.0.0.1:65123 is in use";
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const Bstr number = Bstr::fromUtf8(c.number);
            EXPECT_EQ(object->Call(number.get()), c.result);
            const auto datagram = control.receive(c.sent ? 2000 : 200);
            ASSERT_EQ(datagram.has_value(), c.sent);
            if (datagram) {
                EXPECT_EQ(datagram->bytes, c.number.substr(0, c.number.find('\0')))
                    << "no terminator, no framing";
                EXPECT_EQ(datagram->source_address, "127.0.0.1");
                EXPECT_EQ(datagram->source_port, 65001);
            }
        }
    };
    // The cases first run in a private network namespace. If none can be made, they run on the
    // host's loopback, but only when port 65123 is free.
    if (!test::RunInPrivateNetwork(run)) {
        // Without the right to make a namespace, the machine's own loopback serves.
        ControlSocket probe;
        if (!probe.bound()) {
            GTEST_SKIP() << "no network namespace (needs root) and 127.0.0.1:65123 is in use";
        }
        run();
    }
}

TEST_F(PembaModuleTest, LinkHandlerRegistersDialsAndUnregisters) {
    // Registration through the link handler writes the canonical library path as the in-process
    // server.
    EXPECT_EQ(test::RunCommand({PEMBA_CALL, "--register", PEMBA_LIBRARY}), 0);
    auto classes = libraries();
    EXPECT_EQ(classes.InprocServerPath(CLSID_CWebObj), std::filesystem::canonical(PEMBA_LIBRARY));
    // The exit code is 2 both with no argument and with a link that holds no number.
    EXPECT_EQ(test::RunCommand({PEMBA_CALL}), 2);
    EXPECT_EQ(test::RunCommand({PEMBA_CALL, "tel:"}), 2);

    auto dial = [] {
        ControlSocket control;
        ASSERT_TRUE(control.bound()) << "127.0.0.1:65123 is in use";
        // A program started here shares this thread's network.
        EXPECT_EQ(test::RunCommand({PEMBA_CALL, "tel:+1-800-555-0100"}), 0);
        const auto datagram = control.receive(2000);
        ASSERT_TRUE(datagram);
        // The link's separators are gone, and the number is sent alone from port 65001.
        EXPECT_EQ(datagram->bytes, "+18005550100");
        EXPECT_EQ(datagram->source_port, 65001);
    };
    // With no namespace and the port taken, dialing is skipped, while the register and unregister
    // checks still run.
    if (!test::RunInPrivateNetwork(dial)) {
        ControlSocket probe;
        if (probe.bound()) {
            dial();
        }
    }

    EXPECT_EQ(test::RunCommand({PEMBA_CALL, "--unregister", PEMBA_LIBRARY}), 0);
    // After unregistration no in-process server path is found for the class.
    EXPECT_FALSE(classes.InprocServerPath(CLSID_CWebObj));
}

TEST_F(PembaModuleTest, EventsAreNeverConnected) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(module_.getClassObject(&CLSID_CWebObj, &IID_IClassFactory, factory.put()), S_OK);
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IConnectionPointContainer, container.put()),
              S_OK);
    // point starts non-null, holding its own address, so the check below sees FindConnectionPoint
    // clear it on failure.
    IConnectionPoint* point = reinterpret_cast<IConnectionPoint*>(&point);
    EXPECT_EQ(container->FindConnectionPoint(DIID__ICWebObjEvents, &point), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point, nullptr);
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(
        container->EnumConnectionPoints(reinterpret_cast<IEnumConnectionPoints**>(points.put())),
        S_OK);
    // fetched starts at 7, so a zero afterwards shows that Next wrote it. S_FALSE means fewer
    // elements were returned than were asked for.
    ULONG fetched = 7;
    EXPECT_EQ(points->Next(1, &point, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    factory.reset();
    container.reset();
    EXPECT_EQ(module_.canUnloadNow(), S_FALSE) << "the enumerator keeps the library";
    // Releasing the enumerator drops the last reference into the library, so unloading is allowed
    // again.
    points.reset();
    EXPECT_EQ(module_.canUnloadNow(), S_OK);
}

}  // namespace
}  // namespace orvane::pemba
