#pragma once
// The data folder a soak run gives tactilon: a copy of a configuration (the demo's, or none),
// with the TUIO output switched on and sent to the soak's listener.

#include <string>

namespace soak {

// Copies `from` (when not empty) into the empty folder `to`, then sets "Enable TUIO 2D Blob",
// "IP" 127.0.0.1 and "Port" in its "settings.xml" (made when missing), keeping every other
// setting. "" on success, else what went wrong.
std::string prepareData(const std::string& from, const std::string& to, int port);

} // namespace soak
