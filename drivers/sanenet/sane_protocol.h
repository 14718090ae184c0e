// Numbers of the SANE network protocol (SANE standard, "Network Protocol"):
// remote procedure codes, statuses, value types and flags, as they travel.
#pragma once
#include <cstdint>

namespace sane {

// Version 1.0, network protocol build 3, as the INIT request announces it.
constexpr int32_t kVersionCode = (1 << 24) | (0 << 16) | 3;
constexpr uint16_t kDefaultPort = 6566;

enum Rpc : int32_t {
    kInit = 0,
    kGetDevices = 1,
    kOpen = 2,
    kClose = 3,
    kGetOptionDescriptors = 4,
    kControlOption = 5,
    kGetParameters = 6,
    kStart = 7,
    kCancel = 8,
    kAuthorize = 9,
    kExit = 10,
};

enum Status : int32_t {
    kGood = 0,
    kUnsupported = 1,
    kCancelled = 2,
    kDeviceBusy = 3,
    kInval = 4,
    kEof = 5,
    kJammed = 6,
    kNoDocs = 7,
    kCoverOpen = 8,
    kIoError = 9,
    kNoMem = 10,
    kAccessDenied = 11,
    // Not SANE's: the connection failed, timed out or broke.
    kConnectionLost = -1,
};

enum ValueType : int32_t { kBool = 0, kInt = 1, kFixed = 2, kString = 3, kButton = 4, kGroup = 5 };
enum Constraint : int32_t { kNoConstraint = 0, kRange = 1, kWordList = 2, kStringList = 3 };
enum Action : int32_t { kGetValue = 0, kSetValue = 1, kSetAuto = 2 };

constexpr int32_t kCapSoftSelect = 1;
constexpr int32_t kCapInactive = 32;
constexpr int32_t kInfoInexact = 1;
constexpr int32_t kFrameGray = 0;
constexpr int32_t kFixedOne = 1 << 16;  // SANE_Fixed: 16 fraction bits

// A data stream record of this length ends the page; one status byte follows.
constexpr uint32_t kEndOfData = 0xFFFFFFFFu;

// The marker that asks for an MD5-hashed password, followed by the salt.
constexpr const char kMd5Marker[] = "$MD5$";

}  // namespace sane
