/*
 * Compares the port count of a fresh discovery with the table's row count, without rebuilding the
 * rows.
 */
#include "serial/PortsChanged.h"

#include "serial/DiscoverPorts.h"
#include "serial/PortTable.h"

namespace serial {

bool PortsChanged() {
    std::vector<unsigned> numbers;
    std::vector<std::string> descriptions;
    DiscoverPorts(numbers, descriptions);
    return numbers.size() != static_cast<std::size_t>(GetPortTable().Count());
}

} // namespace serial
