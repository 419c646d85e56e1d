#pragma once

namespace serial {

// Runs port discovery and tells whether the number of ports found differs
// from the port table's row count. Only the count is compared: a port
// replaced by another between two calls is no change. A failed discovery
// counts as 0 ports.
bool PortsChanged();

} // namespace serial
