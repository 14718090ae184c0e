/*
 * Each call queues its request in the Wire, puts a ReplyScope on the stack, sends, then reads the
 * reply field by field in wire order. Replies carry no overall length, so the parser must consume
 * exactly what the server wrote; a path that returns before Done() drops the connection. Open,
 * Control and Start read through ReadReply, because those replies can name a resource that needs
 * an account first. Open also records the device name that Authorize later checks. Calls share one
 * connection and one buffer, so each exchange has to finish before the next begins.
 */
#include "sane_client.h"

#include <wincrypt.h>

#include <cstdio>

namespace sane {
namespace {

// Ends the connection when the reply under way is not read to its end (a
// malformed reply, a refused one, an exception on the way): the next request
// must not take its rest for its own reply.
class ReplyScope {
public:
    explicit ReplyScope(Wire& wire) : wire_(wire) {}
    // An exchange that has already closed the connection keeps its own error text. Fail builds a
    // string and can throw, and an exception leaving a destructor ends the process, hence the
    // fallback to Close.
    ~ReplyScope() {
        if (done_ || !wire_.Connected()) return;
        try {
            wire_.Fail("the server sent a malformed reply");
        } catch (...) {
            wire_.Close();
        }
    }
    ReplyScope(const ReplyScope&) = delete;
    ReplyScope& operator=(const ReplyScope&) = delete;
    void Done() { done_ = true; }

private:
    Wire& wire_;
    bool done_ = false;
};

// The type comes from the reply, not from the caller's descriptor. Word arrays are charged to the
// reply's bound before memory is reserved, and again as they are read: 1000 words cost 4000 bytes
// twice, plus 4 for the length.
bool ReadValue(Wire& w, int32_t type, OptionValue* value) {
    int32_t n = 0;
    if (!w.Word(&n) || n < 0 || n > (1 << 20)) return false;
    if (type != kString && !w.Spend(static_cast<size_t>(n) * sizeof(int32_t))) return false;
    if (type == kButton || type == kGroup) return true;  // an array of no elements: its length only
    if (type == kString) {
        value->text.assign(static_cast<size_t>(n), '\0');
        if (n > 0 && !w.Bytes(reinterpret_cast<uint8_t*>(&value->text[0]), static_cast<size_t>(n))) return false;
        // The text ends at its first NUL although the padding was read: 8 bytes holding "A4" and
        // six NULs become a string of 2 characters.
        size_t end = value->text.find('\0');
        if (end != std::string::npos) value->text.resize(end);
        return true;
    }
    value->words.assign(static_cast<size_t>(n), 0);
    for (int32_t& v : value->words)
        if (!w.Word(&v)) return false;
    return true;
}

// The length written here has to agree with the size that Control sends just before it. With size
// 5, the text "Letter" goes out as "Lett" and a NUL.
void PutValue(Wire& w, const OptionDescriptor& o, const OptionValue& value) {
    if (o.type == kButton || o.type == kGroup) {
        w.PutWord(0);  // the empty array still travels
        return;
    }
    if (o.type == kString) {
        // Always the descriptor's size, terminated within it.
        size_t size = static_cast<size_t>(o.size > 0 ? o.size : 1);
        std::string bytes = value.text.substr(0, size - 1);
        bytes.resize(size, '\0');
        w.PutWord(static_cast<int32_t>(size));
        w.PutBytes(bytes.data(), bytes.size());  // characters travel one byte each
        return;
    }
    size_t count = static_cast<size_t>(o.size) / 4;
    w.PutWord(static_cast<int32_t>(count));
    // Missing words are filled with zero and surplus ones dropped: size 8 with the single value 7
    // sends 7, 0.
    for (size_t i = 0; i < count; ++i) w.PutWord(i < value.words.size() ? value.words[i] : 0);
}

bool ReadDescriptor(Wire& w, OptionDescriptor* o) {
    // Charges the memory the descriptor itself takes, so a long list of nearly empty ones still
    // counts against the reply's bound.
    if (!w.Spend(sizeof *o)) return false;
    if (!w.String(&o->name) || !w.String(&o->title) || !w.String(&o->desc)) return false;
    int32_t constraint = 0;
    if (!w.Word(&o->type) || !w.Word(&o->unit) || !w.Word(&o->size) || !w.Word(&o->cap) || !w.Word(&constraint))
        return false;
    o->constraint = constraint;
    switch (constraint) {
        // A range travels as a pointer: a null marker, then the three words only if it is not
        // null. A null range turns into no constraint, so callers never take the default zeros for
        // real limits.
        case kRange: {
            int32_t isNull = 0;
            if (!w.Word(&isNull)) return false;
            if (isNull) {
                o->constraint = kNoConstraint;
                return true;
            }
            return w.Word(&o->min) && w.Word(&o->max) && w.Word(&o->quant);
        }
        case kWordList: {
            int32_t n = 0;
            if (!w.Word(&n) || n < 0 || n > 65536 || !w.Spend(static_cast<size_t>(n) * sizeof(int32_t))) return false;
            o->words.assign(static_cast<size_t>(n), 0);
            for (int32_t& v : o->words)
                if (!w.Word(&v)) return false;
            // The first word of a SANE word list is its length.
            if (!o->words.empty()) o->words.erase(o->words.begin());
            return true;
        }
        case kStringList: {
            int32_t n = 0;
            if (!w.Word(&n) || n < 0 || n > 65536) return false;
            for (int32_t i = 0; i < n; ++i) {
                std::string s;
                if (!w.String(&s)) return false;
                // Only an empty last entry is the terminator; an empty string earlier in the list
                // is a real entry and stays.
                if (i + 1 < n || !s.empty()) o->strings.push_back(s);  // the list ends with a null string
            }
            return true;
        }
        default: return true;
    }
}

}  // namespace

// `fields` may run twice: first on the reply that names the resource, then on the one that follows
// AUTHORIZE. It must therefore overwrite whatever it stored the first time, or start it afresh.
template <class Fields>
bool Client::ReadReply(Fields fields) {
    std::string resource;
    if (!fields(&resource)) return false;
    if (resource.empty()) return true;
    // Answered once: the reply after AUTHORIZE stands, whatever it names.
    std::string again;
    return Authorize(resource) && fields(&again);
}

bool Client::ReadListLength(int32_t* n) {
    if (!wire_.Word(n)) return false;
    // The limit holds before the callers loop over the count, so a negative or huge length never
    // drives a loop.
    if (*n < 0 || *n > 4096) return wire_.Fail("the server sent a list of " + std::to_string(*n) + " entries");
    return true;
}

int32_t Client::HandleCall(Rpc procedure, int32_t handle) {
    wire_.PutWord(procedure);
    wire_.PutWord(handle);
    ReplyScope reply(wire_);
    int32_t dummy = 0;
    // The word carries no result but has to be read, or the next call would take it for its
    // status.
    if (!wire_.Send() || !wire_.Word(&dummy)) return Lost();
    reply.Done();
    return kGood;
}

int32_t Client::Connect(const char* host, uint16_t port, DWORD connectMs, DWORD readMs, const Credentials& who) {
    // Kept for the whole connection, since a later Open, Control or Start may need it in
    // Authorize.
    who_ = who;
    if (!wire_.Connect(host, port, connectMs, readMs)) return Lost();
    wire_.PutWord(kInit);
    wire_.PutWord(kVersionCode);
    wire_.PutString(who.user.empty() ? nullptr : who.user.c_str());
    ReplyScope reply(wire_);
    int32_t status = 0, version = 0;
    if (!wire_.Send() || !wire_.Word(&status) || !wire_.Word(&version)) return Lost();
    reply.Done();
    // A refused INIT was still read in full, so the caller gets the server's own status rather
    // than kConnectionLost, with the connection closed.
    if (status != kGood) wire_.Close();
    return status;
}

void Client::Disconnect() {
    if (wire_.Connected()) {
        wire_.PutWord(kExit);
        wire_.Send();  // no reply comes
    }
    wire_.Close();
}

int32_t Client::GetDevices(std::vector<Device>* devices) {
    devices->clear();
    wire_.PutWord(kGetDevices);
    ReplyScope reply(wire_);
    int32_t status = 0, n = 0;
    // The list is read whatever the status says, because it travels either way. After
    // kConnectionLost the vector may hold the devices read so far.
    if (!wire_.Send() || !wire_.Word(&status) || !ReadListLength(&n)) return Lost();
    for (int32_t i = 0; i < n; ++i) {
        int32_t isNull = 0;
        if (!wire_.Word(&isNull)) return Lost();
        if (isNull) continue;  // the list ends with a null pointer
        Device d;
        if (!wire_.Spend(sizeof d) || !wire_.String(&d.name) || !wire_.String(&d.vendor) || !wire_.String(&d.model) ||
            !wire_.String(&d.type))
            return Lost();
        devices->push_back(d);
    }
    reply.Done();
    return status;
}

// Runs in the middle of another call's reply. Its Send restarts the time-out and the size count,
// and its one-word answer must be consumed here so that the repeated reply comes next. For
// "test:0$MD5$ab12" the name is "test:0" and the salt "ab12"; the device "test:0:1" would only
// match "test" or its full name.
bool Client::Authorize(const std::string& resource) {
    // Only the salted hash travels: without the marker the server gets no password.
    size_t marker = resource.find(kMd5Marker);
    std::string name = resource.substr(0, marker), answer;
    // The account is the device's: saned names it by its backend (the name up
    // to the first colon, as saned.users does) or whole. A server that asks
    // on behalf of anything else gets nothing, and the exchange ends here.
    if (name.empty() || (name != device_ && name != device_.substr(0, device_.find(':'))))
        return wire_.Fail("the server asked for an account for \"" + name + "\", not for the device " + device_);
    if (marker != std::string::npos && who_.password) {
        std::string password = who_.password();
        // The offset skips the marker's five characters, as sizeof also counts the terminator. If
        // hashing fails, or there is no marker or password source, AUTHORIZE still goes out with
        // an empty answer.
        if (!Md5Answer(resource.substr(marker + sizeof kMd5Marker - 1), password, &answer)) answer.clear();
        SecureZeroMemory(&password[0], password.size());
    }
    wire_.PutWord(kAuthorize);
    wire_.PutString(name.c_str());
    wire_.PutString(who_.user.c_str());
    wire_.PutString(answer.c_str());
    SecureZeroMemory(&answer[0], answer.size());
    int32_t dummy = 0;
    return wire_.Send() && wire_.Word(&dummy);
}

int32_t Client::Open(const char* device, int32_t* handle) {
    // Set before the request goes out, since the reply to this very call may already ask for
    // authorization.
    device_ = device;
    wire_.PutWord(kOpen);
    wire_.PutString(device);
    ReplyScope reply(wire_);
    int32_t status = 0;
    auto fields = [&](std::string* resource) {
        // The handle is stored on both passes, so the one after AUTHORIZE wins; it means something
        // only when the result is kGood.
        return wire_.Word(&status) && wire_.Word(handle) && wire_.String(resource);
    };
    if (!wire_.Send() || !ReadReply(fields)) return Lost();
    reply.Done();
    return status;
}

int32_t Client::Close(int32_t handle) { return HandleCall(kClose, handle); }

int32_t Client::GetOptions(int32_t handle, std::vector<OptionDescriptor>* options) {
    options->clear();
    wire_.PutWord(kGetOptionDescriptors);
    wire_.PutWord(handle);
    ReplyScope reply(wire_);
    int32_t n = 0;
    // This reply has no status word, so a list read to its end counts as kGood.
    if (!wire_.Send() || !ReadListLength(&n)) return Lost();
    for (int32_t i = 0; i < n; ++i) {
        int32_t isNull = 0;
        OptionDescriptor o;
        if (!wire_.Word(&isNull)) return Lost();
        if (!isNull && !ReadDescriptor(wire_, &o)) return Lost();
        // The position in the vector is the option number that Control expects, so entries must
        // not be skipped or reordered.
        options->push_back(o);  // a null descriptor keeps its index
    }
    reply.Done();
    return kGood;
}

// A value array of the descriptor's size is sent for every action, reads included, so `value` must
// not be null; `info` may be.
int32_t Client::Control(int32_t handle, int32_t index, int32_t action, const OptionDescriptor& option,
                        OptionValue* value, int32_t* info) {
    wire_.PutWord(kControlOption);
    wire_.PutWord(handle);
    wire_.PutWord(index);
    wire_.PutWord(action);
    wire_.PutWord(option.type);
    wire_.PutWord(option.size);
    PutValue(wire_, option, *value);
    ReplyScope reply(wire_);
    int32_t status = 0, flags = 0;
    OptionValue got;
    auto fields = [&](std::string* resource) {
        int32_t type = 0, size = 0;
        got = OptionValue();  // nothing of a reply before AUTHORIZE
        return wire_.Word(&status) && wire_.Word(&flags) && wire_.Word(&type) && wire_.Word(&size) &&
               ReadValue(wire_, type, &got) && wire_.String(resource);
    };
    if (!wire_.Send() || !ReadReply(fields)) return Lost();
    reply.Done();
    if (info) *info = flags;
    // On a refusal the caller's value stays as it was, while `info` still receives the flags.
    if (status == kGood) *value = got;
    return status;
}

int32_t Client::GetParameters(int32_t handle, Parameters* p) {
    wire_.PutWord(kGetParameters);
    wire_.PutWord(handle);
    ReplyScope reply(wire_);
    int32_t status = 0;
    // The words go straight into `p`, whatever the status, and are not judged here;
    // ParametersConsistent does that.
    if (!wire_.Send() || !wire_.Word(&status) || !wire_.Word(&p->format) || !wire_.Word(&p->lastFrame) ||
        !wire_.Word(&p->bytesPerLine) || !wire_.Word(&p->pixelsPerLine) || !wire_.Word(&p->lines) ||
        !wire_.Word(&p->depth))
        return Lost();
    reply.Done();
    return status;
}

bool ParametersConsistent(const Parameters& p) {
    if (p.pixelsPerLine <= 0 || p.bytesPerLine <= 0 || p.depth <= 0 || p.depth > 16 || p.lines < -1) return false;
    // Rounds up to whole bytes: 2550 pixels of 1 bit need (2550 + 7) / 8 = 319. The 64-bit product
    // cannot overflow even with the largest width at 16 bits. This is a lower bound for one sample
    // per pixel, so padded lines and interleaved colour pass as well.
    int64_t lineBytes = (static_cast<int64_t>(p.pixelsPerLine) * p.depth + 7) / 8;
    return p.bytesPerLine >= lineBytes;
}

int32_t Client::Start(int32_t handle, uint16_t* port) {
    wire_.PutWord(kStart);
    wire_.PutWord(handle);
    ReplyScope reply(wire_);
    int32_t status = 0, dataPort = 0;
    auto fields = [&](std::string* resource) {
        int32_t byteOrder = 0;
        // The byte order word is read to get past it to the resource string.
        return wire_.Word(&status) && wire_.Word(&dataPort) && wire_.Word(&byteOrder) && wire_.String(resource);
    };
    if (!wire_.Send() || !ReadReply(fields)) return Lost();
    // The check comes before the narrowing cast, which would turn 70000 into 4464. Leaving before
    // Done() also closes the control connection.
    if (status == kGood && (dataPort <= 0 || dataPort > 65535)) return Lost();
    reply.Done();
    *port = static_cast<uint16_t>(dataPort);
    return status;
}

int32_t Client::Cancel(int32_t handle) { return HandleCall(kCancel, handle); }

// The salt goes first, then the password. `answer` is written only on success: the marker plus 32
// hex digits, 37 characters in all.
bool Md5Answer(const std::string& salt, const std::string& password, std::string* answer) {
    HCRYPTPROV provider = 0;
    // CRYPT_VERIFYCONTEXT asks for a temporary context, so the user needs no stored key container.
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return false;
    HCRYPTHASH hash = 0;
    bool ok = false;
    if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
        std::string input = salt + password;
        BYTE digest[16];
        DWORD n = sizeof digest;
        if (CryptHashData(hash, reinterpret_cast<const BYTE*>(input.data()), static_cast<DWORD>(input.size()), 0) &&
            CryptGetHashParam(hash, HP_HASHVAL, digest, &n, 0) && n == sizeof digest) {
            char hex[33];
            // Each write puts two digits and a terminator that the next one overwrites; the last
            // terminator lands in hex[32].
            for (int i = 0; i < 16; ++i) snprintf(hex + 2 * i, 3, "%02x", digest[i]);
            *answer = std::string(kMd5Marker) + hex;
            ok = true;
        }
        // Wiped on the failure path too, because the joined string holds the password in clear.
        SecureZeroMemory(&input[0], input.size());
        CryptDestroyHash(hash);
    }
    CryptReleaseContext(provider, 0);
    return ok;
}

}  // namespace sane
