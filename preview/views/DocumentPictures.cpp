#include "DocumentPictures.h"

#include <algorithm>
#include <chrono>

#include "CxImage.h"

preview::RtfPictureDecoder DocumentPictureDecoder(std::shared_ptr<preview::DecoderService> decoder)
{
    return [decoder](const preview::RtfPictureDecode& decode,
                     preview::WorkGate& gate) -> std::optional<preview::RtfPicturePixels> {
        if (decoder == nullptr)
            return std::nullopt;
        const uint64_t pixelBytes = uint64_t{decode.width} * decode.height * 4;
        preview::DecodeJob job;
        job.mode = preview::DecodeMode::kDocumentPicture;
        job.imageType = static_cast<int>(decode.source);
        job.bytes = decode.bytes;
        job.drawn.fit = SIZE{static_cast<LONG>(decode.width), static_cast<LONG>(decode.height)};
        job.limits.mostPixelBytes = pixelBytes;
        // The decoder's own, what decoding the picture takes (charged to the budget
        // meanwhile), and the canvas it is drawn on.
        job.limits.mostMemoryBytes = CxImage::kDecoderOwnBytes + decode.decodingBytes + pixelBytes;
        // As the image view's; and a picture is waited for at most half the time the
        // document's proof has left, so that its words are always proven after it:
        // a picture that takes longer (or waits that long for a decoder) is left out.
        job.limits.milliseconds = CxImage::kDecodeMilliseconds;
        const auto left = gate.Left();
        const ULONGLONG most = left == std::chrono::milliseconds::max() ? preview::DecoderService::kWaitsOn
                                                                        : static_cast<ULONGLONG>(left.count() / 2);
        const preview::DecodeResult result = decoder->Decode(std::move(job), nullptr, gate.StopFlag(), most);
        // A picture drawn in part is no picture of the document.
        if (result.stopped || result.failure != preview::DecodeFailure::kNone || result.leftOut ||
            result.pixels.Empty() || result.pixels.Width() != decode.width || result.pixels.Height() != decode.height)
            return std::nullopt;
        preview::RtfPicturePixels bitmap;
        bitmap.width = decode.width;
        bitmap.height = decode.height;
        const auto* pixels = reinterpret_cast<const uint8_t*>(result.pixels.Data());
        bitmap.pixels.assign(pixels, pixels + pixelBytes);
        return bitmap;
    };
}
