// The remote procedures of the SANE network protocol over one control
// connection. Results are SANE statuses; kConnectionLost when the connection
// failed (Wire().Error() says how). A reply not read to its end closes the
// connection.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sane_protocol.h"
#include "sane_wire.h"

namespace sane {

struct Device {
    std::string name, vendor, model, type;
};

struct OptionDescriptor {
    std::string name, title, desc;
    int32_t type = 0, unit = 0, size = 0, cap = 0;
    int32_t constraint = kNoConstraint;
    int32_t min = 0, max = 0, quant = 0;  // kRange
    std::vector<int32_t> words;          // kWordList
    std::vector<std::string> strings;    // kStringList
    bool Active() const { return (cap & kCapInactive) == 0; }
};

// An option's value as it travels: words for BOOL, INT and FIXED, bytes for STRING.
struct OptionValue {
    std::vector<int32_t> words;
    std::string text;
};

struct Parameters {
    int32_t format = 0, lastFrame = 0, bytesPerLine = 0, pixelsPerLine = 0, lines = 0, depth = 0;
};

// Whether a GET_PARAMETERS reply can describe a page: a line of pixels fits its
// bytes, the line count is known (or -1, unknown). A reply that fails is malformed.
bool ParametersConsistent(const Parameters& p);

// The password in clear, fetched for the moment an authorization needs it.
using PasswordSource = std::string (*)();

// Who the server is told is asking, and where the password comes from should it ask.
struct Credentials {
    std::string user;
    PasswordSource password = nullptr;  // null: no password
};

class Client {
public:
    Wire& Connection() { return wire_; }
    bool Connected() const { return wire_.Connected(); }

    // Connects and sends INIT.
    int32_t Connect(const char* host, uint16_t port, DWORD connectMs, DWORD readMs, const Credentials& who);
    // EXIT, then the connection is closed.
    void Disconnect();

    int32_t GetDevices(std::vector<Device>* devices);
    int32_t Open(const char* device, int32_t* handle);
    int32_t Close(int32_t handle);
    int32_t GetOptions(int32_t handle, std::vector<OptionDescriptor>* options);
    // Get or set option `index`; on set, `info` receives the reply's flags and
    // `value` the value the device took.
    int32_t Control(int32_t handle, int32_t index, int32_t action, const OptionDescriptor& option, OptionValue* value,
                    int32_t* info);
    int32_t GetParameters(int32_t handle, Parameters* p);
    // `port` is the data port to connect to at once.
    int32_t Start(int32_t handle, uint16_t* port);
    int32_t Cancel(int32_t handle);

private:
    // A reply whose `fields` (its words, then its resource into the string)
    // name a resource to authorize: AUTHORIZE, then the reply comes again.
    // False when the connection failed or the resource is not the device's.
    template <class Fields>
    bool ReadReply(Fields fields);
    bool Authorize(const std::string& resource);
    // The length of a device or option list; one no server sends ends the connection.
    bool ReadListLength(int32_t* n);
    // A procedure on a handle whose reply is one word that says nothing.
    int32_t HandleCall(Rpc procedure, int32_t handle);
    int32_t Lost() { return kConnectionLost; }

    Wire wire_;
    Credentials who_;
    std::string device_;  // opened last: the only resource the account is given for
};

// "$MD5$" + hex MD5 of salt and password, as the standard answers a resource
// that carries "$MD5$salt"; false when the platform cannot hash.
bool Md5Answer(const std::string& salt, const std::string& password, std::string* answer);

}  // namespace sane
