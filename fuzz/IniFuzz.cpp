// Feeds arbitrary bytes to the profile reader: parsing, listing, lookups and
// a change must never crash, and a document written back must parse to the
// same sections and values.
#include "platform/IniDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::IniDocument document = platform::IniDocument::Parse(text);
    // Untouched lines come back byte for byte.
    if (document.Serialize() != text)
        std::abort();
    std::vector<std::string> names = document.SectionNames();
    for (const std::string& name : names)
        (void)document.Find(name, "Speed");
    if (!names.empty())
        document.RemoveSection(names.front());
    document.Set("Fuzz", "Key", "Value");
    // A key added to the first section moves every section after it: the
    // document finds them where a fresh parse of its text does.
    names = document.SectionNames();
    document.Set(names.front(), "Added", "1");
    document.RemoveKey(names.back(), "Speed");
    platform::IniDocument again = platform::IniDocument::Parse(document.Serialize());
    if (again.SectionNames() != document.SectionNames())
        std::abort();
    for (const std::string& name : document.SectionNames())
        for (const char* key : {"Speed", "Key", "Added"})
            if (again.Find(name, key) != document.Find(name, key))
                std::abort();
    if (again.Find("Fuzz", "Key").value_or("") != "Value")
        std::abort();
    return 0;
}
