/*
 * Collects the built-in codec descriptions: G.723.1 first when ORVANE_WITH_G723 is defined, then
 * G.729, µ-law and A-law.
 */
#include "mediaengine/builtin_codecs.h"

namespace orvane::mediaengine {

std::vector<CodecSpec> builtinCodecs() {
    std::vector<CodecSpec> codecs;
#ifdef ORVANE_WITH_G723
    codecs.push_back(g723Codec());
#endif
    codecs.push_back(g729Codec());
    codecs.push_back(pcmuCodec());
    codecs.push_back(pcmaCodec());
    return codecs;
}

}  // namespace orvane::mediaengine
