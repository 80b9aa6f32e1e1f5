// The pictures of a document the RTF proof plans (RtfPictureRewrite.h), decoded by
// the preview's picture decoder into the bitmaps the rich edit is given in their
// place: waited for on the proof's worker, never on the window's thread, and given
// up with the proof.
#pragma once

#include <memory>

#include "DecoderService.h"
#include "RtfProof.h"

// Pictures through `decoder`; a null decoder leaves every picture out.
preview::RtfPictureDecoder DocumentPictureDecoder(std::shared_ptr<preview::DecoderService> decoder);
