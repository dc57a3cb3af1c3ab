// Reads an XML file with tinyxml2 and prints the number of elements and
// attributes and a checksum of every name, value and text in document
// order, then of the document printed back, so the WebAssembly tinyxml2
// can be compared with the native one.
//
//   tinyxml2_probe FILE.xml
//
// Exit code 1 on a file tinyxml2 cannot read.

#include "fnv1a.h"

#include <tinyxml2.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

struct Walk {
    Fnv1a sum;
    int elements = 0;
    int attributes = 0;

    void Text(const char* s) { sum.Add(s, std::strlen(s) + 1); }

    void Element(const tinyxml2::XMLElement* e) {
        ++elements;
        Text(e->Name());
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            ++attributes;
            Text(a->Name());
            Text(a->Value());
        }
        if (e->GetText()) Text(e->GetText());
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) Element(c);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tinyxml2_probe FILE.xml\n");
        return 1;
    }
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(argv[1]) != tinyxml2::XML_SUCCESS) {
        std::fprintf(stderr, "tinyxml2_probe: %s: %s\n", argv[1], doc.ErrorStr());
        return 1;
    }
    Walk walk;
    for (const tinyxml2::XMLElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) walk.Element(e);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    Fnv1a printed;
    printed.Add(printer.CStr(), static_cast<size_t>(printer.CStrSize()));
    std::printf("elements %d attributes %d sum %016" PRIx64 " printed %016" PRIx64 "\n", walk.elements,
                walk.attributes, walk.sum.hash, printed.hash);
    return 0;
}
