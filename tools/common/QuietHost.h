#pragma once
// The development tools' engine host with no user interface: the engine's own.

#include "SilentHost.h"

namespace toolsupport {

using QuietHost = engine::SilentHost;

}  // namespace toolsupport
