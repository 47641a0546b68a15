#pragma once
// The codec descriptions of the built-in codecs.

#include "mediaengine/codec.h"

namespace orvane::mediaengine {

CodecSpec pcmuCodec();
CodecSpec pcmaCodec();
CodecSpec g729Codec();
// Only in builds with libavcodec.
CodecSpec g723Codec();

}  // namespace orvane::mediaengine
