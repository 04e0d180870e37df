// Fuzz target: the definition tokenizer and the form loader over arbitrary lines.
//
// The input is split at line feeds; the lines become one definition served
// through the reader's source hook, so no string table entry is involved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/form.h"
#include "fuzz/def_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    def_source::serve(data, size);
    for (const std::string &l : def_source::lines) {
        int status;
        xl_free(def_tokenize(l.c_str(), &status));
    }
    Form *f = form_load(1);
    form_free(f);
    def_set_source(nullptr);
    return 0;
}
