// Placeholder of the sample reader while it is being built: it loads nothing.
#include "abif/read_sequence.h"

namespace capsift {

int16_t read_information_from_ABI_file_BIG_ENDIAN(Fsa&) {
    return 1;
}
int16_t read_information_from_ABI_file_LITTLE_ENDIAN(Fsa&) {
    return 1;
}

}  // namespace capsift
