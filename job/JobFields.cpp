#include "job/JobFields.h"

namespace job {

namespace {

JobFieldArray& Fields() {
    static JobFieldArray fields;
    return fields;
}

} // namespace

const JobFieldArray& JobFields() { return Fields(); }

JobFieldArray SplitJobFields(std::string_view text) {
    JobFieldArray fields;
    std::string_view rest = text;
    for (std::string& field : fields) {
        if (rest.empty())
            break;
        std::size_t space = rest.find(' ');
        std::string_view word = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        // A field keeps what its 260-byte buffer can hold; the rest of an
        // over-long field is dropped, never spilled into the next field.
        field.assign(word.substr(0, kJobFieldMaxLength));
    }
    return fields;
}

void ParseJobFields(std::string_view text) { Fields() = SplitJobFields(text); }

} // namespace job
