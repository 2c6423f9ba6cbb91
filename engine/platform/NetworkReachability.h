#pragma once

namespace wb {

/// True when a network interface other than loopback is up and has an address: the desktop's answer to
/// "could the internet be reachable". Cheap enough to ask once a frame (one system call).
bool AnyNetworkInterfaceUp();

}  // namespace wb
