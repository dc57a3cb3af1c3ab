/*
 * Writes sync tracks as XML: a root with the row count, then each track with its keys. Elements
 * are streamed straight to the printer, so every OpenElement needs its CloseElement in nesting
 * order.
 */
#include "content/rocket_document.h"

#include <tinyxml2.h>

#include <charconv>
#include <string>

namespace content {

std::vector<uint8_t> WriteRocketDocument(uint32_t rows, const std::vector<synctrack::Track>& tracks) {
    tinyxml2::XMLPrinter printer;
    printer.PushHeader(false, true);
    printer.OpenElement("sync");
    printer.PushAttribute("rows", rows);
    printer.OpenElement("tracks");
    for (const synctrack::Track& track : tracks) {
        printer.OpenElement("track");
        printer.PushAttribute("name", track.Name().c_str());
        for (const synctrack::Key& key : track.Keys()) {
            // to_chars: the same digits in every locale, and the float back exactly.
            char value[32];
            // One byte is held back for the terminator, which to_chars does not write.
            const auto written = std::to_chars(value, value + sizeof value - 1, key.value);
            *written.ptr = '\0';
            printer.OpenElement("key");
            printer.PushAttribute("row", key.row);
            printer.PushAttribute("value", value);
            printer.PushAttribute("interpolation", static_cast<unsigned>(key.interpolation));
            printer.CloseElement();
        }
        printer.CloseElement();
    }
    printer.CloseElement();
    printer.CloseElement();
    // CStrSize counts the terminating zero, which must stay out of the returned bytes.
    const std::string text(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
    return {text.begin(), text.end()};
}

}  // namespace content
