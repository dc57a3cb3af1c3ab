#pragma once
// HOST[:PORT] as a program's command line names a sync editor.

#include <cstdint>
#include <string>

namespace synctrack {

// "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT"; an empty text keeps the
// defaults (127.0.0.1, the editor's port). PORT is 1 to 65535. False, with a
// one-line reason, for anything else.
bool ParseEditorAddress(const std::string& text, std::string* host, uint16_t* port, std::string* error);

}  // namespace synctrack
