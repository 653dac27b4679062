// Temporary parser factory until the block parser lands.
#include "tavlo.h"

extern "C" Status create_parser(const RendererOptions *, Parser **out) {
    if (out) *out = nullptr;
    return STATUS_INVALID_ARGUMENT;
}
