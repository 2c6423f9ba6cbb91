/*
 * Walks the list from getifaddrs until one entry passes the test; when the list cannot be had, the
 * answer is false.
 */
#include "engine/platform/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace wb {

bool AnyNetworkInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool up = false;
    for (const ifaddrs* entry = list; entry != nullptr && !up; entry = entry->ifa_next) {
        // getifaddrs can list an interface without an address, so ifa_addr is checked before its
        // family is read.
        if (entry->ifa_addr == nullptr) {
            continue;
        }
        const int family = entry->ifa_addr->sa_family;
        const bool hasAddress = family == AF_INET || family == AF_INET6;
        up = hasAddress && (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0;
    }
    freeifaddrs(list);
    return up;
}

}  // namespace wb
