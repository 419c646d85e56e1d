#pragma once

#include <string>

namespace serial {

// The display name of a port row: "[" tag "] " label. A device whose
// description contains "PROLIFIC USB-TO-SERIAL" (compared upper-cased) is an
// adapter of the kind used with the ZK-7: tag "USB", label
// "ZK-7 Series - #<k>\t(COM<n>)", k counting such adapters from 1 (the
// counter is incremented before use). Any other device: the description as
// it is, and "COM<n>".
std::string MakeDisplayName(unsigned number, const std::string& description, int& adapterCounter);

} // namespace serial
