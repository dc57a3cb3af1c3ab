/*
 * Splits an editor's address into host and port by its brackets and colons alone; the host is
 * neither resolved nor checked for form. The defaults are written first and replaced only once the
 * port text has passed, so a failed call leaves both outputs at their defaults.
 */
#include "sync/editor_address.h"

#include "sync/protocol.h"

namespace synctrack {

namespace {

bool ParsePort(const std::string& text, uint16_t* port) {
    // Five digits keep the value at 99999 or less, so it cannot overflow before the range check.
    // Leading zeros count as digits: 00080 gives 80, 000080 is refused.
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

bool ParseEditorAddress(const std::string& text, std::string* host, uint16_t* port, std::string* error) {
    *host = "127.0.0.1";
    *port = kDefaultEditorPort;
    if (text.empty()) return true;
    std::string name = text;
    std::string portText;
    // Kept apart from portText so that "host:" with nothing after the colon fails in ParsePort
    // instead of taking the default port.
    bool hasPort = false;
    if (text[0] == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || close == 1) {
            *error = "\"" + text + "\": an address in brackets needs its closing bracket";
            return false;
        }
        name = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') {
                *error = "\"" + text + "\": only :PORT may follow the bracketed address";
                return false;
            }
            hasPort = true;
            portText = text.substr(close + 2);
        }
    } else if (const size_t colon = text.find(':'); colon != std::string::npos) {
        // One colon: HOST:PORT. More: an IPv6 address without a port.
        if (text.find(':', colon + 1) == std::string::npos) {
            name = text.substr(0, colon);
            hasPort = true;
            portText = text.substr(colon + 1);
        }
    }
    if (name.empty()) {
        *error = "\"" + text + "\": no host before the port";
        return false;
    }
    if (hasPort && !ParsePort(portText, port)) {
        *error = "\"" + text + "\": the port must be a whole number from 1 to 65535";
        return false;
    }
    *host = name;
    return true;
}

}  // namespace synctrack
